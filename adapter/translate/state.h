// The translation state shared by the GUI side (position, go, stop,
// ponderhit) and the engine side (output translation). The two reader
// threads hand over by polling the search state, so every scalar another
// thread reads is atomic; the games, boards and move records are touched
// only under `lock`, which no one holds while waiting for the other side.
// Lock order: this lock first, then the write locks of the line writers.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "adapter/runtime/tick_timer.h"
#include "adapter/translate/board.h"

namespace adapter {

enum SearchState { SEARCH_IDLE = 0, SEARCH_THINKING = 1, SEARCH_PONDERING = 2, SEARCH_ANALYSING = 3 };

struct TimeControl {
  int moves = 0;
  int minutes = 5;
  int increment = 0;
};

// A tick timer with the clock value it was started for.
struct BudgetClock {
  TickTimer timer;
  std::atomic<int> budget{0};

  void restart(int value) {
    budget = value;
    timer.start();
  }
  void halt(int value) {
    timer.stop();
    budget = value;
  }
  // What is left of the budget, 0 when used up.
  int remaining() const {
    const long long left = static_cast<long long>(budget) - static_cast<long long>(timer.elapsed());
    return left > 0 ? static_cast<int>(left) : 0;
  }
};

struct TranslationState {
  TranslationState() { RequestedGame.start.setFromFen(START_FEN); }

  std::mutex lock;

  // Guarded by lock.
  GameRecord RequestedGame;
  GameRecord EngineGame;
  Board translationBoard;
  MoveRecord pvFirst;
  MoveRecord pvSecond;
  MoveRecord hintMove;
  MoveRecord ponderMove;
  TimeControl lastLevel;
  // The GUI's searchmoves, those legal in its position; kept across ponderhit.
  MoveList searchMoves;
  // The moves sent by the last go, as the engine saw them: an engine that
  // refuses one names it.
  std::vector<std::string> sentMoveTexts;
  // A go infinite is answered only after stop: an answer that comes before
  // (the engine moved or claimed a result) waits here.
  bool holdForStop = false;
  std::string heldBestmove;

  std::atomic<int> searchState{SEARCH_IDLE};
  std::atomic<bool> searchActive{false};
  std::atomic<bool> stopMove{false};
  std::atomic<bool> engineResigned{false};
  // "exit" left the engine in force mode: a move alone no longer starts it.
  std::atomic<bool> engineInForce{false};
  // The adapter answered a search the engine may still be running: its late
  // move must not answer the next one.
  std::atomic<bool> engineMayBeThinking{false};
  // The search was started by an explicit command, not by the GUI's move.
  std::atomic<bool> explicitStart{false};
  // Moves are discarded until "pong" with this number arrives; 0 none.
  std::atomic<int> awaitingPong{0};
  std::atomic<int> lastPing{0};
  std::atomic<bool> ponderKnown{false};
  // The engine's last move ended its game by the rules.
  std::atomic<bool> moveEndedGame{false};
  // 0 off, 1 armed, 2 active: the analysis ticker sends "." while 2.
  std::atomic<int> statusRequests{0};
  std::atomic<int> lastScore{1};
  std::atomic<int> lastDepth{1};

  std::atomic<int> ownTime{-1};
  std::atomic<int> opponentTime{-1};
  std::atomic<int> savedMovesToGo{-1};
  std::atomic<int> savedWinc{-1};
  std::atomic<int> savedBinc{-1};
  std::atomic<int> savedMoveTime{-1};
  // The GUI's move time of the running search; the adapter sends "?" when it
  // is up, since the engine's "st" is in whole seconds. -1 none.
  std::atomic<int> moveTimeLimit{-1};
  // Past this many ms of the search with "?" unanswered (an engine that reads no input while
  // it searches), the adapter answers itself, in the GUI's time. -1 none.
  std::atomic<int> answerByMs{-1};
  // An earlier go sent "st" or "sd", or no clocks: the next go with clocks
  // sends its time control again.
  std::atomic<bool> limitInForce{false};
  std::atomic<int> requestedDepth{-1};
  BudgetClock engineClock;
  BudgetClock ponderClock;

  std::atomic<bool> featureSan{false};
  std::atomic<bool> featureUsermove{false};
  std::atomic<bool> featureTime{true};
  std::atomic<bool> featureColors{true};
  std::atomic<bool> featurePing{false};
  // The engine said done=0 and has not yet said done=1.
  std::atomic<bool> waitForDone{false};
};

extern TranslationState ts;

// Empties the variation; with full, score and depth start afresh.
// Caller holds ts.lock.
void resetThinking(bool full);

void ResetTranslationState();

}  // namespace adapter
