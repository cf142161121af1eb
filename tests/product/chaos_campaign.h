// The driver both random GUIs share: the command line, a campaign of seeded
// sessions until the time is up (each in a scratch copy of the run folder),
// the per-session and summary lines, failing sessions written as scripts and
// shrunk, and the replay of a script. What a session is, and how a script is
// replayed, comes from the protocol's own tool.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "chaos_script.h"
#include "chaos_shrink.h"
#include "chaos_violation.h"

namespace product {

struct CampaignArguments {
  unsigned long long seed = 1;
  double minutes = 1;
  double shrinkMinutes = 3;
  int tries = 2;
  bool shrink = true;
  std::string out = "chaos-out";
  std::string replay;
  std::string runDir;  // absolute once read
};

struct SessionOutcome {
  std::vector<Violation> violations;
  ChaosScript script;
  int commands = 0;
  int searches = 0;
  long long peakRssKb = 0;
};

struct CampaignTool {
  std::string target;  // named in the first line of a campaign
  // One session chosen by rng in dir: at most maxCommands commands, ending by untilMs of
  // its own clock.
  std::function<SessionOutcome(const std::string& dir, std::mt19937_64& rng, int maxCommands, long long untilMs)>
      explore;
  ReplayFunction replay;
};

// The shared options; `own` reads the tool's own ones (it may take argv[i + 1] and
// advance i) and says false for a word it does not know. False on bad arguments.
bool readCampaignArguments(int argc, char** argv, CampaignArguments& a,
                           const std::function<bool(const std::string& arg, int& i)>& own);

// Explores or replays as the arguments say; the exit status: 1 when a rule was broken.
int runCampaign(const std::string& program, const CampaignArguments& a, const CampaignTool& tool);

}  // namespace product
