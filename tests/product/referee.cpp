#include "referee.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "adapter/translate/board.h"
#include "harness.h"
#include "xboard_child.h"

namespace product {

namespace {

using Clock = std::chrono::steady_clock;
using engine::test::startsWith;
using engine::test::XboardChild;

constexpr int START_MS = 30000;      // uci, isready (the adapter starts its engine there)
constexpr int HANG_SLACK_MS = 5000;  // past its whole clock, a silent player hangs
constexpr int STOP_MS = 5000;        // "stop" to "bestmove"
constexpr int QUIT_MS = 10000;       // the adapter may wait 5 s for its engine

int msSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Sets result and reason when the game has ended by the rules.
bool gameOver(const adapter::Board& b, std::map<std::string, int>& seen, GameReport& r) {
  adapter::MoveList legal;
  adapter::MoveGenerator::generateLegal(b, legal);
  if (legal.count == 0) {
    if (adapter::MoveGenerator::inCheck(b, b.sideToMove)) {
      r.result = b.sideToMove == adapter::WHITE ? "0-1" : "1-0";
      r.reason = "checkmate";
    } else {
      r.result = "1/2-1/2";
      r.reason = "stalemate";
    }
    return true;
  }
  const std::string fen = b.toFen();
  const std::string key = fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
  const char* draw = nullptr;
  if (b.halfmoveClock >= 100) draw = "fifty moves";
  else if (++seen[key] >= 3) draw = "threefold repetition";
  else if (InsufficientMaterial(b)) draw = "insufficient material";
  if (draw == nullptr) return false;
  r.result = "1/2-1/2";
  r.reason = draw;
  return true;
}

struct Player {
  const PlayerSpec* setup = nullptr;
  std::unique_ptr<XboardChild> process;
  int clockMs = 0;
  bool pondering = false;
  std::string ponderMove;
  std::vector<int> children;  // what the adapter started, checked after quit
};

struct Best {
  std::string move, ponder;
  bool ok = false;
  bool closed = false;
};

void problem(GameReport& r, const std::string& text) { r.problems.push_back(text); }

bool hasScoreAndPv(const std::string& line) {
  return startsWith(line, "info ") && line.find(" score ") != std::string::npos &&
         line.find(" pv ") != std::string::npos;
}

// Reads up to "bestmove", counting analysis lines on the way.
Best readBest(Player& p, int timeoutMs, GameReport& r) {
  const auto start = Clock::now();
  std::string line;
  Best b;
  while (p.process->readLine(line, std::max(0, timeoutMs - msSince(start)))) {
    if (hasScoreAndPv(line)) ++r.infoWithScorePv;
    if (!startsWith(line, "bestmove")) continue;
    std::istringstream words(line);
    std::string word;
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
  p.process = std::make_unique<XboardChild>(setup.dir, setup.program, setup.argument);
  if (!p.process->started()) {
    problem(r, setup.name + " does not start");
    return false;
  }
  p.process->send("uci");
  const auto uci = p.process->readUntil("uciok", START_MS);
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
  p.children = testing_support::ChildrenOf(p.process->pid());
  p.process->send("ucinewgame");
  return true;
}

std::string goLine(const char* head, const Player& white, const Player& black, const TimeControl& tc) {
  return std::string(head) + " wtime " + std::to_string(std::max(1, white.clockMs)) + " btime " +
         std::to_string(std::max(1, black.clockMs)) + " winc " + std::to_string(tc.incMs) + " binc " +
         std::to_string(tc.incMs);
}

void endPlayer(Player& p, GameReport& r) {
  if (!p.process || !p.process->started()) return;
  const std::string& name = p.setup->name;
  if (p.pondering) {
    p.process->send("stop");
    readBest(p, STOP_MS, r);
    p.pondering = false;
  }
  p.process->send("quit");
  int status = -1;
  if (!p.process->waitExit(QUIT_MS, &status)) {
    ++r.badExits;
    problem(r, name + " does not end on quit");
  } else if (status != 0) {
    ++r.badExits;
    problem(r, name + " ends with status " + std::to_string(status));
  }
  for (const int child : p.children)
    if (testing_support::WaitFor([&] { return !testing_support::ProcessRunning(child); }, 2000) == false) {
      ++r.leftRunning;
      problem(r, name + " leaves process " + std::to_string(child) + " running");
      testing_support::KillHard(child);
    }
}

}  // namespace

bool FindLegalMove(const adapter::Board& b, const std::string& text, adapter::MoveRecord& out) {
  adapter::MoveRecord m;
  if (!adapter::readCoordinateMove(b, text, m)) return false;
  adapter::MoveList legal;
  adapter::MoveGenerator::generateLegal(b, legal);
  for (int i = 0; i < legal.count; ++i)
    if (legal.moves[i].sameMove(m)) {
      out = legal.moves[i];
      return true;
    }
  return false;
}

bool InsufficientMaterial(const adapter::Board& b) {
  int others = 0, minors = 0;
  for (int sq = 0; sq < 128; ++sq) {
    if (!adapter::onBoard(sq) || b.squares[sq] == adapter::EMPTY) continue;
    const int kind = (b.squares[sq] - 1) % adapter::BLACK_OFFSET + 1;
    if (kind == adapter::W_KNIGHT || kind == adapter::W_BISHOP) ++minors;
    else if (kind != adapter::W_KING) ++others;
  }
  return others == 0 && minors <= 1;
}

double GameReport::whitePoints() const {
  if (result == "1-0") return 1;
  if (result == "0-1") return 0;
  return 0.5;
}

void CopyRunFolder(const std::string& runDir, const std::string& dir) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(runDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "log.txt" || name == "logspec.txt" || name == "Vornak.log") continue;
    fs::copy(entry.path(), dir + "/" + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

bool LegalAfter(const std::string& fen, const std::string& moves, const std::string& move) {
  adapter::Board board;
  board.setFromFen(fen);
  std::istringstream words(moves);
  adapter::MoveRecord m;
  for (std::string text; words >> text;) {
    if (!FindLegalMove(board, text, m)) return false;
    board.playMove(m, false);
  }
  return FindLegalMove(board, move, m);
}

GameReport PlayGame(const PlayerSpec& white, const PlayerSpec& black, const GameOptions& options) {
  GameReport r;
  r.result = "*";
  const TimeControl& tc = options.clock;
  Player players[2];
  if (!startPlayer(players[0], white, tc, r) || !startPlayer(players[1], black, tc, r)) {
    r.reason = "a player did not start";
    for (Player& p : players) endPlayer(p, r);
    return r;
  }
  adapter::Board board;
  board.setFromFen(adapter::START_FEN);
  std::map<std::string, int> seen;
  seen[board.toFen().substr(0, board.toFen().rfind(' ', board.toFen().rfind(' ') - 1))] = 1;
  std::string lastMove;

  for (;;) {
    if (r.plies >= options.maxPlies) {
      r.result = "1/2-1/2";
      r.reason = "adjudicated after " + std::to_string(r.plies) + " plies";
      break;
    }
    const int side = r.plies % 2;
    Player& mover = players[side];
    const std::string& name = mover.setup->name;
    const std::string position = "position startpos" + (r.moves.empty() ? "" : " moves " + r.moves);

    // The search starts here: at ponderhit, or at a fresh go.
    Clock::time_point start;
    if (mover.pondering && lastMove == mover.ponderMove) {
      start = Clock::now();
      mover.process->send("ponderhit");
      ++r.ponderHits;
    } else {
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
      start = Clock::now();
      mover.process->send(goLine("go", players[0], players[1], tc));
    }
    mover.pondering = false;

    const Best best = readBest(mover, std::max(0, mover.clockMs) + HANG_SLACK_MS, r);
    const int used = msSince(start);
    if (!best.ok) {
      best.closed ? ++r.crashes : ++r.hangs;
      problem(r, name + (best.closed ? " crashes" : " hangs") + " after: " + r.moves);
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + (best.closed ? " crashed" : " hung");
      break;
    }
    mover.clockMs -= used;
    if (mover.clockMs < -options.clockSlackMs) {
      ++r.forfeits;
      problem(r, name + " loses on time (" + std::to_string(mover.clockMs) + " ms) after: " + r.moves);
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + " lost on time";
      break;
    }
    mover.clockMs += tc.incMs;

    adapter::MoveRecord m;
    if (!FindLegalMove(board, best.move, m)) {
      ++r.illegalMoves;
      problem(r, name + " plays the illegal \"" + best.move + "\" after: " + r.moves);
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + " played an illegal move";
      break;
    }
    board.playMove(m, false);
    r.moves += (r.moves.empty() ? "" : " ") + best.move;
    lastMove = best.move;
    ++r.plies;
    if (options.verbose) std::cout << r.plies << ". " << name << " " << best.move << " (" << used << " ms)\n";
    if (gameOver(board, seen, r)) break;

    adapter::MoveRecord reply;
    if (!best.ponder.empty() && !FindLegalMove(board, best.ponder, reply)) {
      ++r.illegalPonders;
      problem(r, name + " suggests the illegal ponder move \"" + best.ponder + "\" after: " + r.moves);
    } else if (!best.ponder.empty() && mover.setup->ponder) {
      mover.process->send("position startpos moves " + r.moves + " " + best.ponder);
      mover.process->send(goLine("go ponder", players[0], players[1], tc));
      mover.pondering = true;
      mover.ponderMove = best.ponder;
    }
  }
  for (Player& p : players) endPlayer(p, r);
  if (options.verbose)
    std::cout << white.name << " - " << black.name << ": " << r.result << " (" << r.reason << "), " << r.plies
              << " plies\n";
  return r;
}

}  // namespace product
