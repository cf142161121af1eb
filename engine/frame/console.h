// Start-up and the interactive console mode that runs until "xboard" or "quit". The
// controller state here (who the engine plays, the depth limit) is shared with the later
// protocol loop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

constexpr int START_MAX_DEPTH = 10;
constexpr int DEEPEST_ITERATION = 62;
constexpr int CONSOLE_LINE_BYTES = 256;

enum PostMode { POST_NONE = 0, POST_CONSOLE = 1, POST_XBOARD = 2 };

struct Controller {
  bool enginePlaysWhite = false;
  bool enginePlaysBlack = false;
  int maxDepth = START_MAX_DEPTH;
  int inXboardMode = 0;
  int postMode = POST_CONSOLE;
  int pondering = 0;  // a ponder search is running
  int analysing = 0;  // an analysis pass is running
  int ponderAllowed = 0;              // "hard"; cleared by "easy" and by the ponder flow
  int ponderHit = 0;                  // the last ponder search may be played at once
  std::uint32_t lastPonderedKey = 0;  // key A where the last ponder search began
  // Thinking lines and iteration records; off while the benchmark runs.
  bool searchOutput = true;
};
extern Controller control;

// Settings, banner, tables, keys, start position. False (with a message on stderr) when the
// tables cannot be allocated.
[[nodiscard]] bool startUp();
void freeTables();

// Reads one line of standard input (through the shared pending input) of at most
// CONSOLE_LINE_BYTES - 1 characters, without its line end; the rest of a longer line is read
// and dropped. False at end of input.
bool readLine(std::string& line);

// Runs one console command line. Returns false when the program is to end.
bool consoleCommand(std::string_view line, std::FILE* out = stdout);

// The console loop; returns the exit status.
int consoleLoop();

}  // namespace engine
