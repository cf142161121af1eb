// Complete games through the real adapter against a real xboard engine
// (Debian's fairymax), checked move by move on the adapter's own board.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "adapter/translate/board.h"
#include "harness.h"

using namespace testing_support;

namespace {

const char* FAIRYMAX = "/usr/games/fairymax";

bool Legal(const adapter::Board& b, const std::string& text, adapter::MoveRecord* out) {
  adapter::MoveRecord m;
  if (!adapter::readCoordinateMove(b, text, m)) return false;
  adapter::MoveList legal;
  adapter::MoveGenerator::generateLegal(b, legal);
  for (int i = 0; i < legal.count; ++i) {
    if (legal.moves[i].sameMove(m)) {
      *out = legal.moves[i];
      return true;
    }
  }
  return false;
}

struct Best {
  std::string move, ponder;
};

// Reads up to the bestmove line; fails the test on a hang or a second one.
Best ReadBest(AdapterRun& run) {
  std::string line;
  while (run.readLine(line, 20000)) {
    if (line.rfind("bestmove", 0) != 0) continue;
    std::istringstream words(line);
    std::string word;
    Best b;
    words >> word >> b.move >> word >> b.ponder;
    return b;
  }
  ADD_FAILURE() << "no bestmove within 20 s";
  return {};
}

// Plays one game of the engine against itself; with `ponder`, the GUI
// ponders on the predicted reply and answers with ponderhit or stop.
void PlayGame(bool ponder, int maxPlies) {
  const std::string dir = MakeTempDir(ponder ? "fairymax-ponder" : "fairymax-plain");
  writeFile(dir + "/Vornak.eng", std::string("[OPTIONS]\nProgram=") + FAIRYMAX +
                                     "\nInitTime=1\nLogfile=true\nPonder=" + (ponder ? "true" : "false") + "\n");
  AdapterRun run(dir, "");
  run.send("uci");
  ASSERT_FALSE(run.readUntil("uciok", 5000).empty());
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 10000).empty());

  adapter::Board board;
  board.setFromFen(adapter::START_FEN);
  std::string moves;
  const int wtime = 2000, btime = 2000;
  for (int ply = 0; ply < maxPlies; ++ply) {
    adapter::MoveList legal;
    adapter::MoveGenerator::generateLegal(board, legal);
    if (legal.count == 0 || board.halfmoveClock >= 100) break;
    const std::string position = "position startpos" + (moves.empty() ? "" : " moves" + moves);
    run.send(position);
    run.send("go wtime " + std::to_string(wtime) + " btime " + std::to_string(btime) + " winc 50 binc 50");
    const Best best = ReadBest(run);
    adapter::MoveRecord m;
    ASSERT_TRUE(Legal(board, best.move, &m)) << "illegal bestmove " << best.move << " after" << moves;
    board.playMove(m, false);
    moves += " " + best.move;
    if (best.ponder.empty()) continue;
    adapter::MoveRecord p;
    ASSERT_TRUE(Legal(board, best.ponder, &p)) << "illegal ponder " << best.ponder << " after" << moves;
    if (!ponder) continue;
    // Ponder on the predicted reply; every third time the prediction "fails".
    run.send("position startpos moves" + moves + " " + best.ponder);
    run.send("go ponder wtime " + std::to_string(wtime) + " btime " + std::to_string(btime));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (ply % 3 == 2) {
      run.send("stop");
      ReadBest(run);  // the adapter's own answer; the GUI ignores it
      continue;
    }
    run.send("ponderhit");
    const Best hit = ReadBest(run);
    adapter::Board after = board;
    after.playMove(p, false);
    adapter::MoveRecord h;
    ASSERT_TRUE(Legal(after, hit.move, &h)) << "illegal bestmove after ponderhit " << hit.move;
    board = after;
    board.playMove(h, false);
    moves += " " + best.ponder + " " + hit.move;
    ++ply;
  }
  run.send("quit");
  int status = -1;
  EXPECT_TRUE(run.waitExit(8000, &status));
  EXPECT_EQ(status, 0);
}

}  // namespace

TEST(RealPlay, GamesAgainstFairymax) {
  if (!std::filesystem::exists(FAIRYMAX)) GTEST_SKIP() << "fairymax is not installed";
  PlayGame(false, 60);
  PlayGame(true, 40);
}
