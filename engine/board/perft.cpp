#include "engine/board/perft.h"

#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/position.h"

namespace engine {

namespace {

std::uint64_t total = 0;

void perftCount(int depth) {
  if (depth == 0) return;
  Move list[MAX_MOVES];
  // The evasion generator emits only legal moves; the others need the king test.
  const bool evading = inCheck();
  if (evading) generateEvasions(list);
  else generateAll(list);
  for (const Move* m = list; *m; ++m) {
    makeMove(*m);
    if (evading || leftKingSafe()) {
      ++total;
      perftCount(depth - 1);
    }
    unmakeMove(*m);
  }
}

}  // namespace

std::uint64_t perftTotal(int depth) {
  startAtRoot();
  total = 0;
  perftCount(depth);
  return total;
}

}  // namespace engine
