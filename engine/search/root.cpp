#include "engine/search/root.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/base/settings.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/search/driver.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"
#include "engine/search/picker.h"
#include "engine/search/search.h"
#include "engine/search/stats.h"
#include "engine/search/tt.h"

namespace engine {

SearchResult mainResult{}, ponderResult{};
RootState rootState{FIRST_ITERATION, -INFINITE_SCORE, 0};

namespace {

constexpr int NO_TARGET = 128;
constexpr int NEAR_EVEN = 100;        // scores within this count as an even game
constexpr int SMALL_DROP = 15;        // a drop that asks for more time in an even game
constexpr int LARGE_DROP = 25;        // a drop that asks for more time in any game
constexpr int PAWN_PUSH_STAGE = 2;    // the push extension pays from the middle game on

bool ponderMode = false;

// The position as an iteration found it: an abort leaves it mid-tree. The game history is
// left out, as no search move writes it, and it is most of the position's size.
class IterationSnapshot {
 public:
  void take() {
    std::memcpy(head_, bytes(), HISTORY_START);
    std::memcpy(tail_, bytes() + HISTORY_END, TAIL_BYTES);
  }
  void restore() const {
    std::memcpy(bytes(), head_, HISTORY_START);
    std::memcpy(bytes() + HISTORY_END, tail_, TAIL_BYTES);
  }

 private:
  static_assert(std::is_trivially_copyable_v<Position> && std::is_standard_layout_v<Position>);
  static constexpr std::size_t HISTORY_START = offsetof(Position, history);
  static constexpr std::size_t HISTORY_END = HISTORY_START + sizeof(Position::history);
  static constexpr std::size_t TAIL_BYTES = sizeof(Position) - HISTORY_END;
  static unsigned char* bytes() { return reinterpret_cast<unsigned char*>(&pos); }

  alignas(Position) unsigned char head_[HISTORY_START];
  unsigned char tail_[TAIL_BYTES];
};
IterationSnapshot snapshot;

// More time while the running iteration falls behind the last completed one.
void extensionBookkeeping(int v, bool firstMove) {
  const int prev = rootState.previousScore;
  const bool even = prev > -NEAR_EVEN && prev < NEAR_EVEN;
  int& allowed = rootState.extensionAllowed;
  if (!allowed) {
    if (firstMove && ((v + SMALL_DROP <= prev && even) || v + LARGE_DROP <= prev)) allowed = 1;
  } else if ((v + SMALL_DROP >= prev && even) || v + LARGE_DROP >= prev) {
    allowed = 0;
  }
}

void publish(int score) {
  SearchResult& r = publishedResult();
  r.length = tree.pvLength[0];
  for (int i = 0; i < r.length; ++i) r.pv[i] = tree.pv[0][i];
  r.score = score;
  r.depth = rootState.iterationDepth;
}

// When the very first iteration was stopped before any root move was done, the controller
// still gets a legal move rather than whatever the last search left behind: the table's
// move for the root, which an earlier search or ponder search judged best, when it is legal
// here, else the first legal move.
void publishFallbackMove() {
  Move list[MAX_MOVES];
  generateAll(list);
  if (filterLegal(list) == 0) return;
  const Move stored = ttStoredMove();
  Move chosen = list[0];
  for (const Move* m = list; *m; ++m)
    if (*m == stored) chosen = stored;
  mainResult.pv[0] = chosen;
  mainResult.length = 1;
  mainResult.score = 0;
  mainResult.depth = 0;
}

}  // namespace

void prepareSearch() {
  nodeCount = 0;
  restartPolling();
  stats = SearchStats{};
  rootState.previousScore = -INFINITE_SCORE;
  rootState.extensionAllowed = 0;

  pawnTableClear();
  killersClear();
  historyReset();

  searchDriver.startClock();

  if (settings.clearTablesEachSearch) {
    ttClear();
    pawnTableClear();
  }
  ttMarkGameHistory();
  tree.pawnPushes = gamePhase() > PAWN_PUSH_STAGE;
}

void iterate(int maxDepth) {
  mainResult = SearchResult{};
  int depth = FIRST_ITERATION;
  do {
    thinkIteration(depth);
    ++depth;
  } while (depth <= maxDepth && !tree.stopFlag);
  if (mainResult.length == 0) publishFallbackMove();
}

void thinkIteration(int depth) {
  startAtRoot();
  tree.followPv = true;
  rootState.iterationDepth = depth;
  tree.stopFlag = 0;

  PlyState& root = tree.ply[0];
  root.capturedValue = 0;
  root.target = NO_TARGET;
  root.checkPath = 0;

  snapshot.take();
  try {
    rootSearch(depth);
  } catch (const SearchAborted&) {
    // The stop flag is set; the unfinished moves of this iteration are lost.
  }
  snapshot.restore();
}

int rootSearch(int depth) {
  int probeAlpha = -INFINITE_SCORE, probeBeta = INFINITE_SCORE;
  const int probe = ttProbe(depth, probeAlpha, probeBeta, nullptr);
  const bool mateThreat = probe != TT_MISS && (probe & TT_MATE_THREAT);

  PlyState& root = tree.ply[0];
  const bool inCheckNow = inCheck();
  root.inCheck = inCheckNow ? IN_CHECK : NOT_IN_CHECK;
  root.checkPath = inCheckNow ? 1 : 0;

  MovePicker picker;
  bool singleReply = false, twoReplies = false;
  if (inCheckNow) {
    const int n = static_cast<int>(generateEvasions(picker.moves) - picker.moves);
    singleReply = n == 1;
    twoReplies = n == 2;
  }
  pickerStart(picker, inCheckNow, 0);

  int alpha = -INFINITE_SCORE, best = -INFINITE_SCORE;
  Move bestMove = 0;
  int movesSearched = 0;
  bool pvFound = false;
  const int extensionOnEntry = rootState.extensionAllowed;

  while (const Move m = pickerNext(picker)) {
    tree.ply[1].inCheck = CHECK_UNKNOWN;
    int newDepth = depth - 1;
    int childAcc = 0;
    bool extended = false;
    if (depth < EXTENSION_PLY) childAcc = extendMove(m, 0, singleReply, twoReplies, mateThreat, newDepth, extended);
    else tree.ply[1].capturedValue = 0;

    makeMove(m);
    ++movesSearched;
    int v;
    if (pvFound) {
      v = -searchNode(newDepth, -alpha - 1, -alpha, NULL_OK | ZERO_WINDOW, childAcc);
      if (v > alpha) v = -searchNode(newDepth, -INFINITE_SCORE, -alpha, NULL_OK, childAcc);
    } else {
      v = -searchNode(newDepth, -INFINITE_SCORE, -alpha, NULL_OK, childAcc);
    }
    unmakeMove(m);

    if (v > best) {
      extensionBookkeeping(v, movesSearched == 1);
      best = v;
      if (v > alpha) {
        updatePv(0, m);
        bestMove = m;
        pvFound = true;
        alpha = v;
        publish(v);
        searchDriver.thinking(false);
      }
    }
  }

  if (movesSearched == 0) return 0;
  if (!rootState.extensionAllowed) rootState.previousScore = best;
  if (extensionOnEntry && rootState.extensionAllowed) rootState.extensionAllowed = 0;
  ttStore(TT_EXACT, depth, best, bestMove);
  searchDriver.thinking(true);
  return best;
}

void startPondering() { ponderMode = true; }
void stopPondering() { ponderMode = false; }
bool isPondering() { return ponderMode; }

SearchResult& publishedResult() { return ponderMode ? ponderResult : mainResult; }

void forgetSearches() {
  ttClear();
  pawnTableClear();
  clearPv();
  mainResult = SearchResult{};
  ponderResult = SearchResult{};
  killersClear();
  stopPondering();
}

}  // namespace engine
