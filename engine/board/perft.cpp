#include "engine/board/perft.h"

#include "engine/base/os_console.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/position.h"
#include "engine/frame/print.h"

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
  pos.ply = 0;
  total = 0;
  perftCount(depth);
  return total;
}

bool perft(int maxDepth, std::string_view fen, std::FILE* out) {
  if (maxDepth > MAX_PERFT_DEPTH) return false;
  if (!setupFromFen(fen)) return false;
  pos.ply = 0;
  nodeCount = 0;
  const std::int64_t start = performanceCounter();
  auto elapsed = [&] { return double(performanceCounter() - start) / double(performanceFrequency()); };
  std::uint64_t previous = 0, last = 0;
  for (int d = 1; d <= maxDepth; ++d) {
    last = perftTotal(d);
    std::fprintf(out, "%d %llu %llu %d\n", d, static_cast<unsigned long long>(last),
                 static_cast<unsigned long long>(last - previous), static_cast<int>(elapsed()) * 100);
    std::fflush(out);
    previous = last;
  }
  nodeCount = static_cast<std::uint32_t>(last);
  printStatistics(elapsed(), out);
  return true;
}

}  // namespace engine
