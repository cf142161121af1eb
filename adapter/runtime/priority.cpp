/*
 * Hands the priority the GUI gives the adapter on to the engine process. The class and main-thread
 * priority found at start are saved and the adapter drops itself to normal. After engine start,
 * and on each watch, any value that is not normal is passed on and logged. The saved class lives
 * in savedPriorityClass and the thread priority in the Priority option, so both persist between
 * calls.
 */
#include "adapter/runtime/priority.h"

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/os_thread.h"

namespace adapter {

std::atomic<std::uint32_t> savedPriorityClass{NORMAL_PRIORITY_CLASS};

namespace {

void giveEngineClass(std::uint32_t priorityClass) {
  engineProcess.setPriorityClass(priorityClass);
  logLine("Priority class set to " + priorityClassName(priorityClass), "S-");
}

void giveEngineThreadPriority(int priority) {
  engineProcess.setThreadPriority(priority);
  logLine("Thread priority set to " + threadPriorityName(priority), "S-");
}

}  // namespace

void recordStartPriorities() {
  const std::uint32_t cls = processPriorityClassOf(0);
  const int prio = threadPriorityOf(mainThreadId());
  savedPriorityClass = cls;
  opt.Priority = prio;
  // Failing to lower the class only logs; the saved class is kept either way.
  if (cls != NORMAL_PRIORITY_CLASS && !setProcessPriorityClassOf(0, NORMAL_PRIORITY_CLASS)) {
    logLine("Could not set the adapter to normal priority (not permitted).", "S-");
  }
  if (prio != THREAD_PRIORITY_NORMAL) setThreadPriorityOf(mainThreadId(), THREAD_PRIORITY_NORMAL);
}

void applyEnginePriorityAfterStart() {
  // RunIdle overrides both saved values, and this change is not logged.
  if (opt.RunIdle) {
    engineProcess.setPriorityClass(IDLE_PRIORITY_CLASS);
    return;
  }
  if (savedPriorityClass != NORMAL_PRIORITY_CLASS) giveEngineClass(savedPriorityClass);
  // 0 is the normal thread priority, so only a different one is handed on.
  if (opt.Priority != 0) giveEngineThreadPriority(opt.Priority);
}

void priorityWatch() {
  const std::uint32_t cls = processPriorityClassOf(0);
  const int prio = threadPriorityOf(mainThreadId());
  // A return of the adapter to normal is not handed on.
  if (cls != NORMAL_PRIORITY_CLASS) savedPriorityClass = cls;
  if (prio != THREAD_PRIORITY_NORMAL) opt.Priority = prio;
  // Values are still recorded while the engine is not ready, and a later watch hands them on.
  if (!engineReady || opt.RunIdle || !engineRunning()) return;
  // Compares with the engine's current values, so an unchanged priority is neither set nor logged
  // again.
  if (savedPriorityClass != engineProcess.priorityClass()) giveEngineClass(savedPriorityClass);
  if (opt.Priority != engineProcess.threadPriority()) {
    // The busy threads follow the engine's thread priority.
    busyPool.setPriority(opt.Priority);
    giveEngineThreadPriority(opt.Priority);
  }
}

std::string priorityClassName(std::uint32_t priorityClass) {
  switch (priorityClass) {
    // Names end with a line feed, as the log lines built from them use it.
    case NORMAL_PRIORITY_CLASS: return "normal\n";
    case IDLE_PRIORITY_CLASS: return "idle\n";
    case HIGH_PRIORITY_CLASS: return "high\n";
    case REALTIME_PRIORITY_CLASS: return "realtime\n";
    default: return std::to_string(priorityClass) + "\n";
  }
}

std::string threadPriorityName(int priority) {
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
