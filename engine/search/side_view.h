// One side's view of the board for the evaluation terms. Every term is written once, for a
// side S looking up the board from its own first rank; Black's copy reads the board flipped
// vertically with the colours swapped. Writing the terms this way makes each Black term the
// exact mirror of the White one, so a position and its colour-mirror evaluate alike.
#pragma once

#include <cstdint>

#include "engine/board/position.h"

namespace engine {

// Square names (0x88 numbers), read in a side's own view by the terms.
enum SquareName {
  A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7,
  A2 = 16, B2 = 17, C2 = 18, D2 = 19, E2 = 20, F2 = 21, G2 = 22, H2 = 23,
  A3 = 32, B3 = 33, C3 = 34, D3 = 35, E3 = 36, F3 = 37, G3 = 38, H3 = 39,
  A4 = 48, B4 = 49, C4 = 50, D4 = 51, E4 = 52, F4 = 53, G4 = 54, H4 = 55,
  A5 = 64, B5 = 65, C5 = 66, D5 = 67, E5 = 68, F5 = 69, G5 = 70, H5 = 71,
  A6 = 80, B6 = 81, C6 = 82, D6 = 83, E6 = 84, F6 = 85, G6 = 86, H6 = 87,
  A7 = 96, B7 = 97, C7 = 98, D7 = 99, E7 = 100, F7 = 101, G7 = 102, H7 = 103,
  A8 = 112, B8 = 113, C8 = 114, D8 = 115, E8 = 116, F8 = 117, G8 = 118, H8 = 119,
};

// Board square of a square seen by side S (and back: the flip is its own inverse).
template <int S>
constexpr int rel(int sq) {
  return S == WHITE ? sq : sq ^ 0x70;
}

// Castled-flag or castling-rights bits of side S, as White's bits (1 queen side, 2 king side).
template <int S>
constexpr int wingBits(int flags) {
  return S == WHITE ? flags & 3 : (flags >> 2) & 3;
}

// Square sets: one bit per board square, rank * 8 + file.
using SquareSet = std::uint64_t;
constexpr SquareSet squareBit(int sq) { return SquareSet{1} << (rankOf(sq) * 8 + fileOf(sq)); }
constexpr SquareSet FILE_A_SET = 0x0101010101010101ull;
constexpr SquareSet fileSet(int file) { return FILE_A_SET << file; }

// a1 is dark; a square is light when file + rank is odd.
constexpr bool isLightSquare(int sq) { return ((fileOf(sq) + rankOf(sq)) & 1) != 0; }

}  // namespace engine
