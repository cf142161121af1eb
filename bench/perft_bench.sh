#!/usr/bin/env bash
# Perft 5 of Zelvik's fixed test position, timed over the whole process.
# Every counted node is made and unmade; nothing is counted in bulk.
#   make bench                 (builds Release first)
#   bench/perft_bench.sh [build-dir] [depth]
set -euo pipefail
BUILD=${1:-build}
DEPTH=${2:-5}
cd "$(dirname "$0")/../$BUILD/run"
start=$(date +%s.%N)
output=$(printf 'perft %s\nquit\n' "$DEPTH" | ./Zelvik)
end=$(date +%s.%N)
echo "$output" | grep -E '^[0-9]+ [0-9]+ [0-9]+ [0-9]+$'
echo "$output" | grep -E '^(nodes|nps):'
nodes=$(echo "$output" | awk 'NF == 4 && $1 ~ /^[0-9]+$/ { total = $2 } END { print total }')
awk -v n="$nodes" -v s="$start" -v e="$end" \
  'BEGIN { t = e - s; printf "whole process: %d nodes in %.3f s = %.1f million nodes/s\n", n, t, n / t / 1e6 }'
