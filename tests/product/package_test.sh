#!/bin/bash
# package_test.sh BUILD_DIR: makes the Debian package, has lintian check it (when installed),
# unpacks it into a scratch root and runs both programs from there, with an unrelated working
# folder: each must find its own files under the root's usr/share, and Vornak must start
# Zelvik (beside it in usr/games) and fairymax by definition file.
set -u
build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
work=$(mktemp -d /tmp/package_test.XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" -D CPACK_OUTPUT_FILE_PREFIX="$work/deb" \
  >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/contents"
for path in usr/games/Vornak usr/games/Zelvik usr/share/man/man6/Vornak.6.gz usr/share/man/man6/Zelvik.6.gz \
            usr/share/doc/vornak-zelvik/copyright usr/share/doc/vornak-zelvik/changelog.gz \
            usr/share/vornak/Vornak.eng usr/share/vornak/Vornak.html usr/share/vornak/engines/fairymax.eng \
            usr/share/zelvik/zelvik.ini usr/share/zelvik/book.txt usr/share/zelvik/rnd32.txt; do
  grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
# Debian's own judgement of the package: any error fails; warnings are shown.
if command -v lintian >/dev/null; then
  lintian --allow-root "$deb" >"$work/lintian.log" 2>&1
  cat "$work/lintian.log"
  grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"
else
  echo "lintian is not installed (make test installs it): the package is not checked by it"
fi
root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || exit 1

# talk LIMIT_SECONDS WANTED PROGRAM [ARGUMENTS]: starts the program, sends it the lines of the
# variable SCRIPT one by one, each after the line matching its "<" expectation, and keeps
# everything it prints in $work/out; fails when an expected line does not come in time.
talk() {
  local limit=$1
  shift
  coproc PROGRAM { exec "$@" 2>&1; }
  pid=$PROGRAM_PID
  local in=${PROGRAM[1]} out=${PROGRAM[0]}
  : >"$work/out"
  local step line
  while IFS= read -r step; do
    case "$step" in
      "<"*)
        local want=${step#<}
        local found=0
        while IFS= read -r -t "$limit" line <&"$out"; do
          echo "$line" >>"$work/out"
          if [[ "$line" =~ $want ]]; then found=1; break; fi
        done
        [ "$found" -eq 1 ] || { cat "$work/out"; fail "$1: no line matching '$want'"; }
        ;;
      *) echo "$step" >&"$in" ;;
    esac
  done <<<"$SCRIPT"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1 exited with $status"
}

# Each program's usage names the folder it finds its files in.
"$root/usr/games/Vornak" --help | grep -qxF "    $root/usr/share/vornak/" || fail "Vornak --help does not name $root/usr/share/vornak/"
"$root/usr/games/Zelvik" --help | grep -qxF "    $root/usr/share/zelvik/" || fail "Zelvik --help does not name $root/usr/share/zelvik/"

# Zelvik over xboard: with its files found it says nothing about built-in settings or keys.
SCRIPT=$'xboard\nprotover 2\n<feature.*done=1\nnew\nst 1\ngo\n<^move \nquit'
talk 10 "$root/usr/games/Zelvik"
if grep -qE 'not found|missing' "$work/out"; then cat "$work/out"; fail "Zelvik did not find its files"; fi
echo "Zelvik: $(grep '^move ' "$work/out")"

# Vornak with its default definition file starts the unpacked Zelvik; then fairymax by name.
SCRIPT=$'uci\n<^uciok$\nisready\n<^readyok$\nposition startpos moves e2e4\ngo movetime 500\n<^bestmove \nquit'
talk 20 "$root/usr/games/Vornak"
grep -qx 'id name Zelvik 0.7c' "$work/out" || { cat "$work/out"; fail "Vornak did not start Zelvik"; }
echo "Vornak: $(grep '^bestmove' "$work/out")"
if [ -x /usr/games/fairymax ]; then
  talk 20 "$root/usr/games/Vornak" engines/fairymax.eng
  grep -q '^id name Fairy-Max' "$work/out" || { cat "$work/out"; fail "Vornak did not start fairymax"; }
  echo "Vornak engines/fairymax.eng: $(grep '^bestmove' "$work/out")"
fi
echo "the unpacked package runs from any folder"
