/*
 * Hands out a node's moves one at a time in stages: the previous iteration's PV move and the
 * transposition move, captures that do not lose, killers, quiet moves by history, and last the
 * losing captures. MovePicker holds the stage, a working list with scores and a cursor, and the
 * moves already returned early, which later stages skip. Capture scores start as cheap bounds and
 * get a static exchange only when a bound would decide the next pick. Killer slots and history
 * counters are global tables that the search fills through killerUpdate, historyCutoff and
 * historyTried.
 */
#include "engine/search/picker.h"

#include <algorithm>
#include <cassert>

#include "engine/board/movegen.h"
#include "engine/search/exchange.h"
#include "engine/search/legality.h"
#include "engine/search/search.h"

namespace engine {

std::array<KillerSlot, MAX_PLY + 2> killers{};
std::array<std::uint16_t, HISTORY_SLOTS> historyGoodCount{}, historyTriedCount{};

namespace {

// Reaching this tried count halves both counts, keeping their ratio inside uint16: 15000 and 3001
// become 7500 and 1501.
constexpr int HISTORY_HALVING = 15000;
constexpr int CASTLING_SCORE = 19994;
constexpr int QUEEN_PROMOTION_BONUS = 20001;
constexpr int UNDER_PROMOTION_BONUS = 19995;

int historyIndex(Move m) {
  const int piece = movePiece(m);
  // Skips the EMPTY code, so the piece codes on both sides of it fill consecutive blocks of 64
  // squares.
  const int slot = piece < EMPTY ? piece : piece - 1;
  const int to = moveTo(m);
  return slot * 64 + rankOf(to) * 8 + fileOf(to);
}

bool isListedOrKiller(const MovePicker& mp, Move m) {
  if (m == mp.pvMove || m == mp.ttMove) return true;
  for (Move k : mp.killers)
    if (k && m == k) return true;
  return false;
}

void loadList(MovePicker& mp, Move* (*generator)(Move*)) {
  // scoreMoves reads up to a zero move, so the generator must leave one after its last move.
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
  // In check the caller has already put the evasions into mp.moves, ending in a zero move; here
  // they are only counted and scored.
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
  // Killers from two plies back join from ply 3 on; one equal to a killer of this ply is stored as
  // zero.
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
  // followPv is cleared on every call and set again only when this node's PV move passes, so it
  // reaches the next ply only along the previous PV.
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
      // Neither listed move comes from this node's generator, so both must pass the semi-legal and
      // legal tests; the transposition move is listed only when it differs from the PV move.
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
      // takeGoodCapture removes each capture it returns, so once it returns zero, mp.count covers
      // only the losing captures.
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
      // Killers reuse the move buffer now that the captures are copied out.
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
        // Moves already returned as PV, transposition or killer moves are skipped.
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
    // Finding the PV move sets followPv again for the child node.
    if (pvm && m == pvm) {
      score = PV_MOVE_SCORE;
      tree.followPv = true;
    } else if (isOrdinary(m) && moveCaptured(m) != EMPTY) {
      score = PIECE_VALUE[moveCaptured(m)] - PIECE_VALUE[movePiece(m)] + GOOD_CAPTURE_SCORE;
      // A capture that does not gain by piece value, such as rook takes pawn (100 - 500), is
      // scored by the exchange; knight takes rook keeps 500 - 300 = 200 above GOOD_CAPTURE_SCORE.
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
  // Same cases and values as scoreMoves, without the PV test; a capture that does not gain by
  // value returns a bound and exact = false.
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
    // A leading bound is replaced by the real score, and the scan runs again because another move
    // may now lead.
    if (!exact[bestIndex]) {
      // Its bound led: the real score decides, and the choice is made again.
      scores[bestIndex] = exchangeScore(moves[bestIndex]);
      exact[bestIndex] = true;
      continue;
    }
    // A capture netting exactly zero still counts as good; a negative best ends the stage and
    // leaves the rest in the list.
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
  // The strict comparison keeps the earliest of equal scores; the scan stops at the zero move.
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
  // A stable bubble sort with the highest score first; each pass settles the last place, so n
  // shrinks.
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

void killersClear() { killers.fill(KillerSlot{}); }

void killersShift() {
  // Each slot takes the one two plies deeper, so killers stored for ply p + 2 now serve ply p; the
  // top two slots are emptied.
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
    // A new killer replaces the slot with fewer hits, or slot 0 on a tie: counts {3, 1} replace
    // slot 1, counts {2, 2} replace slot 0.
    const int replace = k.count[1] < k.count[0] ? 1 : 0;
    k.move[replace] = m;
    k.count[replace] = 0;
  }
}

void historyReset() {
  // With both counts starting at 1, an untried move scores HISTORY_SCALE.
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
  // Only quiet ordinary moves are counted; a cutoff counts both as good and as tried.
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
  // Good over tried, scaled: 30 cutoffs in 120 tries give HISTORY_SCALE / 4, and a zero tried
  // count reads as full scale.
  return tried ? historyGoodCount[index] * HISTORY_SCALE / tried : HISTORY_SCALE;
}

}  // namespace engine
