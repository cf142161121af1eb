/*
 * Referees a chess game between two engine processes, over UCI in PlayGame or over the xboard
 * protocol in PlayXboardGame, and returns a GameReport with the result, the reason, the move list,
 * timings and counted problems. An opening line (startpos or a strictly checked FEN, plus moves)
 * is read by ParseOpening or ReadOpenings and replayed by setUp onto an adapter::Board. The `seen`
 * map counts each position, keyed by the FEN without its clocks, for threefold repetition. Each
 * turn, the engine's reply is timed, charged to its clock, checked for legality and played, and
 * then gameOver applies the rules. A game also ends on a fallen flag, a crash, a hang, an illegal
 * move, a resignation or the ply limit, after which each engine gets quit and its exit status and
 * child processes are checked. ParseTimeControl reads "MOVES/SECONDS", "SECONDS+INC" or "SECONDS",
 * and XboardLevel turns the result into an xboard level command.
 */
#include "referee.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "adapter/translate/board.h"
#include "harness.h"
#include "support/child_process.h"
#include "support/poll_until.h"

namespace product {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::startsWith;

// The argument vector for the engine: an empty argument is left out, not passed as an empty
// string.
std::vector<std::string> commandOf(const PlayerSpec& p) {
  if (p.argument.empty()) return {p.program};
  return {p.program, p.argument};
}

constexpr int START_MS = 30000;      // uci, isready (the adapter starts its engine there)
constexpr int HANG_SLACK_MS = 5000;  // past its whole clock, a silent player hangs
constexpr int STOP_MS = 5000;        // "stop" to "bestmove"
constexpr int QUIT_MS = 10000;       // the adapter may wait 5 s for its engine

// Whole milliseconds, truncated; an int holds about 24 days of them.
int msSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The position for repetitions: the FEN without its clocks.
std::string positionKey(const adapter::Board& b) {
  const std::string fen = b.toFen();
  // Cuts at the second-to-last space, so the en-passant field stays in the key. For example,
  // "8/8/8/8/8/8/8/K6k w - - 12 40" gives "8/8/8/8/8/8/8/K6k w - -". This relies on toFen writing
  // both counters.
  return fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
}

// Sets result and reason when the game has ended by the rules; `seen` already
// counts the current position.
bool gameOver(const adapter::Board& b, const std::map<std::string, int>& seen, GameReport& r) {
  adapter::MoveList legal;
  // Mate and stalemate are tested first, so a mate given on the hundredth half-move still counts
  // as a mate, not a fifty-move draw.
  adapter::MoveGenerator::generateLegal(b, legal);
  if (legal.count == 0) {
    if (adapter::MoveGenerator::inCheck(b, b.sideToMove)) {
      // The side to move is the one mated, so the other side scores the point.
      r.result = b.sideToMove == adapter::WHITE ? "0-1" : "1-0";
      r.reason = "checkmate";
    } else {
      r.result = "1/2-1/2";
      r.reason = "stalemate";
    }
    return true;
  }
  // When several draws hold at once, the reported reason follows this order: fifty moves, then
  // repetition, then material. A halfmoveClock of 100 means 100 plies, that is fifty moves by each
  // side.
  const auto count = seen.find(positionKey(b));
  const char* draw = nullptr;
  if (b.halfmoveClock >= 100) draw = "fifty moves";
  else if (count != seen.end() && count->second >= 3) draw = "threefold repetition";
  else if (InsufficientMaterial(b)) draw = "insufficient material";
  if (draw == nullptr) return false;
  r.result = "1/2-1/2";
  r.reason = draw;
  return true;
}

bool allDigits(const std::string& s) {
  // At most six digits, so a later std::stoi cannot overflow; the empty string is rejected.
  return !s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789") == std::string::npos;
}

// A GUI refuses a malformed FEN instead of guessing, and so do we: the board's
// own reader is lenient. `fen` gets all six fields.
bool readFen(const std::vector<std::string>& fields, adapter::Board& b, std::string& fen, std::string& error) {
  if (fields.size() < 4 || fields.size() > 6) {
    error = "a FEN has 4 to 6 fields, not " + std::to_string(fields.size());
    return false;
  }
  const std::string& placement = fields[0];
  // `row` counts the '/' separators read and `file` counts the squares filled in the current rank.
  // Both must end at 7 and 8.
  int row = 0, file = 0, whiteKings = 0, blackKings = 0;
  for (const char c : placement) {
    if (c == '/') {
      // A '/' is taken only after exactly eight squares and at most seven times. The break leaves
      // counts that the check after the loop rejects.
      if (file != 8 || ++row > 7) break;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      // Only digits 1 to 8 are accepted here; '0' and '9' fall through to the unknown-piece error.
      file += c - '0';
    } else if (std::string("pnbrqkPNBRQK").find(c) != std::string::npos) {
      // The placement lists rank 8 first, so row 0 is rank 8 and row 7 is rank 1.
      if ((c == 'p' || c == 'P') && (row == 0 || row == 7)) {
        error = "a pawn on the first or last rank";
        return false;
      }
      whiteKings += c == 'K';
      blackKings += c == 'k';
      ++file;
    } else {
      error = std::string("no piece '") + c + "' in the placement";
      return false;
    }
    // A digit or piece that overruns a rank stops the scan; the check after the loop then reports
    // the error.
    if (file > 8) break;
  }
  // "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR" ends with row 7 and file 8, so it passes.
  if (row != 7 || file != 8) {
    error = "the placement \"" + placement + "\" is not eight ranks of eight squares";
    return false;
  }
  if (whiteKings != 1 || blackKings != 1) {
    error = "not one king on each side";
    return false;
  }
  if (fields[1] != "w" && fields[1] != "b") {
    error = "the side to move is \"" + fields[1] + "\"";
    return false;
  }
  const std::string& rights = fields[2];
  // Only letters from "KQkq" and at most four of them, or a single "-".
  if (rights != "-" && (rights.find_first_not_of("KQkq") != std::string::npos || rights.size() > 4)) {
    error = "the castling field is \"" + rights + "\"";
    return false;
  }
  // Missing counters default to 0 and 1, so a four-field FEN still yields all six fields.
  const std::string halfmove = fields.size() > 4 ? fields[4] : "0";
  const std::string fullmove = fields.size() > 5 ? fields[5] : "1";
  if (!allDigits(halfmove) || !allDigits(fullmove) || std::stoi(fullmove) < 1) {
    error = "the move counters are \"" + halfmove + " " + fullmove + "\"";
    return false;
  }
  fen = placement + " " + fields[1] + " " + rights + " " + fields[3] + " " + halfmove + " " + fullmove;
  b.setFromFen(fen);
  // The fifty-move test in gameOver reads this clock, so it is set from the checked field.
  b.halfmoveClock = std::stoi(halfmove);

  using adapter::makeSquare;
  struct Right {
    char letter;
    int king, kingSquare, rook, rookSquare;
  };
  // makeSquare takes a 0-based file and rank: for 'K' the king must stand on e1 and the rook on
  // h1, and for 'q' on e8 and a8.
  const Right castlings[] = {{'K', adapter::W_KING, makeSquare(4, 0), adapter::W_ROOK, makeSquare(7, 0)},
                             {'Q', adapter::W_KING, makeSquare(4, 0), adapter::W_ROOK, makeSquare(0, 0)},
                             {'k', adapter::B_KING, makeSquare(4, 7), adapter::B_ROOK, makeSquare(7, 7)},
                             {'q', adapter::B_KING, makeSquare(4, 7), adapter::B_ROOK, makeSquare(0, 7)}};
  for (const Right& c : castlings)
    if (rights.find(c.letter) != std::string::npos &&
        (b.squares[c.kingSquare] != c.king || b.squares[c.rookSquare] != c.rook)) {
      error = std::string("castling right ") + c.letter + " without its king and rook at home";
      return false;
    }

  const std::string& ep = fields[3];
  if (ep != "-") {
    // The square a pawn of the side that just moved skipped over.
    const bool whiteMoves = fields[1] == "w";
    // With White to move, the square must be on the sixth rank; with Black to move, on the third.
    const bool reads = ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] == (whiteMoves ? '6' : '3');
    // When the field does not read, the file is 0 only so that no index comes from bad characters;
    // the `!reads` test rejects the field first.
    const int epFile = reads ? ep[0] - 'a' : 0;
    const int rank = whiteMoves ? 5 : 2;
    const int ahead = whiteMoves ? -1 : 1;
    // Example: "e6" with White to move needs e6 and e7 empty and a black pawn on e5. "e3" with
    // Black to move needs e3 and e2 empty and a white pawn on e4.
    if (!reads || b.squares[makeSquare(epFile, rank)] != adapter::EMPTY ||
        b.squares[makeSquare(epFile, rank - ahead)] != adapter::EMPTY ||
        b.squares[makeSquare(epFile, rank + ahead)] != (whiteMoves ? adapter::B_PAWN : adapter::W_PAWN)) {
      error = "the en-passant square \"" + ep + "\" fits no double step";
      return false;
    }
  }
  // Colours are 0 and 1, so 1 - sideToMove is the side that just moved; it may not be left in
  // check.
  if (adapter::MoveGenerator::inCheck(b, 1 - b.sideToMove)) {
    error = "the side not to move is in check";
    return false;
  }
  return true;
}

// The board after the opening, with every position on the way counted; `fen`
// gets the start FEN in all six fields, as GUIs send it.
bool setUp(const Opening& o, adapter::Board& b, std::map<std::string, int>& seen, std::string& fen,
           std::string& error) {
  fen.clear();
  // An empty opening FEN leaves `fen` empty, which positionLine sends as "position startpos".
  if (o.fen.empty()) {
    b.setFromFen(adapter::START_FEN);
  } else {
    std::istringstream words(o.fen);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    if (!readFen(fields, b, fen, error)) return false;
  }
  seen.clear();
  // The first position counts once, so returning to it twice more makes a threefold repetition.
  seen[positionKey(b)] = 1;
  std::istringstream words(o.moves);
  int n = 0;
  for (std::string text; words >> text;) {
    ++n;
    GameReport over;
    // Checked before each move, so a move after mate is reported as a finished game, not as an
    // illegal move.
    if (gameOver(b, seen, over)) {
      error = "the game is over (" + over.reason + ") before move " + std::to_string(n);
      return false;
    }
    adapter::MoveRecord m;
    if (!FindLegalMove(b, text, m)) {
      error = "move " + std::to_string(n) + " \"" + text + "\" is illegal";
      return false;
    }
    b.playMove(m, false);
    // Each position reached by the opening is counted, so repetitions that began in the opening
    // still count during the game.
    ++seen[positionKey(b)];
  }
  return true;
}

std::string positionLine(const std::string& fen, const std::string& moves) {
  // Example: an empty fen with moves "e2e4 e7e5" gives "position startpos moves e2e4 e7e5".
  return (fen.empty() ? "position startpos" : "position fen " + fen) + (moves.empty() ? "" : " moves " + moves);
}

// How many moves each colour made in the opening, so a period of "MOVES/SECONDS"
// ends where the engines count it, from the opening's position.
void openingMovesMade(const adapter::Board& afterOpening, const Opening& o, int moved[2]) {
  std::istringstream words(o.moves);
  int plies = 0;
  for (std::string w; words >> w;) ++plies;
  // The side that played the opening's last ply is the one not to move now; the index assumes
  // White is 0.
  const int last = 1 - afterOpening.sideToMove;
  // The last mover made the odd ply. From the start with 3 plies, White (the last mover) gets 2
  // and Black 1. From a Black-to-move FEN with 1 ply, Black gets 1 and White 0.
  moved[last] = (plies + 1) / 2;
  moved[1 - last] = plies / 2;
}

// The clock after a move: the increment, or the next period's time once the
// player has made the period's moves.
void creditClock(int& clockMs, int& moved, const TimeControl& tc) {
  ++moved;
  clockMs += tc.incMs;
  // With 40 moves per period, the 40th, 80th and later moves each add a fresh base time. `moved`
  // includes the opening's moves, so the period ends where the engines count it.
  if (tc.movesPerPeriod > 0 && moved % tc.movesPerPeriod == 0) clockMs += tc.baseMs;
}

void recordMove(GameReport& r, int side, int usedMs, int depth) {
  ++r.timedMoves[side];
  r.usedMs[side] += usedMs;
  // A negative depth means no scored info line came with the move: its time still counts, but it
  // is left out of the depth sums.
  if (depth < 0) return;
  ++r.movesWithDepth[side];
  r.depthSum[side] += depth;
}

// The depth of an "info" line with a score (one per finished iteration), else -1.
int infoDepth(const std::string& line) {
  // Requiring " score " skips the interim info lines, so only finished iterations are counted.
  if (!startsWith(line, "info ") || line.find(" score ") == std::string::npos) return -1;
  std::istringstream words(line);
  for (std::string w; words >> w;)
    if (w == "depth" && words >> w && allDigits(w)) return std::stoi(w);
  return -1;
}

struct Player {
  // Points into the caller's PlayerSpec, which must outlive the game.
  const PlayerSpec* setup = nullptr;
  std::unique_ptr<ChildProcess> process;
  // Remaining time in ms; chargeClock may leave it down to -clockSlackMs.
  int clockMs = 0;
  int moved = 0;  // moves since the opening's position, the opening's own included
  // True while a "go ponder" is running. ponderMove is the reply that search assumes.
  bool pondering = false;
  std::string ponderMove;
  std::vector<int> children;  // what the adapter started, checked after quit
};

// One search's outcome: `ok` once a bestmove line came, otherwise `closed` tells a closed pipe
// from a timeout. `move` and `ponder` are empty when the line lacks them.
struct Best {
  std::string move, ponder;
  bool ok = false;
  bool closed = false;
  int depth = -1;  // of the last info line with a score
};

void problem(GameReport& r, const std::string& text) { r.problems.push_back(text); }

// The board at the opening's end, its moves in the report; false, with the reason
// recorded, when the opening does not read.
bool startFromOpening(const Opening& opening, adapter::Board& board, std::map<std::string, int>& seen,
                      std::string& fen, GameReport& r) {
  std::string error;
  if (!setUp(opening, board, seen, fen, error)) {
    r.reason = "the opening does not read";
    problem(r, "the opening does not read: " + error);
    return false;
  }
  r.moves = opening.moves;
  return true;
}

// "quit": the player must end with status 0 and leave none of its processes behind.
void quitAndCheck(ChildProcess& process, const std::string& name, const std::vector<int>& children, GameReport& r) {
  process.send("quit");
  int status = -1;
  // waitExit gets up to QUIT_MS for the engine to end. Any non-zero status, or no exit at all,
  // counts as a bad exit.
  if (!process.waitExit(QUIT_MS, &status)) {
    ++r.badExits;
    problem(r, name + " does not end on quit");
  } else if (status != 0) {
    ++r.badExits;
    problem(r, name + " ends with status " + std::to_string(status));
  }
  for (const int child : children)
    if (!testing_support::pollUntil([&] { return !testing_support::ProcessRunning(child); }, 2000ms, 20ms)) {
      ++r.leftRunning;
      problem(r, name + " leaves process " + std::to_string(child) + " running");
      testing_support::KillHard(child);
    }
}

// The mover's clock pays for the move; false, with the loss recorded, when its flag fell.
bool chargeClock(GameReport& r, int side, const std::string& name, int& clockMs, int used, const GameOptions& options) {
  clockMs -= used;
  // Example: with a 1000 ms clock, 1050 ms used and a 100 ms slack, the clock reaches -50, which
  // is still within the slack, so play goes on.
  if (clockMs >= -options.clockSlackMs) return true;
  ++r.forfeits;
  problem(r, name + " loses on time (" + std::to_string(clockMs) + " ms) after: " + r.moves);
  // Side 0 is White, so White's flag falling gives "0-1".
  r.result = side == 0 ? "0-1" : "1-0";
  r.reason = name + " lost on time";
  return false;
}

// A move that came in time: credited and recorded, judged, played. False when the game is
// over, by an illegal move (recorded as a loss) or by the rules.
bool playJudgedMove(GameReport& r, adapter::Board& board, std::map<std::string, int>& seen, int side,
                    const std::string& name, const std::string& move, int used, int depth, int& clockMs,
                    int& moved, const GameOptions& options) {
  // The clock is credited and the time recorded before the legality check, so an illegal move's
  // time is still counted.
  creditClock(clockMs, moved, options.clock);
  recordMove(r, side, used, depth);
  adapter::MoveRecord m;
  if (!FindLegalMove(board, move, m)) {
    ++r.illegalMoves;
    problem(r, name + " plays the illegal \"" + move + "\" after: " + r.moves);
    r.result = side == 0 ? "0-1" : "1-0";
    r.reason = name + " played an illegal move";
    return false;
  }
  board.playMove(m, false);
  ++seen[positionKey(board)];
  r.moves += (r.moves.empty() ? "" : " ") + move;
  ++r.plies;
  if (options.verbose) std::cout << r.plies << ". " << name << " " << move << " (" << used << " ms)\n";
  // When the rules end the game, gameOver fills in the result and reason.
  return !gameOver(board, seen, r);
}

bool hasScoreAndPv(const std::string& line) {
  return startsWith(line, "info ") && line.find(" score ") != std::string::npos &&
         line.find(" pv ") != std::string::npos;
}

// Reads up to "bestmove", counting analysis lines on the way.
Best readBest(Player& p, int timeoutMs, GameReport& r) {
  const auto start = Clock::now();
  std::string line;
  Best b;
  // The read timeout shrinks as time passes, to the total minus the elapsed time, floored at 0, so
  // one slow line cannot stretch the overall limit.
  while (p.process->readLine(line, std::max(0, timeoutMs - msSince(start)))) {
    if (hasScoreAndPv(line)) ++r.infoWithScorePv;
    // Keeps the depth of the latest scored line before bestmove, which recordMove then averages.
    if (const int depth = infoDepth(line); depth >= 0) b.depth = depth;
    if (!startsWith(line, "bestmove")) continue;
    std::istringstream words(line);
    std::string word;
    // Reads "bestmove MOVE ponder REPLY" word by word; missing words leave move or ponder empty.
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
  // readUntil gives the lines read. If the last one is not the awaited token, the engine timed out
  // or closed.
  if (uci.empty() || uci.back() != "uciok") {
    problem(r, setup.name + " gives no uciok");
    return false;
  }
  // Options go between uciok and isready, so readyok also confirms the engine took them.
  for (const std::string& line : setup.options) p.process->send(line);
  p.process->send("isready");
  const auto ready = p.process->readUntil("readyok", START_MS);
  if (ready.empty() || ready.back() != "readyok") {
    problem(r, setup.name + " gives no readyok");
    return false;
  }
  // Children are recorded after readyok, once the engine is fully started, so quitAndCheck can
  // check they end.
  p.children = testing_support::ChildrenOf(p.process->pid());
  p.process->send("ucinewgame");
  return true;
}

// `mover` is the player the search is for, pondering or not.
std::string goLine(const char* head, const Player& white, const Player& black, const Player& mover,
                   const TimeControl& tc) {
  // Clocks are floored at 1 ms, because a clock within the slack may be zero or negative. Both
  // sides get the same increment.
  std::string line = std::string(head) + " wtime " + std::to_string(std::max(1, white.clockMs)) + " btime " +
                     std::to_string(std::max(1, black.clockMs)) + " winc " + std::to_string(tc.incMs) +
                     " binc " + std::to_string(tc.incMs);
  if (tc.movesPerPeriod > 0)
    line += " movestogo " + std::to_string(tc.movesPerPeriod - mover.moved % tc.movesPerPeriod);
  return line;
}

void endPlayer(Player& p, GameReport& r) {
  // A player whose process never started needs no quit, so both players can be ended after a
  // failed start.
  if (!p.process || !p.process->started()) return;
  const std::string& name = p.setup->name;
  // A pondering engine is stopped and its bestmove read and discarded before quit, so the quit
  // does not land in the middle of a search.
  if (p.pondering) {
    p.process->send("stop");
    readBest(p, STOP_MS, r);
    p.pondering = false;
  }
  quitAndCheck(*p.process, name, p.children, r);
}

}  // namespace

bool FindLegalMove(const adapter::Board& b, const std::string& text, adapter::MoveRecord& out) {
  adapter::MoveRecord m;
  // The text is parsed first, then matched by sameMove against the legal list, so `out` is the
  // generator's full record, not the parsed one.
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
  // The board has 128 slots, and onBoard skips those that are not squares.
  for (int sq = 0; sq < 128; ++sq) {
    if (!adapter::onBoard(sq) || b.squares[sq] == adapter::EMPTY) continue;
    // Maps black piece codes onto the white ones, so a single comparison covers both colours.
    const int kind = (b.squares[sq] - 1) % adapter::BLACK_OFFSET + 1;
    if (kind == adapter::W_KNIGHT || kind == adapter::W_BISHOP) ++minors;
    else if (kind != adapter::W_KING) ++others;
  }
  // Only bare kings, or kings plus a single knight or bishop in all, count as insufficient. K+N v
  // K gives true; K+B v K+B gives false.
  return others == 0 && minors <= 1;
}

double GameReport::whitePoints() const {
  if (result == "1-0") return 1;
  if (result == "0-1") return 0;
  // Any other result, draws and the unfinished "*" included, is scored as half a point.
  return 0.5;
}

void CopyRunFolder(const std::string& runDir, const std::string& dir) {
  namespace fs = std::filesystem;
  // Copies each entry of runDir except three log files. The std::filesystem calls throw on
  // failure, for example when runDir is missing.
  for (const auto& entry : fs::directory_iterator(runDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "log.txt" || name == "logspec.txt" || name == "Vornak.log") continue;
    fs::copy(entry.path(), dir + "/" + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

bool LegalAfter(const std::string& fen, const std::string& moves, const std::string& move) {
  adapter::Board board;
  // The FEN is not checked by readFen here: the board's own reader takes it as given.
  board.setFromFen(fen);
  std::istringstream words(moves);
  adapter::MoveRecord m;
  for (std::string text; words >> text;) {
    // Any illegal move in the list makes the answer false, whatever `move` is.
    if (!FindLegalMove(board, text, m)) return false;
    board.playMove(m, false);
  }
  return FindLegalMove(board, move, m);
}

bool ParseOpening(const std::string& line, Opening& out, std::string& error) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  const auto movesAt = std::find(words.begin(), words.end(), "moves");
  std::vector<std::string> head(words.begin(), movesAt);
  // The words after "moves"; none when the word is absent.
  std::vector<std::string> moves(movesAt == words.end() ? movesAt : movesAt + 1, words.end());
  Opening o;
  if (words.empty()) {
    error = "no opening";
    return false;
  } else if (head.size() == 1 && head[0] == "startpos") {
  } else if (!head.empty() && head[0].find('/') != std::string::npos) {
    adapter::Board b;
    if (!readFen(head, b, o.fen, error)) return false;
    // The start position written as a FEN is stored as empty, so engines receive "position
    // startpos".
    if (o.fen == std::string(adapter::START_FEN) + " 0 1") o.fen.clear();
  } else if (movesAt == words.end()) {
    // With no "moves" word and no FEN, every word is taken as a move, as in "e2e4 e7e5".
    moves = words;
  } else {
    error = "neither a FEN nor moves before \"moves\"";
    return false;
  }
  for (const std::string& m : moves) o.moves += (o.moves.empty() ? "" : " ") + m;
  adapter::Board b;
  std::map<std::string, int> seen;
  std::string fen;
  if (!setUp(o, b, seen, fen, error)) return false;
  GameReport over;
  // An opening that ends the game is refused, so every accepted opening leaves a move to play.
  if (gameOver(b, seen, over)) {
    error = "the game is already over (" + over.reason + ")";
    return false;
  }
  out = o;
  return true;
}

bool ReadOpenings(const std::string& path, std::vector<Opening>& out, std::vector<std::string>& errors) {
  std::ifstream in(path);
  if (!in) {
    errors.push_back(path + ": does not open");
    return false;
  }
  // Errors already in the list are kept; only new ones decide the result.
  const std::size_t before = errors.size();
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::size_t first = line.find_first_not_of(" \t\r");
    // Blank lines and lines starting with '#' after leading blanks are skipped, but still counted,
    // so reported line numbers match the file.
    if (first == std::string::npos || line[first] == '#') continue;
    Opening o;
    std::string error;
    // Good openings are kept even when other lines fail; the false return only signals those
    // failures.
    if (ParseOpening(line, o, error)) out.push_back(o);
    else errors.push_back(path + ":" + std::to_string(number) + ": " + error);
  }
  return errors.size() == before;
}

GameReport PlayGame(const PlayerSpec& white, const PlayerSpec& black, const GameOptions& options,
                    const Opening& opening) {
  GameReport r;
  // "*" marks the game as undecided until a break below sets a result; endXboard relies on this
  // too.
  r.result = "*";
  adapter::Board board;
  std::map<std::string, int> seen;
  std::string fen;
  if (!startFromOpening(opening, board, seen, fen, r)) return r;
  const TimeControl& tc = options.clock;
  Player players[2];
  // Short-circuit: Black is not started when White fails. endPlayer skips a player with no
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
    // r.plies counts only moves made by the engines, not the opening's.
    if (r.plies >= options.maxPlies) {
      r.result = "1/2-1/2";
      r.reason = "adjudicated after " + std::to_string(r.plies) + " plies";
      break;
    }
    const int side = board.sideToMove;
    Player& mover = players[side];
    const std::string& name = mover.setup->name;
    // r.moves began as the opening's moves, so the position line replays the whole game from the
    // opening's FEN.
    const std::string position = positionLine(fen, r.moves);

    // The search starts here: at ponderhit, or at a fresh go.
    Clock::time_point start;
    // A ponder hit: the engine guessed the move just played, so its running search continues, and
    // the move's time is measured from ponderhit.
    if (mover.pondering && lastMove == mover.ponderMove) {
      start = Clock::now();
      mover.process->send("ponderhit");
      ++r.ponderHits;
    } else {
      // A ponder miss: the ponder search is stopped and its bestmove discarded before the real
      // position is sent.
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
      // The clock starts after the position is sent and just before go, so parsing the position
      // line is not charged.
      start = Clock::now();
      mover.process->send(goLine("go", players[0], players[1], mover, tc));
    }
    mover.pondering = false;

    // The engine may use its whole remaining clock plus HANG_SLACK_MS before it counts as hung;
    // chargeClock judges the flag afterwards.
    const Best best = readBest(mover, std::max(0, mover.clockMs) + HANG_SLACK_MS, r);
    const int used = msSince(start);
    if (!best.ok) {
      best.closed ? ++r.crashes : ++r.hangs;
      problem(r, name + (best.closed ? " crashes" : " hangs") + " after: " + r.moves);
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + (best.closed ? " crashed" : " hung");
      break;
    }
    if (!chargeClock(r, side, name, mover.clockMs, used, options)) break;
    if (!playJudgedMove(r, board, seen, side, name, best.move, used, best.depth, mover.clockMs, mover.moved, options))
      break;
    lastMove = best.move;

    adapter::MoveRecord reply;
    // An illegal ponder move is counted but does not end the game; the engine then simply does not
    // ponder.
    if (!best.ponder.empty() && !FindLegalMove(board, best.ponder, reply)) {
      ++r.illegalPonders;
      problem(r, name + " suggests the illegal ponder move \"" + best.ponder + "\" after: " + r.moves);
    } else if (!best.ponder.empty() && mover.setup->ponder) {
      // Pondering searches the position after the predicted reply, with the clocks as they are
      // after this move was charged and credited.
      mover.process->send(positionLine(fen, r.moves + " " + best.ponder));
      mover.process->send(goLine("go ponder", players[0], players[1], mover, tc));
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

namespace {

// Seconds as plain decimals ("10", "0.01"): no sign, exponent or "inf" to slip through.
bool readSeconds(const std::string& text, double& out) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  // No point means a zero fraction: "10" reads as 10.0.
  const std::string fraction = point == std::string::npos ? "0" : text.substr(point + 1);
  // Both parts must be 1 to 6 digits. So ".5", "1." and "-1" fail, and "1.5" reads as 1.5.
  if (!allDigits(whole) || !allDigits(fraction)) return false;
  out = std::stod(whole + "." + fraction);
  return true;
}

}  // namespace

bool ParseTimeControl(const std::string& text, TimeControl& out) {
  TimeControl tc;
  tc.incMs = 0;
  std::string clock = text;
  const std::size_t slash = text.find('/');
  if (slash != std::string::npos) {
    const std::string moves = text.substr(0, slash);
    // Up to four digits and at least one move per period.
    if (!allDigits(moves) || moves.size() > 4 || std::stoi(moves) < 1) return false;
    tc.movesPerPeriod = std::stoi(moves);
    clock = text.substr(slash + 1);
  }
  const std::size_t plus = clock.find('+');
  // A moves-per-period control with an increment is refused.
  if (slash != std::string::npos && plus != std::string::npos) return false;
  double base = 0, inc = 0;
  if (!readSeconds(clock.substr(0, plus), base)) return false;
  if (plus != std::string::npos && !readSeconds(clock.substr(plus + 1), inc)) return false;
  if (base > 86400 || inc > 3600) return false;
  tc.baseMs = static_cast<int>(std::lround(base * 1000));
  tc.incMs = static_cast<int>(std::lround(inc * 1000));
  // The base must round to at least 1 ms: "0" and "0.0004" (0.4 ms, rounded to 0) are refused.
  if (tc.baseMs < 1) return false;
  out = tc;
  return true;
}

std::string XboardLevel(const TimeControl& tc) {
  // The level command has no fraction of a second in its base, so such a base gives an empty
  // string.
  if (tc.baseMs % 1000 != 0) return "";
  const int seconds = tc.baseMs / 1000;
  // Minutes, with ":SS" only when seconds remain: 90000 ms gives "1:30" and 60000 ms gives "1".
  std::string base = std::to_string(seconds / 60);
  if (seconds % 60 != 0) {
    char part[8];
    std::snprintf(part, sizeof part, ":%02d", seconds % 60);
    base += part;
  }
  // A fraction for what is not whole; an engine that reads only whole seconds
  // takes 0 and merely spends less.
  std::string inc = std::to_string(tc.incMs / 1000);
  if (tc.incMs % 1000 != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", tc.incMs % 1000);
    inc += fraction;
    // Trailing zeros are trimmed: 500 ms gives "0.500", then "0.5"; 2250 ms gives "2.25".
    inc.erase(inc.find_last_not_of('0') + 1);
  }
  return "level " + std::to_string(tc.movesPerPeriod) + " " + base + " " + inc;
}

namespace {

constexpr int FEATURE_MS = 2000;  // an engine that never says done=0 or done=1 gets this long, as xboard gives

struct XboardPlayer {
  const PlayerSpec* setup = nullptr;
  std::unique_ptr<ChildProcess> process;
  int clockMs = 0;
  int moved = 0;  // moves since the opening's position, the opening's own included
  // These three flags come from the engine's feature line and stay false unless it asks for them.
  bool setboard = false;
  bool usermove = false;
  bool ping = false;
  bool needsGo = false;  // left in force mode by the opening: its first move comes on "go"
  std::vector<int> children;
};

// The value of a "feature" line's key, "" when it is not there; values may be quoted.
std::string featureValue(const std::string& line, const std::string& key) {
  // Pairs start after the first word, that is after "feature".
  std::size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    const std::size_t equals = line.find('=', at);
    if (equals == std::string::npos) break;
    const std::string name = line.substr(at, equals - at);
    std::size_t end;
    std::string value;
    // A quoted value runs to the closing quote and may hold spaces. Then `end` steps past the
    // quote, so the scan resumes after it.
    if (equals + 1 < line.size() && line[equals + 1] == '"') {
      end = line.find('"', equals + 2);
      value = line.substr(equals + 2, end == std::string::npos ? std::string::npos : end - equals - 2);
      if (end != std::string::npos) ++end;
    } else {
      end = line.find(' ', equals);
      value = line.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
    }
    // Example: for "feature ping=1 setboard=1" and key "setboard", the pair "ping" is skipped and
    // "1" is returned.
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
  // Four leading fields, the last three numeric. The depth must be plain digits, so a depth with a
  // sign or a mark does not count.
  if (!(words >> depth >> score >> time >> nodes) || !allDigits(depth)) return -1;
  return std::stoi(depth);
}

// The move of a reply line: "move MOVE", or the older "NUMBER. ... MOVE" that
// xboard still reads (GNU Chess says it so); "" for any other line.
std::string movePlayed(const std::string& line) {
  std::istringstream words(line);
  std::string first, second, move;
  words >> first >> second;
  // "move e2e4" gives "e2e4"; "12. ... e2e4" gives "e2e4" through the branch below.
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
  // A refusal is only recorded as a problem; it neither counts as a fault nor ends the game.
  if (refusal(line)) problem(r, p.setup->name + " says \"" + line + "\" after: " + r.moves);
}

bool startXboard(XboardPlayer& p, const PlayerSpec& setup, const TimeControl& tc, GameReport& r) {
  p.setup = &setup;
  p.clockMs = tc.baseMs;
  p.process = std::make_unique<ChildProcess>(setup.dir, commandOf(setup));
  if (!p.process->started()) {
    problem(r, setup.name + " does not start");
    return false;
  }
  p.process->send("xboard");
  p.process->send("protover 2");
  // done=0 asks for all the time it needs to start; done=1 ends the features.
  const auto start = Clock::now();
  int waitMs = FEATURE_MS;
  std::string line;
  bool done = false;
  // The wait is measured from one start. done=0 extends the total to START_MS, not by START_MS.
  while (!done && p.process->readLine(line, std::max(0, waitMs - msSince(start)))) {
    if (!startsWith(line, "feature ")) continue;
    // Only features present in a line change a flag; earlier values stay otherwise.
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
  // Silence after FEATURE_MS without any done feature is accepted; only a done=0 with no done=1
  // after it fails.
  if (!done && waitMs == START_MS) {
    ++r.hangs;
    problem(r, setup.name + " says done=0 but never done=1");
    return false;
  }
  p.children = testing_support::ChildrenOf(p.process->pid());
  p.process->send("new");
  // "hard" turns pondering on and "easy" turns it off. "post" asks for the thinking lines that
  // readReply counts for depth.
  p.process->send(setup.ponder ? "hard" : "easy");
  p.process->send(XboardLevel(tc));
  p.process->send("post");
  return true;
}

std::string moveLine(const XboardPlayer& p, const std::string& move) { return (p.usermove ? "usermove " : "") + move; }

// Puts the opening's position and moves on the engine's board, in force mode.
void sendOpening(XboardPlayer& p, const std::string& fen, const std::string& moves) {
  p.process->send("force");
  // An empty fen means the start position that "new" set up, so only the moves are sent.
  if (!fen.empty() && p.setboard) {
    p.process->send("setboard " + fen);
  } else if (!fen.empty()) {
    adapter::Board b;
    b.setFromFen(fen);
    // Edit mode keeps the side to move; one move of White's hands it to Black.
    if (b.sideToMove == adapter::BLACK) p.process->send(moveLine(p, "a2a3"));
    // In the protocol's edit mode, "#" clears the board, "c" switches to Black's pieces and "."
    // leaves the mode.
    p.process->send("edit");
    p.process->send("#");
    for (const int colour : {adapter::WHITE, adapter::BLACK}) {
      if (colour == adapter::BLACK) p.process->send("c");
      for (int sq = 0; sq < 128; ++sq) {
        const int piece = adapter::onBoard(sq) ? b.squares[sq] : adapter::EMPTY;
        // A code above BLACK_OFFSET is a black piece; each pass sends only its own colour's
        // pieces.
        if (piece == adapter::EMPTY || (piece > adapter::BLACK_OFFSET) != (colour == adapter::BLACK)) continue;
        const char square[3] = {static_cast<char>('a' + adapter::fileOf(sq)),
                                static_cast<char>('1' + adapter::rankOf(sq)), '\0'};
        // The letter is looked up by piece kind, as in InsufficientMaterial, with index 0 unused,
        // followed by the square name, as in "Pe2".
        p.process->send(std::string(1, " PNBRQK"[(piece - 1) % adapter::BLACK_OFFSET + 1]) + square);
      }
    }
    p.process->send(".");
  }
  std::istringstream words(moves);
  for (std::string m; words >> m;) p.process->send(moveLine(p, m));
  // Both engines are left in force mode, so each needs "go" on its first turn.
  p.needsGo = true;
}

// Waits for the engine to take in all that was sent, so its start-up is not on its clock.
bool synchronise(XboardPlayer& p, GameReport& r) {
  // Without the ping feature there is no way to wait, so the game goes on at once.
  if (!p.ping) return true;
  p.process->send("ping 1");
  const auto start = Clock::now();
  std::string line;
  while (p.process->readLine(line, std::max(0, START_MS - msSince(start)))) {
    noteRefusal(p, line, r);
    if (line == "pong 1") return true;
  }
  // A closed pipe counts as a crash and a timeout as a hang.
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
      // A resignation counts as a reply with no move.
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
  // A 1 ms timeout per line: it reads only what is already waiting and stops at the first quiet
  // moment. Thinking lines are dropped uncounted.
  while (p.process->readLine(line, 1)) {
    noteRefusal(p, line, r);
    if (const std::string move = movePlayed(line); !move.empty()) return move;
  }
  return "";
}

void endXboard(XboardPlayer& p, GameReport& r) {
  if (!p.process || !p.process->started()) return;
  const std::string& name = p.setup->name;
  // An undecided game ("*") sends no result.
  if (r.result != "*") p.process->send("result " + r.result + " {" + r.reason + "}");
  quitAndCheck(*p.process, name, p.children, r);
}

}  // namespace

GameReport PlayXboardGame(const PlayerSpec& white, const PlayerSpec& black, const GameOptions& options,
                          const Opening& opening) {
  GameReport r;
  r.result = "*";
  adapter::Board board;
  std::map<std::string, int> seen;
  std::string fen;
  if (!startFromOpening(opening, board, seen, fen, r)) return r;
  const TimeControl& tc = options.clock;
  XboardPlayer players[2];
  // Only a game from the start position with no opening moves can rely on "new" alone.
  const bool fromStart = fen.empty() && opening.moves.empty();
  // Both engines are started before either gets the opening; a failed White start leaves Black
  // unstarted.
  bool started = startXboard(players[0], white, tc, r) && startXboard(players[1], black, tc, r);
  for (int side = 0; started && side < 2; ++side) {
    if (!fromStart) sendOpening(players[side], fen, opening.moves);
    // Each engine takes in the opening and answers the ping before the first clock starts.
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
    players[0].process->send("force");
    players[0].needsGo = true;
  }
  std::string unsent;  // the last move, which the engine to move has not had yet

  for (;;) {
    if (r.plies >= options.maxPlies) {
      r.result = "1/2-1/2";
      r.reason = "adjudicated after " + std::to_string(r.plies) + " plies";
      break;
    }
    const int side = board.sideToMove;
    XboardPlayer& mover = players[side];
    XboardPlayer& other = players[1 - side];
    const std::string& name = mover.setup->name;

    // Anything the mover printed on the opponent's time is read first; a move among it loses the
    // game.
    const std::string early = drain(mover, r);
    if (!early.empty()) {
      ++r.illegalMoves;
      problem(r, name + " plays \"" + early + "\" out of turn after: " + r.moves);
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + " played out of turn";
      break;
    }
    // The clocks go in front of the move that starts the search.
    mover.process->send("time " + std::to_string(std::max(0, mover.clockMs) / 10));
    mover.process->send("otim " + std::to_string(std::max(0, other.clockMs) / 10));
    // The opponent's move follows the clocks, since in normal mode receiving it starts the search.
    if (!unsent.empty()) mover.process->send(moveLine(mover, unsent));
    unsent.clear();
    // After its first "go" the engine is out of force mode and answers each move by itself.
    if (mover.needsGo) mover.process->send("go");
    mover.needsGo = false;
    const auto start = Clock::now();

    const Reply reply = readReply(mover, std::max(0, mover.clockMs) + HANG_SLACK_MS, r);
    const int used = msSince(start);
    if (!reply.ok) {
      reply.closed ? ++r.crashes : ++r.hangs;
      problem(r, name + (reply.closed ? " crashes" : " hangs") + " after: " + r.moves);
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + (reply.closed ? " crashed" : " hung");
      break;
    }
    if (!chargeClock(r, side, name, mover.clockMs, used, options)) break;
    // The clock is charged before the resignation is accepted, so a resignation after the flag
    // fell is a loss on time.
    if (reply.resigns) {
      r.result = side == 0 ? "0-1" : "1-0";
      r.reason = name + " resigned";
      break;
    }
    const bool goesOn =
        playJudgedMove(r, board, seen, side, name, reply.move, used, reply.depth, mover.clockMs, mover.moved, options);
    // A final move that is legal, ending the game by the rules, is still passed on; an illegal one
    // is not. Moves that ended other ways were never stored, since `unsent` was cleared.
    if (r.illegalMoves == 0 || goesOn) unsent = reply.move;
    if (!goesOn) break;
  }
  // As xboard does: the opponent sees the last move, then both hear the result.
  if (!unsent.empty()) players[board.sideToMove].process->send(moveLine(players[board.sideToMove], unsent));
  for (XboardPlayer& p : players) endXboard(p, r);
  if (options.verbose)
    std::cout << white.name << " - " << black.name << ": " << r.result << " (" << r.reason << "), " << r.plies
              << " plies\n";
  return r;
}

}  // namespace product
