#!/usr/bin/env bash
# `make windows-test`: the cross-built unit tests as .exe files, then the programs driven from
# Linux over pipes (BUILD/tests/wine_tests), all under Wine ($WINE, default wine) in a prefix of
# its own, with no display.
# Usage: run.sh WIN_BUILD BUILD JOBS
set -euo pipefail
cd "$(dirname "$0")/../.."
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
win=$(absolute "$1") build=$2 jobs=$3 wine=${WINE:-wine}
cmake --build "$win" -j "$jobs" --target engine_unit_tests adapter_unit_tests dying_engine
cmake --build "$build" -j "$jobs" --target wine_tests
export WINEPREFIX=$win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || "$wine" wineboot -i >/dev/null 2>&1
echo "Unit tests left out of the Windows build, with the reason: tests/windows/CMakeLists.txt"
"$wine" "$win/tests/windows/engine_unit_tests.exe" --gtest_brief=1
"$wine" "$win/tests/windows/adapter_unit_tests.exe" --gtest_brief=1
WINE="$(command -v "$wine")" WINE_BUILD=$win "$build/tests/wine_tests"
