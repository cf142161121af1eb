// The referee as a UCI GUI: "position" and "go" with both clocks, pondering as GUIs do it,
// "bestmove" read and judged.
#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

#include "digits.h"
#include "harness.h"
#include "judge.h"
#include "referee.h"

namespace product {

namespace {

using testing_support::ChildProcess;
using testing_support::startsWith;

// Used both when a ponder guess misses and when a pondering player is stopped at the end of the
// game.
constexpr int STOP_MS = 5000;  // "stop" to "bestmove"

std::string positionLine(const std::string& fen, const std::string& moves) {
  // An empty fen and moves "e2e4 e7e5" give "position startpos moves e2e4 e7e5".
  return (fen.empty() ? "position startpos" : "position fen " + fen) + (moves.empty() ? "" : " moves " + moves);
}

// The depth of an "info" line with a score (one per finished iteration), else -1.
int infoDepth(const std::string& line) {
  // Lines without a score, such as "info string" or currmove reports, give -1 and do not overwrite
  // a depth already read.
  if (!startsWith(line, "info ") || line.find(" score ") == std::string::npos) return -1;
  std::istringstream words(line);
  for (std::string w; words >> w;)
    if (w == "depth" && words >> w && allDigits(w)) return std::stoi(w);
  return -1;
}

struct Player {
  const PlayerSpec* setup = nullptr;
  std::unique_ptr<ChildProcess> process;
  int clockMs = 0;
  int moved = 0;  // moves since the opening's position, the opening's own included
  bool pondering = false;
  std::string ponderMove;
  // Listed after readyok, so processes started during start-up are among those checked after quit.
  std::vector<int> children;  // what the adapter started, checked after quit
};

struct Best {
  std::string move, ponder;
  bool ok = false;
  // Set only when no bestmove came; it tells a crash (output closed) from a hang (timeout).
  bool closed = false;
  int depth = -1;  // of the last info line with a score
};

bool hasScoreAndPv(const std::string& line) {
  return startsWith(line, "info ") && line.find(" score ") != std::string::npos &&
         line.find(" pv ") != std::string::npos;
}

// Reads up to "bestmove", counting analysis lines on the way.
Best readBest(Player& p, int timeoutMs, GameReport& r) {
  const auto start = Clock::now();
  std::string line;
  Best b;
  // The wait for each line shrinks by the time already spent, so the whole read stays within
  // timeoutMs, clamped at zero.
  while (p.process->readLine(line, std::max(0, timeoutMs - msSince(start)))) {
    if (hasScoreAndPv(line)) ++r.infoWithScorePv;
    if (const int depth = infoDepth(line); depth >= 0) b.depth = depth;
    if (!startsWith(line, "bestmove")) continue;
    std::istringstream words(line);
    std::string word;
    // "bestmove e2e4 ponder e7e5" gives move e2e4 and ponder e7e5; without a ponder word, ponder
    // stays empty.
    words >> word >> b.move >> word >> b.ponder;
    b.ok = true;
    return b;
  }
  b.closed = p.process->outputClosed();
  return b;
}

bool startPlayer(Player& p, const PlayerSpec& setup, const TimeControl& tc, GameReport& r) {
  p.setup = &setup;
  p.clockMs = tc.baseMs;
  p.process = std::make_unique<ChildProcess>(setup.dir, commandOf(setup));
  if (!p.process->started()) {
    problem(r, setup.name + " does not start");
    return false;
  }
  p.process->send("uci");
  const auto uci = p.process->readUntil("uciok", START_MS);
  // readUntil hands back the lines it read; only a last line equal to the marker means the engine
  // answered in time.
  if (uci.empty() || uci.back() != "uciok") {
    problem(r, setup.name + " gives no uciok");
    return false;
  }
  for (const std::string& line : setup.options) p.process->send(line);
  p.process->send("isready");
  const auto ready = p.process->readUntil("readyok", START_MS);
  if (ready.empty() || ready.back() != "readyok") {
    problem(r, setup.name + " gives no readyok");
    return false;
  }
  p.children = testing_support::childrenOf(p.process->pid());
  p.process->send("ucinewgame");
  return true;
}

// `mover` is the player the search is for, pondering or not.
std::string goLine(const char* head, const Player& white, const Player& black, const Player& mover,
                   const GameOptions& options) {
  // At a fixed depth no clock words are sent.
  if (options.depth > 0) return std::string(head) + " depth " + std::to_string(options.depth);
  const TimeControl& tc = options.clock;
  // A clock that has gone below zero within the slack is sent as 1 ms, never as zero or negative.
  std::string line = std::string(head) + " wtime " + std::to_string(std::max(1, white.clockMs)) + " btime " +
                     std::to_string(std::max(1, black.clockMs)) + " winc " + std::to_string(tc.incMs) +
                     " binc " + std::to_string(tc.incMs);
  if (tc.movesPerPeriod > 0)
    line += " movestogo " + std::to_string(tc.movesPerPeriod - mover.moved % tc.movesPerPeriod);
  return line;
}

void endPlayer(Player& p, GameReport& r) {
  if (!p.process || !p.process->started()) return;
  const std::string& name = p.setup->name;
  // A bestmove still owed from pondering is read and dropped, so quit does not reach an engine
  // that is still searching.
  if (p.pondering) {
    p.process->send("stop");
    readBest(p, STOP_MS, r);
    p.pondering = false;
  }
  quitAndCheck(*p.process, name, p.children, r);
}

}  // namespace

GameReport playGame(const PlayerSpec& white, const PlayerSpec& black, const GameOptions& options,
                    const Opening& opening) {
  GameReport r;
  r.result = "*";
  adapter::Board board;
  PositionCounts seen;
  std::string fen;
  if (!startFromOpening(opening, board, seen, fen, r)) return r;
  const TimeControl tc = gameClock(options);
  Player players[2];
  // If White fails, Black is never started; endPlayer passes over a player without a started
  // process.
  if (!startPlayer(players[0], white, tc, r) || !startPlayer(players[1], black, tc, r)) {
    r.reason = "a player did not start";
    for (Player& p : players) endPlayer(p, r);
    return r;
  }
  {
    int moved[2];
    openingMovesMade(board, opening, moved);
    players[0].moved = moved[0];
    players[1].moved = moved[1];
  }
  std::string lastMove;

  for (;;) {
    if (adjudicatedByLength(r, options)) break;
    const int side = board.sideToMove;
    Player& mover = players[side];
    const std::string& name = mover.setup->name;
    const std::string position = positionLine(fen, r.moves);

    // The search starts here: at ponderhit, or at a fresh go.
    Clock::time_point start;
    // Ponderhit only when the opponent played the guessed move; the clock starts now, so thinking
    // done on the other's time is free.
    if (mover.pondering && lastMove == mover.ponderMove) {
      start = Clock::now();
      mover.process->send("ponderhit");
      ++r.ponderHits;
    } else {
      // A missed guess: the pondering search must end with its own bestmove, which is dropped,
      // before the new position is sent.
      if (mover.pondering) {
        mover.process->send("stop");
        const Best dropped = readBest(mover, STOP_MS, r);
        if (!dropped.ok) {
          dropped.closed ? ++r.crashes : ++r.hangs;
          problem(r, name + (dropped.closed ? " crashes" : " hangs") + " on stop after: " + r.moves);
          r.reason = name + " failed on stop";
          break;
        }
      }
      mover.process->send(position);
      // The clock starts after the position line, just before go.
      start = Clock::now();
      mover.process->send(goLine("go", players[0], players[1], mover, options));
    }
    mover.pondering = false;

    const Best best = readBest(mover, searchLimitMs(mover.clockMs, options), r);
    const int used = msSince(start);
    if (!best.ok) {
      lostForNoAnswer(r, side, name, best.closed);
      break;
    }
    // The clock is charged before the move is judged, so a lost clock ends the game even when the
    // move is legal.
    if (!chargeClock(r, side, name, mover.clockMs, used, options)) break;
    if (!playJudgedMove(r, board, seen, side, name, best.move, used, best.depth, mover.clockMs, mover.moved, options))
      break;
    lastMove = best.move;

    adapter::MoveRecord reply;
    // The ponder move is looked up on the board that now holds best.move, so it has to be a legal
    // reply for the opponent.
    if (!best.ponder.empty() && !findLegalMove(board, best.ponder, reply)) {
      ++r.illegalPonders;
      problem(r, name + " suggests the illegal ponder move \"" + best.ponder + "\" after: " + r.moves);
    } else if (!best.ponder.empty() && mover.setup->ponder) {
      // The position carries the guessed reply, so the engine thinks as if the opponent had
      // already played it.
      mover.process->send(positionLine(fen, r.moves + " " + best.ponder));
      mover.process->send(goLine("go ponder", players[0], players[1], mover, options));
      mover.pondering = true;
      mover.ponderMove = best.ponder;
    }
  }
  // Both players are shut down and checked on every way out of the loop, pondering or not.
  for (Player& p : players) endPlayer(p, r);
  if (options.verbose)
    std::cout << white.name << " - " << black.name << ": " << r.result << " (" << r.reason << "), " << r.plies
              << " plies\n";
  return r;
}

}  // namespace product
