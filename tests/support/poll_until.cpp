/*
 * Checks a condition on a steady clock until it holds or the limit passes, pausing between checks.
 */
#include "support/poll_until.h"

#include <algorithm>
#include <thread>

namespace testing_support {

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds step,
               const Pause& pause) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + limit;
  for (;;) {
    // done runs before the clock is read, so a zero limit still checks once.
    if (done()) return true;
    const Clock::time_point now = Clock::now();
    if (now >= end) return false;
    // Rounding up lets the last pause reach the deadline: 2.3 ms left gives a 3 ms wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
    const std::chrono::milliseconds wait = std::min(step, left);
    if (pause) pause(wait);
    else std::this_thread::sleep_for(wait);
  }
}

}  // namespace testing_support
