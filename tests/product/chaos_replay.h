// Runs a recorded chaos script against a run folder and shrinks one that
// fails to a small case that still fails the same way.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "chaos_checker.h"
#include "chaos_script.h"

namespace product {

// The checker's limits for a definition file (relative to dir, or absolute;
// empty for the default): an engine whose file says it reads no input while
// it searches gets its time in whole seconds and a wider margin after "stop".
CheckerLimits LimitsFor(const std::string& dir, const std::string& definition);

struct ReplayResult {
  std::vector<Violation> violations;
  int stepsSent = 0;
  int searches = 0;
};

// Plays the script in dir (a copy of the run folder); with stopAt, ends the
// session as soon as that invariant fails.
ReplayResult ReplayScript(const std::string& dir, const ChaosScript& script, const std::string& stopAt = "");

// Drops steps (delta debugging) and pauses while `invariant` still fails in
// one of `tries` replays, within budgetMs; the smallest script found.
ChaosScript ShrinkScript(const std::string& dir, const ChaosScript& script, const std::string& invariant, int tries,
                         long long budgetMs, std::ostream& log);

}  // namespace product
