// The child engine as a process: its command line run with two pipes, its
// priorities, and the wait for its end. The session that greets it and asks it
// to leave is uci/engine_session.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "adapter/runtime/periodic_caller.h"

namespace adapter {

class EngineProcess {
 public:
  // Returns the new process id, or 0 when the program could not be started.
  int start(const std::string& commandLine);
  // Waits up to 5000 ms for the child to end, then kills it at once when told to, else
  // after its input is closed and 2000 ms more; forgets it either way.
  // With deaf (an engine known to read no input while it searches, which a "quit" sent during
  // its search will not reach for a long while) both waits are short.
  void stop(bool terminateHard, bool deaf = false);
  void setPriorityClass(std::uint32_t priorityClass);
  void setThreadPriority(int priority);
  std::uint32_t priorityClass() const { return priorityClass_; }
  int threadPriority() const { return threadPriority_; }
  // An engine runs exactly while this is non-zero.
  int pid() const { return pid_; }
  int outputFd() const { return outputFd_; }
  // Closes the output pipe once its reader has stopped.
  void closeOutput();

 private:
  std::atomic<int> pid_{0};
  std::atomic<int> outputFd_{-1};
  std::atomic<std::uint32_t> priorityClass_{32};
  std::atomic<int> threadPriority_{0};
};

extern EngineProcess engineProcess;

// False while an engine start or stop is in progress.
extern std::atomic<bool> engineReady;

// The threads that slow a too-strong engine down, at the engine's priority.
extern BusyThreadPool busyPool;

bool engineRunning();

}  // namespace adapter
