#include "engine/search/picker.h"

#include <algorithm>
#include <cassert>

#include "engine/board/movegen.h"
#include "engine/search/search.h"

namespace engine {

std::array<KillerSlot, MAX_PLY + 2> killers{};
std::array<std::uint16_t, HISTORY_SLOTS> historyGoodCount{}, historyTriedCount{};

namespace {

constexpr int MAX_EXCHANGE = 34;       // both sides' attackers and the first capture
constexpr int MAX_ATTACKERS = 16;
constexpr int HISTORY_HALVING = 15000;
constexpr int CASTLING_SCORE = 19994;
constexpr int QUEEN_PROMOTION_BONUS = 20001;
constexpr int UNDER_PROMOTION_BONUS = 19995;
constexpr int LINES = ATTACK_DIAGONAL | ATTACK_ORTHOGONAL;

bool isSliderFor(int code, int lineFlags) {
  const int kind = kindOf(code);
  if (code == EMPTY) return false;
  if (kind == WQ) return true;
  return (lineFlags & ATTACK_DIAGONAL) ? kind == WB : kind == WR;
}

int historyIndex(Move m) {
  const int piece = movePiece(m);
  const int slot = piece < EMPTY ? piece : piece - 1;
  const int to = moveTo(m);
  return slot * 64 + rankOf(to) * 8 + fileOf(to);
}

struct CastleSquares {
  int kingFrom, kingTo, rookFrom, rookTo;
};
CastleSquares castleSquares(Move m) {
  switch (m) {
    case CASTLE_WHITE_KING: return {4, 6, 7, 5};
    case CASTLE_WHITE_QUEEN: return {4, 2, 0, 3};
    case CASTLE_BLACK_KING: return {116, 118, 119, 117};
    default: return {116, 114, 112, 115};
  }
}

// --- static exchange --------------------------------------------------------------------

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
      const int lines = kind == WB ? ATTACK_DIAGONAL : kind == WR ? ATTACK_ORTHOGONAL : LINES;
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
    if (!(info.flags & LINES)) return -1;
    const int outward = info.step;  // on past sq, away from the target
    int s = sq + outward;
    while (onBoard(s) && (pos.board[s] == EMPTY || gone(s))) s += outward;
    return onBoard(s) && isSliderFor(pos.board[s], info.flags & LINES) ? s : -1;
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

// --- check and legality helpers ---------------------------------------------------------

// The square holds a piece once the move is made: `to` squares are filled, vacated ones empty.
struct AfterMove {
  int vacated[2];
  int filled[2];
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
  const int lines = kind == WB ? ATTACK_DIAGONAL : kind == WR ? ATTACK_ORTHOGONAL : LINES;
  if (!(info.flags & lines)) return false;
  for (int s = target + info.step; s != from; s += info.step)
    if (after.occupied(s)) return false;
  return true;
}

// A friendly slider seen from the enemy king through the vacated square v.
bool uncovers(int v, int kingSq, int side, const AfterMove& after) {
  if (v == NO_SQUARE) return false;
  const AttackDir& info = attackInfo(v - kingSq);
  if (!(info.flags & LINES)) return false;
  const int outward = -info.step;
  int s = kingSq + outward;
  while (onBoard(s) && !after.occupied(s)) s += outward;
  if (!onBoard(s) || s == after.filled[0] || s == after.filled[1]) return false;
  const int code = pos.board[s];
  return code != EMPTY && colourOf(code) == side && isSliderFor(code, info.flags & LINES);
}

// --- picker stages ----------------------------------------------------------------------

bool isListedOrKiller(const MovePicker& mp, Move m) {
  if (m == mp.pvMove || m == mp.ttMove) return true;
  for (Move k : mp.killers)
    if (k && m == k) return true;
  return false;
}

void loadList(MovePicker& mp, Move* (*generator)(Move*)) {
  mp.count = static_cast<int>(generator(mp.moves) - mp.moves);
  scoreMoves(mp.moves, mp.scores);
  mp.index = 0;
}

}  // namespace

void pickerStart(MovePicker& mp, bool inCheck, Move ttMove) {
  mp.inCheck = inCheck;
  mp.ttMove = ttMove;
  mp.pvMove = 0;
  mp.index = 0;
  mp.listedCount = 0;
  mp.deferredCount = 0;
  if (inCheck) {
    mp.stage = STAGE_EVASIONS;
    mp.count = 0;
    while (mp.moves[mp.count]) ++mp.count;
    scoreMoves(mp.moves, mp.scores);
    return;
  }
  mp.stage = STAGE_START;
  const int p = pos.ply;
  const KillerSlot& here = killers[p];
  mp.killers[0] = here.move[0];
  mp.killers[1] = here.move[1];
  for (int i = 0; i < 2; ++i) {
    const Move k = p >= 3 ? killers[p - 2].move[i] : 0;
    mp.killers[2 + i] = (k == here.move[0] || k == here.move[1]) ? 0 : k;
  }
}

Move pickerNext(MovePicker& mp) {
  if (mp.stage == STAGE_EVASIONS) {
    if (mp.index >= mp.count) return 0;
    selectBest(mp.moves + mp.index, mp.scores + mp.index);
    return mp.moves[mp.index++];
  }
  const bool follow = tree.followPv;
  tree.followPv = false;
  switch (mp.stage) {
    case STAGE_START: {
      const Move pvm = follow ? previousPvMove(pos.ply) : 0;
      if (pvm && isSemiLegal(pvm, mp.inCheck) && isLegal(pvm)) {
        mp.pvMove = pvm;
        mp.listed[mp.listedCount++] = pvm;
        tree.followPv = true;
      }
      if (mp.ttMove && mp.ttMove != mp.pvMove && isSemiLegal(mp.ttMove, mp.inCheck) && isLegal(mp.ttMove))
        mp.listed[mp.listedCount++] = mp.ttMove;
      mp.stage = STAGE_LISTED;
      mp.index = 0;
      [[fallthrough]];
    }
    case STAGE_LISTED:
      if (mp.index < mp.listedCount) return mp.listed[mp.index++];
      mp.count = static_cast<int>(generateCaptures(mp.moves) - mp.moves);
      scoreCapturesLazily(mp.moves, mp.scores, mp.exact, mp.count);
      mp.stage = STAGE_GOOD_CAPTURES;
      [[fallthrough]];
    case STAGE_GOOD_CAPTURES:
      while (const Move m = takeGoodCapture(mp.moves, mp.scores, mp.exact, mp.count)) {
        if (m == mp.pvMove || m == mp.ttMove || !isLegal(m)) continue;
        return m;
      }
      // The losing captures wait, in score order, until every quiet move has had its turn.
      for (int i = 0; i < mp.count; ++i)
        if (!mp.exact[i]) mp.scores[i] = exchangeScore(mp.moves[i]);
      mp.moves[mp.count] = 0;
      sortByScore(mp.moves, mp.scores);
      for (int i = 0; i < mp.count; ++i) mp.deferred[mp.deferredCount++] = mp.moves[i];
      mp.count = 0;
      for (Move k : mp.killers)
        if (k && isSemiLegal(k, mp.inCheck)) mp.moves[mp.count++] = k;
      mp.index = 0;
      mp.stage = STAGE_KILLERS;
      [[fallthrough]];
    case STAGE_KILLERS:
      while (mp.index < mp.count) {
        const Move m = mp.moves[mp.index++];
        if (m == mp.pvMove || m == mp.ttMove || !isLegal(m)) continue;
        return m;
      }
      loadList(mp, generateQuiet);
      mp.stage = STAGE_QUIET;
      [[fallthrough]];
    case STAGE_QUIET:
      while (mp.index < mp.count) {
        selectBest(mp.moves + mp.index, mp.scores + mp.index);
        const Move m = mp.moves[mp.index++];
        if (isListedOrKiller(mp, m) || !isLegal(m)) continue;
        return m;
      }
      mp.index = 0;
      mp.stage = STAGE_DEFERRED;
      [[fallthrough]];
    case STAGE_DEFERRED:
      while (mp.index < mp.deferredCount) {
        const Move m = mp.deferred[mp.index++];
        if (m == mp.pvMove || m == mp.ttMove || !isLegal(m)) continue;
        return m;
      }
      mp.stage = STAGE_DONE;
      [[fallthrough]];
    default:
      return 0;
  }
}

void scoreMoves(const Move* moves, int* scores) {
  const bool follow = tree.followPv;
  tree.followPv = false;
  const Move pvm = follow ? previousPvMove(pos.ply) : 0;
  int i = 0;
  for (; moves[i]; ++i) {
    const Move m = moves[i];
    int score;
    if (pvm && m == pvm) {
      score = PV_MOVE_SCORE;
      tree.followPv = true;
    } else if (isOrdinary(m) && moveCaptured(m) != EMPTY) {
      score = PIECE_VALUE[moveCaptured(m)] - PIECE_VALUE[movePiece(m)] + GOOD_CAPTURE_SCORE;
      if (score <= GOOD_CAPTURE_SCORE) score = exchangeScore(m);
    } else if (isPromotion(m)) {
      const int bonus = kindOf(promoPiece(m)) == WQ ? QUEEN_PROMOTION_BONUS : UNDER_PROMOTION_BONUS;
      score = PIECE_VALUE[promoCaptured(m)] + bonus;
    } else if (isCastling(m)) {
      score = CASTLING_SCORE;
    } else if (isEnPassant(m)) {
      score = GOOD_CAPTURE_SCORE;
    } else {
      score = historyScore(m);
    }
    scores[i] = score;
  }
  scores[i] = LIST_END_SCORE;
}

int orderingScoreBound(Move m, bool& exact) {
  exact = true;
  if (isOrdinary(m) && moveCaptured(m) != EMPTY) {
    const int score = PIECE_VALUE[moveCaptured(m)] - PIECE_VALUE[movePiece(m)] + GOOD_CAPTURE_SCORE;
    if (score > GOOD_CAPTURE_SCORE) return score;
    exact = false;
    return PIECE_VALUE[moveCaptured(m)] + GOOD_CAPTURE_SCORE;  // the exchange cannot win more
  }
  if (isPromotion(m)) {
    const int bonus = kindOf(promoPiece(m)) == WQ ? QUEEN_PROMOTION_BONUS : UNDER_PROMOTION_BONUS;
    return PIECE_VALUE[promoCaptured(m)] + bonus;
  }
  if (isCastling(m)) return CASTLING_SCORE;
  if (isEnPassant(m)) return GOOD_CAPTURE_SCORE;
  return historyScore(m);
}

int exchangeScore(Move m) { return staticExchange(m) + GOOD_CAPTURE_SCORE; }

void scoreCapturesLazily(const Move* moves, int* scores, bool* exact, int n) {
  for (int i = 0; i < n; ++i) scores[i] = orderingScoreBound(moves[i], exact[i]);
}

Move takeGoodCapture(Move* moves, int* scores, bool* exact, int& left) {
  while (left > 0) {
    int bestIndex = 0;
    for (int i = 1; i < left; ++i)
      if (scores[i] > scores[bestIndex]) bestIndex = i;
    if (!exact[bestIndex]) {
      // Its bound led: the real score decides, and the choice is made again.
      scores[bestIndex] = exchangeScore(moves[bestIndex]);
      exact[bestIndex] = true;
      continue;
    }
    if (scores[bestIndex] < GOOD_CAPTURE_SCORE) return 0;
    const Move m = moves[bestIndex];
    // Out of the running, keeping the order of the rest.
    --left;
    for (int i = bestIndex; i < left; ++i) {
      moves[i] = moves[i + 1];
      scores[i] = scores[i + 1];
      exact[i] = exact[i + 1];
    }
    return m;
  }
  return 0;
}

void selectBest(Move* moves, int* scores) {
  int best = 0;
  for (int i = 1; moves[i]; ++i)
    if (scores[i] > scores[best]) best = i;
  if (best) {
    std::swap(moves[0], moves[best]);
    std::swap(scores[0], scores[best]);
  }
}

void sortByScore(Move* moves, int* scores) {
  int n = 0;
  while (moves[n]) ++n;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 1; i < n; ++i)
      if (scores[i] > scores[i - 1]) {
        std::swap(moves[i], moves[i - 1]);
        std::swap(scores[i], scores[i - 1]);
        swapped = true;
      }
    --n;
  }
}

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

bool isLegal(Move m) {
  const int us = pos.side, them = us ^ 1;
  const int king = kingSquare(us);
  if (isCastling(m)) return !isSquareAttacked(castleSquares(m).kingTo, them);
  if (isEnPassant(m)) {
    // Two pawns leave their squares at once: test the board as it will stand. This also
    // catches the captured pawn shielding the king on a diagonal.
    const int from = epFrom(m), to = epTo(m);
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
  if (from == king) return !isSquareAttacked(to, them);
  const AttackDir& fromLine = attackInfo(from - king);
  if (!(fromLine.flags & LINES)) return true;
  const AttackDir& toLine = attackInfo(to - king);
  if ((toLine.flags & LINES) && (toLine.step == fromLine.step || toLine.step == -fromLine.step)) return true;
  return !isOnOpenLine(from, king, them);
}

bool givesCheck(Move m) {
  const int us = pos.side;
  const int kingSq = kingSquare(us ^ 1);
  AfterMove after{{NO_SQUARE, NO_SQUARE}, {NO_SQUARE, NO_SQUARE}};
  int piece, to;
  if (isCastling(m)) {
    const CastleSquares c = castleSquares(m);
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
  if (attacksFrom(piece, to, kingSq, after)) return true;
  return uncovers(after.vacated[0], kingSq, us, after) || uncovers(after.vacated[1], kingSq, us, after);
}

void killersClear() { killers.fill(KillerSlot{}); }

void killersShift() {
  for (std::size_t p = 0; p + 2 < killers.size(); ++p) killers[p] = killers[p + 2];
  killers[killers.size() - 2] = killers[killers.size() - 1] = KillerSlot{};
}

void killerUpdate(Move m) {
  if (!isQuiet(m)) return;
  KillerSlot& k = killers[pos.ply];
  if (m == k.move[0]) {
    ++k.count[0];
  } else if (m == k.move[1]) {
    ++k.count[1];
  } else {
    const int replace = k.count[1] < k.count[0] ? 1 : 0;
    k.move[replace] = m;
    k.count[replace] = 0;
  }
}

void historyReset() {
  historyGoodCount.fill(1);
  historyTriedCount.fill(1);
}

namespace {
void countTried(int index) {
  if (++historyTriedCount[index] >= HISTORY_HALVING) {
    historyTriedCount[index] = static_cast<std::uint16_t>((historyTriedCount[index] + 1) / 2);
    historyGoodCount[index] = static_cast<std::uint16_t>((historyGoodCount[index] + 1) / 2);
  }
}
}  // namespace

void historyCutoff(Move m) {
  if (!isOrdinary(m) || moveCaptured(m) != EMPTY) return;
  const int index = historyIndex(m);
  ++historyGoodCount[index];
  countTried(index);
}

void historyTried(Move m) {
  if (!isOrdinary(m) || moveCaptured(m) != EMPTY) return;
  countTried(historyIndex(m));
}

int historyScore(Move m) {
  const int index = historyIndex(m);
  const int tried = historyTriedCount[index];
  return tried ? historyGoodCount[index] * HISTORY_SCALE / tried : HISTORY_SCALE;
}

}  // namespace engine
