// chaos_uci: a random UCI GUI against the run folder's Vornak. Each session
// starts Vornak (with its default definition file, or the one given) in a
// scratch copy of the run folder, in a process session of its own, and plays
// the commands a random GUI chooses from the seed: positions, searches of
// every kind, stops at any moment, isready, options right and wrong, noise,
// quit. Every line both ways is checked (chaos_checker.h); a session with a
// violation is written as a script and shrunk to a small case that still
// fails the same way. The exit status is 1 when any violation was found, 2
// on bad arguments.
//
//   chaos_uci --seed N --minutes M [--definition FILE] [--out DIR]
//             [--shrink-minutes S] [--tries N] RUN_DIR
//   chaos_uci --replay SCRIPT [--shrink] [--shrink-minutes S] [--tries N] [--out DIR] RUN_DIR
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "chaos_gui.h"
#include "chaos_replay.h"
#include "chaos_script.h"
#include "chaos_session.h"
#include "referee.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace product;

constexpr int MAX_SESSION_MS = 90000;
constexpr int SHOWN_PER_INVARIANT = 3;  // violations printed in full; the rest are counted

int Usage() {
  std::cerr << "usage: chaos_uci --seed N --minutes M [--definition FILE] [--out DIR] [--shrink-minutes S] "
               "[--tries N] RUN_DIR\n"
               "       chaos_uci --replay SCRIPT [--shrink] [--shrink-minutes S] [--tries N] [--out DIR] RUN_DIR\n"
               "  M and S may be fractions; FILE is relative to RUN_DIR (engines/fairymax.eng) or absolute;\n"
               "  failing sessions go to DIR (default chaos-out) as scripts, with their shrunk versions beside\n";
  return 2;
}

struct Arguments {
  unsigned long long seed = 1;
  double minutes = 1;
  double shrinkMinutes = 3;
  int tries = 2;
  bool shrink = true;
  std::string definition;
  std::string out = "chaos-out";
  std::string replay;
  std::string runDir;
};

bool ReadArguments(int argc, char** argv, Arguments& a) {
  bool shrinkGiven = false;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      const bool hasValue = i + 1 < argc;
      if (arg == "--seed" && hasValue) a.seed = std::stoull(argv[++i]);
      else if (arg == "--minutes" && hasValue) a.minutes = std::stod(argv[++i]);
      else if (arg == "--shrink-minutes" && hasValue) a.shrinkMinutes = std::stod(argv[++i]);
      else if (arg == "--tries" && hasValue) a.tries = std::stoi(argv[++i]);
      else if (arg == "--definition" && hasValue) a.definition = argv[++i];
      else if (arg == "--out" && hasValue) a.out = argv[++i];
      else if (arg == "--replay" && hasValue) a.replay = argv[++i];
      else if (arg == "--shrink") shrinkGiven = true;
      else if (!arg.empty() && arg[0] != '-' && a.runDir.empty()) a.runDir = arg;
      else return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  if (!a.replay.empty()) a.shrink = shrinkGiven;
  return !a.runDir.empty() && a.minutes >= 0 && a.shrinkMinutes >= 0 && a.tries >= 1 &&
         fs::exists(a.runDir + "/Vornak");
}

long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A session's own seed: neighbouring sessions share nothing.
unsigned long long SessionSeed(unsigned long long seed, int session) {
  unsigned long long z = seed + 0x9e3779b97f4a7c15ULL * static_cast<unsigned long long>(session + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void PrintViolation(const Violation& v, const std::string& where) {
  std::cout << "VIOLATION " << v.invariant << " (" << where << "): " << v.detail << "\n";
  for (const std::string& line : v.context) std::cout << "    " << line << "\n";
}

struct Totals {
  int sessions = 0, commands = 0, searches = 0;
  std::map<std::string, int> violations;
  void print() const {
    std::cout << "sessions " << sessions << ", commands " << commands << ", searches " << searches
              << ", violations ";
    int all = 0;
    for (const auto& [name, count] : violations) all += count;
    std::cout << all;
    for (const auto& [name, count] : violations) std::cout << "\n  " << name << " " << count;
    std::cout << std::endl;
  }
};

// A failing script of one invariant, to shrink.
struct Failure {
  std::string invariant;
  std::string path;
  ChaosScript script;
};

void ShrinkFailures(const std::vector<Failure>& failures, const Arguments& a) {
  if (failures.empty() || !a.shrink || a.shrinkMinutes <= 0) return;
  const long long end = SteadyMs() + static_cast<long long>(a.shrinkMinutes * 60000);
  testing_support::TempFolder folder("chaos-shrink");
  CopyRunFolder(a.runDir, folder.path());
  for (std::size_t i = 0; i < failures.size(); ++i) {
    const long long left = end - SteadyMs();
    if (left <= 0) break;
    const Failure& f = failures[i];
    std::cout << "shrinking " << f.path << " (" << f.invariant << ", " << f.script.steps.size() << " steps)"
              << std::endl;
    const ChaosScript shrunk = ShrinkScript(folder.path(), f.script, f.invariant, a.tries,
                                            left / static_cast<long long>(failures.size() - i), std::cout);
    std::string path = f.path;
    path = path.substr(0, path.rfind(".chaos")) + "." + f.invariant + ".min.chaos";
    WriteScript(path, shrunk);
    std::cout << "  shrunk: " << path << std::endl;
  }
}

// The first script of each invariant, written to the out folder.
void Collect(const std::vector<Violation>& violations, const ChaosScript& script, const std::string& path,
             std::vector<Failure>& failures) {
  for (const Violation& v : violations)
    if (std::none_of(failures.begin(), failures.end(), [&](const Failure& f) { return f.invariant == v.invariant; }))
      failures.push_back({v.invariant, path, script});
}

int Replay(const Arguments& a) {
  ChaosScript script;
  std::string error;
  if (!ReadScript(a.replay, script, error)) {
    std::cerr << error << "\n";
    return 2;
  }
  testing_support::TempFolder folder("chaos-replay");
  CopyRunFolder(a.runDir, folder.path());
  const ReplayResult r = ReplayScript(folder.path(), script);
  Totals t;
  t.sessions = 1;
  t.commands = r.stepsSent;
  t.searches = r.searches;
  std::map<std::string, int> shown;
  for (const Violation& v : r.violations) {
    ++t.violations[v.invariant];
    if (++shown[v.invariant] <= SHOWN_PER_INVARIANT) PrintViolation(v, a.replay);
  }
  if (!r.violations.empty()) {
    folder.keep();
    std::cout << "run folder kept: " << folder.path() << "\n";
  }
  t.print();
  std::vector<Failure> failures;
  fs::create_directories(a.out);
  const std::string base = a.out + "/" + fs::path(a.replay).filename().string();
  Collect(r.violations, script, base.size() > 6 && base.ends_with(".chaos") ? base : base + ".chaos", failures);
  ShrinkFailures(failures, a);
  return r.violations.empty() ? 0 : 1;
}

int Explore(const Arguments& a) {
  const long long end = SteadyMs() + static_cast<long long>(a.minutes * 60000);
  Totals t;
  std::vector<Failure> failures;
  std::cout << "chaos_uci seed " << a.seed << ", " << a.minutes << " min, "
            << (a.definition.empty() ? std::string("Vornak.eng") : a.definition) << std::endl;
  for (int session = 0; SteadyMs() < end; ++session) {
    std::mt19937_64 rng(SessionSeed(a.seed, session));
    testing_support::TempFolder folder("chaos");
    CopyRunFolder(a.runDir, folder.path());
    const int maxCommands = std::uniform_int_distribution<int>(10, 200)(rng);
    std::vector<Violation> violations;
    ChaosScript script;
    {
      ChaosSession s(folder.path(), a.definition, LimitsFor(folder.path(), a.definition));
      const long long untilMs = std::min<long long>(MAX_SESSION_MS, end - SteadyMs());
      if (s.start()) RunRandomGui(s, rng, maxCommands, untilMs);
      s.finish();
      violations = s.checker().violations();
      script = s.script();
      ++t.sessions;
      t.commands += s.checker().commands();
      t.searches += s.checker().searchCount();
      std::cout << "session " << session << ": " << s.checker().commands() << " commands, "
                << s.checker().searchCount() << " searches, " << violations.size() << " violations, peak RSS "
                << s.peakRssKb() << " kB" << std::endl;
    }
    if (violations.empty()) continue;
    script.seed = a.seed;
    script.session = session;
    fs::create_directories(a.out);
    const std::string path =
        a.out + "/seed" + std::to_string(a.seed) + "-session" + std::to_string(session) + ".chaos";
    WriteScript(path, script);
    folder.keep();
    std::map<std::string, int> shown;
    for (const Violation& v : violations) {
      if (++t.violations[v.invariant] <= SHOWN_PER_INVARIANT && ++shown[v.invariant] <= 1) PrintViolation(v, path);
    }
    std::cout << "  script " << path << ", run folder kept: " << folder.path() << std::endl;
    Collect(violations, script, path, failures);
  }
  t.print();
  ShrinkFailures(failures, a);
  return t.violations.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  if (!ReadArguments(argc, argv, a)) return Usage();
  a.runDir = fs::absolute(a.runDir).string();
  return a.replay.empty() ? Explore(a) : Replay(a);
}
