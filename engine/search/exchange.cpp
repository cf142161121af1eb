#include "engine/search/exchange.h"

#include <algorithm>
#include <cstdint>

#include "engine/board/movegen.h"

namespace engine {

namespace {

constexpr int MAX_EXCHANGE = 34;  // both sides' attackers and the first capture
constexpr int MAX_ATTACKERS = 16;

struct Exchange {
  int square;
  int list[2][MAX_ATTACKERS];
  int count[2];
  std::uint64_t goneSet;  // squares whose piece has already captured, one bit per square

  bool gone(int sq) const { return (goneSet >> (rankOf(sq) * 8 + fileOf(sq))) & 1; }
  void remove(int sq) { goneSet |= std::uint64_t{1} << (rankOf(sq) * 8 + fileOf(sq)); }

  void add(int sq) {
    const int side = colourOf(pos.board[sq]);
    if (count[side] < MAX_ATTACKERS) list[side][count[side]++] = sq;
  }

  // Squares between the target and sq hold nothing that is still there.
  bool clearTo(int sq, int step) const {
    for (int s = square + step; s != sq; s += step)
      if (pos.board[s] != EMPTY && !gone(s)) return false;
    return true;
  }

  void collect(int side, int exclude) {
    const int t = square;
    const int pawn = side == WHITE ? WP : BP;
    const int behind = side == WHITE ? -1 : 1;  // pawns capture toward the enemy
    for (int from : {t + behind * 15, t + behind * 17})
      if (onBoard(from) && pos.board[from] == pawn && from != exclude) add(from);
    for (int slot = listBase(pieceOf(side, WN)); slot < pos.listEnd[pieceOf(side, WN)]; ++slot) {
      const int from = pos.squares[slot];
      if (from != exclude && (attackInfo(t - from).flags & ATTACK_KNIGHT)) add(from);
    }
    for (int kind : {WB, WR, WQ}) {
      const int c = pieceOf(side, kind);
      const int lines = kind == WB ? ATTACK_DIAGONAL : kind == WR ? ATTACK_ORTHOGONAL : ATTACK_LINES;
      for (int slot = listBase(c); slot < pos.listEnd[c]; ++slot) {
        const int from = pos.squares[slot];
        const AttackDir& info = attackInfo(t - from);
        if (from != exclude && (info.flags & lines) && clearTo(from, info.step)) add(from);
      }
    }
    const int king = kingSquare(side);
    if (king != exclude && (attackInfo(t - king).flags & ATTACK_KING)) add(king);
  }

  // The slider that stands behind sq on its line to the target, or -1.
  int hiddenBehind(int sq) const {
    const AttackDir& info = attackInfo(square - sq);
    if (!(info.flags & ATTACK_LINES)) return -1;
    const int outward = info.step;  // on past sq, away from the target
    int s = sq + outward;
    while (onBoard(s) && (pos.board[s] == EMPTY || gone(s))) s += outward;
    return onBoard(s) && isSliderFor(pos.board[s], info.flags & ATTACK_LINES) ? s : -1;
  }

  // After the piece on sq has captured, a slider behind it on the same line joins in.
  void addHidden(int sq) {
    const int s = hiddenBehind(sq);
    if (s >= 0) add(s);
  }

  // The least valuable attacker of side still in play, or -1.
  int takeCheapest(int side) {
    int best = -1, bestValue = 0;
    for (int i = 0; i < count[side]; ++i) {
      const int sq = list[side][i];
      if (gone(sq)) continue;
      const int value = PIECE_VALUE[pos.board[sq]];
      if (best < 0 || value < bestValue) {
        best = sq;
        bestValue = value;
        if (value == PIECE_VALUE[WP]) break;
      }
    }
    return best;
  }
};

}  // namespace

int staticExchange(Move m) {
  if (!isOrdinary(m)) return 0;
  Exchange x;
  x.square = moveTo(m);
  x.count[WHITE] = x.count[BLACK] = 0;
  x.goneSet = 0;
  const int from = moveFrom(m);
  const int us = colourOf(movePiece(m)), them = us ^ 1;
  int gain[MAX_EXCHANGE];
  gain[0] = PIECE_VALUE[pos.board[x.square]];
  // Nothing can take back: the capture simply wins what stands there. The attack test
  // stops at the first defender, where listing them all would not.
  if (!isSquareAttacked(x.square, them)) {
    const int hidden = x.hiddenBehind(from);
    if (hidden < 0 || colourOf(pos.board[hidden]) != them) return gain[0];
  }
  x.collect(them, from);
  x.collect(us, from);
  x.remove(from);
  x.addHidden(from);

  int onSquare = PIECE_VALUE[movePiece(m)];
  int side = them;
  int d = 0;
  while (d + 1 < MAX_EXCHANGE) {
    const int sq = x.takeCheapest(side);
    if (sq < 0) break;
    ++d;
    gain[d] = onSquare - gain[d - 1];
    onSquare = PIECE_VALUE[pos.board[sq]];
    x.remove(sq);
    x.addHidden(sq);
    side ^= 1;
  }
  // Either side may stop capturing when going on would lose.
  for (; d > 0; --d) gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
  return gain[0];
}

}  // namespace engine
