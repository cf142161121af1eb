// chaos_xboard: a random xboard GUI against the run folder's Zelvik, or any
// xboard engine given by --engine. Each session starts the engine in a
// scratch copy of the run folder, in a process session of its own, greets it
// and plays the commands a random GUI chooses from the seed (chaos_xboard_gui.h).
// Every line both ways is checked (chaos_xboard_checker.h); a session with a
// violation is written as a script and shrunk to a small case that still
// fails the same way. The exit status is 1 when any violation was found, 2
// on bad arguments.
//
//   chaos_xboard --seed N --minutes M [--engine PATH [--engine-arg ARG]...] [--out DIR]
//                [--shrink-minutes S] [--tries N] RUN_DIR
//   chaos_xboard --replay SCRIPT [--shrink] [--shrink-minutes S] [--tries N] [--out DIR] RUN_DIR
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "chaos_campaign.h"
#include "chaos_xboard_gui.h"
#include "chaos_xboard_session.h"

namespace {

namespace fs = std::filesystem;
using namespace product;

int usage() {
  std::cerr << "usage: chaos_xboard --seed N --minutes M [--engine PATH [--engine-arg ARG]...] [--out DIR] "
               "[--shrink-minutes S] [--tries N] RUN_DIR\n"
               "       chaos_xboard --replay SCRIPT [--shrink] [--shrink-minutes S] [--tries N] [--out DIR] RUN_DIR\n"
               "  M and S may be fractions; without --engine the engine is RUN_DIR/Zelvik; failing sessions go\n"
               "  to DIR (default chaos-out) as scripts, with their shrunk versions beside\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CampaignArguments a;
  std::string engine;
  std::vector<std::string> engineArgs;
  const bool read = readCampaignArguments(argc, argv, a, [&](const std::string& arg, int& i) {
    if (i + 1 >= argc) return false;
    if (arg == "--engine") engine = fs::absolute(argv[++i]).string();
    else if (arg == "--engine-arg") engineArgs.push_back(argv[++i]);
    else return false;
    return true;
  });
  if (!read || (a.replay.empty() && !fs::exists(engine.empty() ? a.runDir + "/Zelvik" : engine)) ||
      (!engineArgs.empty() && engine.empty()))
    return usage();
  CampaignTool tool;
  tool.target = engine.empty() ? std::string("Zelvik") : engine;
  tool.explore = [&](const std::string& dir, std::mt19937_64& rng, int maxCommands, long long untilMs) {
    SessionOutcome o;
    XboardSession s(dir, engine, engineArgs);
    if (s.start()) runRandomXboardGui(s, rng, maxCommands, untilMs);
    s.finish();
    o.violations = s.checker().violations();
    o.script = s.script();
    o.commands = s.checker().commands();
    o.searches = s.checker().searchCount();
    o.peakRssKb = s.peakRssKb();
    return o;
  };
  tool.replay = replayXboardScript;
  return runCampaign("chaos_xboard", a, tool);
}
