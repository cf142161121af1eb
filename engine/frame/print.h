// Console pictures (the board, the move list of "tahy", the statistics after a search or a
// perft run), the search's own output (the thinking line and the iteration record) and the
// position record of "log.txt".
#pragma once

#include <cstdio>

#include "engine/board/position.h"

namespace engine {

void printBoard(std::FILE* out = stdout);
void printMoveList(const Move* list, std::FILE* out = stdout);
// Reads the node counter and the search counters; elapsed is in seconds.
void printStatistics(double elapsedSeconds, std::FILE* out = stdout);

// The thinking line of the published result, in the form the post mode asks for (always the
// ponder form while pondering). The console form marks a completed iteration with "-> ".
void printThinking(bool arrow);
// Appends the same line to "log.txt", whatever the log setting, and flushes standard output.
void logIteration();
// The position as a FEN-like line without move counters, appended to "log.txt" whatever the
// setting.
void logPosition();

}  // namespace engine
