// Search test helpers: the tables, quiet default settings and fixed-depth searches through
// the search's own interfaces.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "engine/base/settings.h"
#include "engine/frame/clock.h"
#include "engine/frame/controller.h"
#include "engine/frame/input.h"
#include "engine/frame/poll.h"
#include "engine/search/picker.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"
#include "test_support.h"

namespace engine::test {

constexpr int TEST_HASH_SLOTS = 1 << 18;
inline constexpr const char* MIDDLE_GAME = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";

// Default settings without the trace file, no thinking output, fixed depth, console mode.
inline void searchDefaults() {
  initTables();
  if (!ttTable && !ttAllocate(TEST_HASH_SLOTS)) std::abort();
  settings = builtinSettings();
  settings.log = 0;
  connectSearch();
  control = Controller{};
  stopPondering();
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

// Standard input replaced by a pipe that already holds what the controller "sent". The
// controller stays connected until the end of the test, so the input never ends under the
// search; restored afterwards.
class InputFromController {
 public:
  explicit InputFromController(const std::string& content) {
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    // Room for the whole text, so it can be written before anything reads it.
    if (fcntl(ends[1], F_SETPIPE_SZ, 1 << 20) < static_cast<int>(content.size())) std::abort();
    if (write(ends[1], content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
    writeEnd_ = ends[1];
    saved_ = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    inputReset();
  }
  ~InputFromController() {
    close(writeEnd_);
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    inputReset();
  }
  InputFromController(const InputFromController&) = delete;
  InputFromController& operator=(const InputFromController&) = delete;

 private:
  int writeEnd_ = -1;
  int saved_ = -1;
};

}  // namespace engine::test
