// Priority classes and thread priorities are the system's own here; the nice
// mapping only carries a class through spawnProcess.
#include "adapter/runtime/os_priority.h"

#include <windows.h>

namespace adapter {

namespace {

// An open process or thread handle, closed on leaving scope.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    // GetCurrentProcess returns a pseudo-handle that is not to be closed, so it is skipped; a
    // failed open leaves nullptr, which is also skipped.
    if (h != nullptr && h != GetCurrentProcess()) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

HANDLE OpenProcessFor(int pid, DWORD access) {
  // pid 0 uses this process's pseudo-handle, so no open, and no access check, is needed.
  return pid == 0 ? GetCurrentProcess() : OpenProcess(access, FALSE, static_cast<DWORD>(pid));
}

}  // namespace

std::uint32_t processPriorityClassOf(int pid) {
  Handle process(OpenProcessFor(pid, PROCESS_QUERY_LIMITED_INFORMATION));
  // A failed open or query reads as NORMAL, so callers get a usable class in every case.
  if (process.h == nullptr) return NORMAL_PRIORITY_CLASS;
  const DWORD cls = GetPriorityClass(process.h);
  return cls == 0 ? NORMAL_PRIORITY_CLASS : cls;
}

bool setProcessPriorityClassOf(int pid, std::uint32_t priorityClass) {
  Handle process(OpenProcessFor(pid, PROCESS_SET_INFORMATION));
  return process.h != nullptr && SetPriorityClass(process.h, priorityClass) != 0;
}

int threadPriorityOf(int tid) {
  Handle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, static_cast<DWORD>(tid)));
  if (thread.h == nullptr) return THREAD_PRIORITY_NORMAL;
  const int priority = ::GetThreadPriority(thread.h);
  // THREAD_PRIORITY_ERROR_RETURN marks a failed query; like a failed open, it reads as normal.
  return priority == THREAD_PRIORITY_ERROR_RETURN ? THREAD_PRIORITY_NORMAL : priority;
}

bool setThreadPriorityOf(int tid, int priority) {
  Handle thread(OpenThread(THREAD_SET_INFORMATION, FALSE, static_cast<DWORD>(tid)));
  return thread.h != nullptr && ::SetThreadPriority(thread.h, priority) != 0;
}

// Rebuilds a nice value from this process's class plus the thread's offset. Example: a HIGH class
// with thread priority 2 gives -10 + -2 = -12.
int threadNice(int tid) {
  return niceForClass(processPriorityClassOf(0)) + offsetForThreadPriority(threadPriorityOf(tid));
}

}  // namespace adapter
