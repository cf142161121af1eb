// The search benchmark: fixed-depth searches of built-in positions with the default settings
// and the built-in keys. The total node count is a signature of the search and evaluation;
// it changes only when their behaviour does, so nothing in it may depend on time or input.
#pragma once

#include <cstdint>
#include <cstdio>

namespace engine {

constexpr int BENCH_DEPTH = 7;

struct BenchResult {
  std::uint64_t nodes;
  double seconds;
};

// Runs the searches and prints a line per position, then "nodes N" and "nps N" as the last
// two lines. The game position, settings and controller state are as before afterwards; the
// tables are cleared.
BenchResult runBench(int depth = BENCH_DEPTH, std::FILE* out = stdout);

// "Zelvik bench [depth]": sets up the tables quietly, runs the benchmark, returns the exit
// status.
int benchMain(int depth);

}  // namespace engine
