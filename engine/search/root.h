// The search from the root: the iterative-deepening driver, the per-iteration wrapper that
// snapshots the position and is the one place where an aborted search lands, and the root
// move loop that publishes the principal variation and has the driver show it. Also what
// every search starts with, what a new position clears, and the ponder mode.
#pragma once

#include <array>

#include "engine/board/position.h"

namespace engine {

constexpr int FIRST_ITERATION = 4;

struct SearchResult {
  std::array<Move, MAX_PLY> pv;
  int length;
  int score;
  int depth;
};
// The main search's result; while pondering the root publishes into ponderResult instead.
extern SearchResult mainResult, ponderResult;

struct RootState {
  int iterationDepth;
  int previousScore;     // of the last iteration whose score did not ask for more time
  int extensionAllowed;  // the score is dropping: the search asks the clock for more time
};
extern RootState rootState;

// Counters, killers, history, pawn table, clock, game-history entries and the game stage: run
// before every search, ponder search and analysis pass.
void prepareSearch();

// Iterations 4, 5, ... up to maxDepth, until one is abandoned. The move to play is then the
// first of mainResult's variation; when the first iteration was abandoned before any root
// move was done, that is the table's move for the root if legal, else the first legal move.
void iterate(int maxDepth);
// One iteration; position and ply are restored afterwards whether it finished or not.
void thinkIteration(int depth);
int rootSearch(int depth);

// Ponder mode: the searches run on the opponent's time, in the position after the reply the
// engine expects, and publish into ponderResult; the frame's poller reads input the ponder way
// and leaves the clock alone. The ponder flow starts it for its search and stops it once the
// opponent's move is in; "easy", the console's own move and a new position stop it too.
void startPondering();
void stopPondering();
bool isPondering();

// The result being published to: ponderResult while pondering, else mainResult.
SearchResult& publishedResult();

// A new position owes nothing to earlier searches: clears the transposition and pawn tables,
// the principal-variation table, the main and ponder results, the killers and the ponder
// mode, so that nothing of theirs may steer or answer for the next search.
void forgetSearches();

}  // namespace engine
