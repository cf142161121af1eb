#include "engine/search/pawns.h"

#include <new>

namespace engine {

PawnEntry* pawnTable = nullptr;

bool pawnTableAllocate() {
  pawnTableFree();
  pawnTable = new (std::nothrow) PawnEntry[PAWN_TABLE_SLOTS]();
  return pawnTable != nullptr;
}

void pawnTableFree() {
  delete[] pawnTable;
  pawnTable = nullptr;
}

void pawnTableClear() {
  if (!pawnTable) return;
  for (int i = 0; i < PAWN_TABLE_SLOTS; ++i) pawnTable[i] = PawnEntry{};
}

}  // namespace engine
