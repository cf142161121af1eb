// The placement table and the evaluation's king tables built with it: values, the colour
// mirror, and the material sum they give a position.
#include <gtest/gtest.h>

#include "test_support.h"

namespace engine::test {
namespace {

TEST(Placement, TablesAreMirroredAndTheStartIsBalanced) {
  initTables();
  EXPECT_EQ(PlacementTable[WP][makeSquare(3, 3)], 100 + 6 + 2);
  EXPECT_EQ(PlacementTable[WN][makeSquare(0, 0)], 325 - 20);
  EXPECT_EQ(PlacementTable[WB][makeSquare(0, 0)], 325 - 12 + 4);
  EXPECT_EQ(PlacementTable[WR][makeSquare(3, 0)], 502);
  EXPECT_EQ(PlacementTable[WQ][makeSquare(5, 5)], 950);
  EXPECT_EQ(PlacementTable[WK][makeSquare(4, 0)], 0);
  for (int p = WP; p <= WK; ++p)
    for (int s = 0; s < 120; ++s)
      if (onBoard(s)) {
        EXPECT_EQ(PlacementTable[pieceOf(BLACK, p)][s ^ 0x70], -PlacementTable[p][s]);
      }
  EXPECT_EQ(KingCentre[makeSquare(3, 3)], 20);
  EXPECT_EQ(KingCentre[0], -20);
  EXPECT_EQ(KingEdge[0], 100);
  EXPECT_EQ(KingEdge[makeSquare(3, 4)], -40);
  EXPECT_EQ(KingCornerLight[7], 70);
  EXPECT_EQ(KingCornerLight[112], 70);
  EXPECT_EQ(KingCornerLight[0], 0);
  EXPECT_EQ(KingCornerDark[0], 70);
  EXPECT_EQ(KingCornerDark[119], 70);
  setup(START_FEN);
  EXPECT_EQ(pos.material, 0);
  setup("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(pos.material, 950);
}

}  // namespace
}  // namespace engine::test
