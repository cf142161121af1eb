#include "engine/search/eval.h"

#include <cassert>

#include "engine/base/settings.h"
#include "engine/board/position.h"
#include "engine/search/attacks.h"
#include "engine/search/kingsafety.h"
#include "engine/search/pawns.h"
#include "engine/search/pieces.h"
#include "engine/search/side_view.h"
#include "engine/search/stats.h"

namespace engine {

SquareTable kingCentre{}, kingQueenSide{}, kingKingSide{}, kingEdge{}, kingCornerLight{}, kingCornerDark{};

namespace {

constexpr int KING_G[8] = {-2, -1, 1, 2, 2, 1, -1, -2};
constexpr int KING_H[8] = {2, 3, 3, 2, -1, -3, -5, -7};
constexpr int KING_M[8] = {10, 5, 2, -4, -4, 2, 5, 10};
constexpr int KING_A[8] = {7, 5, 3, 1, 0, -3, -5, -7};

constexpr std::uint32_t EVAL_CACHE_MASK = EVAL_CACHE_SLOTS - 1;
constexpr int FIFTY_SCALE_START = 80;
constexpr int FIFTY_ZERO = 98;
constexpr int KEY_SQUARE_BONUS = 800;

struct EvalCacheEntry {
  std::uint32_t key;  // key A
  std::int32_t score; // side to move's view, before the fifty-move scaling
};
std::array<EvalCacheEntry, EVAL_CACHE_SLOTS> evalCache{};

// With the cache above switched off, the search still meets the same position again and again
// (about two evaluations in five at depth 7). This memo gives back exactly what evaluation would:
// it checks both keys and the castling rights, which the keys leave out and the piece terms read.
struct EvalMemoEntry {
  std::uint64_t keys;
  std::int32_t castling;
  std::int32_t score;  // as in the cache
};
constexpr std::uint32_t EVAL_MEMO_SLOTS = FUZZ_BUILD ? 1 << 10 : 1 << 16;
std::array<EvalMemoEntry, EVAL_MEMO_SLOTS> evalMemo{};

std::uint64_t memoKeys() { return (std::uint64_t{pos.keyA} << 32) | pos.keyB; }

// One side's material, kings aside.
struct Force {
  int p, n, b, r, q;
  int minors() const { return n + b; }
  int pieces() const { return n + b + r + q; }
  int all() const { return p + pieces(); }
  bool is(int pawns, int knights, int bishops, int rooks, int queens) const {
    return p == pawns && n == knights && b == bishops && r == rooks && q == queens;
  }
  bool isOneMinor() const { return is(0, 1, 0, 0, 0) || is(0, 0, 1, 0, 0); }
};

Force countForce(int side) {
  auto n = [&](int whiteCode) { return pieceCount(pieceOf(side, whiteCode)); };
  return {n(WP), n(WN), n(WB), n(WR), n(WQ)};
}

template <int S> constexpr int SIGN = S == WHITE ? 1 : -1;
template <int S> constexpr int CANNOT_WIN = S == WHITE ? WHITE_CANNOT_WIN : BLACK_CANNOT_WIN;
template <int S> constexpr int HALVE = S == WHITE ? HALVE_WHITE : HALVE_BLACK;

int phaseOf(const Force& w, const Force& b) {
  const int p = 62 - (3 * (w.minors() + b.minors()) + 5 * (w.r + b.r) + 9 * (w.q + b.q));
  if (p < 13) return 0;
  if (p < 25) return 1;
  if (p < 37) return p < 30 || (w.q > 0 && b.q > 0) ? 2 : 3;
  return p > 48 ? 4 : 3;
}

inline int distance(int a, int b) { return a < b ? b - a : a - b; }

// The endgame rows that hold for either colour, for side S as the stronger-looking one.
template <int S>
int endgameFlags(const Force& us, const Force& them) {
  int flags = 0;
  if (them.all() == 0 && us.isOneMinor()) flags |= DEAD_DRAW;
  if (them.all() == 0 && us.is(0, 2, 0, 0, 0)) flags |= CANNOT_WIN<S>;
  if (us.is(0, 0, 0, 1, 0) && them.is(0, 1, 0, 0, 0)) flags |= HALVE<S>;
  if (us.is(0, 0, 0, 1, 0) && them.is(0, 0, 1, 0, 0)) flags |= CANNOT_WIN<S>;
  if ((us.is(0, 1, 0, 1, 0) || us.is(0, 0, 1, 1, 0)) && them.is(0, 0, 0, 1, 0)) flags |= CANNOT_WIN<S>;
  if (us.is(0, 0, 2, 0, 0) && them.is(0, 0, 1, 0, 0)) flags |= CANNOT_WIN<S>;
  if (us.isOneMinor() || us.is(0, 2, 0, 0, 0)) flags |= CANNOT_WIN<S> | HALVE<S>;
  return flags;
}

// A piece is worth more than pawns, and two minor pieces more than a rook, than the sum says.
template <int S>
void imbalance(const Force& us, const Force& them, MaterialInfo& mi) {
  constexpr int enemy = S ^ 1;
  if (us.q == them.q && us.r == them.r && them.minors() == us.minors() + 1 && us.p >= them.p + 2 &&
      !(mi.flags & (CANNOT_WIN<enemy> | HALVE<enemy>)))
    mi.score -= SIGN<S> * 40;
  if (us.q == them.q && them.r == us.r + 1 && us.minors() >= them.minors() + 2 && SIGN<S> * mi.score > -350 &&
      !(mi.flags & (CANNOT_WIN<S> | HALVE<S>)))
    mi.score += SIGN<S> * 60;
}

// Drive the bare king to the edge, or to a corner the bishop covers.
template <int S>
void mopUp(const Force& us, const Force& them, MaterialInfo& mi) {
  if (mi.flags || us.pieces() == 0 || them.all() != 0) return;
  const SquareTable* edge = &kingEdge;
  if (us.n == 1 && us.b == 1 && us.r == 0 && us.q == 0) {
    const int bishop = rel<S>(pos.squares[listBase(pieceOf(S, WB))]);
    edge = isLightSquare(bishop) ? &kingCornerLight : &kingCornerDark;
  }
  mi.score += SIGN<S> * (kingCentre[rel<S>(kingSquare(S))] + (*edge)[rel<S>(kingSquare(S ^ 1))]);
  mi.flags |= SKIP_POSITIONAL;
  mi.endgame = ENDGAME_MOP_UP;
}

// K+P v K: won when our king stands on a key square or theirs cannot catch the pawn.
template <int S>
void kingAndPawn(MaterialInfo& mi) {
  const int pawn = rel<S>(pos.squares[listBase(pieceOf(S, WP))]);
  const int ourKing = rel<S>(kingSquare(S)), theirKing = rel<S>(kingSquare(S ^ 1));
  const int pf = fileOf(pawn), pr = rankOf(pawn);
  const bool toMove = pos.side == S;
  const bool outside = distance(fileOf(theirKing), pf) > (toMove ? 7 - pr : 8 - pr) ||
                       rankOf(theirKing) < (toMove ? pr : pr - 1);
  bool won;
  if (pf == 0 || pf == 7) {
    const int f = pf == 0 ? 1 : 6;
    won = ourKing == makeSquare(f, 7) || ourKing == makeSquare(f, 6) || outside;
  } else {
    const int ahead = pr <= 3 ? 2 : 1;
    won = (distance(fileOf(ourKing), pf) <= 1 && rankOf(ourKing) == pr + ahead) || outside;
  }
  if (won) mi.score += SIGN<S> * KEY_SQUARE_BONUS;
  mi.flags |= SKIP_POSITIONAL;
  mi.endgame = ENDGAME_KING_PAWN;
}

// K+B+P v K with a rook pawn whose promotion square the bishop does not cover.
template <int S>
void wrongBishop(MaterialInfo& mi) {
  const int pawn = rel<S>(pos.squares[listBase(pieceOf(S, WP))]);
  const int bishop = rel<S>(pos.squares[listBase(pieceOf(S, WB))]);
  const int theirKing = rel<S>(kingSquare(S ^ 1));
  const int pf = fileOf(pawn);
  const bool kingInCorner = (pf == 0 && fileOf(theirKing) <= 1) || (pf == 7 && fileOf(theirKing) >= 6);
  if (kingInCorner && isLightSquare(makeSquare(pf, 7)) != isLightSquare(bishop) && rankOf(theirKing) >= rankOf(pawn))
    mi.flags |= CANNOT_WIN<S>;
  mi.endgame = ENDGAME_WRONG_BISHOP;
}

// K+R+P v K+R: drawn-looking when the defending king stands in front of the pawn.
template <int S>
void rookAndPawn(MaterialInfo& mi) {
  const int pawn = rel<S>(pos.squares[listBase(pieceOf(S, WP))]);
  const int ourKing = rel<S>(kingSquare(S)), theirKing = rel<S>(kingSquare(S ^ 1));
  const int pf = fileOf(pawn), pr = rankOf(pawn);
  if (pr <= rankOf(theirKing) && (pr >= rankOf(ourKing) || distance(fileOf(theirKing), pf) <= 1)) {
    mi.flags |= HALVE<S> | SKIP_POSITIONAL;
  } else {
    mi.flags |= SKIP_POSITIONAL;
    mi.score *= 2;
  }
  mi.endgame = ENDGAME_ROOK_PAWN;
}

template <int S>
void specialRules(const Force& us, const Force& them, MaterialInfo& mi) {
  if (them.all() == 0 && us.is(1, 0, 0, 0, 0)) kingAndPawn<S>(mi);
  if (them.all() == 0 && us.is(1, 0, 1, 0, 0)) wrongBishop<S>(mi);
  if (us.is(1, 0, 0, 1, 0) && them.is(0, 0, 0, 1, 0)) rookAndPawn<S>(mi);
}

// The quick evaluation's cannot-win rows for side S, from the piece counts alone.
template <int S>
bool quickCannotWin(const Force& us, const Force& them) {
  if (us.all() == 0 && them.all() == 0) return true;
  if (us.isOneMinor() || us.is(0, 2, 0, 0, 0)) return true;
  if (us.is(0, 0, 0, 1, 0) && them.isOneMinor()) return true;
  if (us.is(0, 0, 2, 0, 0) && them.is(0, 0, 1, 0, 0)) return true;
  if ((us.is(0, 1, 0, 1, 0) || us.is(0, 0, 1, 1, 0)) && them.is(0, 0, 0, 1, 0)) return true;
  return false;
}

}  // namespace

void buildEvalTables() {
  buildPlacementTable();
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      const int s = makeSquare(f, r);
      kingCentre[s] = 5 * (KING_G[f] + KING_G[r]);
      kingQueenSide[s] = 6 * (KING_H[f] + KING_G[r]);
      kingKingSide[s] = 6 * (KING_H[7 - f] + KING_G[r]);
      kingEdge[s] = 5 * (KING_M[f] + KING_M[r]);
      kingCornerLight[s] = r < f ? 5 * (KING_A[7 - f] + KING_A[r]) : 5 * (KING_A[7 - r] + KING_A[f]);
    }
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      const int s = makeSquare(f, r);
      kingCornerDark[s] = kingCornerLight[s ^ 0x70];
    }
}

int pieceTermsSum(const PieceTerms& t) {
  return t.centre + t.openingPawns + t.traps + t.patterns + t.oppositeBishops + t.knights + t.knightOutposts +
         t.bishops + t.bishopPair + t.fianchetto + t.queens + t.rooks + t.rookRanks + t.rookFiles + t.passers +
         t.kingPlacement + t.castling;
}

namespace {

// The full evaluation. The search asks for the score alone; the breakdown is filled in only
// for the callers that show it (Breakdown), so the hot path writes no record of its parts.
template <bool Breakdown>
int fullEvaluate(EvalTerms* t) {
  const int reversible = pos.reversible[pos.ply];
  if (reversible >= FIFTY_MOVE_PLIES) return 0;

  EvalCacheEntry* cached = nullptr;
  EvalMemoEntry* memo = nullptr;
  if (settings.evaluationCache) {
    ++stats.evalCProbe;
    cached = &evalCache[pos.keyB & EVAL_CACHE_MASK];
    if (cached->key == pos.keyA) {
      ++stats.evalCHits;
      return fiftyScale(cached->score, reversible);
    }
  } else if constexpr (!Breakdown) {
    memo = &evalMemo[pos.keyB & (EVAL_MEMO_SLOTS - 1)];
    if (memo->keys == memoKeys() && memo->castling == pos.castleRights) return fiftyScale(memo->score, reversible);
  }

  // material signature
  const MaterialInfo mi = materialSignature();
  if constexpr (Breakdown) t->material = mi;
  assert(mi.phase >= 0 && mi.phase <= 4);
  if (mi.flags & DEAD_DRAW) return 0;
  int total = mi.score;

  // development
  if (mi.phase <= 1 && (!wingBits<WHITE>(pos.castled) || !wingBits<BLACK>(pos.castled))) {
    const int d = development();
    if constexpr (Breakdown) t->development = d;
    total += d;
  }

  // pawn structure, king safety, piece terms
  if (!(mi.flags & SKIP_POSITIONAL)) {
    AttackMaps maps;
    buildAttackMaps(maps);
    const PawnInfo& pawns = pawnLookup();
    if constexpr (Breakdown) t->pawns = pawns.score;
    total += pawns.score;
    for (int side = WHITE; side <= BLACK; ++side) {
      const int enemy = side ^ 1;
      if (mi.queens[enemy] == 0 || mi.rooks[enemy] + mi.bishops[enemy] + mi.knights[enemy] == 0) continue;
      const KingSafety safety = kingSafety(side, mi, pawns, maps);
      if constexpr (Breakdown) {
        t->kingSafety[side] = safety.score;
        t->kingDanger[side] = safety.danger;
        t->shieldPenalty[side] = safety.shield;
      }
      total += side == WHITE ? safety.score : -safety.score;
    }
    if constexpr (Breakdown) {
      pieceTerms(mi, pawns, maps, t->pieces);
      total += pieceTermsSum(t->pieces);
    } else {
      total += pieceTermsScore(mi, pawns, maps);
    }
  }

  // halving and cannot-win rules
  if (mi.flags & OPPOSITE_BISHOPS) total /= 2;
  if (total > 0) {
    if (mi.flags & WHITE_CANNOT_WIN) total = 0;
    else if (mi.flags & HALVE_WHITE) total /= 2;
  } else if (total < 0) {
    if (mi.flags & BLACK_CANNOT_WIN) total = 0;
    else if (mi.flags & HALVE_BLACK) total /= 2;
  }
  if constexpr (Breakdown) t->total = total;

  const int score = pos.side == BLACK ? -total : total;
  if (cached) *cached = {pos.keyA, score};
  if (memo) *memo = {memoKeys(), pos.castleRights, score};
  return fiftyScale(score, reversible);
}

}  // namespace

int evaluate() { return fullEvaluate<false>(nullptr); }

int evaluate(EvalTerms& terms) {
  terms = EvalTerms{};
  return fullEvaluate<true>(&terms);
}

int quickEvaluate() {
  const int reversible = pos.reversible[pos.ply];
  if (reversible >= FIFTY_MOVE_PLIES) return 0;
  const Force white = countForce(WHITE), black = countForce(BLACK);
  const bool whiteCannotWin = quickCannotWin<WHITE>(white, black);
  const bool blackCannotWin = quickCannotWin<BLACK>(black, white);
  if (whiteCannotWin && blackCannotWin) return 0;
  int sum = pos.material;
  if ((sum > 0 && whiteCannotWin) || (sum < 0 && blackCannotWin)) sum = 0;
  if (pos.side == BLACK) sum = -sum;
  return fiftyScale(sum, reversible);
}

int gamePhase() { return phaseOf(countForce(WHITE), countForce(BLACK)); }

MaterialInfo materialSignature() {
  const Force w = countForce(WHITE), b = countForce(BLACK);
  MaterialInfo mi{};
  mi.pawns[WHITE] = w.p, mi.knights[WHITE] = w.n, mi.bishops[WHITE] = w.b, mi.rooks[WHITE] = w.r, mi.queens[WHITE] = w.q;
  mi.pawns[BLACK] = b.p, mi.knights[BLACK] = b.n, mi.bishops[BLACK] = b.b, mi.rooks[BLACK] = b.r, mi.queens[BLACK] = b.q;
  mi.phase = phaseOf(w, b);

  // The side ahead gains by keeping its pawns and by trading the other side's heavy pieces.
  mi.score = pos.material;
  if (mi.score > 200) mi.score += 4 * w.p - 10 * (b.r + 3 * b.q);
  else if (mi.score < -200) mi.score += 10 * w.r + 30 * w.q - 4 * b.p;

  // endgame recognition
  if (w.all() == 0 && b.all() == 0) mi.flags |= DEAD_DRAW;
  mi.flags |= endgameFlags<WHITE>(w, b) | endgameFlags<BLACK>(b, w);
  // These two rows hold only with the colours as they stand.
  if (w.is(0, w.n, w.b, 1, 0) && w.minors() == 1 && b.is(b.p, 0, 0, 1, 0) && b.p >= 1) mi.flags |= HALVE_WHITE;
  if (w.is(w.p, 0, 0, 1, 0) && w.p >= 2 && b.is(0, b.n, b.b, 1, 0) && b.minors() == 1) mi.flags |= HALVE_BLACK;

  imbalance<WHITE>(w, b, mi);
  imbalance<BLACK>(b, w, mi);
  if ((mi.flags & WHITE_CANNOT_WIN) && (mi.flags & BLACK_CANNOT_WIN)) mi.flags |= DEAD_DRAW;

  mopUp<WHITE>(w, b, mi);
  mopUp<BLACK>(b, w, mi);
  specialRules<WHITE>(w, b, mi);
  specialRules<BLACK>(b, w, mi);

  if (w.b == 1 && b.b == 1 && w.n + w.r + w.q == 0 && b.n + b.r + b.q == 0) {
    mi.flags |= ONE_BISHOP_EACH;
    if (isLightSquare(pos.squares[listBase(WB)]) != isLightSquare(pos.squares[listBase(BB)]))
      mi.flags |= OPPOSITE_BISHOPS;
  }
  return mi;
}

int fiftyScale(int score, int reversiblePlies) {
  if (reversiblePlies < FIFTY_SCALE_START) return score;
  if (reversiblePlies >= FIFTY_ZERO) return 0;
  return score * (9 - (reversiblePlies - FIFTY_SCALE_START) / 2) / 10;
}

void evalCacheClear() {
  evalCache.fill(EvalCacheEntry{});
  evalMemo.fill(EvalMemoEntry{});
}

}  // namespace engine
