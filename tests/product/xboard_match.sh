#!/bin/bash
# xboard_match.sh RUN_DIR: Debian's XBoard, headless and in match mode, plays two short games of
# Zelvik against fairymax, then two of Vornak (Zelvik behind it, through XBoard's UCI bridge)
# against fairymax. Fails on any game that does not end by the rules: a loss on time, an illegal
# move, an engine that crashed or stalled, a game with no result. Exits 77 (skipped) when no X
# server can be started.
set -u
run_dir=$(cd "${1:?usage: xboard_match.sh RUN_DIR}" && pwd)
export PATH="/usr/games:$PATH"  # XBoard starts its UCI bridge (polyglot) by name
GAME_LIMIT=${GAME_LIMIT:-150}   # seconds a two-game match may take before it counts as stalled

for program in xboard polyglot fairymax Xvfb; do
  command -v "$program" >/dev/null || { echo "FAIL: $program is not installed (make test installs it)"; exit 1; }
done

source "$(dirname "$0")/gui_session.sh"
work=$(mktemp -d /tmp/xboard_match.XXXXXX)
match_sid=""
end_match() {
  [ -n "$match_sid" ] || return 0
  end_session "$match_sid" && ended=1
  match_sid=""
}
cleanup() {
  end_match
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
start_display "$work" XBoard

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The games of a PGN file, one line each: the result and the comment before it.
endings() {
  awk '
    /^\[Result / { if (text != "") print ending(text); text = ""; next }
    /^\[/ { next }
    { text = text " " $0 }
    function ending(t,   last, comment) {
      if (!match(t, /(\{[^{}]*\}[ ]*)?(1-0|0-1|1\/2-1\/2|\*)[ ]*$/)) return "none | " substr(t, length(t) - 60)
      last = substr(t, RSTART)
      comment = ""
      if (last ~ /^\{/) { comment = last; sub(/\}.*/, "", comment); sub(/^\{/, "", comment) }
      sub(/.*\}[ ]*/, "", last); sub(/[ ]*$/, "", last)
      return last " | " comment
    }
    END { if (text != "") print ending(text) }' "$1"
}

# play NAME ARGUMENTS...: one two-game match of the first engine against fairymax.
play() {
  local name=$1
  shift
  local dir="$work/$name"
  mkdir -p "$dir/opponent"
  cp -r "$run_dir" "$dir/run"
  local pgn="$dir/games.pgn"
  echo "== $name: xboard $*"
  (cd "$dir" && exec setsid xboard "$@" -sgf "$pgn" -scp fairymax -sd "$dir/opponent" \
      -saveSettingsOnExit false -settingsFile "$dir/xboard.settings" \
      -debug -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.log" 2>&1) &
  match_sid=$!
  # XBoard may stay after the match: the match is over once both games carry a result.
  local waited=0 complete=0 ended=0
  while [ "$waited" -lt $((GAME_LIMIT * 5)) ]; do
    if [ -f "$pgn" ] && [ "$(endings "$pgn" | grep -vc '^none')" -ge 2 ]; then
      complete=1
      break
    fi
    pgrep -s "$match_sid" >/dev/null || { ended=1; break; }
    sleep 0.2
    waited=$((waited + 1))
  done
  sleep 0.5  # the engines' quit and the last lines of the file
  [ -f "$pgn" ] && cat "$pgn"
  end_match
  if [ "$complete" -ne 1 ]; then
    if [ "$ended" -eq 1 ]; then
      fail "$name: XBoard ended after $((waited / 5)) s without two finished games (its log follows)"
    else
      fail "$name: the match did not finish two games within $GAME_LIMIT s (XBoard's log follows)"
    fi
    grep -v -e '^ALSA lib' -e '^aplay:' "$dir/xboard.log" | tail -n 40
    echo "-- the end of XBoard's debug log:"
    tail -n 60 "$dir/xboard.debug" 2>/dev/null
    return
  fi
  local games=0
  while IFS= read -r line; do
    games=$((games + 1))
    local result=${line%% | *} comment=${line#* | }
    echo "game $games: $result {$comment}"
    case "$result" in 1-0 | 0-1 | 1/2-1/2) ;; *) fail "$name game $games: no result ($result)" ;; esac
    if echo "$comment" | grep -qiE 'time|illegal|crash|exit|disconnect|abort|stall|forfeit|false|error'; then
      fail "$name game $games ended outside the rules: {$comment}"
    fi
  done < <(endings "$pgn")
  [ "$games" -eq 2 ] || fail "$name: $games games in the PGN, expected 2"
}

# Five seconds and 0.05 s a move for each side; pondering on (XBoard's default).
clock=(-tc 0:05 -inc 0.05)
play zelvik -noGUI -mg 2 "${clock[@]}" -fcp ./Zelvik -fd "$work/zelvik/run"
play vornak -noGUI -mg 2 "${clock[@]}" -fcp ./Vornak -fd "$work/vornak/run" -fUCI

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all games ended by the rules"
