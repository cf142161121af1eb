/*
 * Maps priority classes and thread priorities onto nice values, read and set per thread with
 * getpriority and setpriority on a kernel thread id. A read decodes a nice value into a class
 * through classForNice plus an offset from that class's base. A write keeps the part that is not
 * changing: the offset when the class is set, the class when a thread priority is set.
 */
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

int clampNice(int n) { return std::clamp(n, -20, 19); }

bool setNice(int tid, int nice) {
  return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), clampNice(nice)) == 0;
}

int selfPid(int pid) { return pid == 0 ? static_cast<int>(getpid()) : pid; }

}  // namespace

int threadNice(int tid) {
  errno = 0;
  const int n = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  // getpriority can return -1 as a real nice value, so only a -1 with errno set counts as failure,
  // and a failure reads as 0.
  return (n == -1 && errno != 0) ? 0 : n;
}

std::uint32_t processPriorityClassOf(int pid) {
  return classForNice(threadNice(selfPid(pid)));
}

bool setProcessPriorityClassOf(int pid, std::uint32_t priorityClass) {
  pid = selfPid(pid);
  const int base = niceForClass(priorityClass);
  // Each thread keeps its offset from the class it had.
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    const int n = threadNice(pid);
    // Without /proc the pid is treated as its only thread. Example: nice 7 decodes as BELOW_NORMAL
    // (base 10) with offset -3, so setting HIGH gives -10 + -3 = -13.
    return setNice(pid, base + n - niceForClass(classForNice(n)));
  }
  bool ok = true;
  while (dirent* e = readdir(d)) {
    const int tid = std::atoi(e->d_name);
    // "." and ".." parse as 0 and are skipped.
    if (tid <= 0) continue;
    const int n = threadNice(tid);
    const int offset = n - niceForClass(classForNice(n));
    ok = setNice(tid, base + offset) && ok;
  }
  closedir(d);
  return ok;
}

int threadPriorityOf(int tid) {
  const int n = threadNice(tid);
  return threadPriorityForOffset(n - niceForClass(classForNice(n)));
}

bool setThreadPriorityOf(int tid, int priority) {
  const int n = threadNice(tid);
  return setNice(tid, niceForClass(classForNice(n)) + offsetForThreadPriority(priority));
}

}  // namespace adapter
