/*
 * Runs fixed-depth searches over built-in positions and prints one line per position, then total
 * nodes and nodes per second. runBench creates a BenchSaver, which captures the game position,
 * settings, controller, ponder mode, time control and table size. It then switches to the built-in
 * settings, resizes the hash table if their size differs, and calls searchPositions. When the
 * saver goes out of scope it puts back everything it captured, and the tables are then cleared.
 * benchMain does the table setup for a standalone run.
 */
#include "engine/frame/bench.h"

#include <cstdlib>

#include "engine/base/os_console.h"
#include "engine/base/settings.h"
#include "engine/board/keys.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/position.h"
#include "engine/frame/clock.h"
#include "engine/frame/console.h"
#include "engine/frame/controller.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"

namespace engine {

namespace {

// Openings, middle games with both kings under fire, tactics, and endgames of every kind.
constexpr const char* BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbq1rk1/ppp2ppp/3p1n2/4p3/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2kr3r/ppp2ppp/2n1bn2/2bqp3/8/2NP1NP1/PPPBPPBP/R2Q1RK1 w - - 0 10",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "1k1r3r/pp3ppp/2n5/3N4/3n4/8/PPP2PPP/2KR3R b - - 0 15",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "rnbqkb1r/pp3ppp/4pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R b KQkq - 1 5",
    "r2q1rk1/ppp1bppp/2n1bn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 4 9",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3QP3/1BN1B3/PPP2PPP/R4RK1 w - - 0 13",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "2r3k1/1P3ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
    "8/pp3k2/8/2P5/1P6/8/5K2/8 b - - 0 1",
    "4k3/pp3p2/3b4/8/8/2B5/PP3PP1/4K3 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/pp3ppp/2n1b3/q1pp2B1/8/P1Q2NP1/1PP1PP1P/2KR3R w - - 0 15",
    "3r1rk1/p1q2pbp/1pn3p1/2p1p3/2P1P3/1PN1BN2/P4PPP/3Q1RK1 w - - 0 17",
    "r1bqr1k1/ppp2pp1/3p1n1p/2b1p3/2BnP3/2NP1N1P/PPP2PP1/R1BQR1K1 w - - 0 10",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1",
    "8/8/1p1k4/p1p5/P1P1K3/1P6/8/8 w - - 0 1",
    "8/5k2/8/3K4/8/3B4/3N4/8 w - - 0 1",
    "8/8/8/4k3/8/8/3QK3/8 w - - 0 1",
    "8/6k1/8/5P2/8/8/6K1/7r w - - 0 1",
    "8/3k4/8/8/3r4/8/3R4/3K4 w - - 0 1",
    "2k5/8/1K6/8/8/8/8/1Q6 w - - 0 1",
    "6k1/pp3ppp/8/3q4/8/8/PP3PPP/3Q2K1 b - - 0 1",
};

// What the benchmark borrows and gives back as it found them: the game position, the settings
// with the table size they set, the controller, the ponder mode and the time control.
class BenchSaver {
 public:
  BenchSaver()
      : settings_(settings),
        control_(control),
        pondering_(isPondering()),
        timeControl_(timeControl),
        entries_(static_cast<std::uint64_t>(hashEntries())) {
    // The copy lives in a static, so two savers alive at once would share it.
    savedPosition() = pos;
  }
  ~BenchSaver() {
    // This is read while the benchmark's settings are still in force, so it is the size the table
    // has now.
    const std::uint64_t entries = static_cast<std::uint64_t>(hashEntries());
    settings = settings_;
    // If the table cannot be brought back to its saved size, the process aborts.
    if (entries != entries_ && !ttAllocate(entries_)) std::abort();
    control = control_;
    if (pondering_) startPondering();
    else stopPondering();
    timeControl = timeControl_;
    pos = savedPosition();
  }
  BenchSaver(const BenchSaver&) = delete;
  BenchSaver& operator=(const BenchSaver&) = delete;

  std::uint64_t entries() const { return entries_; }

 private:
  // Static: a position with its game history is too large for the stack.
  static Position& savedPosition() {
    static Position saved;
    return saved;
  }

  const Settings settings_;
  const Controller control_;
  const bool pondering_;
  const TimeControl timeControl_;
  const std::uint64_t entries_;
};

// The searches, with the benchmark's settings in force.
BenchResult searchPositions(int depth, std::FILE* out) {
  BenchResult result{0, 0};
  std::int64_t searchTicks = 0;  // searches only: clearing tables between positions is not searching
  int index = 0;
  for (const char* fen : BENCH_POSITIONS) {
    ++index;
    // A position that setupFromFen refuses is skipped, but index still counts it, so printed
    // numbers stay tied to the list.
    if (!setupFromFen(fen)) continue;
    evalCacheClear();
    clearPv();
    prepareSearch();
    const std::int64_t start = performanceCounter();
    iterate(depth);
    // Only iterate is timed, so setup and clearing between positions do not lower the nps figure.
    searchTicks += performanceCounter() - start;
    result.nodes += nodeCount;
    const Move best = mainResult.length ? mainResult.pv[0] : 0;
    std::fprintf(out, "%2d %-5s %6d %10u\n", index, best ? moveToText(best).c_str() : "-", mainResult.score,
                 nodeCount);
  }
  result.seconds = static_cast<double>(searchTicks) / static_cast<double>(performanceFrequency());
  // Zero elapsed time gives nps 0 instead of a division by zero.
  const double nps = result.seconds > 0 ? static_cast<double>(result.nodes) / result.seconds : 0;
  std::fprintf(out, "nodes %llu\n", static_cast<unsigned long long>(result.nodes));
  std::fprintf(out, "nps %llu\n", static_cast<unsigned long long>(nps));
  std::fflush(out);
  return result;
}

}  // namespace

BenchResult runBench(int depth, std::FILE* out) {
  BenchResult result{0, 0};
  {
    const BenchSaver saver;
    // The default settings, table size included, so that the signature is the same everywhere.
    settings = builtinSettings();
    const std::uint64_t entries = static_cast<std::uint64_t>(hashEntries());
    if (entries != saver.entries() && !ttAllocate(entries)) {
      std::fputs("Cannot allocate the hash table\n", out);
      // Returning here still runs the saver's destructor, so all state is restored. The clears
      // below are skipped, and the result holds zero nodes.
      return result;
    }
    control.inXboardMode = 0;
    control.analysing = 0;
    stopPondering();
    control.searchOutput = false;
    // Fixed depth with no search output, so the node count does not depend on time.
    timeControl.mode = TIME_FIXED_DEPTH;
    result = searchPositions(depth, out);
  }
  // The tables as the saver left them, at the restored size, hold nothing of the benchmark.
  ttClear();
  pawnTableClear();
  evalCacheClear();
  clearPv();
  return result;
}

int benchMain(int depth) {
  // Settings come first because hashEntries reads them when the table is allocated.
  settings = builtinSettings();
  initAttackTables();
  useBuiltinKeys();
  buildEvalTables();
  if (!ttAllocate(static_cast<std::uint64_t>(hashEntries())) || !pawnTableAllocate()) {
    std::fputs("Cannot allocate the tables\n", stderr);
    return 1;
  }
  ttClear();
  // A valid game position is set up first, since runBench saves and restores the current one.
  if (!setupFromFen(START_FEN)) return 1;
  // The result is not used; the exit status is 0 once the tables were allocated.
  runBench(depth, stdout);
  freeTables();
  return 0;
}

}  // namespace engine
