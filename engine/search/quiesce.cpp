#include "engine/search/quiesce.h"

#include <cassert>

#include "engine/base/settings.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/search/eval.h"
#include "engine/search/exchange.h"
#include "engine/search/legality.h"
#include "engine/search/picker.h"
#include "engine/search/search.h"
#include "engine/search/stats.h"

namespace engine {

namespace {

// Searches one move; true when it cuts off (best then holds the cutoff score).
inline bool tryMove(Move m, int& best, int& alpha, int beta, int checkPlies) {
  makeMove(m);
  const int v = -quiescence(-beta, -alpha, checkPlies - 1);
  unmakeMove(m);
  if (v > best) {
    best = v;
    if (v > alpha) {
      if (v >= beta) return true;
      alpha = v;
    }
  }
  return false;
}

}  // namespace

int quiescence(int alpha, int beta, int checkPlies) {
  const int p = pos.ply;
  assert(p >= 1 && p < MAX_PLY);
  if (p == LAST_PLY) return evaluate();
  ++stats.qnodes;
  tree.pvLength[p] = 0;
  tree.followPv = false;
  pollPoint();

  Move moves[MAX_MOVES + 1];
  int scores[MAX_MOVES + 1];
  PlyState& child = tree.ply[p + 1];

  if (inCheckHere()) {
    const int n = static_cast<int>(generateEvasions(moves) - moves);
    if (n == 0) return p - MATE_SCORE;
    scoreMoves(moves, scores);
    int best = -INFINITE_SCORE;
    for (int i = 0; i < n; ++i) {
      selectBest(moves + i, scores + i);
      child.inCheck = CHECK_UNKNOWN;
      if (tryMove(moves[i], best, alpha, beta, checkPlies)) return best;
    }
    return best;
  }

  // stand pat, lazily when the quick score is far outside the window
  int standPat;
  if (settings.lazyEvaluation && enoughMaterial()) {
    const int q = quickEvaluate();
    const long long margin = settings.lazyEvaluationMargin;  // any int the settings file holds, without overflow
    standPat = (q + margin <= alpha || q - margin >= beta) ? q : evaluate();
  } else {
    standPat = evaluate();
  }
  int best = standPat;
  if (standPat > alpha) {
    if (standPat >= beta) return standPat;
    alpha = standPat;
  }

  // captures that win or hold material, best score first and in generation order among equals
  int left = static_cast<int>(generateCaptures(moves) - moves);
  bool exact[MAX_MOVES];
  scoreCapturesLazily(moves, scores, exact, left);
  while (const Move m = takeGoodCapture(moves, scores, exact, left)) {
    if (!isLegal(m)) continue;
    child.inCheck = CHECK_UNKNOWN;
    if (tryMove(m, best, alpha, beta, checkPlies)) return best;
  }

  // quiet checks
  if (checkPlies > 0) {
    generateQuietChecks(moves);
    scoreMoves(moves, scores);
    sortByScore(moves, scores);
    for (int i = 0; moves[i]; ++i) {
      const Move m = moves[i];
      if (isOrdinary(m) && staticExchange(m) < 0) continue;
      if (!isLegal(m)) continue;
      child.inCheck = IN_CHECK;
      if (tryMove(m, best, alpha, beta, checkPlies)) return best;
    }
  }
  return best;
}

}  // namespace engine
