#include "adapter/runtime/engine_process.h"

#include "adapter/runtime/log.h"
#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/os_process.h"
#include "adapter/runtime/os_stream.h"

namespace adapter {

EngineProcess engineProcess;
std::atomic<bool> engineReady{true};
BusyThreadPool busyPool;

namespace {

constexpr std::uint32_t QUIT_WAIT_MS = 5000;

}  // namespace

int EngineProcess::start(const std::string& commandLine) {
  ChildProcess child;
  if (!SpawnProcess(commandLine, NiceForClass(priorityClass_), &child)) return 0;
  outputFd_ = child.outputFd;
  AttachEngineInput(child.inputFd);
  pid_ = child.pid;
  if (threadPriority_ != 0) SetThreadPriority(MainThreadOf(child.pid), threadPriority_);
  return child.pid;
}

void EngineProcess::stop(bool terminateHard) {
  const int pid = pid_;
  if (pid != 0) {
    if (!WaitProcess(pid, QUIT_WAIT_MS) && terminateHard) KillProcess(pid);
  }
  DetachEngineInput();
  pid_ = 0;
}

void EngineProcess::closeOutput() {
  CloseStream(outputFd_.exchange(-1));
}

void EngineProcess::setPriorityClass(std::uint32_t priorityClass) {
  priorityClass_ = priorityClass;
  const int pid = pid_;
  if (pid != 0 && !SetProcessPriorityClass(pid, priorityClass)) {
    LogLine("Could not set the engine's priority class (not permitted).", "S-");
  }
}

void EngineProcess::setThreadPriority(int priority) {
  threadPriority_ = priority;
  const int pid = pid_;
  if (pid != 0 && !SetThreadPriority(MainThreadOf(pid), priority)) {
    LogLine("Could not set the engine's thread priority (not permitted).", "S-");
  }
}

bool EngineRunning() { return engineProcess.pid() != 0; }

}  // namespace adapter
