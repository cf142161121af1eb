/*
 * Searches one node of the alpha-beta tree over the shared position `pos` and the per-ply records
 * in `tree`. searchNode polls for an abort, then scores repetitions, fifty-move draws and the last
 * ply, and hands depth 0 to quiescence. Otherwise it probes the table, may try a null move and
 * internal iterative deepening, then walks the picker's moves. For each move, extendMove grants
 * extensions in sixteenths of a ply, futility pruning may skip it, margin or history reductions
 * may shorten it, and a zero-window principal-variation search with re-searches scores it. Results
 * flow back through ttStore and, at PV nodes, through updatePv into the triangular table.
 */
#include "engine/search/search.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/base/trace_labels.h"
#include "engine/board/makemove.h"
#include "engine/search/driver.h"
#include "engine/search/eval.h"
#include "engine/search/legality.h"
#include "engine/search/picker.h"
#include "engine/search/quiesce.h"
#include "engine/search/stats.h"
#include "engine/search/tt.h"

namespace engine {

// The single tree every node reads and writes, indexed by pos.ply: a node fills its own row and
// its child's row before the child is searched.
SearchTree tree{};

namespace {

constexpr int QUICK_CUTOFF_MARGIN = 900;  // a queen ahead of beta at depth 0
// Compared with the parent's full evaluation when the child would sit at depth 0; the two larger
// margins below are compared with the cheaper sideSum at child depths 1 and 2.
constexpr int FUTILITY_MARGIN = 50;
constexpr int EXTENDED_FUTILITY_MARGIN = 300;
constexpr int DEEP_FUTILITY_MARGIN = 500;
// The null move is searched at depth - 4; if that is 0 or less, a quiescence search is used
// instead. For example, depth 5 searches the null move at depth 1, and depth 4 goes straight to
// quiescence.
constexpr int NULL_REDUCTION = 4;
constexpr int IID_REDUCTION = 2;
// Quiet moves whose history score is below this are reduced by one ply; at PV nodes the score must
// also be below the PV limit.
constexpr int HISTORY_REDUCTION_LIMIT = 10500;
constexpr int HISTORY_REDUCTION_LIMIT_PV = 1500;
// Indexed by depth. searchNode only reads it for depth > 2, so the first three entries are never
// used there.
constexpr int REDUCTION_MARGIN[9] = {0, 0, 0, 500, 500, 700, 700, 900, 900};
constexpr int REDUCTION_MARGIN_DEEP = 1500;

// Extension sizes in sixteenths.
constexpr int CHECK_EXTENSION_FIRST = 8;
// A full ply once the path from the root has already passed a check (checkPath >= 1); the first
// check on the path earns only half.
constexpr int CHECK_EXTENSION = 16;
constexpr int SINGLE_REPLY_EXTENSION = 8;
constexpr int TWO_REPLIES_EXTENSION = 4;
constexpr int THREAT_EXTENSION = 8;
constexpr int PAWN_PUSH_EXTENSION = 12;

// Captured values for the recapture extension: pawns do not count.
constexpr int RECAPTURE_VALUE[13] = {0, 300, 300, 500, 900, 30000, 0, 30000, 900, 500, 300, 300, 0};

// Depth 5 gives 700; any depth from 9 up gives 1500.
inline int reductionMargin(int depth) { return depth < 9 ? REDUCTION_MARGIN[depth] : REDUCTION_MARGIN_DEEP; }

// Counts knights, bishops, rooks and queens of the given side; pawns and the king do not count, so
// a side with only king and pawns may not try a null move.
inline bool hasPieces(int side) {
  auto n = [&](int whiteCode) { return pieceCount(pieceOf(side, whiteCode)); };
  return n(WN) + n(WB) + n(WR) + n(WQ) > 0;
}

}  // namespace

// Returns false when neither side has a piece; when White has none and Black one; when White has
// neither pieces nor pawns but Black has pieces; when White has one and Black at most one; and
// when Black has neither pieces nor pawns. Example: White rook against Black bishop gives 1 and 1,
// so false.
bool enoughMaterial() {
  auto pieces = [](int side) {
    auto n = [&](int whiteCode) { return pieceCount(pieceOf(side, whiteCode)); };
    return n(WN) + n(WB) + n(WR) + n(WQ);
  };
  const int white = pieces(WHITE), black = pieces(BLACK);
  const int whitePawns = pieceCount(WP), blackPawns = pieceCount(BP);
  if (white == 0 && black == 0) return false;
  if (white == 0 && black == 1) return false;
  if (white == 0 && whitePawns == 0 && black > 0) return false;
  if (white == 1 && black <= 1) return false;
  if (black == 0 && blackPawns == 0) return false;
  return true;
}

// Requires NULL_OK (the parent was not itself a null move), not walking the old PV, depth >= 2,
// ply >= 2, no table veto, not in check, and pieces for the side to move. Beta must lie strictly
// inside ±NULL_MOVE_LIMIT so mate-range windows never rely on a null move.
bool nullMoveAllowed(int depth, int beta, int flags, bool tableAllows) {
  return (flags & NULL_OK) && !tree.followPv && depth >= 2 && pos.ply >= 2 && tableAllows && !inCheckHere() &&
         hasPieces(pos.side) && beta > -NULL_MOVE_LIMIT && beta < NULL_MOVE_LIMIT;
}

namespace {
// The first node count at which a poll is due even when the count stepped
// over the exact multiple (pruned moves count nodes without a poll point).
std::uint32_t nextPoll = POLL_MASK + 1;
}  // namespace

void restartPolling() { nextPoll = POLL_MASK + 1; }

void pollPoint() {
  // Polls when the count is an exact multiple of POLL_MASK + 1, or when it has reached nextPoll.
  // With the mask 0xFFF, a count that jumps from 4095 to 4097 through a pruned move still polls at
  // 4097; nextPoll then becomes (4097 | 0xFFF) + 1 = 8192.
  if ((nodeCount & POLL_MASK) != 0 && nodeCount < nextPoll) return;
  nextPoll = (nodeCount | POLL_MASK) + 1;
  // The exception unwinds every searchNode frame at once, so no caller checks stopFlag on the way
  // out.
  if (searchDriver.poll()) {
    tree.stopFlag = 1;
    logLine(TRACE_SEARCH_ABORTED);
    throw SearchAborted{};
  }
}

void clearPv() {
  for (auto& row : tree.pv) row.fill(0);
  tree.pvLength.fill(0);
}

// Example: a root line of 5 moves loses its first two, and moves 2..4 become 0..2 with length 3. A
// line of 2 or fewer moves is emptied.
void advanceRootPv() {
  constexpr int playedPlies = 2;  // the engine's move and the reply it expected
  const int length = tree.pvLength[0];
  if (length <= playedPlies) {
    tree.pvLength[0] = 0;
    return;
  }
  for (int i = 0; i + playedPlies < length; ++i) tree.pv[0][i] = tree.pv[0][i + playedPlies];
  tree.pvLength[0] = length - playedPlies;
}

int extendMove(Move m, int accIn, bool singleReply, bool twoReplies, bool mateThreat, int& newDepth,
               bool& extended) {
  const int p = pos.ply;
  PlyState& child = tree.ply[p + 1];
  int acc = accIn;
  // The child's in-check state is cached in its ply record, so the child's inCheckHere and
  // searchNode's futility and reduction tests reuse it instead of recomputing.
  if (child.inCheck == CHECK_UNKNOWN) child.inCheck = givesCheck(m) ? IN_CHECK : NOT_IN_CHECK;
  if (child.inCheck == IN_CHECK) {
    ++stats.checkExt;
    acc += tree.ply[p].checkPath >= 1 ? CHECK_EXTENSION : CHECK_EXTENSION_FIRST;
  }
  // Two legal replies add less than one; both cases count in the same statistic.
  if (singleReply) {
    ++stats.singleExt;
    acc += SINGLE_REPLY_EXTENSION;
  } else if (twoReplies) {
    ++stats.singleExt;
    acc += TWO_REPLIES_EXTENSION;
  }
  if (mateThreat) {
    ++stats.threatExt;
    acc += THREAT_EXTENSION;
  }
  if (tree.pawnPushes && isAdvancedPawnPush(m)) {
    ++stats.pawnPushExt;
    acc += PAWN_PUSH_EXTENSION;
  }
  // Records what this move captured and where, for the child's own recapture test one ply down.
  // Non-ordinary moves clear the record so that no stale value matches.
  if (isOrdinary(m)) {
    child.capturedValue = RECAPTURE_VALUE[moveCaptured(m)];
    child.target = moveTo(m);
  } else {
    child.capturedValue = 0;
  }
  // A recapture is this ply's move taking back on the same square a piece of the same value the
  // parent's move captured; ply[p] is filled by the parent's extendMove, hence p >= 1.
  if (settings.recaptureExtension && p >= 1) {
    const PlyState& here = tree.ply[p];
    if (here.capturedValue != 0 && here.capturedValue == child.capturedValue && here.target == child.target) {
      ++stats.recapExt;
      child.capturedValue = 0;  // no chain of recaptures
      // Any int the settings file holds: summed wide, so the sum cannot overflow.
      const long long sum = static_cast<long long>(acc) + settings.recaptureExtensionSize;
      acc = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    }
  }
  // A single move gains at most one ply over the incoming accumulator, however many extensions
  // apply.
  acc = std::min(acc, accIn + ONE_PLY);
  extended = acc != accIn;
  // Whole plies move into newDepth, and the remainder carries down. Example: accIn 12 plus a first
  // check of 8 gives 20, under the cap of 28, so the child searches one ply deeper with acc 4.
  if (acc >= ONE_PLY) {
    acc -= ONE_PLY;
    ++newDepth;
  } else if (extended && newDepth == 0 && singleReply) {
    // A lone reply must not drop into the quiescence search: borrow the ply.
    acc = -ONE_PLY;
    // The acc of -ONE_PLY charges the borrowed ply against extensions further down the line.
    newDepth = 1;
  }
  return acc;
}

// Preconditions: 1 <= ply < MAX_PLY and depth >= 0. Returns a score from the side to move's view;
// cutoff returns are bounds, not exact values.
int searchNode(int depth, int alpha, int beta, int flags, int acc) {
  const int p = pos.ply;
  assert(p >= 1 && p < MAX_PLY);
  assert(depth >= 0);

  // polling
  pollPoint();

  PlyState& here = tree.ply[p];
  // checkPath is inherited from the parent and raised below only if this position is in check.
  here.checkPath = tree.ply[p - 1].checkPath;
  // Cleared first so that any early return leaves no line for the parent's updatePv to copy.
  tree.pvLength[p] = 0;
  // Stops here because the code below writes tree.ply[p + 1].
  if (p == LAST_PLY) return evaluate();

  // repetition: once inside the search is enough
  for (int i = pos.runStart[p]; i < p; ++i)
    if (pos.undo[i].keyA == pos.keyA && pos.undo[i].keyB == pos.keyB) return 0;
  // The count of reversible plies reaching the fifty-move limit scores as a draw.
  if (pos.reversible[p] >= FIFTY_MOVE_PLIES) return 0;

  if (depth == 0) {
    // The lazy cut-off returns beta itself, not the material sum.
    if (sideSum() - QUICK_CUTOFF_MARGIN > beta) return beta;
    return quiescence(alpha, beta, 1);
  }

  // table probe
  const bool pvNode = !(flags & (ZERO_WINDOW | AFTER_NULL));
  // Kept so the final store can tell an exact score (best rose above the incoming alpha) from an
  // upper bound.
  const int alphaIn = alpha;
  Move ttMove = 0;
  ++stats.hashProbes;
  // The probe writes to copies, so a hit that gives no cutoff leaves the node's own window
  // unchanged.
  int probeAlpha = alpha, probeBeta = beta;
  const int probe = ttProbe(depth, probeAlpha, probeBeta, &ttMove);
  // Checked before the followPv test, so a game-history draw applies even on the old principal
  // variation.
  if (probe == TT_GAME_HISTORY) return 0;
  // While following the previous PV, table bounds never cut, so the old line is walked to its end.
  if (!tree.followPv && probe != TT_MISS) {
    // TT_EXACT (12) contains the TT_UPPER bit (4), so exact hits also return here, with probeAlpha
    // set to the stored score.
    if (probe & TT_UPPER) {
      ++stats.hashHits;
      return probeAlpha;
    }
    if (probe & TT_LOWER) {
      ++stats.hashHits;
      return probeBeta;
    }
  }
  // A probe with TT_NO_NULL means a shallower search already failed low here.
  const bool nullAllowed = probe == TT_MISS || !(probe & TT_NO_NULL);
  bool mateThreat = probe != TT_MISS && (probe & TT_MATE_THREAT);

  const bool inCheckNow = inCheckHere();
  if (inCheckNow) here.checkPath = tree.ply[p - 1].checkPath + 1;
  if (ttMove) ++stats.hashMoves;

  // null move
  if (nullMoveAllowed(depth, beta, flags, nullAllowed)) {
    makeNullMove();
    tree.ply[p + 1].inCheck = CHECK_UNKNOWN;
    tree.ply[p + 1].capturedValue = 0;
    int v;
    // The third quiescence argument is 2 here and 1 for an ordinary depth-0 node.
    if (depth - NULL_REDUCTION <= 0) {
      v = -quiescence(-beta, 1 - beta, 2);
    } else {
      // The child keeps ZERO_WINDOW and REDUCED and gains AFTER_NULL, but loses NULL_OK, so two
      // null moves never follow each other.
      v = -searchNode(depth - NULL_REDUCTION, -beta, 1 - beta, (flags & (ZERO_WINDOW | REDUCED)) | AFTER_NULL, acc);
    }
    unmakeNullMove();
    // Passing lets the opponent mate at once: something is threatened here.
    if (v == p + 2 - MATE_SCORE) mateThreat = true;
    if (v >= beta) {
      tree.pvLength[p] = 0;
      ttStore(TT_LOWER | (mateThreat ? TT_MATE_THREAT : 0), depth, v, 0);
      // The table keeps v, but the returned score is capped at NULL_MOVE_LIMIT, so a null-move
      // cutoff never hands up a mate-range score.
      return std::min(v, NULL_MOVE_LIMIT);
    }
  }

  if (ttMove) ++stats.hashUsed;

  // internal iterative deepening
  if (!tree.followPv && ttMove == 0 && depth >= 4 && !(flags & (ZERO_WINDOW | AFTER_NULL | REDUCED))) {
    // If the reduced search fails low, it is rerun with alpha at -INFINITE_SCORE so that some
    // line, and with it a first move, is recorded at this ply.
    const int v = searchNode(depth - IID_REDUCTION, alpha, beta, flags | NULL_OK, acc);
    if (v <= alpha) searchNode(depth - IID_REDUCTION, -INFINITE_SCORE, beta, flags | NULL_OK, acc);
    // The move is taken from this ply's PV row, which only PV nodes fill; IID runs only there,
    // since ZERO_WINDOW and AFTER_NULL exclude it.
    ttMove = tree.pvLength[p] > 0 ? tree.pv[p][0] : 0;
  }

  MovePicker picker;
  bool singleReply = false, twoReplies = false;
  if (inCheckNow) {
    const int n = static_cast<int>(generateEvasions(picker.moves) - picker.moves);
    // With no evasion the side to move is mated at this ply; nearer mates give larger magnitudes.
    if (n == 0) {
      tree.pvLength[p] = 0;
      return p - MATE_SCORE;
    }
    singleReply = n == 1;
    twoReplies = n == 2;
  }
  pickerStart(picker, inCheckNow, ttMove);

  int best = -INFINITE_SCORE;
  Move bestMove = 0;
  int movesTried = 0;
  bool anyImproved = false;
  Move tried[MAX_MOVES];
  // The material does not change from move to move: asked once.
  const bool mayPrune = !pvNode && !inCheckNow && p >= 5 && enoughMaterial();
  // The futility test compares every quiet move with the same parent evaluation: worked out
  // at the first move that needs it, not once per move.
  bool parentEvaluated = false;
  // Only read once parentEvaluated is set.
  int parentEval = 0;

  while (const Move m = pickerNext(picker)) {
    tried[movesTried++] = m;
    PlyState& child = tree.ply[p + 1];
    // Reset for each move, so extendMove or the child computes the check state of this move, not
    // of the previous one.
    child.inCheck = CHECK_UNKNOWN;
    int newDepth = depth - 1;
    bool extended = false;
    int childAcc = acc;
    // Extensions stop once ply + depth reaches EXTENSION_PLY; the recapture record is cleared so
    // the child cannot match a stale value.
    if (p + depth < EXTENSION_PLY) {
      childAcc = extendMove(m, acc, singleReply, twoReplies, mateThreat, newDepth, extended);
    } else {
      child.capturedValue = 0;
    }

    // futility
    const bool prunable =
        mayPrune && !extended && isQuiet(m) && !isAdvancedPawnPush(m) && child.inCheck == NOT_IN_CHECK;
    if (prunable && settings.futilityPruning && newDepth == 0) {
      if (!parentEvaluated) {
        parentEval = evaluate();
        parentEvaluated = true;
      }
      const int e = parentEval;
      // Example: evaluation 100 against alpha 200 prunes, because 150 < 200. The skipped move
      // still counts a node and lifts best, so a fail-low returns at least the estimate.
      if (e + FUTILITY_MARGIN < alpha) {
        ++stats.futil;
        ++nodeCount;
        if (e > best) {
          best = e;
          tree.pvLength[p] = 0;
        }
        continue;
      }
    }
    if (prunable && settings.extendedFutilityPruning && (newDepth == 1 || (newDepth == 2 && p >= 6))) {
      const int s = sideSum();
      const bool deep = newDepth == 2;
      // At child depth 1 a move is skipped when sideSum + 300 < alpha; at child depth 2 (ply >= 6)
      // when sideSum + 500 < alpha.
      if (s + (deep ? DEEP_FUTILITY_MARGIN : EXTENDED_FUTILITY_MARGIN) < alpha) {
        ++(deep ? stats.efutil : stats.futil);
        ++nodeCount;
        if (s > best) {
          best = s;
          tree.pvLength[p] = 0;
        }
        continue;
      }
    }

    makeMove(m);
    // Prefetches the slot of the position just reached, before its own probe.
    ttPrefetch(pos.keyB);

    // reductions
    bool reduced = false;
    const bool quietNoCheck = child.inCheck == NOT_IN_CHECK && !inCheckNow && !extended && !isAdvancedPawnPush(m);
    // After makeMove the side to move has flipped, so -sideSum() is the mover's view. Example: at
    // depth 5, a sum of 100 with the margin of 700 stays under alpha 900, so the move loses one
    // ply.
    if (settings.marginReductions && quietNoCheck && !(flags & REDUCED) && p >= 5 && depth > 2 && !pvNode && isQuiet(m) &&
        -sideSum() + reductionMargin(depth) < alpha) {
      --newDepth;
      reduced = true;
      ++stats.reductions;
    }
    // Applies only in the quiet stage, from the fourth move tried on, at depth >= 3, to moves not
    // already extended (newDepth < depth) or margin-reduced.
    if (settings.historyReductions && !reduced && quietNoCheck && picker.stage == STAGE_QUIET && isOrdinary(m) &&
        depth >= 3 && movesTried > 3 && newDepth < depth) {
      const int h = historyScore(m);
      if (h < HISTORY_REDUCTION_LIMIT && (!pvNode || h < HISTORY_REDUCTION_LIMIT_PV)) {
        --newDepth;
        reduced = true;
        ++stats.reductions;
      }
    }

    // principal-variation search, re-searching a reduced move that looks better than expected
    int v;
    for (;;) {
      const int f = flags | (reduced ? REDUCED : 0);
      // At PV nodes, the first move that improves best gets the full window. Later moves get a
      // zero window and a full-window re-search when they beat alpha; that re-search also gives
      // back a reduced ply.
      if (pvNode && anyImproved) {
        v = -searchNode(newDepth, -alpha - 1, -alpha, f | NULL_OK | ZERO_WINDOW, childAcc);
        if (v > alpha) {
          if (reduced) {
            ++newDepth;
            reduced = false;
          }
          v = -searchNode(newDepth, -beta, -alpha, flags | NULL_OK, childAcc);
        }
      } else {
        v = -searchNode(newDepth, -beta, -alpha, f | NULL_OK, childAcc);
      }
      // A reduced move whose score beats best is searched again, one ply deeper and without the
      // REDUCED flag.
      if (!(reduced && v > best)) break;
      ++newDepth;
      reduced = false;
    }

    unmakeMove(m);

    if (v > best) {
      best = v;
      anyImproved = true;
      if (v > alpha) {
        if (pvNode) updatePv(p, m);
        alpha = v;
        bestMove = m;
        // The cutoff move earns history credit and each earlier move in tried, pruned ones
        // included, gets the tried update; movesTried - 1 leaves out the cutoff move itself.
        if (v >= beta) {
          historyCutoff(m);
          for (int i = 0; i < movesTried - 1; ++i) historyTried(tried[i]);
          ttStore(TT_LOWER | (mateThreat ? TT_MATE_THREAT : 0), depth, v, m);
          ++stats.failHighs;
          if (movesTried == 1) ++stats.failHighsFirst;
          killerUpdate(m);
          return v;
        }
      }
    }
  }

  // The picker yielded no move at all; the node scores 0.
  if (movesTried == 0) {
    tree.pvLength[p] = 0;
    return 0;
  }
  // The best move is stored even for an upper bound; it stays 0 if no move beat alpha.
  ttStore((best > alphaIn ? TT_EXACT : TT_UPPER) | (mateThreat ? TT_MATE_THREAT : 0), depth, best, bestMove);
  return best;
}

}  // namespace engine
