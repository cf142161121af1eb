// "Vornak --probe PROGRAM [ARGS...]": start an xboard engine, drive it for a few seconds, and
// write a definition file for it, each decision with a comment saying what was seen.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "adapter/translate/features.h"

namespace adapter {

// What the probe saw; unknown values stay empty.
struct ProbeFindings {
  std::string program;  // the command line, as Program= takes it
  std::string name;     // from myname, else the program's file name
  std::string author;   // from a "by NAME" or "Copyright ... NAME" line at start-up
  std::vector<FeaturePair> features;
  bool protoverLost = false;   // features came only for a protover sent apart from "xboard"
  long doneMs = -1;            // from the greeting to done=1
  std::optional<int> edit;     // the dialect whose position it played from
  std::string editNote;        // what was seen of the dialects tried
  std::optional<int> mateIn1, mateIn2, matedIn1;  // scores as the engine wrote them
  std::optional<int> lopsided;  // Black to move, a queen down
  std::optional<bool> ponders;
  int ponderCpuPercent = 0;  // of one core, while it waited for the reply
  int ponderLines = 0;       // thinking lines it printed then
  std::optional<bool> computerTaken;
  std::string computerReply;
  std::optional<bool> analyses;  // thinking lines came after "analyze"
  std::optional<bool> dotTaken;
  std::string dotReply;
  std::optional<bool> undoTaken;
  std::string undoReply;
  bool playsAfterAnalysis = true;
  std::string afterAnalysisReply;

  // The value of a feature as announced; empty when it was not.
  std::string feature(const std::string& key) const;
};

// "setboard", "edit" or "cb-edit", as the Edit option names the dialects.
const char* editModeWord(int mode);

// The definition file for what was seen.
std::string definitionText(const ProbeFindings& findings);

// Drives the engine; false with a message when it could not be probed (it did not start,
// ended, or said nothing at all).
bool probeEngine(const std::string& commandLine, ProbeFindings& findings, std::string& error);

// The command line from the words after --probe: the program as it stands (a path with blanks
// is found unquoted), arguments with blanks or quotes in double quotes.
std::string commandLineOf(const std::vector<std::string>& words);

// Writes the file to standard output, or the message to standard error; the exit status.
int runProbe(const std::vector<std::string>& words);

}  // namespace adapter
