/*
 * Starts the engine and runs its console mode. startUp must succeed first: it loads the settings
 * (falling back to built-in ones), allocates the hash and pawn tables, loads the keys, clears
 * search state and sets up the start position. consoleLoop then lets the engine move whenever
 * enginesTurn says so, and otherwise hands one input line to the shared command table as
 * IN_CONSOLE. It ends at end of input or when a handler says to end, and frees the tables.
 */
#include "engine/frame/console.h"

#include "engine/base/data_files.h"
#include "engine/base/log.h"
#include "engine/base/os_console.h"
#include "engine/base/settings.h"
#include "engine/base/text.h"
#include "engine/board/keys.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/perft.h"
#include "engine/board/position.h"
#include "engine/frame/book.h"
#include "engine/frame/clock.h"
#include "engine/frame/commands.h"
#include "engine/frame/controller.h"
#include "engine/frame/input.h"
#include "engine/frame/poll.h"
#include "engine/frame/print.h"
#include "engine/frame/usage.h"
#include "engine/frame/xboard.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"
#include "engine/search/picker.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"

namespace engine {

namespace {

// The engine's move in console mode: from the book, else a search with its statistics.
// With no legal move there is nothing to play, and the engine stops playing.
void consoleEngineMove() {
  control.analysing = 0;
  stopPondering();
  control.inXboardMode = 0;
  // The book is read only before BOOK_PLY_LIMIT plies; a 0 from it, or no lookup at all, falls
  // through to the search.
  Move move = bookInReach(pos.gamePly) ? bookMove() : 0;
  if (!move) {
    Move list[MAX_MOVES];
    generateAll(list);
    // With no legal move, forceMode takes both sides from the engine, so the loop goes back to
    // reading lines instead of coming straight back here.
    if (filterLegal(list) == 0) {
      forceMode();
      return;
    }
    prepareSearch();
    iterate(control.maxDepth);
    printStatistics(elapsedSeconds());
    // An empty principal variation falls back to the first legal move in the filtered list, so a
    // move is still played.
    move = mainResult.length > 0 ? mainResult.pv[0] : list[0];
  }
  // A full history also takes both sides from the engine, so the same move is not tried again and
  // again.
  if (!playGameMove(move)) {
    std::fputs("Game history full\n", stdout);
    forceMode();
    return;
  }
  killersShift();
  printBoard();
  std::fflush(stdout);
}

}  // namespace

bool startUp() {
  if (!readSettings(dataFilePath(SETTINGS_FILE).c_str())) {
    std::fprintf(stderr, "%s not found: using built-in settings\n", SETTINGS_FILE);
    settings = builtinSettings();
  }
  // The banner counts 16 bytes per entry, so 1048576 entries print as 16777216b.
  const long long entries = hashEntries();
  // The version shares the name's line: some GUIs read a line that starts with digits and a
  // dot as a move or a thinking line.
  std::printf("%s - by Mavek\n", ENGINE_NAME_VERSION);
  std::printf("\n\n");
  std::printf("velikost hash:%lldb\n", entries * 16);
  std::printf("velikost hash pescu:%db\n", PAWN_TABLE_BANNER_BYTES);
  std::printf("\n");
  std::fflush(stdout);

  initAttackTables();
  if (!ttAllocate(static_cast<std::uint64_t>(entries))) {
    std::fprintf(stderr, "Cannot allocate the hash table of %lld bytes\n", entries * 16);
    return false;
  }
  if (!loadKeys(dataFilePath(RANDOM_FILE).c_str())) {
    std::fprintf(stderr, "%s missing or short: using built-in keys\n", RANDOM_FILE);
    useBuiltinKeys();
  }
  ttClear();
  clearPv();
  killersClear();
  buildEvalTables();
  // The hash table is already allocated at this point, so it is freed before startUp fails.
  if (!pawnTableAllocate()) {
    std::fprintf(stderr, "Cannot allocate the pawn table\n");
    ttFree();
    return false;
  }
  inputReset();
  logTruncate();
  searchClock.frequency = performanceFrequency();
  connectSearch();
  control.inXboardMode = 0;
  const bool ok = setupFromFen(START_FEN);
  (void)ok;  // the start text is always accepted
  return true;
}

void freeTables() {
  ttFree();
  pawnTableFree();
}

bool readLine(std::string& line) { return readInputLine(line, CONSOLE_LINE_BYTES - 1); }

bool consoleCommand(std::string_view line, std::FILE* out) {
  // A blank or all-blank line does nothing and flushes nothing.
  if (trimLeft(line).empty()) return true;
  if (!runCommandLine(line, IN_CONSOLE, out)) return false;
  std::fflush(out);
  return true;
}

bool perft(int maxDepth, std::string_view fen, std::FILE* out) {
  if (maxDepth > MAX_PERFT_DEPTH) return false;
  if (!setupFromFen(fen)) return false;
  nodeCount = 0;
  const std::int64_t start = performanceCounter();
  auto elapsed = [&] { return double(performanceCounter() - start) / double(performanceFrequency()); };
  std::uint64_t previous = 0, last = 0;
  for (int d = 1; d <= maxDepth; ++d) {
    last = perftTotal(d);
    // The columns are the total for depth d, its difference from depth d - 1, and whole seconds
    // times 100, with the fraction dropped first, so 2.7 seconds prints as 200.
    std::fprintf(out, "%d %llu %llu %d\n", d, static_cast<unsigned long long>(last),
                 static_cast<unsigned long long>(last - previous), static_cast<int>(elapsed()) * 100);
    std::fflush(out);
    previous = last;
  }
  // printStatistics reads nodeCount, which here is the deepest total cut to 32 bits.
  nodeCount = static_cast<std::uint32_t>(last);
  printStatistics(elapsed(), out);
  return true;
}

int consoleLoop() {
  printBoard();
  std::fflush(stdout);
  std::string line;
  for (;;) {
    if (enginesTurn()) {
      consoleEngineMove();
      continue;
    }
    if (!readLine(line)) break;  // end of input ends the program like "quit"
    if (!consoleCommand(line)) break;  // "quit", or "xboard" once its loop has ended
  }
  freeTables();
  return 0;
}

}  // namespace engine
