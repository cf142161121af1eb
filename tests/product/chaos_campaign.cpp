/*
 * Runs one campaign for a protocol tool: it parses the shared command line, then either explores
 * or replays a single script. Exploring runs seeded sessions until the time budget ends, each in a
 * fresh copy of the run folder. A failing session has its script written and its folder kept, and
 * the first script of each invariant is collected for shrinking. Totals gather sessions, commands,
 * searches and violations per invariant, and report engine faults apart from rule breaks. The
 * tool's explore and replay functions do the protocol work; this code only sequences, records and
 * times them.
 */
#include "chaos_campaign.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>

#include "referee.h"
#include "support/temp_folder.h"

namespace product {

namespace {

namespace fs = std::filesystem;

// Longest a single session may run, in ms; a long campaign becomes many sessions, and the last one
// gets only the time that remains.
constexpr int MAX_SESSION_MS = 90000;
constexpr int SHOWN_PER_INVARIANT = 3;  // violations printed in full; the rest are counted

// Steady clock, so deadlines are not moved by wall-clock changes.
long long steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A session's own seed: neighbouring sessions share nothing.
unsigned long long sessionSeed(unsigned long long seed, int session) {
  // Using session + 1 moves session 0 off the raw seed too; the shift-xor-multiply rounds then
  // scramble the bits so consecutive session numbers give unrelated seeds.
  unsigned long long z = seed + 0x9e3779b97f4a7c15ULL * static_cast<unsigned long long>(session + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// where is the script path, or the replay file, that reproduces the violation.
void printViolation(const Violation& v, const std::string& where) {
  std::cout << "VIOLATION " << v.invariant << " (" << where << "): " << v.detail << "\n";
  for (const std::string& line : v.context) std::cout << "    " << line << "\n";
}

// Running counts for the whole campaign; violations maps invariant name to how many times it was
// broken.
struct Totals {
  int sessions = 0, commands = 0, searches = 0;
  std::map<std::string, int> violations;
  void print() const {
    std::cout << "sessions " << sessions << ", commands " << commands << ", searches " << searches
              << ", violations ";
    int all = 0, engine = 0;
    // Engine faults are summed apart, so the printed violation total counts only rules broken by
    // the program under test.
    for (const auto& [name, count] : violations) (isEngineFault(name) ? engine : all) += count;
    std::cout << all;
    for (const auto& [name, count] : violations)
      if (!isEngineFault(name)) std::cout << "\n  " << name << " " << count;
    if (engine > 0) std::cout << "\nengine faults " << engine << " (" << ENGINE_DIED << ")";
    std::cout << std::endl;
  }
  // The exit status: 1 when a rule was broken by the program under test.
  int status() const {
    // Engine faults alone still give 0, because only a non-engine invariant present in the map
    // decides the status.
    for (const auto& [name, count] : violations)
      if (!isEngineFault(name)) return 1;
    return 0;
  }
};

// A failing script of one invariant, to shrink.
struct Failure {
  std::string invariant;
  // Path of the written script; the shrunk script's name is derived from it.
  std::string path;
  ChaosScript script;
};

void shrinkFailures(const std::vector<Failure>& failures, const CampaignArguments& a, const CampaignTool& tool) {
  // Does nothing when nothing failed, shrinking is off, or the budget is zero.
  if (failures.empty() || !a.shrink || a.shrinkMinutes <= 0) return;
  const long long end = steadyMs() + static_cast<long long>(a.shrinkMinutes * 60000);
  // One scratch copy of the run folder serves every shrink in turn.
  testing_support::TempFolder folder("chaos-shrink");
  copyRunFolder(a.runDir, folder.path());
  for (std::size_t i = 0; i < failures.size(); ++i) {
    const long long left = end - steadyMs();
    if (left <= 0) break;
    const Failure& f = failures[i];
    std::cout << "shrinking " << f.path << " (" << f.invariant << ", " << f.script.steps.size() << " steps)"
              << std::endl;
    const ChaosScript shrunk = shrinkScript(tool.replay, folder.path(), f.script, f.invariant, a.tries,
                                            left / static_cast<long long>(failures.size() - i), std::cout);
    std::string path = f.path;
    // seed1-session4.chaos broken on invariant X becomes seed1-session4.X.min.chaos in the same
    // folder.
    path = path.substr(0, path.rfind(".chaos")) + "." + f.invariant + ".min.chaos";
    writeScript(path, shrunk);
    std::cout << "  shrunk: " << path << std::endl;
  }
}

// The first script of each invariant, written to the out folder.
void collect(const std::vector<Violation>& violations, const ChaosScript& script, const std::string& path,
             std::vector<Failure>& failures) {
  // Keeps only the first script seen for each invariant, across all calls, so later failures of an
  // already known invariant are not shrunk again.
  for (const Violation& v : violations)
    if (std::none_of(failures.begin(), failures.end(), [&](const Failure& f) { return f.invariant == v.invariant; }))
      failures.push_back({v.invariant, path, script});
}

int replay(const CampaignArguments& a, const CampaignTool& tool) {
  ChaosScript script;
  std::string error;
  // Status 2 marks an unreadable script, apart from the 0 and 1 of runCampaign.
  if (!readScript(a.replay, script, error)) {
    std::cerr << error << "\n";
    return 2;
  }
  testing_support::TempFolder folder("chaos-replay");
  copyRunFolder(a.runDir, folder.path());
  const ReplayResult r = tool.replay(folder.path(), script, "");
  Totals t;
  t.sessions = 1;
  t.commands = r.stepsSent;
  t.searches = r.searches;
  std::map<std::string, int> shown;
  // Every violation is counted, but at most SHOWN_PER_INVARIANT of each invariant are printed.
  for (const Violation& v : r.violations) {
    ++t.violations[v.invariant];
    if (++shown[v.invariant] <= SHOWN_PER_INVARIANT) printViolation(v, a.replay);
  }
  if (!r.violations.empty()) {
    folder.keep();
    std::cout << "run folder kept: " << folder.path() << "\n";
  }
  t.print();
  std::vector<Failure> failures;
  fs::create_directories(a.out);
  const std::string base = a.out + "/" + fs::path(a.replay).filename().string();
  // The failure is named after the replayed file inside the out folder, with .chaos added when
  // missing so the .min.chaos renaming has a suffix to replace.
  collect(r.violations, script, base.size() > 6 && base.ends_with(".chaos") ? base : base + ".chaos", failures);
  shrinkFailures(failures, a, tool);
  return t.status();
}

int explore(const std::string& program, const CampaignArguments& a, const CampaignTool& tool) {
  const long long end = steadyMs() + static_cast<long long>(a.minutes * 60000);
  Totals t;
  std::vector<Failure> failures;
  std::cout << program << " seed " << a.seed << ", " << a.minutes << " min, " << tool.target << std::endl;
  // The deadline is checked only before each session, and the session's own limit is cut to what
  // remains.
  for (int session = 0; steadyMs() < end; ++session) {
    // A fresh generator per session, built from seed and session number, so both numbers, stored
    // in the script, identify that session's random choices.
    std::mt19937_64 rng(sessionSeed(a.seed, session));
    testing_support::TempFolder folder("chaos");
    copyRunFolder(a.runDir, folder.path());
    // Each session draws a command cap from 10 to 200.
    const int maxCommands = std::uniform_int_distribution<int>(10, 200)(rng);
    const long long untilMs = std::min<long long>(MAX_SESSION_MS, end - steadyMs());
    SessionOutcome s = tool.explore(folder.path(), rng, maxCommands, untilMs);
    ++t.sessions;
    t.commands += s.commands;
    t.searches += s.searches;
    std::cout << "session " << session << ": " << s.commands << " commands, " << s.searches << " searches, "
              << s.violations.size() << " violations, peak RSS " << s.peakRssKb << " kB" << std::endl;
    if (s.violations.empty()) continue;
    s.script.seed = a.seed;
    s.script.session = session;
    fs::create_directories(a.out);
    const std::string path =
        a.out + "/seed" + std::to_string(a.seed) + "-session" + std::to_string(session) + ".chaos";
    writeScript(path, s.script);
    folder.keep();
    std::map<std::string, int> shown;
    for (const Violation& v : s.violations) {
      // The && short-circuits: a violation is printed only while its campaign total is at most
      // SHOWN_PER_INVARIANT, and at most once per session.
      if (++t.violations[v.invariant] <= SHOWN_PER_INVARIANT && ++shown[v.invariant] <= 1) printViolation(v, path);
    }
    std::cout << "  script " << path << ", run folder kept: " << folder.path() << std::endl;
    collect(s.violations, s.script, path, failures);
  }
  t.print();
  shrinkFailures(failures, a, tool);
  return t.status();
}

}  // namespace

bool readCampaignArguments(int argc, char** argv, CampaignArguments& a,
                           const std::function<bool(const std::string& arg, int& i)>& own) {
  bool shrinkGiven = false;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      const bool hasValue = i + 1 < argc;
      // Value options match only when a next word exists; otherwise the word falls through to own,
      // then to the run folder, and otherwise fails.
      if (arg == "--seed" && hasValue) a.seed = std::stoull(argv[++i]);
      else if (arg == "--minutes" && hasValue) a.minutes = std::stod(argv[++i]);
      else if (arg == "--shrink-minutes" && hasValue) a.shrinkMinutes = std::stod(argv[++i]);
      else if (arg == "--tries" && hasValue) a.tries = std::stoi(argv[++i]);
      else if (arg == "--out" && hasValue) a.out = argv[++i];
      else if (arg == "--replay" && hasValue) a.replay = argv[++i];
      else if (arg == "--shrink") shrinkGiven = true;
      else if (own(arg, i)) continue;
      else if (!arg.empty() && arg[0] != '-' && a.runDir.empty()) a.runDir = arg;
      else return false;
    }
  } catch (const std::exception&) {
    // stoull, stod and stoi throw on words that are not numbers, which reject the command line.
    return false;
  }
  // Replay shrinks only when --shrink is given; exploring keeps the default, which is true.
  if (!a.replay.empty()) a.shrink = shrinkGiven;
  // Writing !(x >= 0) also rejects NaN, for which every comparison is false.
  if (a.runDir.empty() || !(a.minutes >= 0) || !(a.shrinkMinutes >= 0) || a.tries < 1) return false;
  // Made absolute before the directory check and before sessions copy from it.
  a.runDir = fs::absolute(a.runDir).string();
  std::error_code error;
  if (!fs::is_directory(a.runDir, error)) {
    std::cerr << a.runDir << ": no such run folder\n";
    return false;
  }
  return true;
}

int runCampaign(const std::string& program, const CampaignArguments& a, const CampaignTool& tool) {
  return a.replay.empty() ? explore(program, a, tool) : replay(a, tool);
}

}  // namespace product
