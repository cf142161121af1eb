// Waits up to `ms` for a thread to end, for the tests of the thread classes.
#pragma once
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_thread.h"

inline bool WaitEnded(adapter::OsThread& t, int ms) {
  for (int i = 0; i < ms / 10 && !t.Ended(); ++i) adapter::SleepMs(10);
  return t.Ended();
}
