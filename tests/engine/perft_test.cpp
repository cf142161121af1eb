// Perft counts against published numbers (tests/support/perft_positions.txt): the generators,
// evasions and make/unmake together.
#include <gtest/gtest.h>

#include "engine/board/perft.h"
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
    // leaves[d - 1] is the expected count at depth d; DEPTH_CUT leaves the deepest rows untested.
    const int depth = static_cast<int>(c.leaves.size()) - DEPTH_CUT;
    for (int d = 1; d <= depth; ++d) {
      // perftTotal(d) is treated as the sum over depths 1 to d, so subtracting the previous total
      // leaves depth d alone: with totals T1 and T1 + L2, depth 2 gives L2.
      const std::uint64_t total = perftTotal(d);
      EXPECT_EQ(total - previous, c.leaves[d - 1]) << "depth " << d;
      previous = total;
    }
  }
}

}  // namespace
}  // namespace engine::test
