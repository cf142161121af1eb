#include "engine/search/eval.h"

#include "engine/frame/position.h"

namespace engine {

std::array<SquareTable, 13> PlacementTable{};
SquareTable KingCentre{}, KingQueenSide{}, KingKingSide{}, KingEdge{}, KingCornerLight{}, KingCornerDark{};

namespace {

constexpr int PAWN_VALUE = 100, KNIGHT_VALUE = 325, BISHOP_VALUE = 325, ROOK_VALUE = 500, QUEEN_VALUE = 950;

constexpr int FILE_P[8] = {0, 2, 4, 6, 6, 4, 2, 0};
constexpr int RANK_P[8] = {0, 0, 1, 2, 3, 4, 5, 6};
constexpr int CENTRE_N[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int CENTRE_B[8] = {-3, 0, 1, 2, 2, 1, 0, -3};
constexpr int FILE_R[8] = {-2, -2, 0, 1, 1, 0, -2, -2};
constexpr int KING_G[8] = {-2, -1, 1, 2, 2, 1, -1, -2};
constexpr int KING_H[8] = {2, 3, 3, 2, -1, -3, -5, -7};
constexpr int KING_M[8] = {10, 5, 2, -4, -4, 2, 5, 10};
constexpr int KING_A[8] = {7, 5, 3, 1, 0, -3, -5, -7};

}  // namespace

void buildEvalTables() {
  for (auto& table : PlacementTable) table.fill(0);
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      const int s = makeSquare(f, r);
      const bool longDiagonal = f == r || f + r == 7;
      PlacementTable[WP][s] = PAWN_VALUE + FILE_P[f] + RANK_P[r];
      PlacementTable[WN][s] = KNIGHT_VALUE + 5 * (CENTRE_N[f] + CENTRE_N[r]);
      PlacementTable[WB][s] = BISHOP_VALUE + 2 * (CENTRE_B[f] + CENTRE_B[r]) + (longDiagonal ? 4 : 0);
      PlacementTable[WR][s] = ROOK_VALUE + 2 * FILE_R[f];
      PlacementTable[WQ][s] = QUEEN_VALUE;
      PlacementTable[WK][s] = 0;

      KingCentre[s] = 5 * (KING_G[f] + KING_G[r]);
      KingQueenSide[s] = 6 * (KING_H[f] + KING_G[r]);
      KingKingSide[s] = 6 * (KING_H[7 - f] + KING_G[r]);
      KingEdge[s] = 5 * (KING_M[f] + KING_M[r]);
      KingCornerLight[s] = r < f ? 5 * (KING_A[7 - f] + KING_A[r]) : 5 * (KING_A[7 - r] + KING_A[f]);
    }
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      const int s = makeSquare(f, r);
      KingCornerDark[s] = KingCornerLight[s ^ 0x70];
      for (int p = WP; p <= WK; ++p) PlacementTable[12 - p][s ^ 0x70] = -PlacementTable[p][s];
    }
}

}  // namespace engine
