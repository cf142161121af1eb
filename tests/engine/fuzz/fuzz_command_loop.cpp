// Feeds protocol text to the xboard command loop as pending input, cycle by cycle, with
// game-end checks, book look-ups and the engine's own (shallow) searches in between.
// Standard input is empty, so the loop ends when the text is used up; the logs it writes
// in the current folder are removed after each input. Analysis is left
// out: only its controller ends it, and the process tests drive it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/frame/clock.h"
#include "engine/frame/console.h"
#include "engine/frame/input.h"
#include "engine/frame/keys.h"
#include "engine/frame/movegen.h"
#include "engine/frame/position.h"
#include "engine/frame/settings.h"
#include "engine/frame/xboard.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"
#include "engine/search/picker.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"

namespace {

constexpr int HASH_ENTRIES = 1 << 12;
constexpr int MAX_CYCLES = 4096;

bool setUp() {
  using namespace engine;
  // Replies go nowhere; the loop reads nothing but the pending text.
  if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "r", stdin)) std::abort();
  settings = builtinSettings();
  settings.log = 0;
  settings.ponder = 0;  // a ponder search only ends on input
  initAttackTables();
  if (!ttAllocate(HASH_ENTRIES) || !pawnTableAllocate()) std::abort();
  useBuiltinKeys();
  ttClear();
  clearPv();
  killersClear();
  buildEvalTables();
  searchClock.frequency = performanceFrequency();
  control.searchOutput = false;
  return true;
}

// Lines whose first word is "analyze" are dropped.
std::string withoutAnalysis(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    const std::size_t word = line.find_first_not_of(" \t\r\v\f");
    if (word == std::string::npos || line.compare(word, 7, "analyze") != 0) out += line;
    at = end;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine;
  static const bool ready = setUp();
  (void)ready;
  control = Controller{};
  control.searchOutput = false;
  timeControl = TimeControl{};
  mainResult = SearchResult{};
  inputReset();
  xboardEnter();
  pendingInput = withoutAnalysis(std::string(reinterpret_cast<const char*>(data), size));
  // Searches are slow under the sanitizers: only inputs with an odd first byte let the
  // engine move, the others exercise the commands and game ends at full speed.
  const bool engineMoves = size > 0 && (data[0] & 1);
  for (int cycle = 0; cycle < MAX_CYCLES; ++cycle) {
    if (!engineMoves) control.enginePlaysWhite = control.enginePlaysBlack = false;
    // The engine's searches stay short whatever the text asked for: one iteration at most,
    // stopped at the first clock check.
    if (control.maxDepth > FIRST_ITERATION) control.maxDepth = FIRST_ITERATION;
    timeControl.mode = TIME_PER_MOVE;
    timeControl.seconds = 0;
    if (!xboardCycle()) break;
    if (!positionIsOk()) std::abort();
  }
  std::remove("logspec.txt");
  std::remove("log.txt");
  return 0;
}
