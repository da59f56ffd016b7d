# Helpers for the end-to-end tests of brimo in a stock xterm under Xvfb: a
# display of the test's own, the xterm ended and the files gone at the end,
# and waiting for a condition. Sourced by tests/e2e/xterm_*.sh, which set
# xterm_pid to the xterm they start and may define show_state, which a
# failure calls to show what helps.
set -euo pipefail
build_dir=$(cd "${1:?usage: $0 BUILD_DIR SOURCE_DIR}" && pwd)
brimo="$build_dir/brimo"
work=$(mktemp -d)
export LC_ALL=C.UTF-8
# brimo's settings (assist mode) are the test's own, not the user's.
export HOME=$work XDG_CONFIG_HOME=$work/.config

for tool in Xvfb xterm xdotool tmux; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

xterm_pid=""
xvfb=""
cleanup() {
  declare -F before_cleanup >/dev/null && before_cleanup
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  declare -F show_state >/dev/null && show_state >&2
  exit 1
}
wait_for() {
  local what=$1 cond=$2 i
  for i in $(seq 1 200); do
    if eval "$cond"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for $what"
}

# A display of our own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
wait_for "the X display" '[ -s "$work/display" ]'
export DISPLAY=":$(head -1 "$work/display")"

# start_printing_xterm SCRIPT: a stock xterm of 80 x 25 (default resources
# but for one key) running SCRIPT, in which F12 prints the screen to a file
# so that shown can read what xterm shows; sets xterm_pid and window.
start_printing_xterm() {
  xterm -geometry 80x25 -xrm "XTerm*printFileImmediate: $work/screen" \
    -xrm 'XTerm*vt100.translations: #override <Key>F12: print-immediate()' \
    -e "$1" &
  xterm_pid=$!
  wait_for "the xterm window" 'xdotool search --pid $xterm_pid >/dev/null 2>&1'
  window=$(xdotool search --pid "$xterm_pid" | head -1)
}
shown() {
  rm -f "$work"/screen*
  xdotool key --window "$window" F12
  wait_for "the screen print" 'ls "$work"/screen* >/dev/null 2>&1'
  sleep 0.2
  cat "$work"/screen*
}
