// Perft counts against published numbers: the generators, evasions and make/unmake together.
#include <gtest/gtest.h>

#include "engine/board/perft.h"
#include "engine/frame/console.h"
#include "support/perft_positions.h"
#include "test_support.h"

namespace engine::test {
namespace {

using testing_support::PerftPosition;
using testing_support::readPerftPositions;

TEST(Perft, LeafCountsMatchPublishedNumbers) {
  const std::vector<PerftPosition> rows = readPerftPositions(PERFT_POSITIONS_FILE);
  ASSERT_FALSE(rows.empty()) << PERFT_POSITIONS_FILE;
  for (const PerftPosition& c : rows) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.leaves.empty());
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
