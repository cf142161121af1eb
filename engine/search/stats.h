// Counters the search keeps for the console statistics print; all reset before a search.
#pragma once

#include <cstdint>

namespace engine {

struct SearchStats {
  std::uint32_t threatExt, singleExt, pawnPushExt, checkExt, recapExt;
  std::uint32_t hashProbes, hashHits, hashMoves, hashUsed;
  std::uint32_t futil, efutil, reductions;
  std::uint32_t failHighs, failHighsFirst;
  std::uint32_t pawnEval, pawnEvalHit;
  std::uint32_t evalCProbe, evalCHits;
  std::uint32_t qnodes;
};
extern SearchStats stats;

}  // namespace engine
