// Start-up and the interactive console mode that runs until "xboard" or "quit". The
// controller state it sets (who the engine plays, the depth limit) carries over into the
// later protocol loop.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/board/perft.h"

namespace engine {

constexpr int CONSOLE_LINE_BYTES = 256;

// Settings, banner, tables, keys, start position. False (with a message on stderr) when the
// tables cannot be allocated.
[[nodiscard]] bool startUp();
void freeTables();

// Reads one line of standard input (through the shared pending input) of at most
// CONSOLE_LINE_BYTES - 1 characters, without its line end; the rest of a longer line is read
// and dropped. False at end of input.
bool readLine(std::string& line);

// Runs one console command line. Returns false when the program is to end: after "quit", or
// after "xboard" once the xboard loop it hands over to has ended.
bool consoleCommand(std::string_view line, std::FILE* out = stdout);

// "perft": sets up fen (the game position stays replaced), then for d = 1..maxDepth prints
// "d total leaves centiseconds" and finally the statistics. False, with nothing printed and
// the position unchanged, when fen is refused or maxDepth is beyond MAX_PERFT_DEPTH.
bool perft(int maxDepth, std::string_view fen = PERFT_FEN, std::FILE* out = stdout);

// The console loop; returns the exit status.
int consoleLoop();

}  // namespace engine
