// What the adapter adds to a search, on this machine. Each run starts Vornak (with the run
// folder's Vornak.eng, which starts Zelvik) and Zelvik alone, each in a fresh copy of the run
// folder, and times the same searches both ways: through Vornak from the UCI command to
// "bestmove", directly from the xboard commands Vornak sends for it to "move".
//   - "go movetime 1000", which Vornak sends as "st 1" and "go";
//   - "go depth 7" ("sd 7"): its length does not hang on when the engine happens to look at
//     its clock, so the difference it shows is the finer one;
//   - "stop" during "go movetime 10000" (Vornak sends "?" and hands on the engine's move),
//     then at once the next "go depth 7", as a GUI would;
//   - "stop" during "go infinite", which Vornak analyses and answers itself.
// Medians are printed, as single runs vary with the engine's clock checks.
// Run by `make bench` or by hand: build/bench/adapter_bench build/run [runs]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Out of Zelvik's book, so both ways really search.
constexpr const char* TIMED_FEN = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9";
constexpr const char* STOP_FEN = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
constexpr const char* DEPTH_FEN = "2kr3r/ppp2ppp/2n1bn2/2bqp3/8/2NP1NP1/PPPBPPBP/R2Q1RK1 w - - 0 10";
constexpr int DEPTH = 7;

// The board part of a position text with the counters Vornak hands on to the engine.
std::string asSent(const std::string& fen) { return fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1)) + " 0 1"; }

constexpr int SETTLE_MS = 200;        // lets the engine finish its start before a timed search
constexpr int STOP_AFTER_MS = 400;    // search time before "stop" or "?"
constexpr int REPLY_LIMIT_MS = 15000; // no answer by then: the run fails
constexpr int QUIT_WAIT_MS = 5000;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A program in its own copy of the run folder, talking over two pipes.
class Child {
 public:
  Child(const fs::path& runDir, const std::string& program) : dir_(copyOf(folder_, runDir)), process_(dir_, {"./" + program}, "/dev/null") {
    if (!process_.started()) throw std::runtime_error("cannot start " + program);
  }

  ~Child() { end(); }

  void send(const std::string& text) {
    if (!process_.send(text)) throw std::runtime_error("write to " + dir_ + " failed");
  }

  // Reads until a line starts with `prefix`; returns the time that line was read.
  Clock::time_point waitFor(const std::string& prefix, int limitMs = REPLY_LIMIT_MS) {
    bool found = false;
    process_.readThrough([&prefix](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; },
                         limitMs, &found);
    if (!found) throw std::runtime_error("no \"" + prefix + "\" from the program in " + dir_);
    return Clock::now();
  }

  // Reads (and drops) output for a while, so the child never blocks on a full pipe.
  void drain(int ms) {
    process_.readThrough([](const std::string&) { return false; }, ms);
  }

  // "quit", a wait, then a kill. Vornak's engine runs in its own session in the same folder:
  // whatever still runs there is ended too, so no search outlives its run.
  void end() {
    if (ended_) return;
    ended_ = true;
    process_.send("quit");
    if (!process_.end(QUIT_WAIT_MS)) std::fprintf(stderr, "%s did not quit; killed\n", dir_.c_str());
    killOthersIn(dir_);
  }

 private:
  static std::string copyOf(const testing_support::TempFolder& folder, const fs::path& runDir) {
    if (folder.path().empty()) throw std::runtime_error("cannot make a temporary folder");
    for (const auto& entry : fs::directory_iterator(runDir)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(folder.path()) / entry.path().filename());
    }
    return folder.path();
  }

  static void killOthersIn(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code e;
      if (fs::read_symlink(entry.path() / "cwd", e) != dir || e) continue;
      const pid_t pid = std::atoi(name.c_str());
      std::fprintf(stderr, "process %d still ran in %s; killed\n", pid, dir.c_str());
      kill(pid, SIGKILL);
    }
  }

  testing_support::TempFolder folder_{"adapter-bench"};
  std::string dir_;
  testing_support::ChildProcess process_;
  bool ended_ = false;
};

struct Samples {
  // Through Vornak, and on Zelvik directly.
  std::vector<double> timed[2], depth[2], afterStop[2], stopTimed[2], stopInfinite;
};

void adapterRun(const fs::path& runDir, Samples& s) {
  Child v(runDir, "Vornak");
  v.send("uci");
  v.waitFor("uciok");
  v.send("isready");
  v.waitFor("readyok");
  v.drain(SETTLE_MS);
  const std::string goDepth = "go depth " + std::to_string(DEPTH);

  v.send(std::string("position fen ") + TIMED_FEN);
  auto start = Clock::now();
  v.send("go movetime 1000");
  s.timed[0].push_back(millis(v.waitFor("bestmove") - start));

  v.send(std::string("position fen ") + DEPTH_FEN);
  start = Clock::now();
  v.send(goDepth);
  s.depth[0].push_back(millis(v.waitFor("bestmove") - start));

  v.send(std::string("position fen ") + STOP_FEN);
  v.send("go infinite");
  v.drain(STOP_AFTER_MS);
  start = Clock::now();
  v.send("stop");
  s.stopInfinite.push_back(millis(v.waitFor("bestmove") - start));

  v.send(std::string("position fen ") + STOP_FEN);
  v.send("go movetime 10000");
  v.drain(STOP_AFTER_MS);
  start = Clock::now();
  v.send("stop");
  auto answered = v.waitFor("bestmove");
  s.stopTimed[0].push_back(millis(answered - start));
  // A GUI goes on at once.
  v.send(std::string("position fen ") + DEPTH_FEN);
  start = Clock::now();
  v.send(goDepth);
  s.afterStop[0].push_back(millis(v.waitFor("bestmove") - start));
}

// What Vornak sends to start a search of a new position; see its log (Logfile=true).
std::string searchCommands(const char* fen, const std::string& limit) {
  return "force\nnew\npost\nhard\nsetboard " + asSent(fen) + "\nlevel 0 1440 0\n" + limit + "\ngo";
}

void directRun(const fs::path& runDir, Samples& s) {
  Child z(runDir, "Zelvik");
  z.send("xboard\nprotover 2");
  z.waitFor("feature");
  // Vornak's greeting; the ping makes sure the engine has read it all.
  z.send("new\nlevel 0 5 0\npost\nhard\nping 1");
  z.waitFor("pong 1");
  z.drain(SETTLE_MS);
  const std::string depth = searchCommands(DEPTH_FEN, "sd " + std::to_string(DEPTH));

  std::string commands = searchCommands(TIMED_FEN, "st 1");
  auto start = Clock::now();
  z.send(commands);
  s.timed[1].push_back(millis(z.waitFor("move ") - start));

  start = Clock::now();
  z.send(depth);
  s.depth[1].push_back(millis(z.waitFor("move ") - start));

  z.send(searchCommands(STOP_FEN, "st 10"));
  z.drain(STOP_AFTER_MS);
  start = Clock::now();
  z.send("?");
  s.stopTimed[1].push_back(millis(z.waitFor("move ") - start));
  start = Clock::now();
  z.send(depth);
  s.afterStop[1].push_back(millis(z.waitFor("move ") - start));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median and the range of the runs, which says how far to trust a small difference.
std::string cell(const std::vector<double>& v) {
  const auto [low, high] = std::minmax_element(v.begin(), v.end());
  char text[64];
  std::snprintf(text, sizeof text, "%7.1f [%.1f..%.1f]", median(v), *low, *high);
  return text;
}

// Returns the added time: the median through Vornak less the median on Zelvik directly.
double row(const std::string& what, const std::vector<double>* both) {
  const double added = median(both[0]) - median(both[1]);
  std::printf("  %-44s %-24s %-24s %6.1f\n", what.c_str(), cell(both[0]).c_str(), cell(both[1]).c_str(), added);
  return added;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RUN_DIR [runs]\n", argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const fs::path runDir = fs::absolute(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  for (const char* f : {"Vornak", "Zelvik", "Vornak.eng"}) {
    if (!fs::exists(runDir / f)) {
      std::fprintf(stderr, "%s has no %s\n", runDir.c_str(), f);
      return 2;
    }
  }
  Samples s;
  try {
    // Alternated, so that a slower spell of the machine falls on both ways alike.
    for (int i = 0; i < runs; ++i) {
      adapterRun(runDir, s);
      directRun(runDir, s);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "adapter_bench: %s\n", e.what());
    return 1;
  }
  const std::string d = std::to_string(DEPTH);
  std::printf("adapter overhead, ms: medians of %d runs [range]\n", runs);
  std::printf("  %-44s %-24s %-24s %6s\n", "", "via Vornak", "Zelvik directly", "added");
  row("go movetime 1000 | st 1 + go -> (best)move", s.timed);
  const double added = row("go depth " + d + " | sd " + d + " + go -> (best)move", s.depth);
  row("stop | ? -> (best)move, go movetime 10000", s.stopTimed);
  row("then at once go depth " + d + " | sd " + d + " + go", s.afterStop);
  std::printf("  %-44s %s\n", "stop -> bestmove, go infinite", cell(s.stopInfinite).c_str());
  const double stop = median(s.stopInfinite);
  std::printf("added per move: %.1f ms at depth %s (target <= 5 ms: %s); the 1 s searches end wherever\n"
              "  the engine next looks at its clock, so their difference is only rough\n",
              added, d.c_str(), added <= 5 ? "met" : "NOT met");
  std::printf("stop -> bestmove while searching (go infinite): %.1f ms (target < 50 ms: %s)\n", stop,
              stop < 50 ? "met" : "NOT met");
  return 0;
}
