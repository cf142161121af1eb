// Shared by the engine's fuzz targets: the tables built once with the built-in keys and
// settings, no trace file, no thinking output, and short searches: every search stops after
// nodeLimit nodes as if its time had run out (the input has no say in it).
#pragma once

#include <cstdlib>

#include "engine/base/settings.h"
#include "engine/board/keys.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/position.h"
#include "engine/frame/clock.h"
#include "engine/frame/controller.h"
#include "engine/frame/input.h"
#include "engine/frame/poll.h"
#include "engine/search/driver.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"
#include "engine/search/picker.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"

namespace fuzz {

constexpr int HASH_ENTRIES = 1 << 12;
// A few polls' worth: enough for the table, quiescence and every pruning rule to take part,
// and for commands to meet a running search. A target may set less.
constexpr std::uint32_t NODE_LIMIT = 4 * (engine::POLL_MASK + 1);
inline std::uint32_t nodeLimit = NODE_LIMIT;
inline constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline constexpr const char* ITALIAN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// The frame's poll (input and clock), after the node limit.
inline bool (*framePoll)() = nullptr;

inline bool pollWithNodeLimit() {
  if (engine::nodeCount >= nodeLimit) engine::searchClock.timeUp = 1;
  return framePoll();
}

inline void engineDefaults() {
  using namespace engine;
  static const bool TABLES_BUILT = [] {
    initAttackTables();
    if (!ttAllocate(HASH_ENTRIES) || !pawnTableAllocate()) std::abort();
    useBuiltinKeys();
    buildEvalTables();
    searchClock.frequency = performanceFrequency();
    return true;
  }();
  (void)TABLES_BUILT;
  settings = builtinSettings();
  settings.log = 0;
  connectSearch();
  framePoll = searchDriver.poll;
  searchDriver.poll = pollWithNodeLimit;
  control = Controller{};
  stopPondering();
  control.searchOutput = false;
  timeControl = TimeControl{};
  timeControl.mode = TIME_FIXED_DEPTH;
  polled = PollResults{};
  inputReset();
  ttClear();
  evalCacheClear();
  clearPv();
  killersClear();
  // The poll point remembers the last block of nodes it polled: node 0 of a fresh count resets
  // it, so each input's searches poll at the same nodes.
  searchClock.timeUp = 0;
  nodeCount = 0;
  pollPoint();
  if (!setupFromFen(START_FEN)) std::abort();
}

// One iteration of the given depth on the current position; the position comes back as it was.
inline void shallowSearch(int depth) {
  using namespace engine;
  prepareSearch();
  mainResult = SearchResult{};
  thinkIteration(depth);
  if (!positionIsOk()) std::abort();
}

inline int legalMoves(engine::Move* list) {
  engine::generateAll(list);
  return engine::filterLegal(list);
}

inline bool isLegalNow(engine::Move move) {
  engine::Move list[engine::MAX_MOVES];
  const int n = legalMoves(list);
  for (int i = 0; i < n; ++i)
    if (list[i] == move) return true;
  return false;
}

}  // namespace fuzz
