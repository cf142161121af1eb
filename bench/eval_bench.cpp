// Full evaluations per second over a fixed set of positions: each seed position and every
// position one legal move from it. "warm": the pawn table already holds each position's pawn
// entry; "cold": the entry is dropped before every evaluation, so each one computes the pawn
// structure afresh. Run by `make bench` or by hand: build/engine/eval_bench [repeats].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/board/keys.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/position.h"
#include "engine/frame/controller.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"

using namespace engine;

namespace {

constexpr const char* SEEDS[] = {
    START_FEN,
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbq1rk1/ppp2ppp/3p1n2/4p3/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2kr3r/ppp2ppp/2n1bn2/2bqp3/8/2NP1NP1/PPPBPPBP/R2Q1RK1 w - - 0 10",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "1k1r3r/pp3ppp/2n5/3N4/3n4/8/PPP2PPP/2KR3R b - - 0 15",
    "2r3k1/1P3ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
    "8/pp3k2/8/2P5/1P6/8/5K2/8 b - - 0 1",
    "4k3/pp3p2/3b4/8/8/2B5/PP3PP1/4K3 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
};

void dropPawnEntry() {
  PawnEntry& entry = pawnTable[pos.pawnKey & (PAWN_TABLE_SLOTS - 1)];
  entry.key = ~pos.pawnKey;  // can never match this slot's key
}

struct Result {
  long long evaluations = 0;
  double seconds = 0;
  long long checksum = 0;
};

// Evaluates the current position `repeats` times, timing only the evaluations.
void timeHere(int repeats, bool cold, Result& result) {
  evaluate();  // fills the pawn entry for the warm run
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) {
    if (cold) dropPawnEntry();
    result.checksum += evaluate();
  }
  result.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.evaluations += repeats;
}

Result run(int repeats, bool cold) {
  Result result;
  for (const char* fen : SEEDS) {
    if (!setupFromFen(fen)) {
      std::fprintf(stderr, "bad seed %s\n", fen);
      std::exit(1);
    }
    timeHere(repeats, cold, result);
    Move list[MAX_MOVES];
    generateAll(list);
    filterLegal(list);
    for (const Move* m = list; *m; ++m) {
      makeMove(*m);
      timeHere(repeats, cold, result);
      unmakeMove(*m);
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 2000;
  initAttackTables();
  useBuiltinKeys();
  buildEvalTables();
  if (!pawnTableAllocate()) return 1;
  for (const bool cold : {false, true}) {
    const Result r = run(repeats, cold);
    std::printf("evaluate, pawn table %s: %lld evaluations in %.3f s = %.2f million/s (checksum %lld)\n",
                cold ? "cold" : "warm", r.evaluations, r.seconds, r.evaluations / r.seconds / 1e6, r.checksum);
  }
  pawnTableFree();
  return 0;
}
