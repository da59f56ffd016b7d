#!/usr/bin/env bash
# brimo in tmux in a stock xterm under Xvfb. xterm sends Alt as the eighth
# bit by default, and tmux does not pass brimo's request for Esc before Alt
# on: Alt-S arrives as ó. brimo does not type it the first time and says why
# on the menu line; typed again it is typed. The guide's two ways out make
# Alt-S the Save command: xterm's metaSendsEscape resource, or tmux sending
# xterm the request itself.
. "$(dirname "$0")/xterm_lib.bash"

socket="brimo-e2e-xterm-tmux-$$"
tm() { tmux -L "$socket" "$@"; }
before_cleanup() { tm kill-server 2>/dev/null || true; }
show_state() { tm capture-pane -p -t x 2>/dev/null || true; }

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
