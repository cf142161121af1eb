// One xboard engine driven by the random xboard GUI: started in a scratch
// copy of the run folder, in a process session of its own, greeted
// ("xboard", "protover 2", its features answered as a GUI answers them), every
// line both ways timed and fed to the XboardChecker, each command recorded
// with the pause before it, and its exit and its processes checked after
// "quit".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chaos_process.h"
#include "chaos_script.h"
#include "chaos_shrink.h"
#include "chaos_xboard_checker.h"
#include "support/child_process.h"

namespace product {

class XboardSession {
 public:
  // Runs `engine` with its arguments in dir; an empty engine is dir/Zelvik.
  XboardSession(const std::string& dir, const std::string& engine, const std::vector<std::string>& engineArgs);
  ~XboardSession();
  XboardSession(const XboardSession&) = delete;
  XboardSession& operator=(const XboardSession&) = delete;

  // The greeting, up to "feature ... done=1"; false (with the violation recorded) when the
  // engine does not get that far.
  bool start();
  void wait(int ms);
  int waitUntil(const std::function<bool()>& done, int maxMs);
  // Sends a line, recorded with the time since the previous one.
  void send(const std::string& command);
  // Sends "quit" unless it was sent, and checks that the engine ends with status 0 and
  // leaves no process behind.
  void finish();

  bool alive() const { return !crashed_ && process_ && !process_->outputClosed(); }
  long long nowMs() const;
  XboardChecker& checker() { return checker_; }
  const ChaosScript& script() const { return script_; }
  long long peakRssKb() const { return peakRssKb_; }

 private:
  void pump(int ms);
  void transmit(const std::string& line);
  std::string name_;
  XboardChecker checker_;
  std::unique_ptr<testing_support::ChildProcess> process_;
  ProcessTree tree_;
  ChaosScript script_;
  long long startMs_ = 0;
  long long lastSendMs_ = 0;
  long long lastSampleMs_ = -1000000;
  long long peakRssKb_ = 0;
  bool crashed_ = false;
  bool finished_ = false;
};

// Plays a recorded xboard script in dir (a copy of the run folder) against the engine its
// header names (Zelvik by default); with stopAt, ends as soon as that invariant fails.
ReplayResult replayXboardScript(const std::string& dir, const ChaosScript& script, const std::string& stopAt);

}  // namespace product
