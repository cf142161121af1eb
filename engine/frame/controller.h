// What the controller has set, shared by the console, the xboard loop, its pollers and the
// output: the sides the engine plays, the depth limit, the post mode and the ponder state.
// Also the game position the controller sets up, which owes nothing to the searches and
// modes before it.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

constexpr int START_MAX_DEPTH = 10;
constexpr int DEEPEST_ITERATION = 62;

enum PostMode { POST_NONE = 0, POST_CONSOLE = 1, POST_XBOARD = 2 };

struct Controller {
  bool enginePlaysWhite = false;
  bool enginePlaysBlack = false;
  int maxDepth = START_MAX_DEPTH;
  int inXboardMode = 0;
  int postMode = POST_CONSOLE;
  int analysing = 0;  // an analysis pass is running (a ponder search is the root's ponder mode)
  int ponderAllowed = 0;              // "hard"; cleared by "easy" and by the ponder flow
  int ponderHit = 0;                  // the last ponder search may be played at once
  std::uint32_t lastPonderedKey = 0;  // key A where the last ponder search began
  // Thinking lines and iteration records; off while the benchmark runs.
  bool searchOutput = true;
};
extern Controller control;

// A new game position from a FEN text (see setPosition for what is refused). An accepted one
// also clears what earlier searches left (forgetSearches, the ponder mode included), a ponder
// hit and the analysing mode.
[[nodiscard]] bool setupFromFen(std::string_view fen);
// The start position, which is always accepted.
void startPosition();

// The engine plays neither side.
void forceMode();

}  // namespace engine
