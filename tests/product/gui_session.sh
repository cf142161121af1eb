# Sourced by the GUI tests (xboard_match.sh, pychess_test.sh): a virtual display of their own,
# and a process session that is ended whole, so nothing a GUI started outlives the test.

xvfb_pid=""

# start_display FOLDER GUI: starts Xvfb on a free display (it writes the number it took to a
# descriptor) and exports DISPLAY; exits 77 (skipped) when no X server can be started.
start_display() {
  local folder=$1 gui=$2
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$folder/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ ! -s "$folder/display" ]; then
    echo "SKIPPED: no X server could be started for $gui:"
    cat "$folder/xvfb.log"
    exit 77
  fi
  export DISPLAY=":$(head -n 1 "$folder/display")"
}

stop_display() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# end_session SID: asks every process of the session to end, kills what is left after 2 s.
# True when all had ended by themselves.
end_session() {
  pkill -TERM -s "$1" 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    pgrep -s "$1" >/dev/null || return 0
    sleep 0.2
  done
  pkill -KILL -s "$1" 2>/dev/null
  return 1
}
