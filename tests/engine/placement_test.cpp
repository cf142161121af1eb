// The placement table and the evaluation's king tables built with it: values, the colour
// mirror, and the material sum they give a position.
#include <gtest/gtest.h>

#include "test_support.h"

namespace engine::test {
namespace {

TEST(Placement, TablesAreMirroredAndTheStartIsBalanced) {
  initTables();
  EXPECT_EQ(placementTable[WP][makeSquare(3, 3)], 100 + 6 + 2);
  EXPECT_EQ(placementTable[WN][makeSquare(0, 0)], 325 - 20);
  EXPECT_EQ(placementTable[WB][makeSquare(0, 0)], 325 - 12 + 4);
  EXPECT_EQ(placementTable[WR][makeSquare(3, 0)], 502);
  EXPECT_EQ(placementTable[WQ][makeSquare(5, 5)], 950);
  EXPECT_EQ(placementTable[WK][makeSquare(4, 0)], 0);
  for (int p = WP; p <= WK; ++p)
    for (int s = 0; s < 120; ++s)
      if (onBoard(s)) {
        EXPECT_EQ(placementTable[pieceOf(BLACK, p)][s ^ 0x70], -placementTable[p][s]);
      }
  EXPECT_EQ(kingCentre[makeSquare(3, 3)], 20);
  EXPECT_EQ(kingCentre[0], -20);
  EXPECT_EQ(kingEdge[0], 100);
  EXPECT_EQ(kingEdge[makeSquare(3, 4)], -40);
  EXPECT_EQ(kingCornerLight[7], 70);
  EXPECT_EQ(kingCornerLight[112], 70);
  EXPECT_EQ(kingCornerLight[0], 0);
  EXPECT_EQ(kingCornerDark[0], 70);
  EXPECT_EQ(kingCornerDark[119], 70);
  setup(START_FEN);
  EXPECT_EQ(pos.material, 0);
  setup("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(pos.material, 950);
}

}  // namespace
}  // namespace engine::test
