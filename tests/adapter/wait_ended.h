// Waits up to `ms` for a thread to end, for the tests of the thread classes.
#pragma once
#include <chrono>

#include "adapter/runtime/os_thread.h"
#include "support/poll_until.h"

inline bool waitEnded(adapter::OsThread& t, int ms) {
  return testing_support::pollUntil([&t] { return t.ended(); }, std::chrono::milliseconds(ms),
                                    std::chrono::milliseconds(10));
}
