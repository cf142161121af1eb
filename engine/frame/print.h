// Console pictures: the board, the move list of "tahy" and the statistics after a search or
// a perft run.
#pragma once

#include <cstdio>

#include "engine/frame/position.h"

namespace engine {

void printBoard(std::FILE* out = stdout);
void printMoveList(const Move* list, std::FILE* out = stdout);
// Reads the node counter and the search counters; elapsed is in seconds.
void printStatistics(double elapsedSeconds, std::FILE* out = stdout);

}  // namespace engine
