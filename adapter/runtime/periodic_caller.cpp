/*
 * Runs a callback on its own thread after each full interval, and keeps a pool of threads that
 * spin until told to stop. Both start their threads through OsThread and set each one's priority
 * by kernel id once it has started.
 */
#include "adapter/runtime/periodic_caller.h"

#include <algorithm>

#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_priority.h"

namespace adapter {

bool PeriodicCaller::start(std::uint32_t intervalMs, int priority) {
  // Stored even while running, but run() read its own copy at start, so a new interval only takes
  // effect after stop and start.
  interval_ = intervalMs;
  if (thread_.started()) return true;
  run_ = true;
  if (!thread_.start([this] { run(); })) {
    run_ = false;
    return false;
  }
  setThreadPriorityOf(thread_.nativeId(), priority);
  return true;
}

void PeriodicCaller::stop() {
  if (!thread_.started()) return;
  const std::uint32_t interval = interval_;
  run_ = false;
  // Waits four intervals (4000 ms for an interval of 1000 ms) for run() to finish its current 50
  // ms slice or callback.
  thread_.join(4 * interval);
}

void PeriodicCaller::run() {
  const std::uint32_t interval = interval_;
  // Sleep in short slices so that stop() is answered quickly.
  while (run_) {
    std::uint32_t slept = 0;
    while (run_ && slept < interval) {
      // Slices last at most 50 ms: an interval of 120 ms sleeps 50, 50 and 20 before the callback.
      const std::uint32_t step = std::min<std::uint32_t>(50, interval - slept);
      sleepMs(step);
      slept += step;
    }
    if (run_ && callback_) callback_();
  }
}

void BusyThreadPool::setPriority(int priority) {
  priority_ = priority;
  for (int i = 0; i < count_; ++i) setThreadPriorityOf(threads_[i].nativeId(), priority);
}

void BusyThreadPool::resize(int n) {
  n = std::min(n, MAX_THREADS);
  // Shrinking stops every thread, and the loop below starts n again from zero: going from 4 to 2
  // joins four threads and starts two.
  if (count_ > n) stopAll();
  if (n < 1) return;
  stop_ = false;
  while (count_ < n) {
    if (!threads_[count_].start([this] {
          while (!stop_.load(std::memory_order_relaxed)) {
          }
        })) {
      // A refused thread ends the growth early, leaving size() below n.
      break;
    }
    setThreadPriorityOf(threads_[count_].nativeId(), priority_);
    ++count_;
  }
}

void BusyThreadPool::stopAll() {
  stop_ = true;
  for (int i = 0; i < count_; ++i) threads_[i].join(1000);
  count_ = 0;
}

}  // namespace adapter
