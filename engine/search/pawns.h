// The pawn-structure table: 65536 slots of 72 bytes indexed by the low 16 bits of the pawn
// key, allocated once at start-up and cleared with every position setup.
#pragma once

#include <cstdint>

namespace engine {

constexpr int PAWN_TABLE_SLOTS = 65536;

struct PawnEntry {
  std::uint32_t key;
  std::uint32_t words[17];
};
static_assert(sizeof(PawnEntry) == 72);
constexpr int PAWN_TABLE_BYTES = PAWN_TABLE_SLOTS * static_cast<int>(sizeof(PawnEntry));

extern PawnEntry* pawnTable;

[[nodiscard]] bool pawnTableAllocate();
void pawnTableFree();
void pawnTableClear();

}  // namespace engine
