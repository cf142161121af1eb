// The mapping between priority classes, thread priorities and nice values, the same on
// every platform so that a class passed as a nice value comes back unchanged.
#include "adapter/runtime/os_priority.h"

namespace adapter {

int niceForClass(std::uint32_t priorityClass) {
  switch (priorityClass) {
    case REALTIME_PRIORITY_CLASS: return -20;
    case HIGH_PRIORITY_CLASS: return -10;
    case ABOVE_NORMAL_PRIORITY_CLASS: return -5;
    case BELOW_NORMAL_PRIORITY_CLASS: return 10;
    case IDLE_PRIORITY_CLASS: return 19;
    default: return 0;
  }
}

std::uint32_t classForNice(int nice) {
  if (nice <= -16) return REALTIME_PRIORITY_CLASS;
  if (nice <= -8) return HIGH_PRIORITY_CLASS;
  if (nice <= -3) return ABOVE_NORMAL_PRIORITY_CLASS;
  if (nice <= 4) return NORMAL_PRIORITY_CLASS;
  if (nice <= 14) return BELOW_NORMAL_PRIORITY_CLASS;
  return IDLE_PRIORITY_CLASS;
}

int offsetForThreadPriority(int priority) {
  if (priority >= 3) return -3;
  if (priority <= -3) return 3;
  return -priority;
}

int threadPriorityForOffset(int offset) {
  if (offset <= -3) return THREAD_PRIORITY_TIME_CRITICAL;
  if (offset >= 3) return THREAD_PRIORITY_IDLE;
  return -offset;
}

}  // namespace adapter
