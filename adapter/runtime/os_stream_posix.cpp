/*
 * Implements the stream calls over POSIX descriptors. A read first polls for at most the time-out,
 * so silent input yields zero bytes instead of blocking, and an ended input gets a code chosen by
 * what kind of descriptor it is. Writes loop until every byte is taken, and SIGPIPE is ignored so
 * that a closed reader shows up as a failed write.
 */
#include "adapter/runtime/os_stream.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace adapter {

namespace {

// A pipe or socket that ends means its writer closed it; anything else, such as a file or
// terminal, is at end of file.
int endCodeFor(int fd) {
  struct stat st{};
  if (fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    return END_BROKEN_PIPE;
  }
  return END_OF_FILE;
}

}  // namespace

ReadResult readSome(int fd, char* buffer, std::size_t size, int timeoutMs) {
  ReadResult r;
  pollfd p{fd, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  // A time-out or an interrupted poll returns zero bytes and no end code, so the caller simply
  // reads again.
  if (ready == 0 || (ready < 0 && errno == EINTR)) return r;
  if (ready < 0 || (p.revents & POLLNVAL) != 0) {
    r.endCode = endCodeFor(fd);
    return r;
  }
  const ssize_t n = read(fd, buffer, size);
  if (n > 0) {
    r.bytes = static_cast<int>(n);
  } else if (n == 0) {
    r.endCode = endCodeFor(fd);
  } else if (errno != EINTR && errno != EAGAIN) {
    // EINTR and EAGAIN leave both fields zero, like a time-out; EPIPE counts as a broken pipe
    // whatever the descriptor is.
    r.endCode = errno == EPIPE ? END_BROKEN_PIPE : endCodeFor(fd);
  }
  return r;
}

bool writeAll(int fd, std::string_view data) {
  if (fd < 0) return false;
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Partial writes happen on pipes; the loop resumes after the bytes already taken.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void closeStream(int fd) {
  if (fd >= 0) close(fd);
}

void ignoreBrokenPipeSignal() { signal(SIGPIPE, SIG_IGN); }

}  // namespace adapter
