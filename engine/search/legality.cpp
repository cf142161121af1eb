/*
 * Decides, without making the move, whether it leaves the mover's king safe and whether it checks
 * the enemy king. AfterMove records the up to two squares a move empties and fills, so line scans
 * read the board as it will stand. attacksFrom uses it for the moved piece's direct attack and
 * uncovers for a slider revealed behind an emptied square. isLegal relies on pin geometry from the
 * own king instead; for en passant it edits pos.board briefly and restores it.
 */
#include "engine/search/legality.h"

#include "engine/board/movegen.h"

namespace engine {

namespace {

struct CastleSquares {
  int kingFrom, kingTo, rookFrom, rookTo;
};
// Squares are 16 to a rank: White's king goes e1 (4) to g1 (6), its rook h1 (7) to f1 (5), and
// Black's squares sit 112 higher; every other move is treated as Black's queen-side castling.
CastleSquares castleSquares(Move m) {
  switch (m) {
    case CASTLE_WHITE_KING: return {4, 6, 7, 5};
    case CASTLE_WHITE_QUEEN: return {4, 2, 0, 3};
    case CASTLE_BLACK_KING: return {116, 118, 119, 117};
    default: return {116, 114, 112, 115};
  }
}

// The square holds a piece once the move is made: `to` squares are filled, vacated ones empty.
struct AfterMove {
  int vacated[2];
  int filled[2];
  // Filled squares are tested before emptied ones, so a square both left and entered reads as
  // occupied.
  bool occupied(int s) const {
    if (s == filled[0] || s == filled[1]) return true;
    if (s == vacated[0] || s == vacated[1]) return false;
    return pos.board[s] != EMPTY;
  }
};

bool attacksFrom(int piece, int from, int target, const AfterMove& after) {
  const AttackDir& info = attackInfo(target - from);
  switch (kindOf(piece)) {
    case WP: return (info.flags & (colourOf(piece) == WHITE ? ATTACK_WHITE_PAWN : ATTACK_BLACK_PAWN)) != 0;
    case WN: return (info.flags & ATTACK_KNIGHT) != 0;
    case WK: return (info.flags & ATTACK_KING) != 0;
    default: break;
  }
  const int kind = kindOf(piece);
  const int lines = kind == WB ? ATTACK_DIAGONAL : kind == WR ? ATTACK_ORTHOGONAL : ATTACK_LINES;
  if (!(info.flags & lines)) return false;
  // The walk starts next to the target and stops at from, so only squares strictly between are
  // tested, as they stand after the move.
  for (int s = target + info.step; s != from; s += info.step)
    if (after.occupied(s)) return false;
  return true;
}

// A friendly slider seen from the enemy king through the vacated square v.
bool uncovers(int v, int kingSq, int side, const AfterMove& after) {
  if (v == NO_SQUARE) return false;
  const AttackDir& info = attackInfo(v - kingSq);
  if (!(info.flags & ATTACK_LINES)) return false;
  // The step for v - kingSq leads from v back toward the king, so negating it walks outward
  // through v.
  const int outward = -info.step;
  int s = kingSq + outward;
  while (onBoard(s) && !after.occupied(s)) s += outward;
  // Meeting the moved piece on its new square counts as no discovery; its direct attack is left to
  // attacksFrom.
  if (!onBoard(s) || s == after.filled[0] || s == after.filled[1]) return false;
  const int code = pos.board[s];
  return code != EMPTY && colourOf(code) == side && isSliderFor(code, info.flags & ATTACK_LINES);
}

}  // namespace

bool isLegal(Move m) {
  const int us = pos.side, them = us ^ 1;
  const int king = kingSquare(us);
  // Castling is judged only by whether the king's destination is attacked.
  if (isCastling(m)) return !isSquareAttacked(castleSquares(m).kingTo, them);
  if (isEnPassant(m)) {
    // Two pawns leave their squares at once: test the board as it will stand. This also
    // catches the captured pawn shielding the king on a diagonal.
    const int from = epFrom(m), to = epTo(m);
    // The captured pawn stands one rank, 16 squares, behind the destination from the mover's side.
    const int victim = us == WHITE ? to - 16 : to + 16;
    const int pawn = pos.board[from], enemyPawn = pos.board[victim];
    pos.board[from] = EMPTY;
    pos.board[victim] = EMPTY;
    pos.board[to] = pawn;
    const bool safe = !isSquareAttacked(king, them);
    pos.board[from] = pawn;
    pos.board[victim] = enemyPawn;
    pos.board[to] = EMPTY;
    return safe;
  }
  const int from = moveFrom(m), to = moveTo(m);
  // A king move needs only its destination free of enemy attack.
  if (from == king) return !isSquareAttacked(to, them);
  const AttackDir& fromLine = attackInfo(from - king);
  // A piece off every line through its own king cannot be pinned.
  if (!(fromLine.flags & ATTACK_LINES)) return true;
  const AttackDir& toLine = attackInfo(to - king);
  // Moving along the line through the king, either way, keeps the piece between the king and any
  // pinner.
  if ((toLine.flags & ATTACK_LINES) && (toLine.step == fromLine.step || toLine.step == -fromLine.step)) return true;
  return !isOnOpenLine(from, king, them);
}

bool givesCheck(Move m) {
  const int us = pos.side;
  const int kingSq = kingSquare(us ^ 1);
  AfterMove after{{NO_SQUARE, NO_SQUARE}, {NO_SQUARE, NO_SQUARE}};
  int piece, to;
  if (isCastling(m)) {
    const CastleSquares c = castleSquares(m);
    // For castling only the rook can check directly, from its new square.
    piece = us == WHITE ? WR : BR;
    to = c.rookTo;
    after = {{c.kingFrom, c.rookFrom}, {c.kingTo, c.rookTo}};
  } else if (isEnPassant(m)) {
    piece = us == WHITE ? WP : BP;
    to = epTo(m);
    after = {{epFrom(m), us == WHITE ? to - 16 : to + 16}, {to, NO_SQUARE}};
  } else {
    piece = isPromotion(m) ? promoPiece(m) : movePiece(m);
    to = moveTo(m);
    after = {{moveFrom(m), NO_SQUARE}, {to, NO_SQUARE}};
  }
  // A direct check by the piece on its new square comes first, then a discovery through either
  // emptied square.
  if (attacksFrom(piece, to, kingSq, after)) return true;
  return uncovers(after.vacated[0], kingSq, us, after) || uncovers(after.vacated[1], kingSq, us, after);
}

}  // namespace engine
