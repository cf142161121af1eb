/*
 * Plays and takes back moves on the global position, keeping the board, the per-piece square
 * lists, keys A and B, the pawn key and the placement sum in step. makeMove saves the ply's undo
 * record first and then updates the keys step by step. unmakeMove restores keys, rights, the
 * en-passant square and material whole from that record and only moves the pieces back, so it must
 * follow the makeMove of the same move at the same ply. Game moves wrap makeMove with a history
 * entry from which takeBackGameMove rebuilds that record.
 */
#include "engine/board/makemove.h"

#include <cassert>

#include "engine/board/keys.h"
#include "engine/board/placement.h"

namespace engine {

// Counts every makeMove, game moves included; null moves are not counted.
std::uint32_t nodeCount = 0;

namespace {

// Rights lost by any ordinary move from a square; the target square is not consulted.
constexpr std::array<int, 128> CASTLE_MASK = [] {
  // castleRights gathers lost rights as set bits: ORing in the mask of the from square, e.g. 4 for
  // the white king's home, marks both white wings lost.
  std::array<int, 128> mask{};
  mask[0] = WHITE_QUEENSIDE;
  mask[4] = WHITE_QUEENSIDE | WHITE_KINGSIDE;
  mask[7] = WHITE_KINGSIDE;
  mask[112] = BLACK_QUEENSIDE;
  mask[116] = BLACK_QUEENSIDE | BLACK_KINGSIDE;
  mask[119] = BLACK_KINGSIDE;
  return mask;
}();

struct CastleGeometry {
  int king, kingFrom, kingTo, rook, rookFrom, rookTo, wing;
};
inline CastleGeometry castleGeometry(Move m) {
  // Both callers pass only castling moves; anything not matching the first three cases is taken as
  // black queenside.
  switch (m) {
    case CASTLE_WHITE_KING: return {WK, 4, 6, WR, 7, 5, WHITE_KINGSIDE};
    case CASTLE_WHITE_QUEEN: return {WK, 4, 2, WR, 0, 3, WHITE_QUEENSIDE};
    case CASTLE_BLACK_KING: return {BK, 116, 118, BR, 119, 117, BLACK_KINGSIDE};
    default: return {BK, 116, 114, BR, 112, 115, BLACK_QUEENSIDE};
  }
}

// XOR makes each toggle its own inverse, so one call both adds and removes a piece's keys.
inline void toggleKeys(int code, int sq) {
  pos.keyA ^= keys.a[code][sq];
  pos.keyB ^= keys.b[code][sq];
}

// Codes other than the two pawns leave the pawn key alone, so callers may pass any piece.
inline void togglePawnKey(int code, int sq) {
  if (code == WP) pos.pawnKey ^= keys.pawn[WHITE][sq];
  else if (code == BP) pos.pawnKey ^= keys.pawn[BLACK][sq];
}

// List operations. Removal moves the list's last entry into the freed slot.
inline void listRemove(int code, int sq) {
  // e.g. with this code's entries in slots 10..12 (listEnd 13) and the piece in slot 10 removed,
  // the square from slot 12 moves into slot 10 and slot 12 becomes the sentinel.
  const int slot = pos.slotOf[sq];
  const int last = --pos.listEnd[code];
  const int moved = pos.squares[last];
  pos.squares[slot] = moved;
  pos.slotOf[moved] = slot;
  pos.squares[last] = LIST_SENTINEL;
}

inline void listAppend(int code, int sq) {
  // The new entry goes last and the sentinel after it ends the list for walkers.
  const int slot = pos.listEnd[code]++;
  pos.squares[slot] = sq;
  pos.squares[slot + 1] = LIST_SENTINEL;
  pos.slotOf[sq] = slot;
}

inline void listMove(int from, int to) {
  const int slot = pos.slotOf[from];
  pos.squares[slot] = to;
  pos.slotOf[to] = slot;
}

// Board and list change only; keys and sums are the caller's.
inline void shiftPiece(int code, int from, int to) {
  listMove(from, to);
  pos.board[from] = EMPTY;
  pos.board[to] = code;
}

// Removes a piece with its keys and placement value.
inline void capturePiece(int code, int sq) {
  listRemove(code, sq);
  toggleKeys(code, sq);
  togglePawnKey(code, sq);
  pos.material -= placementTable[code][sq];
}

inline void movePieceWithKeys(int code, int from, int to) {
  shiftPiece(code, from, to);
  toggleKeys(code, from);
  toggleKeys(code, to);
  togglePawnKey(code, from);
  togglePawnKey(code, to);
  pos.material += placementTable[code][to] - placementTable[code][from];
}

}  // namespace

void makeMove(Move m) {
  const int p = pos.ply;
  assert(p >= 0 && p < MAX_PLY);
  UndoRecord& u = pos.undo[p];
  u.epSquare = pos.epSquare;
  u.castleRights = pos.castleRights;
  u.keyA = pos.keyA;
  u.keyB = pos.keyB;
  u.pawnKey = pos.pawnKey;
  u.material = pos.material;
  // The counts start as for an irreversible move, and a quiet non-pawn move overrides them below;
  // runStart holds the first ply of the current reversible run.
  pos.reversible[p + 1] = 0;
  pos.runStart[p + 1] = p + 1;

  // The old en-passant key comes out before every move, so it stays in the key only for the ply
  // right after the double step.
  if (pos.epSquare != NO_SQUARE) {
    toggleKeys(EMPTY, pos.epSquare);
    pos.epSquare = NO_SQUARE;
  }

  if (isOrdinary(m)) {
    const int piece = movePiece(m), captured = moveCaptured(m);
    const int from = moveFrom(m), to = moveTo(m);
    if (captured != EMPTY) {
      // The victim must leave its list before the mover's entry is moved onto its square: the
      // other order overwrites slotOf[to], and listRemove would take out the mover. The board
      // square is overwritten by the move itself.
      capturePiece(captured, to);
    } else if (piece != WP && piece != BP) {
      pos.reversible[p + 1] = pos.reversible[p] + 1;
      pos.runStart[p + 1] = pos.runStart[p];
    }
    movePieceWithKeys(piece, from, to);
    pos.castleRights |= CASTLE_MASK[from];
    // The en-passant square holds the pawn, not the square behind it.
    if ((piece == WP && to == from + 32) || (piece == BP && to == from - 32)) {
      pos.epSquare = to;
      toggleKeys(EMPTY, to);
    }
  } else if (isCastling(m)) {
    const CastleGeometry g = castleGeometry(m);
    movePieceWithKeys(g.king, g.kingFrom, g.kingTo);
    movePieceWithKeys(g.rook, g.rookFrom, g.rookTo);
    // The castled flag is toggled, not set, so unmakeMove's XOR clears it again.
    toggleKeys(EMPTY, castledKeyIndex(g.wing));
    pos.castled ^= g.wing;
    // Castling loses both of that side's wings: bits 3 for white, 12 for black.
    pos.castleRights |= g.king == WK ? 3 : 12;
  } else if (isEnPassant(m)) {
    const int from = epFrom(m), to = epTo(m);
    const bool white = epSide(m) == WHITE;
    const int pawn = white ? WP : BP;
    const int victim = white ? to - 16 : to + 16;
    // capturePiece leaves the board alone and the victim is not on the target square, so its
    // square is emptied by hand.
    capturePiece(white ? BP : WP, victim);
    pos.board[victim] = EMPTY;
    movePieceWithKeys(pawn, from, to);
  } else {
    const int from = moveFrom(m), to = moveTo(m);
    const int captured = promoCaptured(m), piece = promoPiece(m);
    const int pawn = promoSide(m) == WHITE ? WP : BP;
    if (captured != EMPTY) capturePiece(captured, to);
    // The pawn leaves as a capture, taking out its pawn key and placement; the new piece adds only
    // keys A and B and its own placement.
    capturePiece(pawn, from);
    pos.board[from] = EMPTY;
    listAppend(piece, to);
    pos.board[to] = piece;
    toggleKeys(piece, to);
    pos.material += placementTable[piece][to];
  }

  // Complementing both keys folds in the side to move: the same placement with the other side to
  // move has the complemented keys. The pawn key takes no side.
  pos.keyA = ~pos.keyA;
  pos.keyB = ~pos.keyB;
  pos.side ^= 1;
  ++nodeCount;
  pos.ply = p + 1;
  assert(positionIsOk());
}

void unmakeMove(Move m) {
  pos.side ^= 1;
  const int p = --pos.ply;
  assert(p >= 0 && p < MAX_PLY);
  const UndoRecord& u = pos.undo[p];
  // Keys, rights, the en-passant square and material come back whole, so the piece moves below
  // touch only the board and the lists.
  pos.keyA = u.keyA;
  pos.keyB = u.keyB;
  pos.pawnKey = u.pawnKey;
  pos.castleRights = u.castleRights;
  pos.epSquare = u.epSquare;
  pos.material = u.material;

  if (isOrdinary(m)) {
    const int piece = movePiece(m), captured = moveCaptured(m);
    const int from = moveFrom(m), to = moveTo(m);
    shiftPiece(piece, to, from);
    if (captured != EMPTY) {
      // The captured piece returns at the end of its list, so list order after make and unmake can
      // differ from the order before.
      pos.board[to] = captured;
      listAppend(captured, to);
    }
  } else if (isCastling(m)) {
    const CastleGeometry g = castleGeometry(m);
    shiftPiece(g.rook, g.rookTo, g.rookFrom);
    shiftPiece(g.king, g.kingTo, g.kingFrom);
    pos.castled ^= g.wing;
  } else if (isEnPassant(m)) {
    const int from = epFrom(m), to = epTo(m);
    const bool white = epSide(m) == WHITE;
    const int victim = white ? to - 16 : to + 16;
    shiftPiece(white ? WP : BP, to, from);
    pos.board[victim] = white ? BP : WP;
    listAppend(white ? BP : WP, victim);
  } else {
    const int from = moveFrom(m), to = moveTo(m);
    const int captured = promoCaptured(m), piece = promoPiece(m);
    const int pawn = promoSide(m) == WHITE ? WP : BP;
    // The promoted piece leaves its list and the pawn rejoins its own at the end; board[to] takes
    // the captured code, EMPTY when nothing was taken.
    listRemove(piece, to);
    pos.board[to] = captured;
    if (captured != EMPTY) listAppend(captured, to);
    pos.board[from] = pawn;
    listAppend(pawn, from);
  }
  assert(positionIsOk());
}

void makeNullMove() {
  const int p = pos.ply;
  assert(p >= 0 && p < MAX_PLY);
  // A null move changes neither material nor the pawn key, so only the keys, rights and en-passant
  // square are saved.
  UndoRecord& u = pos.undo[p];
  u.castleRights = pos.castleRights;
  u.epSquare = pos.epSquare;
  u.keyA = pos.keyA;
  u.keyB = pos.keyB;
  if (pos.epSquare != NO_SQUARE) {
    toggleKeys(EMPTY, pos.epSquare);
    pos.epSquare = NO_SQUARE;
  }
  pos.side ^= 1;
  pos.keyA = ~pos.keyA;
  pos.keyB = ~pos.keyB;
  // No repetition is looked for across a null move.
  pos.reversible[p + 1] = pos.reversible[p] + 1;
  pos.runStart[p + 1] = p + 1;
  pos.ply = p + 1;
}

void unmakeNullMove() {
  // Restores from the record of the ply below, which brings back the en-passant square and key the
  // null move removed.
  const int p = --pos.ply;
  const UndoRecord& u = pos.undo[p];
  pos.keyA = u.keyA;
  pos.keyB = u.keyB;
  pos.epSquare = u.epSquare;
  pos.castleRights = u.castleRights;
  pos.side ^= 1;
}

bool playGameMove(Move m) {
  // A full history refuses the move and leaves the position untouched.
  if (pos.gamePly >= GAME_HISTORY_SIZE) return false;
  GameEntry& e = pos.history[pos.gamePly];
  e.keyA = pos.keyA;
  e.material = pos.material;
  e.pawnKey = pos.pawnKey;
  e.keyB = pos.keyB;
  e.castled = pos.castled;
  e.castleRights = pos.castleRights;
  e.fifty = pos.fifty;
  e.epSquare = pos.epSquare;
  e.move = m;
  ++pos.gamePly;
  // makeMove runs from ply 1, so its undo record lands in undo[1]; the game entry keeps its own
  // full copy for takeBackGameMove.
  pos.ply = 1;
  makeMove(m);
  const bool reversible = isOrdinary(m) && moveCaptured(m) == EMPTY && movePiece(m) != WP && movePiece(m) != BP;
  // Only a quiet non-pawn ordinary move counts on, e.g. 7 becomes 8 after a knight retreat;
  // castling, en passant and promotions reset the count like captures and pawn moves.
  pos.fifty = reversible ? pos.fifty + 1 : 0;
  return true;
}

bool takeBackGameMove() {
  if (pos.gamePly < 1) return false;
  const GameEntry& e = pos.history[--pos.gamePly];
  // unmakeMove steps back to ply 0 and restores from that ply's record: hand it the entry.
  pos.undo[0] = UndoRecord{e.epSquare, e.castleRights, e.keyA, e.keyB, e.pawnKey, e.material};
  // From ply 1 unmakeMove lands on ply 0; castled and fifty are then set from the entry, over
  // unmakeMove's XOR of castled.
  pos.ply = 1;
  unmakeMove(e.move);
  pos.castled = e.castled;
  pos.fifty = e.fifty;
  assert(positionIsOk());
  return true;
}

}  // namespace engine
