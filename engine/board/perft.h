// Move-generator self-test: counts the nodes of the legal move tree to increasing depths.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace engine {

inline constexpr const char* PERFT_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - ";
constexpr int MAX_PERFT_DEPTH = 63;  // one search ply per level

// Sets up fen (the game position stays replaced), then for d = 1..maxDepth prints
// "d total leaves centiseconds" and finally the statistics. False, with nothing printed and
// the position unchanged, when fen is refused or maxDepth is beyond MAX_PERFT_DEPTH.
bool perft(int maxDepth, std::string_view fen = PERFT_FEN, std::FILE* out = stdout);

// Legal nodes at depths 1..depth below the current position (perft at depth d counts
// perftTotal(d) - perftTotal(d - 1) leaves).
std::uint64_t perftTotal(int depth);

}  // namespace engine
