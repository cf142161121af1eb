// Static evaluation tables. For now: the placement tables from which make/unmake keeps the
// material-and-placement sum, and the king tables the evaluation reads. White-positive:
// a black entry is the negated mirror of the white one.
#pragma once

#include <array>

namespace engine {

using SquareTable = std::array<int, 128>;

extern std::array<SquareTable, 13> PlacementTable;  // piece code x 0x88 square
extern SquareTable KingCentre, KingQueenSide, KingKingSide, KingEdge, KingCornerLight, KingCornerDark;

void buildEvalTables();

}  // namespace engine
