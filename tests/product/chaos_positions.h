// The positions both random GUIs set up, each one something engines find awkward, all of
// them positions a game can reach (each GUI adds the broken ones it sends on purpose).
#pragma once

#include <span>

namespace product {

inline constexpr const char* START_POSITION = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct PoolPosition {
  const char* fen;
  const char* moves;  // played before any random ones
};

std::span<const PoolPosition> poolPositions();

}  // namespace product
