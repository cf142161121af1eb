// Every "go" a GUI may send gets exactly one legal bestmove, within its time:
// Vornak over real pipes with Zelvik and with each shipped definition file for
// Debian's xboard engines. Positions where Black moved first, searchmoves,
// sub-second move times, a clock after a move time; and the mate distances
// the GUI sees from Zelvik.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

#include "game_rules.h"
#include "harness.h"
#include "probed_definitions.h"
#include "referee.h"
#include "support/child_process.h"

namespace product {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::startsWith;

#ifdef PRODUCT_SLOW_BUILD
constexpr int SLOW = 4;  // sanitizers: the engines search several times slower
#else
constexpr int SLOW = 1;
#endif

// Out of every book, so each engine searches.
const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
const char* const ROOKS = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";

struct Engine {
  const char* name;
  const char* definition;  // in the run folder's engines/, or empty for Zelvik; probed: the engine
  const char* binary;      // must be installed, or empty
  std::vector<const char*> dialects;
  // Reads "?" while it searches. Fairy-Max and HoiChess do not: they keep to
  // their own reading of "st" (Fairy-Max's a loose budget that it mostly
  // leaves unspent).
  bool stopsOnRequest = true;
  bool probed = false;  // the file "Vornak --probe" writes for it
};

// googletest finds a parameter's printer by this name; it names the cases in ctest.
void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }  // NOLINT(readability-identifier-naming)

struct Answer {
  std::string move;
  long ms = -1;  // from go to bestmove; -1 when none came
};

class Gui {
 public:
  explicit Gui(const Engine& e) : dir_(testing_support::makeTempDir(e.name)) {
    copyRunFolder(RUN_DIR, dir_);
    const std::string eng = e.probed        ? probedDefinition(e.definition)
                            : *e.definition ? dir_ + "/engines/" + e.definition
                                            : "";
    child_ = std::make_unique<ChildProcess>(dir_, std::vector<std::string>{dir_ + "/Vornak", eng});
    child_->send("setoption name Logfile value true");
    child_->send("uci");
    EXPECT_EQ(child_->readUntil("uciok", 10000).back(), "uciok");
    child_->send("isready");
    EXPECT_EQ(child_->readUntil("readyok", 30000).back(), "readyok");
  }
  ~Gui() {
    child_->send("quit");
    EXPECT_TRUE(child_->waitExit(10000));
  }
  void send(const std::string& line) { child_->send(line); }

  // Sends the position and the go; waits for the bestmove, then makes sure no
  // second one follows before the adapter answers "isready".
  Answer go(const std::string& position, const std::string& go, int limitMs) {
    child_->send(position);
    const auto start = std::chrono::steady_clock::now();
    child_->send(go);
    Answer a;
    const auto lines = child_->readUntil("bestmove", limitMs);
    if (lines.empty() || !startsWith(lines.back(), "bestmove")) return a;
    a.ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    std::istringstream words(lines.back());
    std::string word;
    words >> word >> a.move;
    child_->send("isready");
    for (const std::string& l : child_->readUntil("readyok", 10000))
      EXPECT_FALSE(startsWith(l, "bestmove")) << "a second answer: " << l;
    return a;
  }
  std::vector<std::string> readUntil(const std::string& prefix, int timeoutMs) {
    return child_->readUntil(prefix, timeoutMs);
  }

 private:
  std::string dir_;
  std::unique_ptr<ChildProcess> child_;
};

// "position fen F moves M" split back into its FEN and moves.
void split(const std::string& position, std::string& fen, std::string& moves) {
  const size_t f = position.find(" fen ");
  const size_t m = position.find(" moves ");
  fen = f == std::string::npos ? adapter::START_FEN : position.substr(f + 5, m == std::string::npos ? m : m - f - 5);
  moves = m == std::string::npos ? "" : position.substr(m + 7);
}

void expectLegal(const Answer& a, const std::string& position) {
  std::string fen, moves;
  split(position, fen, moves);
  ASSERT_GE(a.ms, 0) << "no bestmove";
  EXPECT_TRUE(legalAfter(fen, moves, a.move)) << a.move;
}

class EveryGo : public testing::TestWithParam<Engine> {};

TEST_P(EveryGo, GetsOneLegalBestmoveInTime) {
  const Engine& e = GetParam();
  if (*e.binary && !fs::exists(e.binary)) GTEST_SKIP() << e.binary << " is not installed";
  if (e.probed && probedDefinition(e.definition).empty()) return;
  Gui gui(e);

  // Black moved first: one move, then three, in each set-up dialect the engine reads.
  for (const char* dialect : e.dialects) {
    gui.send(std::string("setoption name Edit value ") + dialect);
    for (const std::string& position :
         {std::string("position fen ") + ROOKS + " moves e8c8", std::string("position fen ") + AFTER_E4 + " moves e7e5",
          std::string("position fen ") + AFTER_E4 + " moves e7e5 g1f3 b8c6"}) {
      SCOPED_TRACE(std::string(dialect) + ": " + position);
      const Answer a = gui.go(position, "go wtime 10000 btime 10000", 15000 * SLOW);
      expectLegal(a, position);
    }
  }

  // searchmoves: one legal move, two, and only illegal ones.
  const std::string middle = std::string("position fen ") + MIDDLEGAME;
  struct Listed {
    const char* moves;
    std::vector<std::string> allowed;  // empty: any legal move
  };
  for (const Listed& l : {Listed{"a2a3", {"a2a3"}}, Listed{"h2h3 a2a4", {"h2h3", "a2a4"}}, Listed{"e2e5 d1d8", {}}}) {
    SCOPED_TRACE(std::string("searchmoves ") + l.moves);
    const Answer a = gui.go(middle, std::string("go movetime 500 searchmoves ") + l.moves, 5000 * SLOW);
    expectLegal(a, middle);
    if (!l.allowed.empty()) {
      EXPECT_NE(std::find(l.allowed.begin(), l.allowed.end(), a.move), l.allowed.end()) << a.move;
    }
  }

  // Move times below and above a second: most of the time is used, and not much more.
  for (const int ms : {300, 600, 1500}) {
    SCOPED_TRACE("movetime " + std::to_string(ms));
    const Answer a = gui.go(middle, "go movetime " + std::to_string(ms), (ms + 5000) * SLOW);
    expectLegal(a, middle);
    if (SLOW > 1) continue;
    if (e.stopsOnRequest) {
      // Only Zelvik is held to using most of it (the adapter cuts no search short); others
      // may stop early by their own rules: Phalanx alone moves after 0.7 s of "st 2" at times.
      if (!*e.binary) {
        EXPECT_GE(a.ms, ms / 2);
      }
      EXPECT_LE(a.ms, ms + 400);
    } else {
      EXPECT_LE(a.ms, (ms + 999) / 1000 * 1000 + 400);  // its "st", rounded up
    }
  }

  // A clock after a move time, within the clock.
  const std::string next = middle + " moves h2h3 a7a6";
  const Answer a = gui.go(next, "go wtime 3000 btime 3000 winc 100 binc 100", 8000 * SLOW);
  expectLegal(a, next);
  if (SLOW == 1) {
    EXPECT_LE(a.ms, 3000);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, EveryGo,
    testing::Values(Engine{"zelvik", "", "", {"setboard"}},
                    Engine{"fairymax", "fairymax.eng", "/usr/games/fairymax", {"edit"}, false},
                    Engine{"gnuchess", "gnuchess.eng", "/usr/games/gnuchess", {"setboard"}},
                    Engine{"phalanx", "phalanx.eng", "/usr/games/phalanx", {"setboard"}},
                    Engine{"sjeng", "sjeng.eng", "/usr/games/sjeng", {"setboard"}},
                    Engine{"hoichess", "hoichess.eng", "/usr/games/hoichess", {"setboard"}, false},
                    // The same engines through the files the probe writes for them.
                    Engine{"probed_fairymax", "fairymax", "/usr/games/fairymax", {"edit"}, false, true},
                    Engine{"probed_gnuchess", "gnuchess", "/usr/games/gnuchess", {"setboard"}, true, true},
                    Engine{"probed_phalanx", "phalanx", "/usr/games/phalanx", {"setboard"}, true, true},
                    Engine{"probed_sjeng", "sjeng", "/usr/games/sjeng", {"setboard"}, true, true},
                    Engine{"probed_hoichess", "hoichess", "/usr/games/hoichess", {"setboard"}, false, true}),
    [](const testing::TestParamInfo<Engine>& param) { return std::string(param.param.name); });

// What the GUI sees of Zelvik's mate scores: full moves to mate, from the side to move.
TEST(MateDistance, ReachesTheGuiInFullMoves) {
  struct Case {
    const char* fen;
    const char* score;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", "mate 1"},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "mate 2"},
      {"8/7k/8/8/8/8/8/RR4K1 w - - 0 1", "mate 3"},
      {"7k/R7/8/8/8/8/8/1R4K1 b - - 0 1", "mate -1"},
      {"7k/8/R7/8/8/8/8/1R4K1 b - - 0 1", "mate -2"},
  };
  Gui gui(Engine{"zelvik", "", "", {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    gui.send(std::string("position fen ") + c.fen);
    gui.send("go depth 8");
    std::string last;
    // The last score before the bestmove is the one the GUI keeps.
    for (const std::string& l : gui.readUntil("bestmove", 30000 * SLOW)) {
      const size_t at = l.find(" score ");
      if (startsWith(l, "info") && at != std::string::npos) last = l.substr(at + 7, l.find(" time") - at - 7);
    }
    EXPECT_EQ(last, c.score);
  }
}

}  // namespace
}  // namespace product
