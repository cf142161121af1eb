#!/usr/bin/env bash
# `make chaos`: the random UCI GUI against Vornak with each definition file given (Vornak.eng
# starts Zelvik), then the random xboard GUI against Zelvik itself, MINUTES each from SEED. A
# failing session is kept as a script, with its shrunk version, in BUILD/chaos/ENGINE/
# (Zelvik-xboard for the xboard GUI). Fails when any session broke a rule.
# Usage: chaos_all.sh BUILD SEED MINUTES DEFINITION...
set -uo pipefail
cd "$(dirname "$0")/../.."
build=$1 seed=$2 minutes=$3
shift 3
out=$(cd "$build" && pwd)/chaos
status=0
for e in "$@"; do
  echo "== $e"
  "$build/tests/product/chaos_uci" --seed "$seed" --minutes "$minutes" --definition "$e" \
    --out "$out/$(basename "$e" .eng)" "$build/run" || status=1
done
echo "== Zelvik (xboard)"
"$build/tests/product/chaos_xboard" --seed "$seed" --minutes "$minutes" --out "$out/Zelvik-xboard" "$build/run" ||
  status=1
exit $status
