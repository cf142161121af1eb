/*
 * Plays a random UCI GUI against one ChaosSession: it keeps its own game (a base position plus
 * coordinate moves), and on each step either idles or acts during a search, depending on whether
 * the session's checker still expects a bestmove. Idle steps send positions, go commands with
 * random limits, options, stray commands and junk; search steps send stop, ponderhit, isready or
 * quit at random moments, and rescue overdue searches. Every command waits a random pause first,
 * and all choices come from the caller's generator. After the command cap or deadline, any
 * outstanding search is awaited and quit is sent.
 */
#include "chaos_gui.h"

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

// Positions no game can reach, which the adapter must keep from its engine.
const char* const IMPOSSIBLE[] = {"8/8/4k3/8/8/3K4/8/4R3 w - - 98 80"};  // Black in check

// Junk lines idleStep sends 3% of the time, including blank and whitespace-only lines.
const char* const UNKNOWN_COMMANDS[] = {"xyzzy", "go2", "stopp", "positionstartpos", "ucinewgame now please",
                                  "setoption", "register later", "  ", "\t", "eval", "d", "perft 3"};

class RandomGui {
 public:
  // Drawn once per session before any command: 85% of sessions stop unlimited searches themselves,
  // and 20% may quit in the middle of a search.
  RandomGui(ChaosSession& s, std::mt19937_64& rng) : s_(s), rng_(rng) {
    stopsUnlimited_ = chance(0.85);
    quitInSearch_ = chance(0.2);
  }

  void run(int maxCommands, long long untilMs) {
    // quit_ ends the loop as soon as any quit is sent, whether by a step or by rescue.
    while (s_.alive() && s_.checker().commands() < maxCommands && s_.nowMs() < untilMs && !quit_) {
      if (s_.checker().outstanding() > 0) searchStep();
      else idleStep();
    }
    // Past the cap or deadline, an unfinished search gets up to 15 s to answer before the closing
    // quit.
    if (!quit_ && s_.alive()) {
      if (s_.checker().outstanding() > 0) waitForBestmove(15000);
      send(pause(), "quit");
    }
  }

 private:
  // Both ends inclusive.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Mostly none or short, sometimes a few hundred ms.
  int pause() {
    // 35% no pause, 25% 1–20 ms, 25% 20–200 ms, 15% 200–600 ms.
    const int kind = between(0, 99);
    if (kind < 35) return 0;
    if (kind < 60) return between(1, 20);
    if (kind < 85) return between(20, 200);
    return between(200, 600);
  }
  long long logUniform(long long low, long long high) {
    const double l = std::log(static_cast<double>(low)), h = std::log(static_cast<double>(high));
    // Uniform in log space, so each decade is as likely as the next: for 1000 to 30000 the median
    // is about 5477, not 15500; low must be above 0.
    return static_cast<long long>(std::exp(std::uniform_real_distribution<double>(l, h)(rng_)));
  }
  void send(int pauseMs, const std::string& command) {
    s_.wait(pauseMs);
    // The engine may die during the pause, and nothing is sent then.
    if (!s_.alive()) return;
    s_.send(command);
    if (command == "quit") quit_ = true;
  }

  std::string randomLegalMove(const adapter::Board& b) {
    adapter::MoveList legal;
    adapter::MoveGenerator::generateLegal(b, legal);
    // No legal move means mate or stalemate; the empty string tells playRandom to stop.
    if (legal.count == 0) return "";
    return adapter::writeCoordinateMove(legal.moves[between(0, legal.count - 1)]);
  }

  // Appends up to n random moves to the game, fewer when it ends.
  void playRandom(int n) {
    adapter::Board b;
    // The board is rebuilt from the current position line; if that line cannot be set up, no moves
    // are added.
    if (!boardFromPosition(positionLine(), b)) return;
    for (int i = 0; i < n; ++i) {
      const std::string move = randomLegalMove(b);
      if (move.empty()) return;
      adapter::MoveRecord m;
      findLegalMove(b, move, m);
      b.playMove(m, false);
      moves_.push_back(move);
    }
  }

  std::string positionLine() const {
    std::string line = "position " + base_;
    // With no moves the line is just the base, for example "position startpos", without a trailing
    // "moves".
    if (!moves_.empty()) line += " moves";
    for (const std::string& m : moves_) line += " " + m;
    return line;
  }

  // The next game position: the game goes on, is taken back, or another one starts.
  std::string randomPosition() {
    // Before any position exists, kind 9 forces a new one from the pool.
    const int kind = base_.empty() ? 9 : between(0, 9);
    if (kind < 5) {
      playRandom(between(1, 2));
    } else if (kind < 7 && !moves_.empty()) {
      // Takes back to a random shorter prefix: with 4 moves the game keeps 0 to 3 of them.
      moves_.resize(between(0, static_cast<int>(moves_.size()) - 1));
    } else {
      const std::span<const PoolPosition> pool = poolPositions();
      // Indices past the pool pick from IMPOSSIBLE, so with N pool entries index N is the first
      // impossible position.
      const int i = between(0, static_cast<int>(pool.size() + std::size(IMPOSSIBLE)) - 1);
      const PoolPosition e = i < static_cast<int>(pool.size()) ? pool[i] : PoolPosition{IMPOSSIBLE[i - pool.size()], ""};
      base_ = std::string(e.fen) == START_POSITION ? std::string("startpos") : std::string("fen ") + e.fen;
      moves_.clear();
      std::istringstream words(e.moves);
      for (std::string m; words >> m;) moves_.push_back(m);
      // 60% of new positions then get 0–8 random moves on top of the pool's own.
      if (chance(0.6)) playRandom(between(0, 8));
    }
    return positionLine();
  }

  std::string clockFields() {
    // Each side independently has 30% low time, 20–999 ms, otherwise a log-uniform 1–30 s.
    auto side = [&] { return chance(0.3) ? between(20, 999) : static_cast<int>(logUniform(1000, 30000)); };
    std::string go = " wtime " + std::to_string(side()) + " btime " + std::to_string(side());
    if (chance(0.5)) {
      const int inc = chance(0.5) ? between(10, 500) : between(500, 3000);
      // One increment for both sides.
      go += " winc " + std::to_string(inc) + " binc " + std::to_string(inc);
    }
    if (chance(0.25)) go += " movestogo " + std::to_string(between(1, 40));
    return go;
  }

  std::string randomGo(const adapter::Board& b) {
    std::string go = "go";
    const int kind = between(0, 99);
    // 28% clock, 15% movetime, 10% depth, 9% nodes, 7% mate, 10% infinite, 21% ponder with a
    // clock.
    if (kind < 28) {
      go += clockFields();
      if (chance(0.1)) go += chance(0.5) ? " depth " + std::to_string(between(1, 6)) : " nodes " + std::to_string(logUniform(1, 200000));
    } else if (kind < 43) {
      const int k = between(0, 9);
      go += " movetime " + std::to_string(k < 3 ? between(1, 50) : k < 7 ? between(50, 500) : between(500, 3000));
    } else if (kind < 53) {
      go += " depth " + std::to_string(between(1, 8));
    } else if (kind < 62) {
      go += " nodes " + std::to_string(logUniform(1, 3000000));
    } else if (kind < 69) {
      go += " mate " + std::to_string(between(1, 5));
    } else if (kind < 79) {
      go += " infinite";
    } else {
      go += " ponder" + clockFields();
    }
    if (chance(0.15)) {
      adapter::MoveList legal;
      adapter::MoveGenerator::generateLegal(b, legal);
      go += " searchmoves";
      // Moves may repeat; with no legal move n is 0, and only the fixed a1a8 is added.
      const int n = std::min(legal.count, between(1, 3));
      for (int i = 0; i < n; ++i) go += " " + adapter::writeCoordinateMove(legal.moves[between(0, legal.count - 1)]);
      if (n == 0 || chance(0.15)) go += " a1a8";
    }
    return go;
  }

  std::string randomSetoption() {
    std::vector<AnnouncedOption> options;
    // Help opens a page in a browser.
    for (const AnnouncedOption& o : s_.checker().options())
      if (o.name != "Help") options.push_back(o);
    // An unknown name 8% of the time, or always when the engine announced no other option.
    if (options.empty() || chance(0.08)) return "setoption name NoSuchOption value " + std::to_string(between(0, 9));
    const AnnouncedOption& o = options[between(0, static_cast<int>(options.size()) - 1)];
    const std::string head = "setoption name " + o.name;
    const bool valid = chance(0.6);
    if (o.type == "button") return valid ? head : head + " value " + std::to_string(between(0, 9));
    if (o.type == "check") return head + " value " + (valid ? (chance(0.5) ? "true" : "false") : chance(0.5) ? "maybe" : "1");
    if (o.type == "combo") {
      if (valid && !o.vars.empty()) return head + " value " + o.vars[between(0, static_cast<int>(o.vars.size()) - 1)];
      return head + " value NoSuchChoice";
    }
    if (o.type == "spin") {
      // The remainder keeps valid values inside the range: with min 1 and max 16 it is 1 plus a
      // value from 0 to 15.
      if (valid) return head + " value " + std::to_string(o.min + static_cast<long long>(between(0, 1 << 30)) % (o.max - o.min + 1));
      switch (between(0, 4)) {
        case 0: return head + " value " + std::to_string(o.max + between(1, 1000));
        case 1: return head + " value " + std::to_string(o.min - between(1, 1000));
        case 2: return head + " value many";
        case 3: return head + " value 1.5";
        default: return head + " value";
      }
    }
    // Any other type gets a word, or when invalid an empty value.
    return head + " value " + (valid ? "chaos" + std::to_string(between(0, 99)) : "");
  }

  void idleStep() {
    const int kind = between(0, 99);
    // 55% position then go; the go is built from the new position so searchmoves come from its
    // legal moves, and half the time it follows with no pause.
    if (kind < 55) {
      send(pause(), randomPosition());
      adapter::Board b;
      boardFromPosition(positionLine(), b);
      send(chance(0.5) ? 0 : pause(), randomGo(b));
    } else if (kind < 62) {
      send(pause(), "isready");
    } else if (kind < 72) {
      send(pause(), randomSetoption());
    } else if (kind < 76) {
      send(pause(), "ucinewgame");
      if (chance(0.5)) send(pause(), "isready");
    } else if (kind < 79) {
      send(pause(), chance(0.5) ? "debug on" : "debug off");
    } else if (kind < 82) {
      send(pause(), UNKNOWN_COMMANDS[between(0, static_cast<int>(std::size(UNKNOWN_COMMANDS)) - 1)]);
    } else if (kind < 84) {
      send(pause(), "");
    } else if (kind < 89) {
      // stop and ponderhit sent while idle check how the engine takes commands with no search to
      // end.
      send(pause(), "stop");
    } else if (kind < 93) {
      send(pause(), "ponderhit");
    } else {
      send(pause(), randomPosition());
    }
  }

  void waitForBestmove(int maxMs) {
    // Returns when nothing is outstanding, the engine died, or maxMs has passed.
    s_.waitUntil([&] { return s_.checker().outstanding() == 0 || !s_.alive(); }, maxMs);
  }

  // Ends a search that is overdue: stop, and quit if even that is not answered.
  bool rescue() {
    // Whether a search is overdue is judged by the checker at the session clock.
    if (!s_.checker().overdue(s_.nowMs())) return false;
    send(0, "stop");
    waitForBestmove(15000);
    if (s_.checker().outstanding() > 0) send(0, "quit");
    // Returning true uses up the step, so searchStep sends nothing else this time.
    return true;
  }

  void searchStep() {
    UciChecker& c = s_.checker();
    if (rescue()) return;
    if (quitInSearch_ && chance(0.03)) {
      send(between(0, 300), "quit");
      return;
    }
    const int kind = between(0, 99);
    if (kind < 12) {
      send(pause(), "isready");
      return;
    }
    if (c.waitsForStop()) {
      // Pondering or infinite: some time, then the answer a GUI gives.
      s_.waitUntil([&] { return c.outstanding() == 0 || !s_.alive(); }, between(0, 2500));
      if (c.outstanding() == 0) return;
      send(0, c.pondering() && chance(0.5) ? "ponderhit" : "stop");
      return;
    }
    const long long due = c.nextDue();
    // Time until the checker's next due moment, or 0 when it reports none.
    const int left = due < 0 ? 0 : static_cast<int>(std::max(0LL, due - s_.nowMs()));
    if (kind < 35) {
      // A stop at any moment, now and then right at the end of the time.
      send(chance(0.3) ? std::max(0, left - 1000 - between(0, 40)) : between(0, 1500), "stop");
    } else if (c.unlimited() && stopsUnlimited_) {
      s_.waitUntil([&] { return c.outstanding() == 0 || !s_.alive(); }, between(0, 3000));
      if (c.outstanding() > 0) send(0, "stop");
    } else {
      // Otherwise the search should end by itself; the wait allows 200 ms past the due time.
      waitForBestmove(left + 200);
    }
    if (c.outstanding() == 0 && s_.alive()) {
      // A stray stop or ponderhit right after bestmove, which the engine must take without a
      // second answer.
      if (chance(0.15)) send(between(0, 5), "stop");
      else if (chance(0.05)) send(between(0, 5), "ponderhit");
    }
  }

  ChaosSession& s_;
  std::mt19937_64& rng_;
  std::string base_;  // "startpos" or "fen ..."; empty before the first position
  // Coordinate moves played after base_, in order.
  std::vector<std::string> moves_;
  bool stopsUnlimited_ = true;
  bool quitInSearch_ = false;
  bool quit_ = false;
};

}  // namespace

void runRandomGui(ChaosSession& session, std::mt19937_64& rng, int maxCommands, long long untilMs) {
  // One GUI per session; it shares the caller's generator by reference, so its draws advance that
  // generator.
  RandomGui(session, rng).run(maxCommands, untilMs);
}

}  // namespace product
