// "go" and "ponderhit" as xboard commands: the engine's game brought in line,
// the UCI clocks turned into a time control and clock updates, depth and
// move-time limits, and the start of the search. UCI pondering is simulated:
// a go ponder is only recorded, and ponderhit replays it as an ordinary go
// with the clocks corrected by the time spent pondering.
#pragma once
#include <string>

#include "adapter/runtime/periodic_caller.h"

namespace adapter {

// Sends "." while status requests are active in analysis; started and stopped
// by the ShowThinkingMove option.
extern PeriodicCaller analysisTicker;
// Ends a search at the GUI's move time; started by the first go that has one.
extern PeriodicCaller moveTimeWatch;

// The GUI's go: the engine's game brought in line and the search started, or recorded when
// it is a go ponder.
void startSearch(const std::string& line);
// The GUI's ponderhit: the recorded go ponder run as an ordinary go.
void acceptPonderhit();
// The ShowThinkingMove option (re)starts or ends the status requests of analysis.
void applyStatusRequests();
// The time control a freshly started engine is given before any go.
void sendStartingLevel();
// Sends "?" once the GUI's move time is up; called by the move-time watch.
void checkMoveTime();

void sendDepth(int depth);
void sendMoveTime(int ms);
void sendLevel(int moves, int seconds, int increment);
// "hard", or "hard\neasy" in one write; only while an engine runs.
void sendPonderMode();

}  // namespace adapter
