/*
 * POSIX clock and console services: a monotonic nanosecond counter at one billion ticks per
 * second, and standard input's waiting-byte count.
 */
#include "engine/frame/os_console.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace engine {

std::int64_t performanceCounter() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::int64_t performanceFrequency() { return 1'000'000'000; }

int bytesWaitingOnInput() {
  int waiting = 0;
  // A failed query counts as nothing waiting.
  if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

}  // namespace engine
