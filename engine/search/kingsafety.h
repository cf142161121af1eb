// The opening's development term and king safety. Each is worked out for one side looking up
// the board from its own first rank; the evaluation adds White's and subtracts Black's.
#pragma once

#include "engine/search/attacks.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"

namespace engine {

// White minus Black, each side counted only while it has not castled.
int development();

struct KingSafety {
  int danger;  // the count the curve reads; the curve stops rising at 30
  int shield;  // the shield penalty as charged
  int score;   // -shield - curve[danger]
};
// The safety of side's king; the caller asks only when the enemy has a queen and another piece.
KingSafety kingSafety(int side, const MaterialInfo& material, const PawnInfo& pawns, const AttackMaps& maps);

}  // namespace engine
