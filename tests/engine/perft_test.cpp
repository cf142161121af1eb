// Perft counts against published numbers: the generators, evasions and make/unmake together.
#include <gtest/gtest.h>

#include "engine/board/perft.h"
#include "engine/frame/console.h"
#include "test_support.h"

namespace engine::test {
namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  std::vector<std::uint64_t> leaves;  // depth 1, 2, ...
};

const std::vector<PerftCase>& perftCases() {
  static const std::vector<PerftCase> cases = {
      {"start", START_FEN, {20, 400, 8902, 197281, 4865609}},
      {"fixed test position", PERFT_FEN, {48, 2039, 97862, 4085603}},
      {"rook and pawns", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624, 11030083}},
      {"promotions with capture", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
       {6, 264, 9467, 422333}},
      {"same, colours reversed", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
       {6, 264, 9467, 422333}},
      {"discovered promotions", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
      {"middle game", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
       {46, 2079, 89890, 3894594}},
      {"en passant would expose the king", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", {18, 92, 1670, 10138, 185429, 1134888}},
      {"en passant gives discovered check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
       {15, 126, 1928, 13931, 206379, 1440467}},
      {"long bishop", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", {13, 102, 1266, 10276, 135655, 1015133}},
      {"castling gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", {15, 66, 1198, 6399, 120330, 661072}},
      {"long castling gives check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", {16, 71, 1286, 7418, 141077, 803711}},
      {"castling rights lost", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", {26, 1141, 27826, 1274206}},
      {"castling through and out of check", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", {44, 1494, 50509, 1720476}},
      {"promotion out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", {11, 133, 1442, 19174, 266199, 3821001}},
      {"discovered check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", {29, 165, 5160, 31961, 1004658}},
      {"promotion gives check", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", {9, 40, 472, 2661, 38983, 217342}},
      {"underpromotion gives check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", {6, 27, 273, 1329, 18135, 92683}},
      {"self stalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", {2, 6, 13, 63, 382, 2217}},
      {"stalemate and mate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", {10, 25, 268, 926, 10857, 43261, 567584}},
      {"double check", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", {37, 183, 6559, 23527}},
  };
  return cases;
}

TEST(Perft, LeafCountsMatchPublishedNumbers) {
  for (const PerftCase& c : perftCases()) {
    SCOPED_TRACE(c.name);
    setup(c.fen);
    std::uint64_t previous = 0;
    const int depth = static_cast<int>(c.leaves.size()) - DEPTH_CUT;
    for (int d = 1; d <= depth; ++d) {
      const std::uint64_t total = perftTotal(d);
      EXPECT_EQ(total - previous, c.leaves[d - 1]) << "depth " << d;
      previous = total;
    }
  }
}

// The console form: one line per depth (depth, total, leaves, centiseconds), then statistics.
TEST(Perft, PrintsTotalsLeavesAndStatistics) {
  initTables();
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_TRUE(perft(3, PERFT_FEN, out));
  std::fclose(out);
  const std::string printed(text, size);
  std::free(text);
  EXPECT_EQ(printed.rfind("1 48 48 ", 0), 0u) << printed;
  EXPECT_NE(printed.find("\n2 2087 2039 "), std::string::npos);
  EXPECT_NE(printed.find("\n3 99949 97862 "), std::string::npos);
  EXPECT_NE(printed.find("\nnodes:99949 v "), std::string::npos);
  EXPECT_NE(printed.find("\nthreat:0 single:0 pawnpush:0 check:0 recap:0\n"), std::string::npos);
  EXPECT_NE(printed.find("\nnps:"), std::string::npos);
}

TEST(Perft, DepthZeroPrintsOnlyStatisticsAndBadInputIsRefused) {
  initTables();
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_TRUE(perft(0, PERFT_FEN, out));
  EXPECT_FALSE(perft(3, "8/8/8/8/8/8/8/8 w - -", out));
  EXPECT_FALSE(perft(MAX_PERFT_DEPTH + 1, PERFT_FEN, out));
  std::fclose(out);
  const std::string printed(text, size);
  std::free(text);
  EXPECT_EQ(printed.rfind("threat:", 0), 0u) << printed;
  EXPECT_NE(printed.find("nodes:0 v "), std::string::npos);
}

}  // namespace
}  // namespace engine::test
