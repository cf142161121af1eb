#include "adapter/runtime/priority.h"

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/os_thread.h"

namespace adapter {

std::atomic<std::uint32_t> savedPriorityClass{NORMAL_PRIORITY_CLASS};

namespace {

void GiveEngineClass(std::uint32_t priorityClass) {
  engineProcess.setPriorityClass(priorityClass);
  LogLine("Priority class set to " + PriorityClassName(priorityClass), "S-");
}

void GiveEngineThreadPriority(int priority) {
  engineProcess.setThreadPriority(priority);
  LogLine("Thread priority set to " + ThreadPriorityName(priority), "S-");
}

}  // namespace

void RecordStartPriorities() {
  const std::uint32_t cls = GetProcessPriorityClass(0);
  const int prio = GetThreadPriority(MainThreadId());
  savedPriorityClass = cls;
  opt.Priority = prio;
  if (cls != NORMAL_PRIORITY_CLASS && !SetProcessPriorityClass(0, NORMAL_PRIORITY_CLASS)) {
    LogLine("Could not set the adapter to normal priority (not permitted).", "S-");
  }
  if (prio != THREAD_PRIORITY_NORMAL) SetThreadPriority(MainThreadId(), THREAD_PRIORITY_NORMAL);
}

void ApplyEnginePriorityAfterStart() {
  if (opt.RunIdle) {
    engineProcess.setPriorityClass(IDLE_PRIORITY_CLASS);
    return;
  }
  if (savedPriorityClass != NORMAL_PRIORITY_CLASS) GiveEngineClass(savedPriorityClass);
  if (opt.Priority != 0) GiveEngineThreadPriority(opt.Priority);
}

void PriorityWatch() {
  const std::uint32_t cls = GetProcessPriorityClass(0);
  const int prio = GetThreadPriority(MainThreadId());
  // A return of the adapter to normal is not handed on.
  if (cls != NORMAL_PRIORITY_CLASS) savedPriorityClass = cls;
  if (prio != THREAD_PRIORITY_NORMAL) opt.Priority = prio;
  if (!engineReady || opt.RunIdle || !EngineRunning()) return;
  if (savedPriorityClass != engineProcess.priorityClass()) GiveEngineClass(savedPriorityClass);
  if (opt.Priority != engineProcess.threadPriority()) {
    busyPool.setPriority(opt.Priority);
    GiveEngineThreadPriority(opt.Priority);
  }
}

std::string PriorityClassName(std::uint32_t priorityClass) {
  switch (priorityClass) {
    case NORMAL_PRIORITY_CLASS: return "normal\n";
    case IDLE_PRIORITY_CLASS: return "idle\n";
    case HIGH_PRIORITY_CLASS: return "high\n";
    case REALTIME_PRIORITY_CLASS: return "realtime\n";
    default: return std::to_string(priorityClass) + "\n";
  }
}

std::string ThreadPriorityName(int priority) {
  switch (priority) {
    case 15: return "time critical\n";
    case 2: return "highest\n";
    case 1: return "above normal\n";
    case 0: return "normal\n";
    case -1: return "below normal\n";
    case -2: return "lowest\n";
    case -15: return "idle\n";
    default: return std::to_string(priority) + "\n";
  }
}

}  // namespace adapter
