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
