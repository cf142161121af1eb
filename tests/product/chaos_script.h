// A chaos session as a replayable script: where it came from (seed, session,
// definition file or engine program) and each command with the pause before it. One text line
// a step, "PAUSE_MS<TAB>COMMAND", so a failing session can be read, edited
// and replayed by hand.
#pragma once

#include <string>
#include <vector>

namespace product {

struct ScriptStep {
  int pauseMs = 0;      // waited (reading the adapter's output) before the command
  std::string command;  // sent as one line; may be empty
};

struct ChaosScript {
  unsigned long long seed = 0;
  int session = 0;
  std::string definition;  // relative to the run folder; empty for the default Vornak.eng
  std::string engine;      // an xboard engine's program; empty for the run folder's Zelvik
  std::vector<std::string> engineArgs;
  std::string invariant;   // the violation a shrunk script keeps, for its reader
  std::vector<ScriptStep> steps;
};

// False, with the reason in `error`, when the file does not open or a line does not read.
bool readScript(const std::string& path, ChaosScript& out, std::string& error);
bool writeScript(const std::string& path, const ChaosScript& script);

}  // namespace product
