// chaos_uci: a random UCI GUI against the run folder's Vornak. Each session
// starts Vornak (with its default definition file, or the one given) in a
// scratch copy of the run folder, in a process session of its own, and plays
// the commands a random GUI chooses from the seed: positions, searches of
// every kind, stops at any moment, isready, options right and wrong, noise,
// quit. Every line both ways is checked (chaos_uci_checker.h); a session with a
// violation is written as a script and shrunk to a small case that still
// fails the same way. The exit status is 1 when any violation was found, 2
// on bad arguments.
//
//   chaos_uci --seed N --minutes M [--definition FILE] [--out DIR]
//             [--shrink-minutes S] [--tries N] RUN_DIR
//   chaos_uci --replay SCRIPT [--shrink] [--shrink-minutes S] [--tries N] [--out DIR] RUN_DIR
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "chaos_campaign.h"
#include "chaos_gui.h"
#include "chaos_replay.h"
#include "chaos_session.h"

namespace {

namespace fs = std::filesystem;
using namespace product;

int usage() {
  std::cerr << "usage: chaos_uci --seed N --minutes M [--definition FILE] [--out DIR] [--shrink-minutes S] "
               "[--tries N] RUN_DIR\n"
               "       chaos_uci --replay SCRIPT [--shrink] [--shrink-minutes S] [--tries N] [--out DIR] RUN_DIR\n"
               "  M and S may be fractions; FILE is relative to RUN_DIR (engines/fairymax.eng) or absolute;\n"
               "  failing sessions go to DIR (default chaos-out) as scripts, with their shrunk versions beside\n";
  return 2;
}

SessionOutcome explore(const std::string& dir, const std::string& definition, std::mt19937_64& rng, int maxCommands,
                       long long untilMs) {
  SessionOutcome o;
  ChaosSession s(dir, definition, checkerLimitsFor(dir, definition));
  if (s.start()) runRandomGui(s, rng, maxCommands, untilMs);
  s.finish();
  o.violations = s.checker().violations();
  o.script = s.script();
  o.commands = s.checker().commands();
  o.searches = s.checker().searchCount();
  o.peakRssKb = s.peakRssKb();
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  CampaignArguments a;
  std::string definition;
  const bool read = readCampaignArguments(argc, argv, a, [&](const std::string& arg, int& i) {
    if (arg != "--definition" || i + 1 >= argc) return false;
    definition = argv[++i];
    return true;
  });
  if (!read || !fs::exists(a.runDir + "/Vornak")) return usage();
  CampaignTool tool;
  tool.target = definition.empty() ? std::string("Vornak.eng") : definition;
  tool.explore = [&](const std::string& dir, std::mt19937_64& rng, int maxCommands, long long untilMs) {
    return explore(dir, definition, rng, maxCommands, untilMs);
  };
  tool.replay = replayScript;
  return runCampaign("chaos_uci", a, tool);
}
