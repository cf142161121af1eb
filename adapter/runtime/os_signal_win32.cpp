// Console control events stand for the termination signals; the system calls
// the handler on a thread of its own, which then plays the watcher's part.
#include "adapter/runtime/os_signal.h"

#include <windows.h>

#include <csignal>

namespace adapter {

namespace {

std::function<void(int)> handler;

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      handler(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      handler(SIGBREAK);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      handler(SIGTERM);
      // The process ends when this returns: leave the main thread time to quit the engine.
      Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void watchTerminationSignals(std::function<void(int)> onSignal) {
  handler = std::move(onSignal);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

}  // namespace adapter
