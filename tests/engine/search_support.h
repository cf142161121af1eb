// Search test helpers: the tables, quiet default settings and fixed-depth searches through
// the search's own interfaces.
#pragma once

#include "engine/frame/clock.h"
#include "engine/frame/console.h"
#include "engine/frame/input.h"
#include "engine/frame/poll.h"
#include "engine/frame/settings.h"
#include "engine/search/picker.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"
#include "test_support.h"

namespace engine::test {

constexpr int TEST_HASH_SLOTS = 1 << 18;

// Default settings without the trace file, no thinking output, fixed depth, console mode.
inline void searchDefaults() {
  initTables();
  if (!ttTable && !ttAllocate(TEST_HASH_SLOTS)) std::abort();
  settings = builtinSettings();
  settings.log = 0;
  control = Controller{};
  control.searchOutput = false;
  timeControl = TimeControl{};
  timeControl.mode = TIME_FIXED_DEPTH;
  searchClock.timeUp = 0;
  polled = PollResults{};
  inputReset();
}

// Sets fen up (a fresh game) and searches it to depth.
inline const SearchResult& searchTo(const std::string& fen, int depth) {
  searchDefaults();
  setup(fen);
  clearPv();
  prepareSearch();
  iterate(depth);
  return mainResult;
}

inline bool isCheckmate() { return inCheck() && legalMoves().empty(); }

}  // namespace engine::test
