#include "adapter/runtime/os_priority.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace adapter {

namespace {

int ClampNice(int n) { return std::clamp(n, -20, 19); }

bool SetNice(int tid, int nice) {
  return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), ClampNice(nice)) == 0;
}

int SelfPid(int pid) { return pid == 0 ? static_cast<int>(getpid()) : pid; }

}  // namespace

int NiceForClass(std::uint32_t priorityClass) {
  switch (priorityClass) {
    case REALTIME_PRIORITY_CLASS: return -20;
    case HIGH_PRIORITY_CLASS: return -10;
    case ABOVE_NORMAL_PRIORITY_CLASS: return -5;
    case BELOW_NORMAL_PRIORITY_CLASS: return 10;
    case IDLE_PRIORITY_CLASS: return 19;
    default: return 0;
  }
}

std::uint32_t ClassForNice(int nice) {
  if (nice <= -16) return REALTIME_PRIORITY_CLASS;
  if (nice <= -8) return HIGH_PRIORITY_CLASS;
  if (nice <= -3) return ABOVE_NORMAL_PRIORITY_CLASS;
  if (nice <= 4) return NORMAL_PRIORITY_CLASS;
  if (nice <= 14) return BELOW_NORMAL_PRIORITY_CLASS;
  return IDLE_PRIORITY_CLASS;
}

int OffsetForThreadPriority(int priority) {
  if (priority >= 3) return -3;
  if (priority <= -3) return 3;
  return -priority;
}

int ThreadPriorityForOffset(int offset) {
  if (offset <= -3) return THREAD_PRIORITY_TIME_CRITICAL;
  if (offset >= 3) return THREAD_PRIORITY_IDLE;
  return -offset;
}

int ThreadNice(int tid) {
  errno = 0;
  const int n = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  return (n == -1 && errno != 0) ? 0 : n;
}

std::uint32_t GetProcessPriorityClass(int pid) {
  return ClassForNice(ThreadNice(SelfPid(pid)));
}

bool SetProcessPriorityClass(int pid, std::uint32_t priorityClass) {
  pid = SelfPid(pid);
  const int base = NiceForClass(priorityClass);
  // Each thread keeps its offset from the class it had.
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    const int n = ThreadNice(pid);
    return SetNice(pid, base + n - NiceForClass(ClassForNice(n)));
  }
  bool ok = true;
  while (dirent* e = readdir(d)) {
    const int tid = std::atoi(e->d_name);
    if (tid <= 0) continue;
    const int n = ThreadNice(tid);
    const int offset = n - NiceForClass(ClassForNice(n));
    ok = SetNice(tid, base + offset) && ok;
  }
  closedir(d);
  return ok;
}

int GetThreadPriority(int tid) {
  const int n = ThreadNice(tid);
  return ThreadPriorityForOffset(n - NiceForClass(ClassForNice(n)));
}

bool SetThreadPriority(int tid, int priority) {
  const int n = ThreadNice(tid);
  return SetNice(tid, NiceForClass(ClassForNice(n)) + OffsetForThreadPriority(priority));
}

}  // namespace adapter
