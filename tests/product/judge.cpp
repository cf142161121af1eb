/*
 * Judging steps shared by both GUIs' game loops, each writing its findings into a GameReport:
 * counters, problem lines and, when the game ends, a result and reason. searchLimitMs bounds how
 * long a mover may search, lostForNoAnswer ends a game without an answer, chargeClock takes the
 * time used and may forfeit, and playJudgedMove credits, records, checks legality, plays and asks
 * gameOver. At a fixed depth, gameClock and searchLimitMs use fixed limits, and chargeClock
 * charges nothing.
 */
#include "judge.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "harness.h"
#include "support/poll_until.h"

namespace product {

namespace {

using namespace std::chrono_literals;

constexpr int QUIT_MS = 10000;  // the adapter may wait 5 s for its engine

// Side 0 is White and 1 is Black. A negative depth means none was reported, so the move counts
// toward the mean time but not the mean depth.
void recordMove(GameReport& r, int side, int usedMs, int depth) {
  ++r.timedMoves[side];
  r.usedMs[side] += usedMs;
  if (depth < 0) return;
  ++r.movesWithDepth[side];
  r.depthSum[side] += depth;
}

}  // namespace

int msSince(Clock::time_point start) {
  // Whole milliseconds on the steady clock, truncated.
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::vector<std::string> commandOf(const PlayerSpec& p) {
  // An empty argument is left off rather than passed as an empty word.
  if (p.argument.empty()) return {p.program};
  return {p.program, p.argument};
}

TimeControl gameClock(const GameOptions& options) {
  if (options.depth <= 0) return options.clock;
  // This is 86,400,000 ms with no increment.
  TimeControl day;
  day.baseMs = 24 * 3600 * 1000;
  day.incMs = 0;
  return day;
}

int searchLimitMs(int clockMs, const GameOptions& options) {
  // A negative clock counts as zero: 1200 ms left gives 6200 ms, and -300 ms gives 5000 ms.
  return options.depth > 0 ? DEPTH_SEARCH_MS : std::max(0, clockMs) + HANG_SLACK_MS;
}

void problem(GameReport& r, const std::string& text) { r.problems.push_back(text); }

bool adjudicatedByLength(GameReport& r, const GameOptions& options) {
  if (r.plies < options.maxPlies) return false;
  r.result = "1/2-1/2";
  r.reason = "adjudicated after " + std::to_string(r.plies) + " plies";
  return true;
}

void lostForNoAnswer(GameReport& r, int side, const std::string& name, bool closed) {
  // Closed output counts as a crash, anything else as a hang; side 0 losing gives "0-1".
  closed ? ++r.crashes : ++r.hangs;
  problem(r, name + (closed ? " crashes" : " hangs") + " after: " + r.moves);
  r.result = side == 0 ? "0-1" : "1-0";
  r.reason = name + (closed ? " crashed" : " hung");
}

bool startFromOpening(const Opening& opening, adapter::Board& board, PositionCounts& seen, std::string& fen,
                      GameReport& r) {
  std::string error;
  // On failure the reason is set, but the result is not.
  if (!setUpOpening(opening, board, seen, fen, error)) {
    r.reason = "the opening does not read";
    problem(r, "the opening does not read: " + error);
    return false;
  }
  // The opening's moves start the report's move list, so problem messages show the whole line.
  r.moves = opening.moves;
  return true;
}

void quitAndCheck(testing_support::ChildProcess& process, const std::string& name, const std::vector<int>& children,
                  GameReport& r) {
  process.send("quit");
  int status = -1;
  // This waits up to QUIT_MS; a timeout and a nonzero status each count as one bad exit.
  if (!process.waitExit(QUIT_MS, &status)) {
    ++r.badExits;
    problem(r, name + " does not end on quit");
  } else if (status != 0) {
    ++r.badExits;
    problem(r, name + " ends with status " + std::to_string(status));
  }
  // Each child is polled every 20 ms for up to 2 s and killed hard if it still runs, whether or
  // not the player itself ended.
  for (const int child : children)
    if (!testing_support::pollUntil([&] { return !testing_support::processRunning(child); }, 2000ms, 20ms)) {
      ++r.leftRunning;
      problem(r, name + " leaves process " + std::to_string(child) + " running");
      testing_support::killHard(child);
    }
}

bool chargeClock(GameReport& r, int side, const std::string& name, int& clockMs, int used, const GameOptions& options) {
  if (options.depth > 0) return true;
  clockMs -= used;
  // The flag falls only past the slack. With 500 ms left, 800 used and 200 slack, the clock is
  // -300 and the player forfeits. A clock of -200 survives as a negative clock.
  if (clockMs >= -options.clockSlackMs) return true;
  ++r.forfeits;
  problem(r, name + " loses on time (" + std::to_string(clockMs) + " ms) after: " + r.moves);
  r.result = side == 0 ? "0-1" : "1-0";
  r.reason = name + " lost on time";
  return false;
}

bool playJudgedMove(GameReport& r, adapter::Board& board, PositionCounts& seen, int side, const std::string& name,
                    const std::string& move, int used, int depth, int& clockMs, int& moved,
                    const GameOptions& options) {
  creditClock(clockMs, moved, gameClock(options));
  // The move is recorded before the legality check, so an illegal move's time and depth still
  // count in the means.
  recordMove(r, side, used, depth);
  adapter::MoveRecord m;
  if (!findLegalMove(board, move, m)) {
    ++r.illegalMoves;
    problem(r, name + " plays the illegal \"" + move + "\" after: " + r.moves);
    r.result = side == 0 ? "0-1" : "1-0";
    r.reason = name + " played an illegal move";
    return false;
  }
  board.playMove(m, false);
  // The new position is counted before gameOver runs, as gameOver expects; a third arrival at one
  // key makes a threefold draw.
  ++seen[positionKey(board)];
  r.moves += (r.moves.empty() ? "" : " ") + move;
  ++r.plies;
  if (options.verbose) std::cout << r.plies << ". " << name << " " << move << " (" << used << " ms)\n";
  GameEnd end;
  if (!gameOver(board, seen, end)) return true;
  r.result = end.result;
  r.reason = end.reason;
  return false;
}

// Declared in referee.h, for the callers of both GUIs.

double GameReport::whitePoints() const {
  // Any other result, an empty one included, scores as half a point.
  if (result == "1-0") return 1;
  if (result == "0-1") return 0;
  return 0.5;
}

void copyRunFolder(const std::string& runDir, const std::string& dir) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(runDir)) {
    const std::string name = entry.path().filename().string();
    // The three log files are skipped, so the copy starts with no logs; every other entry, folders
    // included, is copied over anything already there.
    if (name == "log.txt" || name == "logspec.txt" || name == "Vornak.log") continue;
    fs::copy(entry.path(), dir + "/" + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

}  // namespace product
