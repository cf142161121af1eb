// Move-generator self-test: counts the nodes of the legal move tree below the position. The
// console's "perft" prints the counts depth by depth (console.h).
#pragma once

#include <cstdint>

namespace engine {

inline constexpr const char* PERFT_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - ";
constexpr int MAX_PERFT_DEPTH = 63;  // one search ply per level

// Legal nodes at depths 1..depth below the current position (perft at depth d counts
// perftTotal(d) - perftTotal(d - 1) leaves).
std::uint64_t perftTotal(int depth);

}  // namespace engine
