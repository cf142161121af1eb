// Hand-overs between the reader threads poll a shared state with a bound
// counted in steps (41 steps of 250 ms, 50 of 100 ms, ...). The state is
// looked at every few milliseconds within each step, so a change is seen at
// once and not only when the step ends: the bound stays, the lag goes.
#pragma once
#include <cstdint>

#include "adapter/runtime/os_clock.h"

namespace adapter {

constexpr std::uint32_t WAIT_SLICE_MS = 2;

// Waits while busy() holds, for at most steps * stepMs; true when it cleared.
template <typename Busy>
bool WaitWhile(Busy busy, int steps, std::uint32_t stepMs) {
  const std::uint32_t start = TickCount();
  const std::uint32_t bound = static_cast<std::uint32_t>(steps) * stepMs;
  while (busy()) {
    if (static_cast<std::uint32_t>(TickCount() - start) >= bound) return false;
    SleepMs(WAIT_SLICE_MS);
  }
  return true;
}

}  // namespace adapter
