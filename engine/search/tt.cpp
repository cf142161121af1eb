#include "engine/search/tt.h"

#include <new>

namespace engine {

TtEntry* ttTable = nullptr;
std::uint32_t ttMask = 0;

namespace {
std::uint64_t slotCount = 0;
}  // namespace

bool ttAllocate(std::uint64_t entries) {
  ttFree();
  ttTable = new (std::nothrow) TtEntry[entries + TT_SPARE_SLOTS]();
  if (!ttTable) return false;
  slotCount = entries + TT_SPARE_SLOTS;
  ttMask = entries ? static_cast<std::uint32_t>(entries - 1) : 0;
  return true;
}

void ttFree() {
  delete[] ttTable;
  ttTable = nullptr;
  slotCount = 0;
  ttMask = 0;
}

void ttClear() {
  // The depth byte is left as it is.
  for (std::uint64_t i = 0; i < slotCount; ++i) {
    ttTable[i].checkKey = 0;
    ttTable[i].score = 0;
    ttTable[i].flags = 0;
    ttTable[i].move = 0;
  }
}

}  // namespace engine
