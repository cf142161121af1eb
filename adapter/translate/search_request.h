// Time controls, limits and the pondering switch as xboard commands.
#pragma once

namespace adapter {

void sendDepth(int depth);
void sendMoveTime(int ms);
void sendLevel(int moves, int seconds, int increment);
// "hard", or "hard\neasy" in one write; only while an engine runs.
void sendPonderMode();

}  // namespace adapter
