#!/usr/bin/env bash
# brimo in tmux in a stock xterm under Xvfb. xterm sends Alt as the eighth
# bit by default, and tmux does not pass brimo's request for Esc before Alt
# on: Alt-S arrives as ó. brimo does not type it the first time and says why
# on the menu line; typed again it is typed. The guide's two ways out make
# Alt-S the Save command: xterm's metaSendsEscape resource, or tmux sending
# xterm the request itself.
set -euo pipefail
build_dir=$(cd "${1:?usage: $0 BUILD_DIR SOURCE_DIR}" && pwd)
brimo="$build_dir/brimo"
work=$(mktemp -d)
export LC_ALL=C.UTF-8

for tool in Xvfb xterm xdotool tmux; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

socket="brimo-e2e-xterm-tmux-$$"
tm() { tmux -L "$socket" "$@"; }
xterm_pid=""
xvfb=""
cleanup() {
  tm kill-server 2>/dev/null || true
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  tm capture-pane -p -t x >&2 2>/dev/null || true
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

row() { tm capture-pane -p -t x 2>/dev/null | sed -n "$(($1 + 1))p"; }

# session TMUX_CONF [XTERM_OPTIONS...]: brimo in tmux in an xterm, focused.
session() {
  local conf=$1
  shift
  printf 'set -s escape-time 10\nset -g status off\n%s\n' "$conf" >"$work/tmux.conf"
  xterm -geometry 80x25 "$@" -e tmux -L "$socket" -f "$work/tmux.conf" new-session -s x \
    "cd $work && $brimo; sleep 30" 2>/dev/null &
  xterm_pid=$!
  wait_for "brimo in tmux" 'row 1 | grep -q "BASIC Brimo"'
  window=$(xdotool search --pid "$xterm_pid" | head -1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
end_session() {
  tm kill-server 2>/dev/null || true
  kill "$xterm_pid" 2>/dev/null || true
  wait "$xterm_pid" 2>/dev/null || true
  xterm_pid=""
}

# Stock xterm, stock tmux.
session ""
xdotool key --window "$window" alt+s
wait_for "the note" 'row 1 | grep -q "ó not typed (Alt-S? see guide); ó again types"'
[ "$(row 3 | sed 's/ *$//')" = "" ] || fail "Alt-S typed: $(row 3)"
row 1 | grep -q "^  Run Load Save Quit ó not typed (Alt-S? see guide); ó again types BASIC Brimo *$" ||
  fail "the menu line: $(row 1)"
xdotool key --window "$window" alt+s
wait_for "the character typed" '[ "$(row 3 | sed "s/ *$//")" = "  ó" ]'
row 1 | grep -q "^  Run Load Save Quit  *BASIC Brimo *$" || fail "the note stayed: $(row 1)"
end_session

# The two ways out: xterm's resource, and tmux asking xterm itself.
for way in resource tmux; do
  if [ "$way" = resource ]; then
    session "" -xrm 'XTerm*metaSendsEscape: true'
  else
    session "set -as terminal-overrides ',xterm*:smcup=\\E[?1036s\\E[?1036h\\E[?1049h\\E[22;0;0t:rmcup=\\E[?1049l\\E[23;0;0t\\E[?1036r'"
  fi
  xdotool key --window "$window" alt+s
  wait_for "the Save dialog ($way)" 'tm capture-pane -p -t x | grep -q "Filename"'
  row 1 | grep -q "not typed" && fail "a note ($way): $(row 1)"
  end_session
done
echo "ok"
