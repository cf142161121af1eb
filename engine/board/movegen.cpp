/*
 * Writes moves for the side to move into caller arrays, reading the global position pos: occupancy
 * from pos.board, a 0x88 grid of 16 squares per rank, and piece squares from per-code runs in
 * pos.squares ended by LIST_SENTINEL. Every reach test goes through attackDir, a table keyed by
 * square difference that initAttackTables must fill before any generator or attack test runs. The
 * public functions pick a per-side template by pos.side. generateEvasions briefly edits pos.board
 * and restores it, and filterLegal and isLegalMove make and unmake each move on pos.
 */
#include "engine/board/movegen.h"

#include "engine/board/makemove.h"

namespace engine {

// 256 entries cover every difference between two on-board squares, -119 to 119, shifted by 128.
// Entries initAttackTables never sets stay zero, difference 0 among them, so no piece counts as
// attacking its own square.
std::array<AttackDir, 256> attackDir{};

namespace {

constexpr int DIAGONAL_STEPS[] = {15, 17, -15, -17, 0};
constexpr int ORTHOGONAL_STEPS[] = {1, 16, -1, -16, 0};

// Steps on the 0x88 grid: 16 is one rank up and 1 is one file right. A step across an edge lands
// on a square onBoard rejects, e.g. 16 (file 0, rank 1) + 15 = 31, whose file bits read 15.
constexpr int KNIGHT_STEPS[8] = {31, 33, 14, 18, -31, -33, -14, -18};
constexpr int BISHOP_STEPS[4] = {15, -15, 17, -17};
constexpr int ROOK_STEPS[4] = {16, -16, 1, -1};
constexpr int QUEEN_STEPS[8] = {16, -16, 1, -1, 15, -15, 17, -17};
constexpr int KING_STEPS[8] = {16, 17, 1, -15, -16, -17, -1, 15};

constexpr int MAX_CHECKERS = 16;

// As these tests show, own pieces have codes below EMPTY for White and above it for Black; callers
// test onBoard before reading a square with them.
template <int Side>
inline bool isEnemy(int code) {
  return Side == WHITE ? code > EMPTY : code < EMPTY;
}

// Free or capturable for a mover of Side.
template <int Side>
inline bool isFreeOrEnemy(int code) {
  return Side == WHITE ? code >= EMPTY : code <= EMPTY;
}

inline const int* listOf(int code) { return &pos.squares[listBase(code)]; }

// Squares strictly between target and attacker (along step from target) are empty.
inline bool rayClear(int target, int attacker, int step) {
  // Walks from the target toward the attacker. step must be non-zero and lead to the attacker, or
  // the loop has no end, which is why sliderAttacks tests the line flags first.
  for (int s = target + step; s != attacker; s += step)
    if (pos.board[s] != EMPTY) return false;
  return true;
}

inline bool sliderAttacks(int from, int target, int lineFlags) {
  // The step from attackInfo(target - from) leads from target back to from. Example: rook on 0,
  // target 48, difference 48 = 3 * 16, orthogonal with step -16, so squares 32 and 16 must be
  // empty.
  const AttackDir& info = attackInfo(target - from);
  return (info.flags & lineFlags) && rayClear(target, from, info.step);
}

template <int Side>
inline Move* addPromotions(Move* out, int from, int to) {
  const int captured = pos.board[to];
  for (int piece : {WN, WB, WR, WQ}) *out++ = makePromotion(Side, pieceOf(Side, piece), from, to, captured);
  return out;
}

// Rights, empty squares, the rook and the square the king crosses; the king's target is left
// to leftKingSafe.
bool castlingAllowed(Move code) {
  // A set bit in castleRights forbids that wing, so each test needs the bit clear. Squares are
  // rank * 16 + file, so 0 and 7 are the corners of rank 0, and 112 and 119 those of rank 7.
  const auto& b = pos.board;
  switch (code) {
    case CASTLE_WHITE_QUEEN:
      return !(pos.castleRights & WHITE_QUEENSIDE) && b[1] == EMPTY && b[2] == EMPTY && b[3] == EMPTY &&
             b[0] == WR && !isSquareAttacked(3, BLACK);
    case CASTLE_WHITE_KING:
      return !(pos.castleRights & WHITE_KINGSIDE) && b[5] == EMPTY && b[6] == EMPTY && b[7] == WR &&
             !isSquareAttacked(5, BLACK);
    case CASTLE_BLACK_QUEEN:
      return !(pos.castleRights & BLACK_QUEENSIDE) && b[113] == EMPTY && b[114] == EMPTY && b[115] == EMPTY &&
             b[112] == BR && !isSquareAttacked(115, WHITE);
    case CASTLE_BLACK_KING:
      return !(pos.castleRights & BLACK_KINGSIDE) && b[117] == EMPTY && b[118] == EMPTY && b[119] == BR &&
             !isSquareAttacked(117, WHITE);
    default:
      return false;
  }
}

template <int Side>
Move* addCastling(Move* out) {
  const int wingBits = Side == WHITE ? 3 : 12;
  // With every bit of wingBits set in castleRights, or with the side in check, nothing is written;
  // the check test sits here because castlingAllowed does not make it.
  if ((pos.castleRights & wingBits) == wingBits || inCheck()) return out;
  const Move queenSide = Side == WHITE ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN;
  const Move kingSide = Side == WHITE ? CASTLE_WHITE_KING : CASTLE_BLACK_KING;
  if (castlingAllowed(queenSide)) *out++ = queenSide;
  if (castlingAllowed(kingSide)) *out++ = kingSide;
  return out;
}

// Kinds of moves a piece walk writes.
enum Emit { EMIT_ALL = 3, EMIT_QUIET = 1, EMIT_CAPTURES = 2 };

// Knights and the king: one step per direction, a quiet move onto an empty square and a capture
// onto an enemy square as What allows; own pieces and off-board squares are skipped.
template <int Side, int What>
Move* addLeaperMoves(Move* out, int code, const int* steps, int count) {
  for (const int* p = listOf(code); *p != LIST_SENTINEL; ++p) {
    const int from = *p;
    for (int i = 0; i < count; ++i) {
      const int to = from + steps[i];
      if (!onBoard(to)) continue;
      const int target = pos.board[to];
      if (target == EMPTY) {
        if (What & EMIT_QUIET) *out++ = makeOrdinary(code, EMPTY, from, to);
      } else if (isEnemy<Side>(target)) {
        if (What & EMIT_CAPTURES) *out++ = makeOrdinary(code, target, from, to);
      }
    }
  }
  return out;
}

template <int Side, int What>
Move* addSliderMoves(Move* out, int code, const int* steps, int count) {
  for (const int* p = listOf(code); *p != LIST_SENTINEL; ++p) {
    const int from = *p;
    for (int i = 0; i < count; ++i) {
      const int step = steps[i];
      int to = from + step;
      // Each ray runs over empty squares, writing quiet moves if asked, and stops at the first
      // occupied or off-board square, which becomes a capture only when it holds an enemy.
      while (onBoard(to) && pos.board[to] == EMPTY) {
        if (What & EMIT_QUIET) *out++ = makeOrdinary(code, EMPTY, from, to);
        to += step;
      }
      if ((What & EMIT_CAPTURES) && onBoard(to) && isEnemy<Side>(pos.board[to]))
        *out++ = makeOrdinary(code, pos.board[to], from, to);
    }
  }
  return out;
}

template <int Side, int What>
Move* addPieceMoves(Move* out) {
  out = addLeaperMoves<Side, What>(out, pieceOf(Side, WN), KNIGHT_STEPS, 8);
  out = addSliderMoves<Side, What>(out, pieceOf(Side, WB), BISHOP_STEPS, 4);
  out = addSliderMoves<Side, What>(out, pieceOf(Side, WR), ROOK_STEPS, 4);
  out = addSliderMoves<Side, What>(out, pieceOf(Side, WQ), QUEEN_STEPS, 8);
  return addLeaperMoves<Side, What>(out, pieceOf(Side, WK), KING_STEPS, 8);
}

template <int Side>
inline Move* addEnPassant(Move* out, int from) {
  // pos.epSquare holds the square of the pawn that just double-stepped, not the square it passed:
  // the capturing pawn stands beside it and lands one rank past it. A pawn on file 0 or 7 never
  // matches across the edge, since from - 1 or from + 1 is then off the board.
  const int ep = pos.epSquare;
  if (ep != NO_SQUARE && (ep == from - 1 || ep == from + 1))
    *out++ = makeEnPassant(Side, from, Side == WHITE ? ep + 16 : ep - 16);
  return out;
}

template <int Side>
Move* generateAllFor(Move* out) {
  constexpr int pawn = pieceOf(Side, WP);
  constexpr int up = Side == WHITE ? 16 : -16;
  constexpr int left = Side == WHITE ? 15 : -15;
  constexpr int right = Side == WHITE ? 17 : -17;
  constexpr int startRank = Side == WHITE ? 1 : 6;
  constexpr int lastFromRank = Side == WHITE ? 6 : 1;
  for (const int* p = listOf(pawn); *p != LIST_SENTINEL; ++p) {
    const int from = *p;
    // A pawn on lastFromRank can only promote, four codes per push or capture. Below that rank
    // from + up is always on the board, so the push needs no onBoard test.
    if (rankOf(from) == lastFromRank) {
      if (pos.board[from + up] == EMPTY) out = addPromotions<Side>(out, from, from + up);
      if (onBoard(from + left) && isEnemy<Side>(pos.board[from + left])) out = addPromotions<Side>(out, from, from + left);
      if (onBoard(from + right) && isEnemy<Side>(pos.board[from + right])) out = addPromotions<Side>(out, from, from + right);
    } else {
      if (pos.board[from + up] == EMPTY) {
        *out++ = makeOrdinary(pawn, EMPTY, from, from + up);
        if (rankOf(from) == startRank && pos.board[from + 2 * up] == EMPTY)
          *out++ = makeOrdinary(pawn, EMPTY, from, from + 2 * up);
      }
      if (onBoard(from + left) && isEnemy<Side>(pos.board[from + left]))
        *out++ = makeOrdinary(pawn, pos.board[from + left], from, from + left);
      if (onBoard(from + right) && isEnemy<Side>(pos.board[from + right]))
        *out++ = makeOrdinary(pawn, pos.board[from + right], from, from + right);
    }
    out = addEnPassant<Side>(out, from);
  }
  out = addPieceMoves<Side, EMIT_ALL>(out);
  out = addCastling<Side>(out);
  *out = 0;
  return out;
}

template <int Side>
Move* generateQuietFor(Move* out) {
  constexpr int pawn = pieceOf(Side, WP);
  constexpr int up = Side == WHITE ? 16 : -16;
  constexpr int startRank = Side == WHITE ? 1 : 6;
  constexpr int lastFromRank = Side == WHITE ? 6 : 1;
  for (const int* p = listOf(pawn); *p != LIST_SENTINEL; ++p) {
    const int from = *p;
    // Promotions, quiet pushes to the last rank included, are left to generateCaptures, so this
    // generator and generateCaptures together write the same moves as generateAll. Castling counts
    // as quiet here.
    if (rankOf(from) == lastFromRank || pos.board[from + up] != EMPTY) continue;
    *out++ = makeOrdinary(pawn, EMPTY, from, from + up);
    if (rankOf(from) == startRank && pos.board[from + 2 * up] == EMPTY)
      *out++ = makeOrdinary(pawn, EMPTY, from, from + 2 * up);
  }
  out = addPieceMoves<Side, EMIT_QUIET>(out);
  out = addCastling<Side>(out);
  *out = 0;
  return out;
}

// Every promotion, push or capture, plus pawn captures, en passant and piece captures; no
// castling.
template <int Side>
Move* generateCapturesFor(Move* out) {
  constexpr int pawn = pieceOf(Side, WP);
  constexpr int up = Side == WHITE ? 16 : -16;
  constexpr int left = Side == WHITE ? 15 : -15;
  constexpr int right = Side == WHITE ? 17 : -17;
  constexpr int lastFromRank = Side == WHITE ? 6 : 1;
  for (const int* p = listOf(pawn); *p != LIST_SENTINEL; ++p) {
    const int from = *p;
    if (rankOf(from) == lastFromRank) {
      if (pos.board[from + up] == EMPTY) out = addPromotions<Side>(out, from, from + up);
      if (onBoard(from + left) && isEnemy<Side>(pos.board[from + left])) out = addPromotions<Side>(out, from, from + left);
      if (onBoard(from + right) && isEnemy<Side>(pos.board[from + right])) out = addPromotions<Side>(out, from, from + right);
    } else {
      if (onBoard(from + left) && isEnemy<Side>(pos.board[from + left]))
        *out++ = makeOrdinary(pawn, pos.board[from + left], from, from + left);
      if (onBoard(from + right) && isEnemy<Side>(pos.board[from + right]))
        *out++ = makeOrdinary(pawn, pos.board[from + right], from, from + right);
    }
    out = addEnPassant<Side>(out, from);
  }
  out = addPieceMoves<Side, EMIT_CAPTURES>(out);
  *out = 0;
  return out;
}

// Pieces of bySide attacking sq: pawns, knights, bishops, rooks, queens, king.
int attackersOf(int sq, int bySide, int* found) {
  // found must hold MAX_CHECKERS squares; add stops recording and counting past that. A White pawn
  // attacking sq stands at sq - 15 or sq - 17, a Black one at sq + 15 or sq + 17.
  int n = 0;
  auto add = [&](int from) {
    if (n < MAX_CHECKERS) found[n++] = from;
  };
  const int pawn = bySide == WHITE ? WP : BP;
  const int pawnA = bySide == WHITE ? sq - 15 : sq + 15;
  const int pawnB = bySide == WHITE ? sq - 17 : sq + 17;
  if (onBoard(pawnA) && pos.board[pawnA] == pawn) add(pawnA);
  if (onBoard(pawnB) && pos.board[pawnB] == pawn) add(pawnB);
  const int knight = bySide == WHITE ? WN : BN;
  for (const int* p = listOf(knight); *p != LIST_SENTINEL; ++p)
    if (attackInfo(sq - *p).flags & ATTACK_KNIGHT) add(*p);
  const int sliders[3] = {bySide == WHITE ? WB : BB, bySide == WHITE ? WR : BR, bySide == WHITE ? WQ : BQ};
  const int lines[3] = {ATTACK_DIAGONAL, ATTACK_ORTHOGONAL, ATTACK_DIAGONAL | ATTACK_ORTHOGONAL};
  for (int k = 0; k < 3; ++k)
    for (const int* p = listOf(sliders[k]); *p != LIST_SENTINEL; ++p)
      if (sliderAttacks(*p, sq, lines[k])) add(*p);
  const int king = kingSquare(bySide);
  if (attackInfo(sq - king).flags & ATTACK_KING) add(king);
  return n;
}

// Moves of unpinned knights, bishops, rooks and queens of Side onto target.
template <int Side>
Move* addPieceMovesTo(Move* out, int target, int kingSq) {
  // isOnOpenLine with the enemy as slider side drops pinned pieces. A pinned piece cannot answer a
  // single check: its moves stay on the pin line, which meets any other line through the king only
  // at the king.
  const int captured = pos.board[target];
  for (const int* p = listOf(pieceOf(Side, WN)); *p != LIST_SENTINEL; ++p)
    if ((attackInfo(target - *p).flags & ATTACK_KNIGHT) && !isOnOpenLine(*p, kingSq, Side ^ 1))
      *out++ = makeOrdinary(pieceOf(Side, WN), captured, *p, target);
  const int kinds[3] = {WB, WR, WQ};
  const int lines[3] = {ATTACK_DIAGONAL, ATTACK_ORTHOGONAL, ATTACK_DIAGONAL | ATTACK_ORTHOGONAL};
  for (int k = 0; k < 3; ++k) {
    const int code = pieceOf(Side, kinds[k]);
    for (const int* p = listOf(code); *p != LIST_SENTINEL; ++p)
      if (sliderAttacks(*p, target, lines[k]) && !isOnOpenLine(*p, kingSq, Side ^ 1))
        *out++ = makeOrdinary(code, captured, *p, target);
  }
  return out;
}

template <int Side>
Move* generateEvasionsFor(Move* out) {
  constexpr int enemy = Side ^ 1;
  constexpr int pawn = pieceOf(Side, WP);
  constexpr int king = pieceOf(Side, WK);
  constexpr int up = Side == WHITE ? 16 : -16;
  constexpr int lastRank = Side == WHITE ? 7 : 0;
  const int kingSq = kingSquare(Side);
  int checkers[MAX_CHECKERS];
  // One checker allows captures of it, en passant and blocks; with two or more only the king steps
  // below are written.
  const int checkerCount = attackersOf(kingSq, enemy, checkers);

  if (checkerCount == 1) {
    const int checker = checkers[0];
    // Captures of the checker; pawn captures onto the last rank come as promotions below.
    const int pawnFromA = checker - (Side == WHITE ? 15 : -15);
    const int pawnFromB = checker - (Side == WHITE ? 17 : -17);
    // pawnFromA and pawnFromB are where an own pawn would stand to capture the checker, for White
    // checker - 15 and checker - 17; a pinned one is skipped as for pieces.
    if (rankOf(checker) != lastRank) {
      for (int from : {pawnFromA, pawnFromB})
        if (onBoard(from) && pos.board[from] == pawn && !isOnOpenLine(from, kingSq, enemy))
          *out++ = makeOrdinary(pawn, pos.board[checker], from, checker);
    }
    out = addPieceMovesTo<Side>(out, checker, kingSq);
    if (rankOf(checker) == lastRank) {
      for (int from : {pawnFromA, pawnFromB})
        if (onBoard(from) && pos.board[from] == pawn && !isOnOpenLine(from, kingSq, enemy))
          out = addPromotions<Side>(out, from, checker);
    }
    // En passant of a checking pawn that has just double-stepped. Removing two pawns from a
    // rank can uncover a line, so the result is tested on the board itself.
    if (checker == pos.epSquare) {
      const int to = checker + up;
      for (int from : {checker - 1, checker + 1}) {
        if (!onBoard(from) || pos.board[from] != pawn) continue;
        // Only pos.board is edited, not the piece lists: enemy pawn attacks are read from the
        // board and no enemy list changes, so isSquareAttacked sees the position after the
        // capture. Every square is restored before the move is written.
        pos.board[from] = EMPTY;
        pos.board[checker] = EMPTY;
        pos.board[to] = pawn;
        const bool safe = !isSquareAttacked(kingSq, enemy);
        pos.board[from] = pawn;
        pos.board[checker] = pieceOf(enemy, WP);
        pos.board[to] = EMPTY;
        if (safe) *out++ = makeEnPassant(Side, from, to);
      }
    }
  }

  // King steps, tested with the king lifted off its square so that no checking line
  // seems to end at it.
  pos.board[kingSq] = EMPTY;
  // Example: a rook on 0 checks a king on 4. With the king left on 4, the ray from 5 back to 0
  // would stop at it, so the step to 5 would look safe.
  for (int step : KING_STEPS) {
    const int to = kingSq + step;
    if (!onBoard(to) || !isFreeOrEnemy<Side>(pos.board[to])) continue;
    // A piece captured on to does not count as attacking to, since difference 0 carries no flags.
    if (!isSquareAttacked(to, enemy)) *out++ = makeOrdinary(king, pos.board[to], kingSq, to);
  }
  pos.board[kingSq] = king;

  // Blocks between the king and a distant slider.
  if (checkerCount == 1) {
    const int checker = checkers[0];
    const AttackDir& info = attackInfo(kingSq - checker);
    const int code = pos.board[checker];
    const bool slider = code == pieceOf(enemy, WB) || code == pieceOf(enemy, WR) || code == pieceOf(enemy, WQ);
    // An adjacent checker, whose difference carries ATTACK_KING, leaves no square between, and
    // knights and pawns cannot be blocked, so only a distant slider gets blocks.
    if (slider && !(info.flags & ATTACK_KING)) {
      const int toward = info.step;  // from the king toward the checker
      for (int s = kingSq + toward; s != checker; s += toward) {
        out = addPieceMovesTo<Side>(out, s, kingSq);
        // A pawn blocks by pushing onto s from s - up; the squares between are empty, so no
        // capture test is needed.
        const int from = s - up;
        if (onBoard(from) && pos.board[from] == pawn && !isOnOpenLine(from, kingSq, enemy)) {
          if (rankOf(s) == lastRank) out = addPromotions<Side>(out, from, s);
          else *out++ = makeOrdinary(pawn, EMPTY, from, s);
        }
        // A double step reaches s only on rank 3 for White or 4 for Black, with the square passed
        // over, from here, empty.
        const int doubleFrom = s - 2 * up;
        if (rankOf(s) == (Side == WHITE ? 3 : 4) && pos.board[from] == EMPTY && pos.board[doubleFrom] == pawn &&
            !isOnOpenLine(doubleFrom, kingSq, enemy))
          *out++ = makeOrdinary(pawn, EMPTY, doubleFrom, s);
      }
    }
  }
  *out = 0;
  return out;
}

template <int Side>
Move* generateQuietChecksFor(Move* out) {
  constexpr int pawn = pieceOf(Side, WP);
  constexpr int up = Side == WHITE ? 16 : -16;
  constexpr int lastFromRank = Side == WHITE ? 6 : 1;
  // Only quiet checks are written: single pawn pushes that attack the enemy king, and knight,
  // bishop, rook and queen moves that check directly or uncover an own slider's line; king moves,
  // castling and promotions are not among them.
  const int enemyKing = kingSquare(Side ^ 1);
  const int pawnFlag = Side == WHITE ? ATTACK_WHITE_PAWN : ATTACK_BLACK_PAWN;

  for (const int* p = listOf(pawn); *p != LIST_SENTINEL; ++p) {
    const int from = *p, to = from + up;
    if (rankOf(from) == lastFromRank || pos.board[to] != EMPTY) continue;
    // Example: White pushes to 36 with the enemy king on 53; the difference 17 carries the White
    // pawn flag.
    if (attackInfo(enemyKing - to).flags & pawnFlag) *out++ = makeOrdinary(pawn, EMPTY, from, to);
  }

  struct Kind {
    int whiteCode;
    const int* steps;
    int count;
    bool slides;
    int lines;
  };
  static constexpr Kind KINDS[4] = {
      {WN, KNIGHT_STEPS, 8, false, ATTACK_KNIGHT},
      {WB, BISHOP_STEPS, 4, true, ATTACK_DIAGONAL},
      {WR, ROOK_STEPS, 4, true, ATTACK_ORTHOGONAL},
      {WQ, QUEEN_STEPS, 8, true, ATTACK_DIAGONAL | ATTACK_ORTHOGONAL},
  };
  for (const Kind& kind : KINDS) {
    const int code = pieceOf(Side, kind.whiteCode);
    for (const int* p = listOf(code); *p != LIST_SENTINEL; ++p) {
      const int from = *p;
      // A piece that alone blocks an own slider's line to the enemy king checks by leaving it.
      const bool uncovers = isOnOpenLine(from, enemyKing, Side);
      // lineStep leads from the piece toward the enemy king; a destination with the same step to
      // the king stays on the line and keeps it covered.
      const int lineStep = uncovers ? attackInfo(from - enemyKing).step : 0;
      auto checks = [&](int to) {
        // Leaving the line checks at once; a move along it still needs a direct check from its
        // destination.
        if (uncovers) {
          const AttackDir& stay = attackInfo(to - enemyKing);
          if (!((stay.flags & (ATTACK_DIAGONAL | ATTACK_ORTHOGONAL)) && stay.step == lineStep)) return true;
        }
        const AttackDir& info = attackInfo(enemyKing - to);
        if (!(info.flags & kind.lines)) return false;
        return !kind.slides || rayClear(enemyKing, to, info.step);
      };
      for (int i = 0; i < kind.count; ++i) {
        const int step = kind.steps[i];
        // Only empty destinations are walked, so every move is quiet; a leaper stops after the
        // first square of each step.
        for (int to = from + step; onBoard(to) && pos.board[to] == EMPTY; to += step) {
          if (checks(to)) *out++ = makeOrdinary(code, EMPTY, from, to);
          if (!kind.slides) break;
        }
      }
    }
  }
  *out = 0;
  return out;
}

template <int Side>
bool isSemiLegalOrdinary(Move m) {
  if (m >> 23) return false;
  const int piece = movePiece(m), captured = moveCaptured(m);
  const int from = moveFrom(m), to = moveTo(m);
  if (!onBoard(from) || !onBoard(to) || from == to) return false;
  // The piece must be the mover's own and stand on from; captured must equal what is on to, EMPTY
  // for a quiet move, and may not be a king.
  if (piece >= PIECE_CODES || piece == EMPTY || colourOf(piece) != Side || pos.board[from] != piece) return false;
  if (captured >= PIECE_CODES || pos.board[to] != captured) return false;
  if (captured != EMPTY && (!isEnemy<Side>(captured) || captured == WK || captured == BK)) return false;
  const int d = to - from;
  // Pawns by difference: a push onto an empty square, a double push from the start rank over an
  // empty square, or a diagonal step only as a capture. En passant has its own code type.
  if (piece == pieceOf(Side, WP)) {
    constexpr int up = Side == WHITE ? 16 : -16;
    if (rankOf(to) == (Side == WHITE ? 7 : 0)) return false;  // those are promotion codes
    if (d == up) return captured == EMPTY;
    if (d == 2 * up)
      return captured == EMPTY && rankOf(from) == (Side == WHITE ? 1 : 6) && pos.board[from + up] == EMPTY;
    if (d == up - 1 || d == up + 1) return captured != EMPTY;
    return false;
  }
  const AttackDir& info = attackInfo(d);
  // The cases compare White codes, so the mover's piece is read through pieceOf(Side, piece) as
  // its White kind.
  switch (pieceOf(Side, piece)) {
    case WN: return (info.flags & ATTACK_KNIGHT) != 0;
    case WK: return (info.flags & ATTACK_KING) != 0;
    case WB: return sliderAttacks(from, to, ATTACK_DIAGONAL);
    case WR: return sliderAttacks(from, to, ATTACK_ORTHOGONAL);
    case WQ: return sliderAttacks(from, to, ATTACK_DIAGONAL | ATTACK_ORTHOGONAL);
    default: return false;
  }
}

template <int Side>
bool isSemiLegalFor(Move m, bool inCheckNow) {
  if (isOrdinary(m)) return isSemiLegalOrdinary<Side>(m);
  if (isCastling(m)) {
    // Refused in check and for codes above CASTLE_WHITE_QUEEN; the bit of value 4 tells White from
    // Black.
    if (inCheckNow || m > CASTLE_WHITE_QUEEN) return false;
    if (((m & 4) ? WHITE : BLACK) != Side) return false;
    return castlingAllowed(m);
  }
  if (isEnPassant(m)) {
    // Any bit from 18 up disqualifies. The move must start beside pos.epSquare and land one rank
    // past it, with an enemy pawn on epSquare and the landing square empty.
    if (m >> 18 || epSide(m) != Side) return false;
    const int ep = pos.epSquare, from = epFrom(m), to = epTo(m);
    if (ep == NO_SQUARE || to != (Side == WHITE ? ep + 16 : ep - 16)) return false;
    if (from != ep - 1 && from != ep + 1) return false;
    return onBoard(from) && pos.board[ep] == pieceOf(Side ^ 1, WP) && pos.board[from] == pieceOf(Side, WP) &&
           pos.board[to] == EMPTY;
  }
  if (isPromotion(m)) {
    // Any bit from 27 up disqualifies. The piece must be knight to queen in White terms, the pawn
    // on the rank before the last, and the target an empty push square or a non-king enemy
    // diagonally.
    if (m >> 27 || promoSide(m) != Side) return false;
    const int piece = promoPiece(m), captured = promoCaptured(m);
    const int from = moveFrom(m), to = moveTo(m);
    const int whitePiece = pieceOf(Side, piece);
    if (whitePiece < WN || whitePiece > WQ) return false;
    if (!onBoard(from) || rankOf(from) != (Side == WHITE ? 6 : 1) || pos.board[from] != pieceOf(Side, WP)) return false;
    const int d = to - from;
    constexpr int up = Side == WHITE ? 16 : -16;
    if (!onBoard(to) || captured >= PIECE_CODES || pos.board[to] != captured) return false;
    if (d == up) return captured == EMPTY;
    if (d == up - 1 || d == up + 1) return isEnemy<Side>(captured) && captured != WK && captured != BK;
    return false;
  }
  return false;
}

}  // namespace

void initAttackTables() {
  attackDir.fill(AttackDir{0, 0});
  auto at = [](int d) -> AttackDir& { return attackDir[d + 128]; };
  // Pawn flags record the attacker's colour: a White pawn reaches targets 15 and 17 above it, a
  // Black one 15 and 17 below.
  at(15).flags |= ATTACK_WHITE_PAWN;
  at(17).flags |= ATTACK_WHITE_PAWN;
  at(-15).flags |= ATTACK_BLACK_PAWN;
  at(-17).flags |= ATTACK_BLACK_PAWN;
  for (int d : {14, 18, 31, 33, -14, -18, -31, -33}) at(d).flags |= ATTACK_KNIGHT;
  for (int d : {1, 15, 16, 17, -1, -15, -16, -17}) at(d).flags |= ATTACK_KING;
  auto addLines = [&](const int* steps, std::uint8_t flag) {
    for (; *steps != 0; ++steps)
      for (int k = 1; k <= 7; ++k) {
        // Each direction is marked at one to seven steps; e.g. difference 34 = 2 * 17 gets
        // ATTACK_DIAGONAL and step -17, leading back from target to attacker. Each difference lies
        // on at most one direction, and differences off every line keep step 0.
        AttackDir& entry = at(k * *steps);
        entry.flags |= flag;
        entry.step = static_cast<std::int8_t>(-*steps);
      }
  };
  addLines(DIAGONAL_STEPS, ATTACK_DIAGONAL);
  addLines(ORTHOGONAL_STEPS, ATTACK_ORTHOGONAL);
}

bool isSquareAttacked(int square, int bySide) {
  const auto& b = pos.board;
  // Pawn attackers are read from the board, for Black 15 or 17 above square; the other kinds are
  // walked list by list, stopping at the first hit.
  if (bySide == BLACK) {
    if (onBoard(square + 15) && b[square + 15] == BP) return true;
    if (onBoard(square + 17) && b[square + 17] == BP) return true;
  } else {
    if (onBoard(square - 15) && b[square - 15] == WP) return true;
    if (onBoard(square - 17) && b[square - 17] == WP) return true;
  }
  const bool white = bySide == WHITE;
  for (const int* p = listOf(white ? WN : BN); *p != LIST_SENTINEL; ++p)
    if (attackInfo(square - *p).flags & ATTACK_KNIGHT) return true;
  for (const int* p = listOf(white ? WB : BB); *p != LIST_SENTINEL; ++p)
    if (sliderAttacks(*p, square, ATTACK_DIAGONAL)) return true;
  for (const int* p = listOf(white ? WR : BR); *p != LIST_SENTINEL; ++p)
    if (sliderAttacks(*p, square, ATTACK_ORTHOGONAL)) return true;
  for (const int* p = listOf(white ? WQ : BQ); *p != LIST_SENTINEL; ++p)
    if (sliderAttacks(*p, square, ATTACK_DIAGONAL | ATTACK_ORTHOGONAL)) return true;
  return (attackInfo(square - kingSquare(bySide)).flags & ATTACK_KING) != 0;
}

bool inCheck() { return isSquareAttacked(kingSquare(pos.side), pos.side ^ 1); }

// After makeMove pos.side is the opponent, so pos.side ^ 1 is the side that just moved.
bool leftKingSafe() { return !isSquareAttacked(kingSquare(pos.side ^ 1), pos.side); }

bool isOnOpenLine(int sq, int kingSq, int sliderSide) {
  const AttackDir& info = attackInfo(sq - kingSq);
  if (!(info.flags & (ATTACK_DIAGONAL | ATTACK_ORTHOGONAL))) return false;
  const int outward = -info.step;  // from the king toward sq
  // Any piece between king and sq breaks the line. Example: king 4, piece 20, difference 16 and
  // outward 16; the scan beyond runs 36, 52 and on to the first piece.
  for (int s = kingSq + outward; s != sq; s += outward)
    if (pos.board[s] != EMPTY) return false;
  int s = sq + outward;
  while (onBoard(s) && pos.board[s] == EMPTY) s += outward;
  if (!onBoard(s)) return false;
  const int code = pos.board[s];
  const int queen = sliderSide == WHITE ? WQ : BQ;
  const int line = (info.flags & ATTACK_DIAGONAL) ? (sliderSide == WHITE ? WB : BB) : (sliderSide == WHITE ? WR : BR);
  return code == queen || code == line;
}

// list needs space for every move written plus the final 0.
Move* generateAll(Move* list) {
  return pos.side == WHITE ? generateAllFor<WHITE>(list) : generateAllFor<BLACK>(list);
}

Move* generateQuiet(Move* list) {
  return pos.side == WHITE ? generateQuietFor<WHITE>(list) : generateQuietFor<BLACK>(list);
}

Move* generateCaptures(Move* list) {
  return pos.side == WHITE ? generateCapturesFor<WHITE>(list) : generateCapturesFor<BLACK>(list);
}

Move* generateEvasions(Move* list) {
  return pos.side == WHITE ? generateEvasionsFor<WHITE>(list) : generateEvasionsFor<BLACK>(list);
}

Move* generateQuietChecks(Move* list) {
  return pos.side == WHITE ? generateQuietChecksFor<WHITE>(list) : generateQuietChecksFor<BLACK>(list);
}

bool isSemiLegal(Move move, bool inCheckNow) {
  if (move == 0) return false;
  return pos.side == WHITE ? isSemiLegalFor<WHITE>(move, inCheckNow) : isSemiLegalFor<BLACK>(move, inCheckNow);
}

int filterLegal(Move* list) {
  int kept = 0;
  // Each move is made and unmade on pos, so pos must be the position the list came from. Survivors
  // are copied down in order; kept never passes the read index, so no unread move is overwritten.
  for (Move* m = list; *m; ++m) {
    makeMove(*m);
    const bool legal = leftKingSafe();
    unmakeMove(*m);
    if (legal) list[kept++] = *m;
  }
  list[kept] = 0;
  return kept;
}

bool isLegalMove(Move move) {
  if (move == 0) return false;
  Move list[MAX_MOVES];
  generateAll(list);
  filterLegal(list);
  for (const Move* m = list; *m; ++m)
    if (*m == move) return true;
  return false;
}

}  // namespace engine
