/*
 * Fills each side's attack map and the shared mobility array from the global position's piece
 * lists. buildAttackMaps zeroes both maps, then markSide walks one side's pawns, knights, bishops,
 * rooks, queens and king, marking every attacked square and storing each piece's count under its
 * own square. Mobility is never cleared, so only squares that hold a piece get a fresh value.
 */
#include "engine/search/attacks.h"

#include "engine/board/position.h"

namespace engine {

namespace {

constexpr int KNIGHT_STEPS[8] = {31, 33, 14, 18, -31, -33, -14, -18};
constexpr int BISHOP_STEPS[4] = {15, -15, 17, -17};
constexpr int ROOK_STEPS[4] = {16, -16, 1, -1};
constexpr int KING_STEPS[8] = {16, 17, 1, -15, -16, -17, -1, 15};

inline void mark(std::array<std::uint8_t, 128>& map, int sq, std::uint8_t kind) {
  std::uint8_t& entry = map[sq];
  // The count stops at 7 so it never carries into the KIND_PAWN bit; the kind is OR-ed in even
  // when the count is full.
  if ((entry & ATTACK_COUNT_MASK) != ATTACK_COUNT_MASK) ++entry;
  entry |= kind;
}

// Each ray up to and including its first occupied square; returns the empty squares passed.
template <std::size_t N>
int markRays(std::array<std::uint8_t, 128>& map, int from, const int (&steps)[N], std::uint8_t kind) {
  int empty = 0;
  for (const int step : steps)
    for (int s = from + step; onBoard(s); s += step) {
      mark(map, s, kind);
      // The blocker's square is marked whatever its colour, so defended pieces count as attacked,
      // but it adds no mobility.
      if (pos.board[s] != EMPTY) break;
      ++empty;
    }
  return empty;
}

void markSide(AttackMaps& maps, int side) {
  auto& map = maps.map[side];
  auto& mobility = maps.mobility;
  const int base = side == WHITE ? 0 : 12;
  // Black's piece codes are 12 minus White's.
  auto code = [&](int whiteCode) { return side == WHITE ? whiteCode : base - whiteCode; };
  auto each = [&](int whiteCode, auto&& visit) {
    const int c = code(whiteCode);
    for (int slot = listBase(c); slot < pos.listEnd[c]; ++slot) visit(pos.squares[slot]);
  };

  const int forward = side == WHITE ? 16 : -16;
  each(WP, [&](int sq) {
    int n = 0;
    // Both diagonal squares ahead are marked whether or not anything stands there; an edge pawn
    // has one square on the board and gets mobility 1.
    for (const int s : {sq + forward - 1, sq + forward + 1})
      if (onBoard(s)) {
        mark(map, s, KIND_PAWN);
        ++n;
      }
    mobility[sq] = static_cast<std::uint8_t>(n);
  });
  each(WN, [&](int sq) {
    int n = 0;
    for (const int step : KNIGHT_STEPS) {
      const int s = sq + step;
      if (!onBoard(s)) continue;
      mark(map, s, KIND_MINOR);
      if (pos.board[s] == EMPTY) ++n;
    }
    mobility[sq] = static_cast<std::uint8_t>(n);
  });
  each(WB, [&](int sq) { mobility[sq] = static_cast<std::uint8_t>(markRays(map, sq, BISHOP_STEPS, KIND_MINOR)); });
  each(WR, [&](int sq) { mobility[sq] = static_cast<std::uint8_t>(markRays(map, sq, ROOK_STEPS, KIND_ROOK)); });
  each(WQ, [&](int sq) {
    // The queen's mobility is the sum of its orthogonal and diagonal rays.
    mobility[sq] = static_cast<std::uint8_t>(markRays(map, sq, ROOK_STEPS, KIND_QUEEN) +
                                             markRays(map, sq, BISHOP_STEPS, KIND_QUEEN));
  });
  const int king = kingSquare(side);
  int n = 0;
  for (const int step : KING_STEPS) {
    const int s = king + step;
    if (!onBoard(s)) continue;
    mark(map, s, KIND_KING);
    ++n;
  }
  mobility[king] = static_cast<std::uint8_t>(n);
}

}  // namespace

void buildAttackMaps(AttackMaps& maps) {
  maps.map[WHITE].fill(0);
  maps.map[BLACK].fill(0);
  markSide(maps, WHITE);
  markSide(maps, BLACK);
}

}  // namespace engine
