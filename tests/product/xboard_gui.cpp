// The referee as an xboard GUI: features, "new", the clocks by "level", "time" and "otim",
// moves sent and read as xboard does.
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

constexpr int FEATURE_MS = 2000;  // an engine that never says done=0 or done=1 gets this long, as xboard gives

struct XboardPlayer {
  const PlayerSpec* setup = nullptr;
  std::unique_ptr<ChildProcess> process;
  int clockMs = 0;
  int moved = 0;  // moves since the opening's position, the opening's own included
  bool setboard = false;
  bool usermove = false;
  bool ping = false;
  bool needsGo = false;  // left in force mode by the opening: its first move comes on "go"
  bool batched = false;  // lines held until the referee waits for an answer, then written at once
  std::string held;
  std::vector<int> children;
};

// At a fixed depth the lines up to each wait reach the engine in one write, so it reads them
// at once however loaded the machine is: Zelvik's search depends on how its input arrives.
void say(XboardPlayer& p, const std::string& line) {
  if (p.batched) p.held += line + "\n";
  else p.process->send(line);
}

void sendHeld(XboardPlayer& p) {
  if (!p.held.empty()) p.process->write(p.held);
  p.held.clear();
}

// The value of a "feature" line's key, "" when it is not there; values may be quoted.
std::string featureValue(const std::string& line, const std::string& key) {
  std::size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    const std::size_t equals = line.find('=', at);
    if (equals == std::string::npos) break;
    const std::string name = line.substr(at, equals - at);
    std::size_t end;
    std::string value;
    if (equals + 1 < line.size() && line[equals + 1] == '"') {
      end = line.find('"', equals + 2);
      value = line.substr(equals + 2, end == std::string::npos ? std::string::npos : end - equals - 2);
      if (end != std::string::npos) ++end;
    } else {
      end = line.find(' ', equals);
      value = line.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
    }
    if (name == key) return value;
    at = end;
  }
  return "";
}

// The depth of an xboard thinking line ("depth score time nodes pv..."), else -1.
int thinkingDepth(const std::string& line) {
  std::istringstream words(line);
  std::string depth;
  long long score, time, nodes;
  if (!(words >> depth >> score >> time >> nodes) || !allDigits(depth)) return -1;
  return std::stoi(depth);
}

// The move of a reply line: "move MOVE", or the older "NUMBER. ... MOVE" that
// xboard still reads (GNU Chess says it so); "" for any other line.
std::string movePlayed(const std::string& line) {
  std::istringstream words(line);
  std::string first, second, move;
  words >> first >> second;
  if (first == "move") return second;
  if (first.size() > 1 && first.back() == '.' && allDigits(first.substr(0, first.size() - 1)) && second == "..." &&
      words >> move)
    return move;
  return "";
}

// Replies that say the engine and the referee disagree on the game.
bool refusal(const std::string& line) {
  return startsWith(line, "Illegal move") || startsWith(line, "tellusererror");
}

void noteRefusal(XboardPlayer& p, const std::string& line, GameReport& r) {
  if (refusal(line)) problem(r, p.setup->name + " says \"" + line + "\" after: " + r.moves);
}

bool startXboard(XboardPlayer& p, const PlayerSpec& setup, const GameOptions& options, GameReport& r) {
  const TimeControl tc = gameClock(options);
  p.setup = &setup;
  p.clockMs = tc.baseMs;
  p.process = std::make_unique<ChildProcess>(setup.dir, commandOf(setup));
  p.batched = options.depth > 0;
  if (!p.process->started()) {
    problem(r, setup.name + " does not start");
    return false;
  }
  say(p, "xboard");
  say(p, "protover 2");
  sendHeld(p);
  // done=0 asks for all the time it needs to start; done=1 ends the features.
  const auto start = Clock::now();
  int waitMs = FEATURE_MS;
  std::string line;
  bool done = false;
  while (!done && p.process->readLine(line, std::max(0, waitMs - msSince(start)))) {
    if (!startsWith(line, "feature ")) continue;
    if (featureValue(line, "setboard") != "") p.setboard = featureValue(line, "setboard") == "1";
    if (featureValue(line, "usermove") != "") p.usermove = featureValue(line, "usermove") == "1";
    if (featureValue(line, "ping") != "") p.ping = featureValue(line, "ping") == "1";
    const std::string d = featureValue(line, "done");
    if (d == "0") waitMs = START_MS;
    done = d == "1";
  }
  if (p.process->outputClosed()) {
    ++r.crashes;
    problem(r, setup.name + " ends before the game");
    return false;
  }
  if (!done && waitMs == START_MS) {
    ++r.hangs;
    problem(r, setup.name + " says done=0 but never done=1");
    return false;
  }
  p.children = testing_support::childrenOf(p.process->pid());
  say(p, "new");
  say(p, setup.ponder ? "hard" : "easy");
  say(p, xboardLevel(tc));
  if (options.depth > 0) say(p, "sd " + std::to_string(options.depth));
  say(p, "post");
  return true;
}

std::string moveLine(const XboardPlayer& p, const std::string& move) { return (p.usermove ? "usermove " : "") + move; }

// Puts the opening's position and moves on the engine's board, in force mode.
void sendOpening(XboardPlayer& p, const std::string& fen, const std::string& moves) {
  say(p, "force");
  if (!fen.empty() && p.setboard) {
    say(p, "setboard " + fen);
  } else if (!fen.empty()) {
    adapter::Board b;
    b.setFromFen(fen);
    // Edit mode keeps the side to move; one move of White's hands it to Black.
    if (b.sideToMove == adapter::BLACK) say(p, moveLine(p, "a2a3"));
    say(p, "edit");
    say(p, "#");
    for (const int colour : {adapter::WHITE, adapter::BLACK}) {
      if (colour == adapter::BLACK) say(p, "c");
      for (int sq = 0; sq < 128; ++sq) {
        const int piece = adapter::onBoard(sq) ? b.squares[sq] : adapter::EMPTY;
        if (piece == adapter::EMPTY || (piece > adapter::BLACK_OFFSET) != (colour == adapter::BLACK)) continue;
        const char square[3] = {static_cast<char>('a' + adapter::fileOf(sq)),
                                static_cast<char>('1' + adapter::rankOf(sq)), '\0'};
        say(p, std::string(1, " PNBRQK"[(piece - 1) % adapter::BLACK_OFFSET + 1]) + square);
      }
    }
    say(p, ".");
  }
  std::istringstream words(moves);
  for (std::string m; words >> m;) say(p, moveLine(p, m));
  p.needsGo = true;
}

// Waits for the engine to take in all that was sent, so its start-up is not on its clock.
bool synchronise(XboardPlayer& p, GameReport& r) {
  if (!p.ping) return true;
  say(p, "ping 1");
  sendHeld(p);
  const auto start = Clock::now();
  std::string line;
  while (p.process->readLine(line, std::max(0, START_MS - msSince(start)))) {
    noteRefusal(p, line, r);
    if (line == "pong 1") return true;
  }
  p.process->outputClosed() ? ++r.crashes : ++r.hangs;
  problem(r, p.setup->name + (p.process->outputClosed() ? " ends" : " gives no pong") + " before the game");
  return false;
}

struct Reply {
  std::string move;
  bool resigns = false;
  bool ok = false;
  bool closed = false;
  int depth = -1;  // of the last thinking line
};

Reply readReply(XboardPlayer& p, int timeoutMs, GameReport& r) {
  sendHeld(p);
  const auto start = Clock::now();
  std::string line;
  Reply reply;
  while (p.process->readLine(line, std::max(0, timeoutMs - msSince(start)))) {
    noteRefusal(p, line, r);
    if (const int depth = thinkingDepth(line); depth >= 0) {
      reply.depth = depth;
      ++r.infoWithScorePv;
    } else if (const std::string move = movePlayed(line); !move.empty()) {
      reply.move = move;
      reply.ok = true;
      return reply;
    } else if (line == "resign") {
      reply.resigns = reply.ok = true;
      return reply;
    }
  }
  reply.closed = p.process->outputClosed();
  return reply;
}

// What the engine printed on the other's time: its thinking while it pondered,
// which is dropped, or a move out of turn, which is returned.
std::string drain(XboardPlayer& p, GameReport& r) {
  std::string line;
  while (p.process->readLine(line, 1)) {
    noteRefusal(p, line, r);
    if (const std::string move = movePlayed(line); !move.empty()) return move;
  }
  return "";
}

void endXboard(XboardPlayer& p, GameReport& r) {
  if (!p.process || !p.process->started()) return;
  const std::string& name = p.setup->name;
  if (r.result != "*") say(p, "result " + r.result + " {" + r.reason + "}");
  sendHeld(p);
  quitAndCheck(*p.process, name, p.children, r);
}

}  // namespace

GameReport playXboardGame(const PlayerSpec& white, const PlayerSpec& black, const GameOptions& options,
                          const Opening& opening) {
  GameReport r;
  r.result = "*";
  adapter::Board board;
  PositionCounts seen;
  std::string fen;
  if (!startFromOpening(opening, board, seen, fen, r)) return r;
  XboardPlayer players[2];
  const bool fromStart = fen.empty() && opening.moves.empty();
  bool started = startXboard(players[0], white, options, r) && startXboard(players[1], black, options, r);
  for (int side = 0; started && side < 2; ++side) {
    if (!fromStart) sendOpening(players[side], fen, opening.moves);
    started = synchronise(players[side], r);
  }
  if (!started) {
    r.reason = "a player did not start";
    for (XboardPlayer& p : players) endXboard(p, r);
    return r;
  }
  {
    int moved[2];
    openingMovesMade(board, opening, moved);
    players[0].moved = moved[0];
    players[1].moved = moved[1];
  }
  // After "new" an engine plays Black: from the start position only White's
  // needs "force" and "go".
  if (fromStart) {
    say(players[0], "force");
    players[0].needsGo = true;
  }
  std::string unsent;  // the last move, which the engine to move has not had yet

  for (;;) {
    if (adjudicatedByLength(r, options)) break;
    const int side = board.sideToMove;
    XboardPlayer& mover = players[side];
    XboardPlayer& other = players[1 - side];
    const std::string& name = mover.setup->name;

    const std::string early = drain(mover, r);
    if (!early.empty()) {
      ++r.illegalMoves;
      problem(r, name + " plays \"" + early + "\" out of turn after: " + r.moves);
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + " played out of turn";
      break;
    }
    // The clocks go in front of the move that starts the search.
    say(mover, "time " + std::to_string(std::max(0, mover.clockMs) / 10));
    say(mover, "otim " + std::to_string(std::max(0, other.clockMs) / 10));
    if (!unsent.empty()) say(mover, moveLine(mover, unsent));
    unsent.clear();
    if (mover.needsGo) say(mover, "go");
    mover.needsGo = false;
    const auto start = Clock::now();

    const Reply reply = readReply(mover, searchLimitMs(mover.clockMs, options), r);
    const int used = msSince(start);
    if (!reply.ok) {
      lostForNoAnswer(r, side, name, reply.closed);
      break;
    }
    if (!chargeClock(r, side, name, mover.clockMs, used, options)) break;
    if (reply.resigns) {
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + " resigned";
      break;
    }
    const bool goesOn =
        playJudgedMove(r, board, seen, side, name, reply.move, used, reply.depth, mover.clockMs, mover.moved, options);
    if (r.illegalMoves == 0 || goesOn) unsent = reply.move;
    if (!goesOn) break;
  }
  // As xboard does: the opponent sees the last move, then both hear the result.
  if (!unsent.empty()) say(players[board.sideToMove], moveLine(players[board.sideToMove], unsent));
  for (XboardPlayer& p : players) endXboard(p, r);
  if (options.verbose)
    std::cout << white.name << " - " << black.name << ": " << r.result << " (" << r.reason << "), " << r.plies
              << " plies\n";
  return r;
}

}  // namespace product
