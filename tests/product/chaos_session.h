// One Vornak process driven by a chaos GUI: started in a process session of
// its own (so whatever it leaves behind after "quit" can be found), every
// line both ways timed and fed to the UciChecker, each command recorded with
// the pause before it, and its exit, its processes and its memory checked.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chaos_uci_checker.h"
#include "chaos_process.h"
#include "chaos_script.h"
#include "support/child_process.h"

namespace product {

class ChaosSession {
 public:
  // Runs dir/Vornak [definition] in dir.
  ChaosSession(const std::string& dir, const std::string& definition, const CheckerLimits& limits);
  ~ChaosSession();
  ChaosSession(const ChaosSession&) = delete;
  ChaosSession& operator=(const ChaosSession&) = delete;

  // "uci" and "isready", each answered; false (with the violation recorded) when not.
  bool start();
  // Reads and checks the output for ms.
  void wait(int ms);
  // The same until `done` holds; the time waited.
  int waitUntil(const std::function<bool()>& done, int maxMs);
  // Sends a line, recorded with the time since the previous one.
  void send(const std::string& command);
  // Waits for the bestmoves owed unless "quit" was sent, sends it, and checks
  // that Vornak ends with status 0 and leaves no process behind.
  void finish();

  bool alive() const { return !crashed_ && process_ && !process_->outputClosed(); }
  long long nowMs() const;
  UciChecker& checker() { return checker_; }
  const ChaosScript& script() const { return script_; }
  ChaosScript& script() { return script_; }
  long long peakRssKb() const { return peakRssKb_; }

 private:
  void pump(int ms);
  void sample();
  void checkProcessesGone();
  void checkOptionsKept();

  std::string dir_;
  UciChecker checker_;
  std::unique_ptr<testing_support::ChildProcess> process_;
  ChaosScript script_;
  long long startMs_ = 0;
  long long lastSendMs_ = 0;
  long long lastSampleMs_ = -1000000;
  long long baseRssKb_ = 0;
  long long peakRssKb_ = 0;
  bool memoryReported_ = false;
  bool crashed_ = false;
  bool finished_ = false;
  ProcessTree tree_;  // what it started, seen while it ran
};

}  // namespace product
