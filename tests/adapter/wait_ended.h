// Waits up to `ms` for a thread to end, for the tests of the thread classes.
#pragma once
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_thread.h"

inline bool waitEnded(adapter::OsThread& t, int ms) {
  for (int i = 0; i < ms / 10 && !t.ended(); ++i) adapter::sleepMs(10);
  return t.ended();
}
