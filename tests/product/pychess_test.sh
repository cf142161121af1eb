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

source "$here/gui_session.sh"
work=$(mktemp -d /tmp/pychess_test.XXXXXX)
test_sid=""
cleanup() {
  [ -n "$test_sid" ] && end_session "$test_sid"
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
start_display "$work" PyChess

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
