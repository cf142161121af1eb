// The clock a game is played at, as the match tool reads it and as xboard's "level" says it.
#pragma once

#include <string>

namespace product {

struct TimeControl {
  int baseMs = 10000;
  int incMs = 100;
  int movesPerPeriod = 0;  // when set, baseMs is added after every that many moves of a player, no increment
};

// "SECONDS+INCREMENT" (10+0.1, 60) or "MOVES/SECONDS" (40/10), as the match
// tool takes it; false when the text does not read.
bool parseTimeControl(const std::string& text, TimeControl& out);

// The xboard "level" line of a time control ("level 0 0:10 0.1", "level 40 5 0");
// empty when the base time is not whole seconds, which "level" cannot say.
std::string xboardLevel(const TimeControl& tc);

// The clock after a player's move: the increment, or the next period's time once the
// player has made the period's moves (`moved` counts them).
void creditClock(int& clockMs, int& moved, const TimeControl& tc);

}  // namespace product
