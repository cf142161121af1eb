// Pawn structure and its table. Everything here depends on the pawns alone, so the result is
// kept under the pawn key and reused by every evaluation with the same pawn placement: 65536
// slots of one cache line each (1024 in fuzz builds), indexed by the low bits of the key,
// allocated once at start-up and cleared with every position setup. Besides the score it
// holds the per-file and per-wing facts that king safety and the piece terms read.
#pragma once

#include <cstdint>

#include "engine/base/build_mode.h"
#include "engine/search/side_view.h"

namespace engine {

constexpr int PAWN_TABLE_SLOTS = FUZZ_BUILD ? 1024 : 65536;
constexpr int KING_WING = 0;   // storm[side][KING_WING]: files f-h
constexpr int QUEEN_WING = 1;  // files a-c
constexpr int MAJORITY_QUEEN = 0;  // majority[MAJORITY_QUEEN]: files a-d
constexpr int MAJORITY_KING = 1;   // files e-h
constexpr int MAJORITY_EVEN = 8;

struct PawnInfo {
  std::int32_t score;  // White minus Black
  std::uint8_t passedFiles[2];     // bit f: the side has a passed pawn on file f
  std::uint8_t candidateFiles[2];  // bit f: a candidate passed pawn
  std::uint8_t minRankWhite;       // lowest rank of a White pawn, 7 when none
  std::uint8_t maxRankBlack;       // highest rank of a Black pawn, 0 when none
  std::uint8_t fileMask[2];        // bit f: the side has a pawn on file f
  std::uint8_t shieldKing[2], shieldQueen[2], shieldCentre[2];  // shield defects by the side's wing
  std::uint8_t storm[2][2];        // [side whose king][wing]: 0..21, higher = enemy pawns closer
  std::uint8_t majority[2];        // 8 + White pawns - Black pawns on a-d, and on e-h
  SquareSet weak[2];               // the side's weak pawns
  SquareSet outposts[2];           // squares the side's pieces can hold for good

  bool operator==(const PawnInfo&) const = default;
};

// A lookup reads one cache line: the key and the facts share it.
struct alignas(64) PawnEntry {
  std::uint32_t key;
  PawnInfo info;
};
static_assert(sizeof(PawnEntry) == 64);
constexpr int PAWN_TABLE_BYTES = PAWN_TABLE_SLOTS * static_cast<int>(sizeof(PawnEntry));
// The start-up banner keeps the figure of the earlier 72-byte slots, which controllers and
// scripts may read.
constexpr int PAWN_TABLE_BANNER_BYTES = PAWN_TABLE_SLOTS * 72;

extern PawnEntry* pawnTable;

[[nodiscard]] bool pawnTableAllocate();
void pawnTableFree();
void pawnTableClear();

// The pawn facts of the current position: from the table when its slot holds the pawn key
// (counted in stats.pawnEvalHit), else computed and stored. Every call counts in
// stats.pawnEval.
const PawnInfo& pawnLookup();

// The same facts computed from the board, bypassing the table.
void computePawnInfo(PawnInfo& info);

}  // namespace engine
