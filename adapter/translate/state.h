// The translation state shared by the GUI side (position, go, stop,
// ponderhit, quit) and the engine side (output translation), owned by this
// layer: the uci layer only dispatches to translate's functions. The two
// reader threads hand over by polling the search's state, so every scalar
// another thread reads is atomic; the games, boards and move records are
// touched only under `lock`, which no one holds while waiting for the other
// side. Lock order: this lock first, then the write locks of the line writers.
//
// The state comes in records, each with its defaults as member initialisers
// and a reset() that assigns them back, so a new field is written once.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "adapter/runtime/tick_timer.h"
#include "adapter/translate/board.h"

namespace adapter {

enum SearchState { SEARCH_IDLE = 0, SEARCH_THINKING = 1, SEARCH_PONDERING = 2, SEARCH_ANALYSING = 3 };

// The engine's status reports in analysis: requested by the ShowThinkingMove option, sent
// for (".") once the engine's first thinking line shows it is at work.
enum class StatusRequests { OFF, ARMED, ACTIVE };

// An atomic that copies by value, so that a record of them resets by assignment from its
// defaults, each field stored atomically as before (another thread may read it meanwhile).
template <typename T>
struct Atomic : std::atomic<T> {
  using std::atomic<T>::atomic;
  using std::atomic<T>::operator=;
  Atomic(const Atomic& other) : std::atomic<T>(other.load()) {}
  Atomic& operator=(const Atomic& other) {
    this->store(other.load());
    return *this;
  }
};

struct TimeControl {
  int moves = 0;
  int minutes = 5;
  int increment = 0;
};

// A tick timer with the clock value it was started for.
struct BudgetClock {
  TickTimer timer;
  Atomic<int> budget{0};

  BudgetClock() = default;
  BudgetClock(const BudgetClock& other) : budget(other.budget.load()) {}
  // Assignment halts the clock at the other's budget: how a record of clocks resets.
  BudgetClock& operator=(const BudgetClock& other) {
    halt(other.budget);
    return *this;
  }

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

// The GUI's game and the engine's, and what a go sent of them. Guarded by lock.
struct GameSync {
  GameSync() { requested.start.setFromFen(START_FEN); }
  void reset() { *this = GameSync{}; }

  // The game of the GUI's last position.
  GameRecord requested;
  // The game as the engine was told it.
  GameRecord engine;
  // Where the engine's lines are read, in its game.
  Board board;
  // The GUI's searchmoves, those legal in its position; kept across ponderhit.
  MoveList searchMoves;
  // The moves sent by the last go, as the engine saw them: an engine that
  // refuses one names it.
  std::vector<std::string> sentMoveTexts;
};

// The running search, and the engine's relation to it.
struct SearchRun {
  void reset() { *this = SearchRun{}; }

  Atomic<int> state{SEARCH_IDLE};
  Atomic<bool> active{false};
  // The engine's next move answers a "?" of a new game's set-up: it is discarded.
  Atomic<bool> stopMove{false};
  Atomic<bool> engineResigned{false};
  // "exit" left the engine in force mode: a move alone no longer starts it.
  Atomic<bool> engineInForce{false};
  // The adapter answered a search the engine may still be running: its late
  // move must not answer the next one.
  Atomic<bool> engineMayBeThinking{false};
  // The search was started by an explicit command, not by the GUI's move.
  Atomic<bool> explicitStart{false};
  // Moves are discarded until "pong" with this number arrives; 0 none.
  Atomic<int> awaitingPong{0};
  Atomic<int> lastPing{0};
  // The engine's last move ended its game by the rules.
  Atomic<bool> moveEndedGame{false};
  Atomic<StatusRequests> statusRequests{StatusRequests::OFF};
  // Guarded by lock. A go infinite is answered only after stop: an answer that
  // comes before (the engine moved or claimed a result) waits here.
  bool holdForStop = false;
  std::string heldBestmove;
};

// What the engine's thinking showed of the search.
struct Thinking {
  void reset() { *this = Thinking{}; }
  // Empties the variation; with full, score and depth start afresh. Caller holds ts.lock.
  void clearVariation(bool full);

  // Guarded by lock.
  MoveRecord pvFirst;
  MoveRecord pvSecond;
  MoveRecord hintMove;
  MoveRecord ponderMove;
  // The engine ponders the reply the adapter vouched for.
  Atomic<bool> ponderKnown{false};
  Atomic<int> lastScore{1};
  Atomic<int> lastDepth{1};
};

// The GUI's clocks and limits as the engine was given them.
struct Clocks {
  void reset() { *this = Clocks{}; }

  // Guarded by lock: the time control last sent.
  TimeControl lastLevel;
  Atomic<int> ownTime{-1};
  Atomic<int> opponentTime{-1};
  // What a go ponder asked for, replayed by ponderhit.
  Atomic<int> savedMovesToGo{-1};
  Atomic<int> savedWinc{-1};
  Atomic<int> savedBinc{-1};
  Atomic<int> savedMoveTime{-1};
  // The GUI's move time of the running search; the adapter sends "?" when it
  // is up, since the engine's "st" is in whole seconds. -1 none.
  Atomic<int> moveTimeLimit{-1};
  // Past this many ms of the search with "?" unanswered (an engine that reads no input while
  // it searches), the adapter answers itself, in the GUI's time. -1 none.
  Atomic<int> answerByMs{-1};
  // An earlier go sent "st" or "sd", or no clocks: the next go with clocks
  // sends its time control again.
  Atomic<bool> limitInForce{false};
  Atomic<int> requestedDepth{-1};
  BudgetClock engine;
  BudgetClock ponder;
};

// What the engine's feature line announced.
struct EngineFeatures {
  void reset() { *this = EngineFeatures{}; }

  Atomic<bool> san{false};
  Atomic<bool> usermove{false};
  Atomic<bool> time{true};
  Atomic<bool> colors{true};
  Atomic<bool> ping{false};
  // The engine said done=0 and has not yet said done=1.
  Atomic<bool> waitForDone{false};
};

struct TranslationState {
  std::mutex lock;
  GameSync game;
  SearchRun search;
  Thinking thinking;
  Clocks clocks;
  EngineFeatures features;

  // Every record back to its defaults, under the lock.
  void reset();
};

extern TranslationState ts;

}  // namespace adapter
