// The child engine: its command line and folder, its two pipes, how it is
// greeted and brought to a known state, and how it is asked to leave.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace adapter {

class EngineProcess {
 public:
  // Returns the new process id, or 0 when the program could not be started.
  int start(const std::string& commandLine);
  // Waits up to 5000 ms for the child to end, kills it then only when told
  // to, and forgets it either way.
  void stop(bool terminateHard);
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

bool EngineRunning();
bool StartEngine();
void QuitEngine();

// The command line StartEngine runs (Program, plus the hash switch when it
// goes on the command line).
std::string EngineCommandLine();

}  // namespace adapter
