#!/usr/bin/env bash
# `make soak`: GAMES games of the product against OPPONENT (a definition file in engines/) behind
# Vornak at time control TC, colours alternating, half of them from move-list openings and half
# from positions with Black to move. Prints each game, the failures (all must be 0) and the score.
# Usage: soak.sh BUILD GAMES TC OPPONENT
set -uo pipefail
cd "$(dirname "$0")/../.."
build=$1 games=$2 tc=$3 opponent=$4
openings=tests/product/openings
[ -f "$build/run/engines/$opponent.eng" ] || { echo "no engines/$opponent.eng"; exit 2; }
status=0
for series in "$(((games + 1) / 2)) moves.txt" "$((games / 2)) fen_black.txt"; do
  set -- $series
  [ "$1" -gt 0 ] || continue
  echo "$build/tests/product/match --games $1 --tc $tc --openings $openings/$2 ..."
  "$build/tests/product/match" --games "$1" --tc "$tc" --openings "$openings/$2" \
    "$build/run" "$build/run/engines/$opponent.eng" || status=1
done
exit $status
