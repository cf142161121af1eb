#!/bin/bash
# pychess_test.sh RUN_DIR: runs pychess_test.py (Debian's PyChess driving Vornak and Zelvik) with a
# display of its own, which PyChess's engine code needs for its error dialogs, and a scratch
# folder, removed at the end with every process the test started. Exits 77 (skipped) when no X
# server can be started.
set -u
run_dir=$(cd "${1:?usage: pychess_test.sh RUN_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # Debian's interpreter: PyChess and its GObject bindings live there
TEST_LIMIT=${TEST_LIMIT:-240}  # seconds before the whole test counts as stalled

for program in Xvfb /usr/games/fairymax; do
  command -v "$program" >/dev/null || { echo "FAIL: $program is not installed (make test installs it)"; exit 1; }
done
"$python" -c 'import gi, pychess' 2>/dev/null || { echo "FAIL: PyChess is not installed (make test installs it)"; exit 1; }

work=$(mktemp -d /tmp/pychess_test.XXXXXX)
xvfb_pid=""
test_sid=""
end_test() {
  [ -n "$test_sid" ] || return 0
  pkill -TERM -s "$test_sid" 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    pgrep -s "$test_sid" >/dev/null || break
    sleep 0.2
  done
  pkill -KILL -s "$test_sid" 2>/dev/null
  test_sid=""
}
cleanup() {
  end_test
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.2
done
if [ ! -s "$work/display" ]; then
  echo "SKIPPED: no X server could be started for PyChess:"
  cat "$work/xvfb.log"
  exit 77
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# In a session of its own, so that nothing it started can outlive it.
setsid "$python" "$here/pychess_test.py" "$run_dir" "$work" &
test_sid=$!
waited=0
while kill -0 "$test_sid" 2>/dev/null && [ "$waited" -lt $((TEST_LIMIT * 5)) ]; do
  sleep 0.2
  waited=$((waited + 1))
done
if kill -0 "$test_sid" 2>/dev/null; then
  echo "FAIL: the test did not finish within $TEST_LIMIT s"
  exit 1
fi
wait "$test_sid"
status=$?
left=$(pgrep -a -s "$test_sid")
if [ -n "$left" ]; then
  echo "FAIL: processes left running after the test:"
  echo "$left"
  exit 1
fi
exit "$status"
