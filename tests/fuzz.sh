#!/usr/bin/env bash
# The fuzz targets of tests/fuzz_targets.txt, built in $FUZZ_DIR (libFuzzer, ASan and UBSan):
#   fuzz.sh names  the targets' program names, for the build
#   fuzz.sh run    each target for $FUZZ_SECONDS from its corpus ($FUZZ_DIR/corpus/NAME, which
#                  keeps what earlier runs found) and its seed folder, $FUZZ_FORK processes each;
#                  crash files land in $FUZZ_DIR
#   fuzz.sh keep   minimises each grown corpus into its seed folder (only inputs that add
#                  coverage), so the next clean checkout starts from there. A seed folder stays
#                  under $FUZZ_KEEP_BYTES: past it the largest new inputs are dropped (a keys file
#                  that loads is 6 to 33 KB, and hundreds of them add features through the search,
#                  not the reader).
# $FUZZ_ONLY names the targets to run or keep (all when empty).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:?usage: fuzz.sh names|run|keep}
out=${FUZZ_DIR:-build-fuzz}
case $out in /*) ;; *) out=$root/$out ;; esac
seconds=${FUZZ_SECONDS:-10}
fork=()
[ "${FUZZ_FORK:-1}" = 1 ] || fork=(-fork="$FUZZ_FORK")
keepBytes=${FUZZ_KEEP_BYTES:-1000000}

while read -r program seeds len dict; do
  case $program in '' | '#'*) continue ;; esac
  name=$(basename "$program")
  if [ "$mode" = names ]; then echo "$name"; continue; fi
  if [ -n "${FUZZ_ONLY:-}" ]; then
    case " $FUZZ_ONLY " in *" $name "*) ;; *) continue ;; esac
  fi
  seeds=tests/$seeds
  flags=(-max_len="$len" -timeout=30)
  [ "$dict" = - ] || flags+=(-dict="$root/tests/$dict")
  case $mode in
    run)
      mkdir -p "$out/corpus/$name"
      echo "== $name: $seconds s, inputs up to $len bytes"
      "$out/tests/$program" "${flags[@]}" -max_total_time="$seconds" "${fork[@]}" -artifact_prefix="$out/" \
        "$out/corpus/$name" "$seeds" >"$out/$name.log" 2>&1 </dev/null || { tail -40 "$out/$name.log"; exit 1; }
      grep -E "^#[0-9]+" "$out/$name.log" | tail -1
      ;;
    keep)
      [ -d "$out/corpus/$name" ] || continue
      ls "$seeds" >"$out/$name.seeds"
      before=$(wc -l <"$out/$name.seeds")
      "$out/tests/$program" "${flags[@]}" -merge=1 "$root/$seeds" "$out/corpus/$name" \
        >"$out/$name.merge.log" 2>&1 </dev/null || { tail -20 "$out/$name.merge.log"; exit 1; }
      for f in $(cd "$seeds" && ls -S | grep -vxFf "$out/$name.seeds"); do
        [ "$(du -sb "$seeds" | cut -f1)" -le "$keepBytes" ] && break
        rm "$seeds/$f"
      done
      echo "$name: $before seeds, now $(ls "$seeds" | wc -l) ($(du -sb "$seeds" | cut -f1) bytes)"
      ;;
    *) echo "usage: fuzz.sh names|run|keep" >&2; exit 2 ;;
  esac
done <tests/fuzz_targets.txt
