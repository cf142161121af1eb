// The attack maps the full evaluation reads: attacker counts and kinds by square, and the
// mobility of each piece.
#include <gtest/gtest.h>

#include "engine/search/attacks.h"
#include "engine/search/side_view.h"
#include "test_support.h"

namespace engine::test {
namespace {

TEST(AttackMaps, CountsKindsAndMobility) {
  // Ten White units bear on e4.
  setup("8/8/4R3/3B1B2/3K3R/2NP1PN1/4Q3/k7 w - - 0 1");
  AttackMaps maps;
  buildAttackMaps(maps);
  EXPECT_EQ(maps.map[WHITE][E4], ATTACK_COUNT_MASK | KIND_PAWN | KIND_MINOR | KIND_ROOK | KIND_QUEEN | KIND_KING);
  EXPECT_EQ(maps.map[BLACK][E4], 0);
  EXPECT_EQ(maps.map[BLACK][B2], KIND_KING | 1);
  EXPECT_EQ(maps.mobility[C3], 6);  // a2 a4 b1 b5 d1 e4
  EXPECT_EQ(maps.mobility[H4], 10);  // g4 f4 e4, h5-h8, h3-h1
}

}  // namespace
}  // namespace engine::test
