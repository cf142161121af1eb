// Move ordering: the staged move picker of the root and node searches, the ordering scores
// (also used by the quiescence search; captures by the static exchange, exchange.h), the
// killers and the success-ratio history. Moves are generated lazily, stage by stage, so a
// node that cuts off early never generates its quiet moves; each is checked for legality
// (legality.h) only when its turn comes.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board/position.h"

namespace engine {

enum PickerStage {
  STAGE_START = 1,
  STAGE_LISTED = 2,         // the PV move and the table move
  STAGE_GOOD_CAPTURES = 3,  // ordering score 20000 or more
  STAGE_KILLERS = 4,
  STAGE_QUIET = 5,
  STAGE_DEFERRED = 6,       // the captures that lose material
  STAGE_DONE = 7,
  STAGE_EVASIONS = 10,
};

constexpr int GOOD_CAPTURE_SCORE = 20000;
constexpr int PV_MOVE_SCORE = 30000;
constexpr int LIST_END_SCORE = -30000;
constexpr int HISTORY_SCALE = 15000;

struct MovePicker {
  Move moves[MAX_MOVES + 1];
  int scores[MAX_MOVES + 1];
  bool exact[MAX_MOVES + 1];  // captures: the score is worked out, not just a bound
  Move deferred[MAX_MOVES + 1];
  int deferredCount;
  int count;    // moves in `moves`
  int index;    // next one to look at
  int stage;
  bool inCheck;
  Move ttMove, pvMove;
  Move listed[2];
  int listedCount;
  Move killers[4];  // this ply's two, then those of two plies nearer the root
};

// In check, the caller has already generated the evasions into picker.moves.
void pickerStart(MovePicker& picker, bool inCheck, Move ttMove);
Move pickerNext(MovePicker& picker);

void scoreMoves(const Move* moves, int* scores);
// scoreMoves' score of a move off the principal variation, with exact set; for a capture whose
// score comes from the static exchange, exact is cleared and the most it can score is
// returned instead, so that an ordering can put off the exchange until it matters.
int orderingScoreBound(Move m, bool& exact);
// That exchange score.
int exchangeScore(Move m);
// Bounds for the first n captures, exact set where the bound is the score.
void scoreCapturesLazily(const Move* moves, int* scores, bool* exact, int n);
// Takes out of the first `left` captures the one a stable descending sort by score would put
// first, and returns it; 0 when that one would lose material. Most nodes cut off early, so an
// exchange is worked out only once its move could be the next one.
Move takeGoodCapture(Move* moves, int* scores, bool* exact, int& left);
// Swaps the highest-scored move of the zero-ended list to the front.
void selectBest(Move* moves, int* scores);
// Stable, descending.
void sortByScore(Move* moves, int* scores);

struct KillerSlot {
  Move move[2];
  int count[2];
};
extern std::array<KillerSlot, MAX_PLY + 2> killers;
void killersClear();
// After a game move the killers of ply p + 2 serve at ply p.
void killersShift();
void killerUpdate(Move move);

// Good and tried counters by (piece slot, target square).
constexpr int HISTORY_SLOTS = 768;
extern std::array<std::uint16_t, HISTORY_SLOTS> historyGoodCount, historyTriedCount;
void historyReset();
void historyCutoff(Move move);
void historyTried(Move move);
int historyScore(Move move);

}  // namespace engine
