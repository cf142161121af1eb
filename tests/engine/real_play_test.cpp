// Whole programs: complete games of Zelvik against Debian's fairymax through a small
// referee that keeps the board (the adapter's own, a separate implementation) and the
// clocks; and the adapter driving the engine from a UCI session.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "adapter/translate/board.h"
#include "harness.h"
#include "referee.h"
#include "support/child_process.h"

namespace engine::test {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::ChildProcess;
using testing_support::startsWith;
constexpr const char* FAIRYMAX = "/usr/games/fairymax";
// Skipped when the file is missing. Five seconds is 500 centiseconds: each clock starts at 5000
// ms, and "time"/"otim" send clockMs / 10, so "time 500" at the start.
constexpr int CLOCK_CS = 500;       // five seconds a side for the whole game
constexpr int MAX_PLIES = 240;      // a longer game is adjudicated a draw
// Zelvik fails the test only once its clock is below -500 ms; fairymax's clock is never checked.
constexpr int FLAG_MARGIN_MS = 500;  // slack for process start and pipe hops

// Copies the executable and its three data files into dir, so the program runs with its own ini,
// book and log in a scratch folder.
std::string copyZelvik(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::copy_file(ZELVIK_EXE, dir + "/Zelvik");
  for (const char* name : {"rnd32.txt", "zelvik.ini", "book.txt"})
    fs::copy_file(std::string(ZELVIK_DATA_DIR) + "/" + name, dir + "/" + name);
  return dir + "/Zelvik";
}

// The clock is kept in milliseconds and has no increment; process is null until startPlayer runs.
struct Player {
  std::unique_ptr<ChildProcess> process;
  bool zelvik;
  int clockMs = CLOCK_CS * 10;
};

// The result text of a finished game, "" while it goes on.
std::string gameOver(const adapter::Board& b, std::map<std::string, int>& seen) {
  // With no legal moves, the side to move is checkmated if in check (so White to move gives
  // "0-1"), else stalemated.
  adapter::MoveList legal;
  adapter::MoveGenerator::generateLegal(b, legal);
  if (legal.count == 0)
    return adapter::MoveGenerator::inCheck(b, b.sideToMove) ? (b.sideToMove == adapter::WHITE ? "0-1" : "1-0")
                                                            : "1/2-1/2 stalemate";
  if (b.halfmoveClock >= 100) return "1/2-1/2 fifty";
  const std::string fen = b.toFen();
  // Drops the last two FEN fields (halfmove clock and move number), so "... w - - 0 1" becomes
  // "... w - -". Side, castling and en passant stay in the key.
  std::string key = fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
  // Counts only positions after a move, because gameOver runs after each move played; the start
  // position never enters the map.
  if (++seen[key] >= 3) return "1/2-1/2 repetition";
  if (product::insufficientMaterial(b)) return "1/2-1/2 material";
  return "";
}

// The ASSERTs return from this function only; playGame checks HasFatalFailure afterwards. Zelvik
// reads up to its "feature ping" line and fairymax up to "feature done=1", and the last line read
// must hold done=1. "hard" turns pondering on for Zelvik and "easy" turns it off for fairymax.
// "level 0 0:05 0" means five seconds for the whole game.
void startPlayer(Player& p, const std::string& dir) {
  p.process = std::make_unique<ChildProcess>(dir, std::vector<std::string>{p.zelvik ? dir + "/Zelvik" : FAIRYMAX});
  ASSERT_TRUE(p.process->started());
  p.process->send("xboard");
  p.process->send("protover 2");
  const std::vector<std::string> lines = p.process->readUntil(p.zelvik ? "feature ping" : "feature done=1", 5000);
  ASSERT_FALSE(lines.empty());
  ASSERT_NE(lines.back().find("done=1"), std::string::npos);
  p.process->send("new");
  p.process->send(p.zelvik ? "hard" : "easy");
  p.process->send("level 0 0:05 0");
}

// One game; returns the result. Zelvik pondering on fairymax's time is part of the game.
std::string playGame(bool zelvikWhite, const std::string& zelvikDir, const std::string& fairyDir) {
  Player players[2];
  players[0].zelvik = zelvikWhite;
  players[1].zelvik = !zelvikWhite;
  startPlayer(players[0], zelvikWhite ? zelvikDir : fairyDir);
  startPlayer(players[1], zelvikWhite ? fairyDir : zelvikDir);
  if (testing::Test::HasFatalFailure()) return "";
  adapter::Board board;
  board.setFromFen(adapter::START_FEN);
  std::map<std::string, int> seen;
  std::string result, moves;
  // White's engine starts to move on "go" (force mode first, so it owns White).
  players[0].process->send("force");
  for (int ply = 0; result.empty(); ++ply) {
    if (ply >= MAX_PLIES) {
      result = "1/2-1/2 adjudicated";
      break;
    }
    // Even plies are White's, so players[0] moves on them.
    Player& mover = players[ply % 2];
    Player& other = players[1 - ply % 2];
    // Later clocks go in front of the opponent's move, which starts the search.
    if (ply == 0) {
      mover.process->send("time " + std::to_string(mover.clockMs / 10));
      mover.process->send("otim " + std::to_string(other.clockMs / 10));
      mover.process->send("go");
    }
    const auto start = Clock::now();
    std::string line, move;
    // Lines other than "move ..." are skipped. Each read may wait the mover's remaining clock plus
    // five seconds. The wall time measured includes pipe and scheduling delays, all charged to the
    // mover.
    while (move.empty() && mover.process->readLine(line, mover.clockMs + 5000))
      if (startsWith(line, "move ")) move = line.substr(5);
    const int used = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    const char* who = mover.zelvik ? "Zelvik" : "fairymax";
    if (move.empty()) {
      ADD_FAILURE() << who << " hangs after" << moves;
      return "";
    }
    mover.clockMs -= used;
    if (mover.zelvik) {
      EXPECT_GT(mover.clockMs, -FLAG_MARGIN_MS) << "Zelvik lost on time after" << moves;
    }
    // Clamped so that no negative time is ever sent to either engine.
    if (mover.clockMs < 0) mover.clockMs = 0;
    adapter::MoveRecord m;
    // The move text is checked on the referee's own board; an illegal move ends the game as a
    // failure.
    if (!product::findLegalMove(board, move, m)) {
      ADD_FAILURE() << who << " plays the illegal " << move << " after" << moves;
      return "";
    }
    board.playMove(m, false);
    moves += " " + move;
    // Clocks go before the move, so the receiver has them when the move starts its search.
    other.process->send("time " + std::to_string(other.clockMs / 10));
    other.process->send("otim " + std::to_string(mover.clockMs / 10));
    other.process->send(move);
    result = gameOver(board, seen);
  }
  // "force" comes first so that neither engine starts a new search before "quit". Only Zelvik's
  // exit status must be 0.
  for (Player& p : players) {
    p.process->send("force");
    p.process->send("quit");
    int status = -1;
    EXPECT_TRUE(p.process->waitExit(5000, &status));
    if (p.zelvik) {
      EXPECT_EQ(status, 0);
    }
  }
  std::cout << "game" << moves << "\nresult " << result << "\n";
  return result;
}

// Counts overlapping matches, because the search resumes one character on: "aaa" holds "aa" twice.
int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(RealPlay, GamesAgainstFairymaxEndWithALegalResult) {
  if (!std::filesystem::exists(FAIRYMAX)) GTEST_SKIP() << "fairymax is not installed";
#ifdef ZELVIK_SLOW_BUILD
  GTEST_SKIP() << "a sanitizer or Debug build cannot keep a five-second game clock";
#endif
  // Summed over both games, one with Zelvik as White and one as Black, each in fresh folders.
  // Fairymax runs from its absolute path, so its folder stays empty.
  int bookMoves = 0;
  for (const bool zelvikWhite : {true, false}) {
    const std::string zelvikDir = testing_support::makeTempDir("zelvik");
    const std::string fairyDir = testing_support::makeTempDir("fairymax");
    copyZelvik(zelvikDir);
    const std::string result = playGame(zelvikWhite, zelvikDir, fairyDir);
    EXPECT_FALSE(result.empty());
    // The shipped book opens the games: its moves are in the trace.
    const std::string log = testing_support::readFile(zelvikDir + "/log.txt");
    bookMoves += countOf(log, "book move\n");
    std::filesystem::remove_all(zelvikDir);
    std::filesystem::remove_all(fairyDir);
  }
  std::cout << "book moves " << bookMoves << "\n";
  EXPECT_GE(bookMoves, 2);
}

TEST(WholeProgram, AdapterPlaysWithTheBundledEngine) {
  const std::string dir = testing_support::makeTempDir("vornak-zelvik");
  copyZelvik(dir);
  std::filesystem::copy_file(VORNAK_ENG, dir + "/Vornak.eng");
  testing_support::AdapterRun run(dir, "");
  run.send("uci");
  ASSERT_FALSE(run.readUntil("uciok", 5000).empty());
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 10000).empty());
  adapter::Board board;
  board.setFromFen(adapter::START_FEN);
  std::string moves;
  // The engine plays three plies for both sides, each from the start position and the moves so
  // far.
  for (int i = 0; i < 3; ++i) {
    run.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
    run.send("go wtime 10000 btime 10000");
    std::string line;
    // Drains info lines until bestmove or a 15-second silence.
    while (run.readLine(line, 15000) && !startsWith(line, "bestmove ")) {
    }
    ASSERT_TRUE(startsWith(line, "bestmove ")) << "no bestmove";
    // Keeps only the move, without a "ponder" part: "bestmove e2e4 ponder e7e5" gives "e2e4". With
    // no second space, find returns npos and substr takes the rest of the line.
    const std::string best = line.substr(9, line.find(' ', 9) - 9);
    adapter::MoveRecord m;
    ASSERT_TRUE(product::findLegalMove(board, best, m)) << line;
    board.playMove(m, false);
    moves += " " + best;
  }
  run.send("quit");
  int status = -1;
  EXPECT_TRUE(run.waitExit(8000, &status));
  EXPECT_EQ(status, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::test
