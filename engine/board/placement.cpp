/*
 * Builds placementTable from fixed piece values plus small file, rank and centre bonuses, writing
 * White's rows first; the second loop derives each Black entry from them, so it must run after the
 * first.
 */
#include "engine/board/placement.h"

#include "engine/board/position.h"

namespace engine {

std::array<SquareTable, 13> placementTable{};

namespace {

constexpr int PAWN_VALUE = 100, KNIGHT_VALUE = 325, BISHOP_VALUE = 325, ROOK_VALUE = 500, QUEEN_VALUE = 950;

constexpr int FILE_P[8] = {0, 2, 4, 6, 6, 4, 2, 0};
constexpr int RANK_P[8] = {0, 0, 1, 2, 3, 4, 5, 6};
constexpr int CENTRE_N[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int CENTRE_B[8] = {-3, 0, 1, 2, 2, 1, 0, -3};
constexpr int FILE_R[8] = {-2, -2, 0, 1, 1, 0, -2, -2};

}  // namespace

void buildPlacementTable() {
  for (auto& table : placementTable) table.fill(0);
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      const int s = makeSquare(f, r);
      const bool longDiagonal = f == r || f + r == 7;
      // Example: a pawn on file 3, rank 6 gets 100 + 6 + 6 = 112.
      placementTable[WP][s] = PAWN_VALUE + FILE_P[f] + RANK_P[r];
      placementTable[WN][s] = KNIGHT_VALUE + 5 * (CENTRE_N[f] + CENTRE_N[r]);
      placementTable[WB][s] = BISHOP_VALUE + 2 * (CENTRE_B[f] + CENTRE_B[r]) + (longDiagonal ? 4 : 0);
      placementTable[WR][s] = ROOK_VALUE + 2 * FILE_R[f];
      placementTable[WQ][s] = QUEEN_VALUE;
      placementTable[WK][s] = 0;
    }
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      const int s = makeSquare(f, r);
      // s ^ 0x70 turns rank r into 7 - r and keeps the file: 0x12 (file 2, rank 1) becomes 0x62
      // (rank 6).
      for (int p = WP; p <= WK; ++p) placementTable[pieceOf(BLACK, p)][s ^ 0x70] = -placementTable[p][s];
    }
}

}  // namespace engine
