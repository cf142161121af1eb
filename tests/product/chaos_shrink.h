// Shrinking a failing chaos script, whatever protocol it speaks: steps and
// pauses are dropped (delta debugging) while a replay still breaks the same
// rule, so that what is left is a small case a reader can follow.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "chaos_script.h"
#include "chaos_violation.h"

namespace product {

struct ReplayResult {
  std::vector<Violation> violations;
  int stepsSent = 0;
  int searches = 0;
};

// Plays a script in dir (a copy of the run folder); with a non-empty stopAt, ends the
// session as soon as that invariant fails.
using ReplayFunction =
    std::function<ReplayResult(const std::string& dir, const ChaosScript& script, const std::string& stopAt)>;

// The script's steps on a started session of either protocol (start, alive, wait, send,
// finish, checker), then its end; with stopAt, no step after that invariant has failed.
template <typename Session>
ReplayResult playScript(Session& s, const ChaosScript& script, const std::string& stopAt) {
  ReplayResult r;
  auto stopped = [&] {
    for (const Violation& v : s.checker().violations())
      if (!stopAt.empty() && v.invariant == stopAt) return true;
    return false;
  };
  if (s.start()) {
    for (const ScriptStep& step : script.steps) {
      if (stopped() || !s.alive()) break;
      s.wait(step.pauseMs);
      if (stopped() || !s.alive()) break;
      s.send(step.command);
      ++r.stepsSent;
    }
  }
  s.finish();
  r.violations = s.checker().violations();
  r.searches = s.checker().searchCount();
  return r;
}

// Drops steps and pauses while `invariant` still fails in one of `tries` replays, within
// budgetMs; the smallest script found.
ChaosScript shrinkScript(const ReplayFunction& replay, const std::string& dir, const ChaosScript& script,
                         const std::string& invariant, int tries, long long budgetMs, std::ostream& log);

}  // namespace product
