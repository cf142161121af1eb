// Openings files as the match tool reads them: each line a position and moves, or refused
// with its place in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "openings.h"
#include "support/temp_folder.h"

namespace product {
namespace {

// Opening lines as the match tool reads them; a bad one must stop it before any game.
TEST(Openings, LinesReadOrAreRefused) {
  const char* sicilian = "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 2 5";
  struct Case {
    const char* line;
    bool reads;
    const char* fen;    // as the GUI sends it; "" for startpos
    const char* moves;
  } const cases[] = {
      {"e2e4 e7e5 g1f3", true, "", "e2e4 e7e5 g1f3"},
      {"  e2e4\te7e5 \r", true, "", "e2e4 e7e5"},
      {"startpos moves d2d4", true, "", "d2d4"},
      {sicilian, true, sicilian, ""},
      {"rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - moves a7a6", true,
       "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 0 1", "a7a6"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4", true, "", "e2e4"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves c7c5", true,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "c7c5"},
      {"e2e5", false, "", ""},
      {"e2e4 e2e4", false, "", ""},
      {"e2e4 x", false, "", ""},
      {"rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 2 5 moves e2e4", false, "", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", false, "", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false, "", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", false, "", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", false, "", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq - 0 1", false, "", ""},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", ""},
      {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", false, "", ""},
      {"4k3/8/8/8/8/8/8/4Q1K1 w - - 0 1", false, "", ""},  // White to move, Black in check
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", false, "", ""},  // mated
      {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", false, "", ""},  // insufficient material
      {"4k3/8/8/8/8/8/8/4K2R w - - 100 80", false, "", ""},  // fifty moves
      {"g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", false, "", ""},  // threefold
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    Opening o;
    std::string error;
    const bool reads = parseOpening(c.line, o, error);
    EXPECT_EQ(reads, c.reads) << c.line << ": " << error;
    if (!reads) {
      EXPECT_FALSE(error.empty()) << c.line;
      continue;
    }
    EXPECT_EQ(o.fen, c.fen) << c.line;
    EXPECT_EQ(o.moves, c.moves) << c.line;
  }
}

// The shipped files read: the first with Black to move throughout, the second short move lists.
TEST(Openings, ShippedFilesRead) {
  std::vector<Opening> black, moves;
  std::vector<std::string> errors;
  ASSERT_TRUE(readOpenings(std::string(OPENINGS_DIR) + "/fen_black.txt", black, errors)) << errors.front();
  ASSERT_TRUE(readOpenings(std::string(OPENINGS_DIR) + "/moves.txt", moves, errors)) << errors.front();
  EXPECT_GE(black.size(), 5u);
  for (const Opening& o : black) EXPECT_NE(o.fen.find(" b "), std::string::npos) << o.fen;
  EXPECT_GE(moves.size(), 5u);
  for (const Opening& o : moves) {
    EXPECT_EQ(o.fen, "");
    const auto plies = std::count(o.moves.begin(), o.moves.end(), ' ') + 1;
    EXPECT_TRUE(plies >= 4 && plies <= 8) << o.moves;
  }
  // A bad line is named with its place in the file.
  const std::string file = testing_support::makeTempDir("openings") + "/bad.txt";
  testing_support::writeFile(file, "# two good, one bad\ne2e4\n\nd2d4 d7d5\ne2e4 e7e4\n");
  std::vector<Opening> read;
  errors.clear();
  EXPECT_FALSE(readOpenings(file, read, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(file + ":5: ", 0), 0u) << errors[0];
  EXPECT_FALSE(readOpenings(file + ".missing", read, errors));
}

}  // namespace
}  // namespace product
