/*
 * POSIX versions of the console and clock services: a monotonic nanosecond clock, input checks
 * that never block, and reads and writes that start again when a signal interrupts them.
 */
#include "engine/base/os_console.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace engine {

std::int64_t performanceCounter() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // e.g. 2 s and 5 ns give 2000000005 ticks, matching the fixed frequency of 10^9 per second.
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::int64_t performanceFrequency() { return 1'000'000'000; }

int bytesWaitingOnInput() {
  int waiting = 0;
  // FIONREAD counts the bytes already buffered on the input; a failed query counts as none.
  if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

bool inputReadableNow() {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int n = poll(&in, 1, 0);
    // A zero timeout makes poll return at once; hang-up, error and a bad descriptor count as
    // readable, since a read then returns at once too.
    if (n >= 0) return n > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (errno != EINTR) return false;
  }
}

int readInputBytes(char* buffer, int capacity) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, static_cast<size_t>(capacity));
    if (n >= 0) return static_cast<int>(n);
    // Any error other than an interrupted call is reported as 0, the same as end of input.
    if (errno != EINTR) return 0;
  }
}

void ignoreInterruptAndBrokenPipe() {
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

void writeOutput(const char* text, int length) {
  while (length > 0) {
    const ssize_t n = write(STDOUT_FILENO, text, static_cast<size_t>(length));
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed pipe: nobody is listening any more
    }
    // write may take only part of the text, so the loop goes on from where it stopped.
    text += n;
    length -= static_cast<int>(n);
  }
}

}  // namespace engine
