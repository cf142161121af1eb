#!/usr/bin/env bash
# `make naming`: the one naming rule of both programs and their tests (.clang-tidy's
# identifier-naming check) over every source the build compiles. Prints each drift and fails
# on any. The Windows sources (*_win32.cpp) are not in these builds: the Windows build compiles
# them. The fuzz targets are checked too when their build (FUZZ_BUILD) exists.
# Usage: naming.sh BUILD JOBS [FUZZ_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 jobs=$2 fuzz=${3:-}
# sources BUILD: the project's sources that BUILD compiles.
sources() {
  python3 -c 'import json, os, sys
root = os.getcwd()
for e in json.load(open(sys.argv[1])):
    f = os.path.realpath(os.path.join(e["directory"], e["file"]))
    if f.startswith(root + "/") and "/build" not in f[len(root):]:
        print(os.path.relpath(f, root))' "$1/compile_commands.json" | sort -u
}
check() {
  sources "$1" | xargs -P "$jobs" -n 8 clang-tidy -p "$1" --quiet 2>/dev/null | grep 'warning:' || true
}
report=$(check "$build")
if [ -n "$fuzz" ] && [ -f "$fuzz/compile_commands.json" ]; then
  report+=$'\n'$(check "$fuzz")
fi
report=$(echo "$report" | grep 'warning:' | sort -u || true)
if [ -n "$report" ]; then
  echo "$report"
  echo "naming: $(echo "$report" | wc -l) names break the rule in .clang-tidy"
  exit 1
fi
echo "naming: every name keeps the rule"
