/*
 * Millisecond monotonic ticks and sleeping, built on POSIX clock_gettime and nanosleep.
 */
#include "adapter/runtime/os_clock.h"

#include <time.h>

#include <cerrno>

namespace adapter {

std::uint32_t tickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  // Truncating to the low 32 bits gives the wrap that unsigned tick differences expect.
  return static_cast<std::uint32_t>(ms);
}

void sleepMs(std::uint32_t ms) {
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // On EINTR nanosleep leaves the remaining time in req, so the loop sleeps only what is left.
  while (nanosleep(&req, &req) == -1 && errno == EINTR) {
  }
}

}  // namespace adapter
