// Anonymous pipes cannot be waited on, so a reader peeks at a pipe until bytes
// arrive or the time is up, and only then reads, which never blocks. A console
// is waited on; a file is read at once.
#include "adapter/runtime/os_stream.h"

#include <io.h>
#include <windows.h>
#include <timeapi.h>

namespace adapter {

namespace {

// A peeking reader sleeps a millisecond at a time; with the default system timer each sleep
// would last a whole tick of about 15.6 ms, and so would every line's way through.
const bool fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;

HANDLE HandleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The end of input in the system's own error numbers, which the codes copy.
int endCodeFor(DWORD error, DWORD fileType) {
  if (error == ERROR_BROKEN_PIPE) return END_BROKEN_PIPE;
  if (error == ERROR_HANDLE_EOF) return END_OF_FILE;
  return fileType == FILE_TYPE_PIPE ? END_BROKEN_PIPE : END_OF_FILE;
}

ReadResult ReadNow(HANDLE h, char* buffer, std::size_t size, DWORD fileType) {
  ReadResult r;
  DWORD n = 0;
  if (!ReadFile(h, buffer, static_cast<DWORD>(size), &n, nullptr)) {
    r.endCode = endCodeFor(GetLastError(), fileType);
  } else if (n == 0) {
    r.endCode = fileType == FILE_TYPE_PIPE ? END_BROKEN_PIPE : END_OF_FILE;
  } else {
    r.bytes = static_cast<int>(n);
  }
  return r;
}

}  // namespace

ReadResult readSome(int fd, char* buffer, std::size_t size, int timeoutMs) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return ReadResult{0, END_OF_FILE};
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_PIPE) {
    const DWORD start = GetTickCount();
    for (;;) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(h, nullptr, 0, nullptr, &waiting, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE) return ReadResult{0, END_BROKEN_PIPE};
        return ReadNow(h, buffer, size, type);  // cannot peek: a blocking read is all there is
      }
      if (waiting > 0) return ReadNow(h, buffer, waiting < size ? waiting : size, type);
      if (GetTickCount() - start >= static_cast<DWORD>(timeoutMs)) return ReadResult{};
      Sleep(1);
    }
  }
  DWORD events = 0;
  if (type == FILE_TYPE_CHAR && GetNumberOfConsoleInputEvents(h, &events)) {
    // A console is signalled while it holds input events; the read then takes a line.
    if (WaitForSingleObject(h, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return ReadResult{};
  }
  return ReadNow(h, buffer, size, type);
}

bool writeAll(int fd, std::string_view data) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  while (!data.empty()) {
    DWORD n = 0;
    if (!WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr)) return false;
    data.remove_prefix(n);
  }
  return true;
}

void closeStream(int fd) {
  if (fd >= 0) _close(fd);
}

// A write to a pipe whose reader is gone fails with an error; there is no signal.
void ignoreBrokenPipeSignal() {}

}  // namespace adapter
