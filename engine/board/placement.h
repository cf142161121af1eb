// The placement table: a value for every piece on every square, material and a small
// positional share in one. Make/unmake keeps the position's material-and-placement sum from
// it, the set-up computes the sum afresh, and the evaluation reads the sum as its base.
// Black's entries mirror White's with the sign turned, so the sum is White-positive.
#pragma once

#include <array>

namespace engine {

using SquareTable = std::array<int, 128>;

extern std::array<SquareTable, 13> placementTable;  // piece code x 0x88 square

// Fills the table; run once at start-up, before any position is set up.
void buildPlacementTable();

}  // namespace engine
