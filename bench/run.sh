#!/usr/bin/env bash
# `make bench`, by hand: perft, evaluation and search speed, and the adapter's overhead (RUNS
# runs of each timed search, through Vornak and on Zelvik directly).
# Usage: run.sh BUILD RUNS JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 runs=$2 jobs=$3
cmake --build "$build" -j "$jobs" --target adapter_bench
bench/perft_bench.sh "$build"
"$build/engine/eval_bench"
"$build/run/Zelvik" bench
"$build/bench/adapter_bench" "$build/run" "$runs"
