// The xboard protocol loop: game-end detection and its result lines, the engine's own move
// (from the book, a ponder hit or a search), pondering on the expected reply and analysis;
// the commands themselves are in the command table (commands.h). Protocol replies go through
// the buffered stream and are flushed at the top of every cycle and after each reply.
#pragma once

#include <string_view>

#include "engine/frame/version.h"

namespace engine {

constexpr int XBOARD_LINE_BYTES = 255;

inline constexpr const char* FEATURE_LINE =
    "feature ping=1 setboard=1 analyze=1 playother=0 san=0 usermove=0 time=1 draw=0 reuse=1 "
    "myname=\"" ZELVIK_NAME_VERSION "\" colors=0 pause=0 done=1\n";

enum GameEnd {
  GAME_GOES_ON = 0,
  DRAW_FIFTY,
  DRAW_REPETITION,
  DRAW_MATERIAL,
  WHITE_MATES,
  BLACK_MATES,
  STALEMATE,
};

// The state of the current game, checked in the fixed order fifty moves, repetition,
// insufficient material, mate or stalemate; draws only when drawsCount.
GameEnd gameEnd(bool drawsCount);

// Prints the lines of a finished game, then sets up the start position in force mode.
// False while the game goes on.
bool reportGameEnd();

bool enginesTurn();

// Sets up the state the loop starts from ("\n" printed, no thinking output, start position,
// force mode).
void xboardEnter();
// Runs one command line. False when the loop is to end.
bool xboardCommand(std::string_view line);
// One cycle of the loop: game-end checks, the engine's move or pondering while nothing is
// pending, then the next command. False on "quit" or at the end of input.
bool xboardCycle();
// The loop itself; returns on "quit" or at the end of input.
void xboardLoop();

// "analyze": analysis passes until "exit", "force", a settled mate or the end of input, the
// controller's commands taken between passes.
void analyse();

}  // namespace engine
