// The transposition table: one block of 16-byte slots allocated once at start-up. Key B
// masked by the slot count indexes it; key A in the slot confirms a match. It also carries the
// game's own repetition knowledge: before every search the positions since the last
// irreversible game move become permanent draw entries that no store may overwrite.
#pragma once

#include <cstdint>

#include "engine/board/position.h"

namespace engine {

enum TtFlags { TT_UPPER = 4, TT_LOWER = 8, TT_EXACT = 12, TT_GAME_HISTORY = 0x20, TT_MATE_THREAT = 0x40 };

struct TtEntry {
  std::uint32_t checkKey;
  std::int32_t score;
  std::uint8_t flags;
  std::uint8_t depth;
  Move move;
};
static_assert(sizeof(TtEntry) == 16);

constexpr int TT_SPARE_SLOTS = 4;  // allocated beyond the addressed slots

extern TtEntry* ttTable;
extern std::uint32_t ttMask;

// Asks for the slot of a position about to be probed, so that the probe need not wait on memory.
inline void ttPrefetch(std::uint32_t keyB) { __builtin_prefetch(&ttTable[keyB & ttMask]); }

// Allocates entries + TT_SPARE_SLOTS slots (entries 0 or a power of two); false if the
// memory is not there.
[[nodiscard]] bool ttAllocate(std::uint64_t entries);
void ttFree();
void ttClear();

// Probe results besides the flag bits above.
constexpr int TT_MISS = 1;
constexpr int TT_NO_NULL = 0x10;  // a null move is pointless here
constexpr int TT_HISTORY_DEPTH = 64;

// Probes for the current position at the current search ply. Returns TT_MISS, TT_GAME_HISTORY
// (the caller scores a draw), TT_EXACT/TT_UPPER with alpha set or TT_LOWER with beta set (a
// cutoff), else TT_NO_NULL and/or TT_MATE_THREAT bits. move (if given) receives the slot's
// move on any key match.
int ttProbe(int depth, int& alpha, int& beta, Move* move);
void ttStore(int flags, int depth, int score, Move move);
// The move stored for the current position, 0 when its slot holds another position.
Move ttStoredMove();
// Rewrites the game-history entries from the game record.
void ttMarkGameHistory();

}  // namespace engine
