// Engine output of any shape through the output translator and the feature
// handler, in every search state, with the games kept consistent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "adapter/runtime/log.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/features.h"
#include "adapter/translate/position.h"
#include "adapter/translate/state.h"
#include "adapter/uci/options.h"

using namespace adapter;

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool QUIET = [] {
    dropLogBuffer();
    setGuiOutput(-1);
    return true;
  }();
  (void)QUIET;
  if (size < 2) return 0;
  // The first two bytes choose the state and the options the lines meet; feature lines of
  // the input before may have changed others.
  resetOptions();
  ts.reset();
  ts.search.active = (data[0] & 1) != 0;
  ts.search.state = (data[0] >> 1) & 3;
  ts.clocks.requestedDepth = (data[0] & 8) ? 3 : -1;
  opt.WhiteScore = (data[0] & 16) != 0;
  opt.SimulateHint = (data[0] & 32) != 0;
  opt.MateScore = (data[1] & 1) ? 32000 : 0;
  opt.Noise = (data[1] >> 1) & 7;
  takePosition((data[1] & 16) ? "position startpos moves e2e4 e7e5 g1f3"
                                : "position fen r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6");
  {
    std::lock_guard<std::mutex> g(ts.lock);
    ts.game.engine.start.copyFrom(ts.game.requested.start);
    for (int i = 0; i < GameRecord::MAX_MOVES; ++i) ts.game.engine.moves[i] = ts.game.requested.moves[i];
  }
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // A move outside a search waits half a second for one to start; the
    // fuzzer meets it thinking instead, to keep its pace.
    if (line.find("move") != std::string::npos || line.find("...") != std::string::npos) {
      ts.search.state = SEARCH_THINKING;
    }
    translateEngineLine(line, nullptr);
    if (!line.empty() && line[0] == 'f') handleFeatureLine(line);
    start = end + 1;
  }
  // Whatever arrived, the engine's game still replays from its start.
  std::lock_guard<std::mutex> g(ts.lock);
  Board b;
  ts.game.engine.replay(b);
  if (ts.game.engine.moveCount() > GameRecord::MAX_MOVES) __builtin_trap();
  return 0;
}
