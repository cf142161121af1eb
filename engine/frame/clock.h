// Time-control state set by the controller's commands ("sd", "st", "level", "time") and the
// deadline of the move being searched, which the search's poll asks about. Times are ticks of
// the monotonic performance counter.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/base/os_console.h"

namespace engine {

enum TimeMode { TIME_NONE = 0, TIME_FIXED_DEPTH = 1, TIME_MOVES_PER_PERIOD = 2, TIME_INCREMENTAL = 4, TIME_PER_MOVE = 8 };

struct TimeControl {
  int mode = TIME_NONE;
  int seconds = 0;         // per move ("st")
  int incrementMs = 0;     // "level", which may give fractions of a second
  int movesPerPeriod = 0;
  int baseSeconds = 0;     // kept, not used by the budget
  int engineClock = 0;     // centiseconds, from "time" or, until one comes, the base of "level"
  bool clockGiven = false; // a "time" has come: with no time control it counts as sudden death
  int opponentClock = 0;   // centiseconds, kept, not used by the budget
};
extern TimeControl timeControl;

struct SearchClock {
  std::int64_t frequency = performanceFrequency();  // ticks per second
  std::int64_t moveStart = 0;
  std::int64_t deadline = 0;
  std::int64_t lastChance = 0;  // no overrun goes past this: the clock, less a reserve
  int timeUp = 0;              // the running search must stop
};
extern SearchClock searchClock;

// The text after "level ": moves per period, base time as minutes or minutes:seconds, and
// the increment in seconds, fractions allowed. Missing or unreadable fields count as 0.
void parseLevel(std::string_view text);

// Milliseconds this move may take under the current mode (modes with a deadline only).
std::int64_t moveBudgetMs();
// The most a move may use by the clock: the clock less a reserve for the pipes and the
// controller's own latency (the modes that count a clock only).
std::int64_t clockLimitMs();
// Sets the move start and, in the modes that have one, the deadline; the new move's time is
// not up.
void startClock();
// Raises timeUp once the deadline has passed and no extension applies (the root's
// extensionAllowed).
void checkTime();
bool pastThreeQuarters();
double elapsedSeconds();

}  // namespace engine
