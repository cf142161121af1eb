// Standard input is a pipe when a GUI or adapter runs the engine, and a console
// when a person does: a pipe is peeked at, a console asked for its events.
#include "engine/base/os_console.h"

#include <windows.h>

namespace engine {

namespace {

HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }

}  // namespace

std::int64_t performanceCounter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

std::int64_t performanceFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

int bytesWaitingOnInput() {
  DWORD waiting = 0;
  if (GetFileType(input()) != FILE_TYPE_PIPE || !PeekNamedPipe(input(), nullptr, 0, nullptr, &waiting, nullptr)) {
    return 0;
  }
  return static_cast<int>(waiting);
}

bool inputReadableNow() {
  const HANDLE h = input();
  switch (GetFileType(h)) {
    case FILE_TYPE_PIPE: {
      DWORD waiting = 0;
      // A failed peek is a pipe whose writer has gone: the read returns at once.
      return !PeekNamedPipe(h, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
    }
    case FILE_TYPE_CHAR: {
      DWORD events = 0;
      // Console events are not all keys, and a console read waits for a whole line: a
      // console counts as readable only when it is not a console at all (a device).
      return !GetNumberOfConsoleInputEvents(h, &events);
    }
    default:
      return true;  // a file: a read returns at once, at worst with its end
  }
}

int readInputBytes(char* buffer, int capacity) {
  DWORD n = 0;
  if (!ReadFile(input(), buffer, static_cast<DWORD>(capacity), &n, nullptr)) return 0;
  return static_cast<int>(n);
}

// Ctrl+C reaches every process of the console; the engine leaves ending to its controller.
// A closed pipe makes a write fail with an error, never with a signal.
void ignoreInterruptAndBrokenPipe() { SetConsoleCtrlHandler(nullptr, TRUE); }

void writeOutput(const char* text, int length) {
  const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  while (length > 0) {
    DWORD n = 0;
    if (!WriteFile(h, text, static_cast<DWORD>(length), &n, nullptr)) return;  // nobody is listening
    text += n;
    length -= static_cast<int>(n);
  }
}

}  // namespace engine
