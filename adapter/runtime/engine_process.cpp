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
constexpr std::uint32_t CLOSED_INPUT_WAIT_MS = 2000;
constexpr std::uint32_t DEAF_WAIT_MS = 500;

}  // namespace

int EngineProcess::start(const std::string& commandLine) {
  ChildProcess child;
  if (!spawnProcess(commandLine, niceForClass(priorityClass_), &child)) return 0;
  outputFd_ = child.outputFd;
  attachEngineInput(child.inputFd);
  pid_ = child.pid;
  if (threadPriority_ != 0) setThreadPriorityOf(mainThreadOf(child.pid), threadPriority_);
  return child.pid;
}

// An engine that has not ended after "quit" (one busy in a search that reads no input, or one
// that hangs) would run on with nobody left to end it, and keep the adapter waiting for its
// output to close. Without TERMINATEHARD it first gets its input closed, which ends most
// engines once they read again, and a last grace period; then it is killed either way.
void EngineProcess::stop(bool terminateHard, bool deaf) {
  const int pid = pid_;
  if (pid != 0 && !waitProcess(pid, deaf ? DEAF_WAIT_MS : QUIT_WAIT_MS)) {
    if (!terminateHard) detachEngineInput();
    if (terminateHard || !waitProcess(pid, deaf ? DEAF_WAIT_MS : CLOSED_INPUT_WAIT_MS)) killProcess(pid);
  }
  detachEngineInput();
  pid_ = 0;
}

void EngineProcess::closeOutput() {
  closeStream(outputFd_.exchange(-1));
}

void EngineProcess::setPriorityClass(std::uint32_t priorityClass) {
  priorityClass_ = priorityClass;
  const int pid = pid_;
  if (pid != 0 && !setProcessPriorityClassOf(pid, priorityClass)) {
    logLine("Could not set the engine's priority class (not permitted).", "S-");
  }
}

void EngineProcess::setThreadPriority(int priority) {
  threadPriority_ = priority;
  const int pid = pid_;
  if (pid != 0 && !setThreadPriorityOf(mainThreadOf(pid), priority)) {
    logLine("Could not set the engine's thread priority (not permitted).", "S-");
  }
}

bool engineRunning() { return engineProcess.pid() != 0; }

}  // namespace adapter
