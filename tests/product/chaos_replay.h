// Runs a recorded UCI chaos script against a run folder's Vornak.
#pragma once

#include <string>

#include "chaos_uci_checker.h"
#include "chaos_script.h"
#include "chaos_shrink.h"

namespace product {

// The checker's limits for a definition file (relative to dir, or absolute;
// empty for the default): an engine whose file says it reads no input while
// it searches gets its time in whole seconds and a wider margin after "stop".
CheckerLimits checkerLimitsFor(const std::string& dir, const std::string& definition);

// Plays the script in dir (a copy of the run folder); with stopAt, ends the
// session as soon as that invariant fails.
ReplayResult replayScript(const std::string& dir, const ChaosScript& script, const std::string& stopAt = "");

}  // namespace product
