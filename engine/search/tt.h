// The transposition table: one block of 16-byte slots allocated once at start-up. Key B
// masked by the slot count indexes it; key A in the slot confirms a match.
#pragma once

#include <cstdint>

#include "engine/frame/position.h"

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
constexpr int MAX_HASH_EXPONENT = 26;

extern TtEntry* ttTable;
extern std::uint32_t ttMask;

// Allocates entries + TT_SPARE_SLOTS slots (entries 0 or a power of two); false if the
// memory is not there.
[[nodiscard]] bool ttAllocate(std::uint64_t entries);
void ttFree();
void ttClear();

}  // namespace engine
