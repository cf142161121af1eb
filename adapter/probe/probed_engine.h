// The engine under probe: a child on two pipes, driven line by line with bounded waits, and
// the processor time it uses. Unlike the adapter's session it has no reader thread: the probe
// asks and waits for each answer in turn.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "adapter/runtime/os_process.h"

namespace adapter {

class ProbedEngine {
 public:
  ProbedEngine() = default;
  ProbedEngine(const ProbedEngine&) = delete;
  ProbedEngine& operator=(const ProbedEngine&) = delete;
  ~ProbedEngine() { finish(); }

  bool start(const std::string& commandLine);
  // One write; a text with line feeds is several lines in that write.
  void send(const std::string& text);
  // The next line within the time; false when none came or the engine's output ended.
  bool readLine(std::string& line, int timeoutMs);
  // Lines up to and including the first for which isLast holds, or all that came in the time.
  std::vector<std::string> readThrough(const std::function<bool(const std::string&)>& isLast, int timeoutMs,
                                       bool* found = nullptr);
  std::vector<std::string> readFor(int ms);
  // Its output has ended: it quit or died.
  bool ended() const { return ended_; }
  long long cpuMs() const { return processTreeCpuMs(child_.pid); }
  // "quit", a second to leave, then it is killed with all it started.
  void finish();

 private:
  ChildProcess child_;
  std::string pending_;
  bool ended_ = false;
};

}  // namespace adapter
