// Time-control state set by the controller's commands ("sd", "st", "level", "time").
#pragma once

#include <string_view>

namespace engine {

enum TimeMode { TIME_NONE = 0, TIME_FIXED_DEPTH = 1, TIME_MOVES_PER_PERIOD = 2, TIME_INCREMENTAL = 4, TIME_PER_MOVE = 8 };

struct TimeControl {
  int mode = TIME_NONE;
  int seconds = 0;         // per move ("st") or increment ("level")
  int movesPerPeriod = 0;
  int baseSeconds = 0;     // kept, not used by the budget
  int engineClock = 0;     // centiseconds
};
extern TimeControl timeControl;

// The text after "level ": moves per period, base time as minutes or minutes:seconds, and
// the increment in seconds. Missing or unreadable fields count as 0.
void parseLevel(std::string_view text);

}  // namespace engine
