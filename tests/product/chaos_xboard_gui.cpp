/*
 * Simulates a careless xboard GUI driving one engine session, with every random choice drawn from
 * a shared seeded generator. `run` loops until the engine dies, the checker has counted
 * maxCommands commands, the session clock passes untilMs, or "quit" goes out. Each pass picks a
 * step from the checker's view of the engine: thinking, analysing, or idle. Every command goes
 * through `send`, which first pauses by pumping the session, so engine output is read and checked
 * during the pause. `has` consults the checker's record of the engine's announced features, so
 * each command fits what the engine offered.
 */
#include "chaos_xboard_gui.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/translate/board.h"
#include "chaos_positions.h"
#include "game_rules.h"

namespace product {

namespace {

// Used by `settle` whenever it does not wait for a pong instead.
constexpr int IN_FLIGHT_WAIT_MS = 350;  // past the checker's window for lines already on their way

// Set-ups a GUI should never send; the engine must refuse each.
const char* const BROKEN_SET_UPS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",    // no white king
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",  // no side to move
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",           // seven ranks
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // nine files
    "Pnbqkbnr/pppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1",  // a pawn on the last rank
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", // en passant with no pawn
    "rnbqkxnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // no such piece
    "kk6/8/8/8/8/8/8/K7 w - - 0 1",                              // two black kings
    "8/8/4k3/8/8/3K4/8/4R3 w - - 0 1",                           // the side that moved in check
    "",
};

const char* const MALFORMED_MOVES[] = {"e9e4", "i2i4", "e2", "e2-e4", "E2E4", "0000", "a1", "e2e"};
const char* const NOISE[] = {"xyzzy", "computer", "name Chaos Tester", "random", "hint", "bk", "draw", "",
                       "result 1/2-1/2 {chaos}", "  ", "accepted nothing", "variant normal"};

class RandomXboardGui {
 public:
  // Decided once per GUI: about one GUI in five may quit in the middle of a search, at 3% per
  // thinking step.
  RandomXboardGui(XboardSession& s, std::mt19937_64& rng) : s_(s), c_(s.checker()), rng_(rng) {
    quitInSearch_ = chance(0.2);
  }

  // untilMs is kept in untilMs_ so that `thinkStep` can cap its waits by the session's deadline.
  void run(int maxCommands, long long untilMs) {
    untilMs_ = untilMs;
    if (chance(0.8)) startGame();
    while (s_.alive() && c_.commands() < maxCommands && s_.nowMs() < untilMs && !quit_) {
      if (c_.thinking()) thinkStep();
      else if (c_.analysing()) analysisStep();
      else idleStep();
    }
    // A search still running gets "?" and up to 3000 ms to answer, so the closing "quit" usually
    // finds the engine idle.
    if (!quit_ && s_.alive()) {
      if (c_.thinking()) {
        send(0, "?");
        s_.waitUntil([&] { return !c_.thinking() || !s_.alive(); }, 3000);
      }
      send(pause(), "quit");
    }
  }

 private:
  // Both bounds are inclusive, so between(0, 7) gives any of eight values.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[between(0, static_cast<int>(N) - 1)];
  }
  const PoolPosition& pickPosition() {
    const std::span<const PoolPosition> pool = poolPositions();
    return pool[between(0, static_cast<int>(pool.size()) - 1)];
  }
  // 35% no pause, 25% 1–20 ms, 25% 20–200 ms, 15% 200–600 ms.
  int pause() {
    const int kind = between(0, 99);
    if (kind < 35) return 0;
    if (kind < 60) return between(1, 20);
    if (kind < 85) return between(20, 200);
    return between(200, 600);
  }
  // The engine may die or "quit" may go out while waiting, so both are checked again after the
  // pause; this drops the command instead of writing to a dead engine.
  void send(int pauseMs, const std::string& command) {
    s_.wait(pauseMs);
    if (!s_.alive() || quit_) return;
    s_.send(command);
    if (command == "quit") quit_ = true;
  }
  // byDefault applies when the engine announced nothing about the feature.
  bool has(const char* feature, bool byDefault) const { return c_.feature(feature, byDefault); }

  std::string moveText(const std::string& move) const { return has("usermove", false) ? "usermove " + move : move; }

  // Returns an empty string when the side to move has no legal move.
  std::string randomLegalMove() {
    adapter::MoveList legal;
    adapter::MoveGenerator::generateLegal(c_.board(), legal);
    if (legal.count == 0) return "";
    return adapter::writeCoordinateMove(legal.moves[between(0, legal.count - 1)]);
  }

  // 40% of the time a malformed string is used; otherwise up to 50 random square pairs are drawn,
  // keeping the first whose squares differ and that matches no legal move. After 50 misses the
  // fixed string is used.
  std::string randomBadMove() {
    if (chance(0.4)) return pick(MALFORMED_MOVES);
    for (int i = 0; i < 50; ++i) {
      std::string m = {static_cast<char>('a' + between(0, 7)), static_cast<char>('1' + between(0, 7)),
                       static_cast<char>('a' + between(0, 7)), static_cast<char>('1' + between(0, 7))};
      adapter::MoveRecord r;
      if (m.substr(0, 2) != m.substr(2) && !findLegalMove(c_.board(), m, r)) return m;
    }
    return "e2e5";
  }

  // 45% incremental ("level 0 0:05 0.5"), 15% moves per session ("level 12 1 0"), 20% fixed
  // seconds per move ("st 2"), 20% fixed depth ("sd 4").
  std::string timeControl() {
    const int kind = between(0, 99);
    if (kind < 45) {
      static const char* const BASES[] = {"0:01", "0:02", "0:05", "0:10", "0:30", "1", "2", "5"};
      static const char* const INCS[] = {"0", "0", "0.1", "0.5", "1", "2"};
      return std::string("level 0 ") + pick(BASES) + " " + pick(INCS);
    }
    if (kind < 60) return "level " + std::to_string(between(1, 40)) + " " + (chance(0.5) ? "0:10" : "1") + " 0";
    if (kind < 80) return "st " + std::to_string(between(1, 3));
    return "sd " + std::to_string(between(1, 6));
  }

  // Each setting after "new" is drawn independently, so any subset of them may follow.
  void startGame() {
    send(pause(), "new");
    if (chance(0.75)) send(pause(), timeControl());
    if (chance(0.2)) send(pause(), "sd " + std::to_string(between(2, 8)));
    if (chance(0.7)) send(pause(), "post");
    if (chance(0.3)) send(pause(), chance(0.5) ? "hard" : "easy");
  }

  // "time" and "otim" before the engine's turn, as xboard sends them; now and then a clock
  // the GUI made up.
  void tellClocks() {
    // Clocks are only told when the engine takes "time" and the checker's time mode is a clock.
    if (!has("time", true) || c_.timeMode() != TimeMode::CLOCK) return;
    // With less than 300 ms left a new time control is sent first; if it was "st" or "sd", the
    // mode is no longer a clock and nothing is told.
    if (c_.clockMs() < 300) {
      send(pause(), timeControl());
      if (c_.timeMode() != TimeMode::CLOCK) return;
    }
    // Centiseconds: 12345 ms left gives "time 1234"; 5% of the time a made-up 10–99 is sent. The
    // floor of 1 keeps it from being 0.
    const long long cs = chance(0.05) ? between(10, 99) : c_.clockMs() / 10;
    send(pause(), "time " + std::to_string(std::max(1LL, cs)));
    send(pause(), "otim " + std::to_string(between(10, 60000)));
  }

  void forceFirst() {
    if (!c_.forceMode()) send(pause(), "force");
  }

  // Needs the setboard feature, and goes into force mode so the engine does not start thinking
  // after the set-up or the moves that follow it.
  void setUp() {
    if (!has("setboard", false)) return;
    forceFirst();
    if (chance(0.2)) {
      send(pause(), std::string("setboard ") + pick(BROKEN_SET_UPS));
      return;
    }
    const PoolPosition& u = pickPosition();
    send(pause(), std::string("setboard ") + u.fen);
    std::istringstream moves(u.moves);
    for (std::string m; moves >> m;) send(pause(), moveText(m));
    // Half the time up to six random legal moves follow, stopping early once the game is over.
    for (int n = chance(0.5) ? between(0, 6) : 0; n > 0 && !c_.gameOver(); --n) send(pause(), moveText(randomLegalMove()));
  }

  void noise() {
    const std::string line = pick(NOISE);
    // With draw=0 a GUI keeps its offers to itself.
    if (line != "draw" || has("draw", true)) send(pause(), line);
  }

  // Ping numbers count up from 1 for the life of this GUI.
  void ping() {
    if (has("ping", false)) send(pause(), "ping " + std::to_string(++pings_));
  }

  // After a think was called off, whatever it sent on the way is let through first.
  void settle() {
    // A pong proves every earlier reply has arrived, so waiting for it (at most 1500 ms) replaces
    // the fixed wait.
    if (has("ping", false) && chance(0.7)) {
      ping();
      s_.waitUntil([&] { return c_.pendingPongs() == 0 || !s_.alive(); }, 1500);
    } else {
      s_.wait(IN_FLIGHT_WAIT_MS);
    }
  }

  void thinkStep() {
    // An overdue move gets "?", then up to 2000 ms; if still thinking, "force" stops the search
    // and its late output is let through.
    if (c_.thinkOverdue(s_.nowMs())) {
      send(0, "?");
      s_.waitUntil([&] { return !c_.thinking() || !s_.alive(); }, 2000);
      if (c_.thinking()) {
        send(0, "force");
        settle();
      }
      return;
    }
    if (quitInSearch_ && chance(0.03)) {
      send(between(0, 300), "quit");
      return;
    }
    // 10% ping, 15% "?", 6% "force", 3% "new", 8% switches or noise, and otherwise wait for the
    // move.
    const int kind = between(0, 99);
    const long long due = c_.thinkDue();
    if (kind < 10) {
      ping();
    } else if (kind < 25) {
      // "?" is sent at a random time before the move is due, at most 1500 ms away; with due 800 ms
      // ahead it falls within 0–800 ms. A negative thinkDue uses the full 1500.
      const int left = due < 0 ? 1500 : static_cast<int>(std::max(0LL, due - s_.nowMs()));
      send(between(0, std::min(left, 1500)), "?");
    } else if (kind < 31) {
      send(between(0, 500), "force");
      settle();
    } else if (kind < 34) {
      send(between(0, 500), "new");
      settle();
    } else if (kind < 42) {
      static const char* const WHILE_THINKING[] = {"post", "nopost", "hard", "easy", "computer", "xyzzy", "", "random"};
      send(pause(), pick(WHILE_THINKING));
    } else if (due < 0) {
      // A negative thinkDue gives no due time, so the GUI waits a random 0–3000 ms and then asks
      // for the move.
      s_.waitUntil([&] { return !c_.thinking() || !s_.alive(); }, between(0, 3000));
      if (c_.thinking()) send(0, "?");
    } else {
      // Long clocks are waited out a little at a time, so that the session still ends in time.
      const long long wait = std::min<long long>({due - s_.nowMs() + 200, 3000, std::max(0LL, untilMs_ - s_.nowMs())});
      s_.waitUntil([&] { return !c_.thinking() || !s_.alive(); }, static_cast<int>(std::max(0LL, wait)));
    }
  }

  // 30% legal move, 8% bad move, 8% undo, 6% ".", 6% ping, 6% set-up (a quarter of them broken),
  // 3% "new", 3% "?", 4% noise, 10% "exit", 16% a pause of up to 1500 ms.
  void analysisStep() {
    const int kind = between(0, 99);
    if (kind < 30) {
      const std::string m = randomLegalMove();
      if (!m.empty()) send(pause(), moveText(m));
    } else if (kind < 38) {
      send(pause(), moveText(randomBadMove()));
    } else if (kind < 46) {
      send(pause(), "undo");
    } else if (kind < 52) {
      send(pause(), ".");
    } else if (kind < 58) {
      ping();
    } else if (kind < 64) {
      const PoolPosition& u = pickPosition();
      send(pause(), std::string("setboard ") + (chance(0.25) ? pick(BROKEN_SET_UPS) : u.fen));
    } else if (kind < 67) {
      send(pause(), "new");
    } else if (kind < 70) {
      send(pause(), "?");
    } else if (kind < 74) {
      static const char* const IN_ANALYSIS[] = {"xyzzy", "", "hint", "bk"};
      send(pause(), pick(IN_ANALYSIS));
    } else if (kind < 84) {
      send(pause(), "exit");
    } else {
      s_.wait(between(0, 1500));
    }
  }

  void afterGame() {
    const int kind = between(0, 99);
    // A result goes with kind below 10, which also falls into the startGame branch below.
    if (kind < 10) send(pause(), "result " + std::string(chance(0.5) ? "1-0" : "1/2-1/2") + " {chaos}");
    if (kind < 45) {
      startGame();
    } else if (kind < 75) {
      setUp();
    } else if (kind < 92 && c_.forceMode() && c_.gamePlies() > 0) {
      send(pause(), "undo");
    } else if (kind < 96) {
      send(pause(), "quit");
    } else {
      startGame();
    }
  }

  void idleStep() {
    if (c_.gameOver()) {
      afterGame();
      return;
    }
    // Outside force mode, the engine plays one colour; if that side is to move, a user move would
    // come out of turn.
    const bool engineToMove = !c_.forceMode() && c_.enginePlaysSideToMove();
    const int kind = between(0, 99);
    if (kind < 22) {
      if (engineToMove) return;  // the engine's turn with nothing to think about: another choice
      // Clocks go before the user move that hands the turn to the engine, as they would before its
      // turn.
      if (!c_.forceMode()) tellClocks();
      send(pause(), moveText(randomLegalMove()));
    } else if (kind < 28) {
      if (!engineToMove) send(pause(), moveText(randomBadMove()));
    } else if (kind < 38) {
      tellClocks();
      send(pause(), "go");
    } else if (kind < 44) {
      send(pause(), "force");
    } else if (kind < 49) {
      startGame();
    } else if (kind < 56) {
      setUp();
    } else if (kind < 60) {
      forceFirst();
      send(pause(), "undo");
    } else if (kind < 63) {
      // "remove" takes back two plies, so it needs two and must come on the GUI's own turn.
      if (!c_.forceMode() && c_.gamePlies() >= 2 && !engineToMove) send(pause(), "remove");
    } else if (kind < 69) {
      send(pause(), timeControl());
    } else if (kind < 72) {
      if (has("time", true)) send(pause(), std::string(chance(0.5) ? "time " : "otim ") + std::to_string(between(1, 100000)));
    } else if (kind < 77) {
      ping();
    } else if (kind < 79) {
      send(pause(), "?");
    } else if (kind < 84) {
      // Analysis is entered from force mode, and only when the engine announced it.
      if (!has("analyze", false)) return;
      forceFirst();
      if (chance(0.8)) send(pause(), "post");
      send(pause(), "analyze");
    } else if (kind < 88) {
      static const char* const SWITCHES[] = {"post", "nopost", "hard", "easy"};
      send(pause(), pick(SWITCHES));
    } else if (kind < 93) {
      noise();
    } else {
      s_.wait(between(0, 400));
    }
  }

  XboardSession& s_;
  XboardChecker& c_;
  std::mt19937_64& rng_;
  int pings_ = 0;
  long long untilMs_ = 0;
  bool quitInSearch_ = false;
  bool quit_ = false;
};

}  // namespace

// A new GUI per call: pings and quit state start fresh, while rng continues the caller's sequence,
// so one seed replays the same run.
void runRandomXboardGui(XboardSession& session, std::mt19937_64& rng, int maxCommands, long long untilMs) {
  RandomXboardGui(session, rng).run(maxCommands, untilMs);
}

}  // namespace product
