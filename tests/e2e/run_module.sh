#!/usr/bin/env bash
# The real brimo in a terminal on the simulated module: a typed program with
# DEBUG runs with Alt-R and its values appear in the DEBUG window; a key ends
# it and the editor is back; Alt-P shows a scale that follows the simulated
# pot; Esc leaves it; a compile error shows its box.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
socket="brimo-e2e-run-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tmux -L "$socket" new-session -d -s run -x 80 -y 25 -c "$work" "$build/brimo"

screen() { tmux -L "$socket" capture-pane -p -t run; }
keys() { tmux -L "$socket" send-keys -t run "$@"; }
wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qE -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "not shown: $1"
  screen
  exit 1
}
wait_gone() {
  for _ in $(seq 100); do
    if ! screen | grep -qE -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "still shown: $1"
  screen
  exit 1
}
line() {
  keys -l "$1"
  keys Enter
}

wait_for 'BASIC Brimo'
line 'FOR B0 = 1 TO 250'
line 'DEBUG B0'
line 'PAUSE 50'
line 'NEXT'
wait_for 'PAUSE 50'

# Alt-R: the download runs and the DEBUG window shows the counter going up.
keys M-r
wait_for 'DEBUG Run'
wait_for '^.{24}B0 = [0-9]+'
# The newest value in the window's text area (columns 24 to 55).
newest() { screen | cut -c 25-56 | grep -oE '^B0 = [0-9]+' | tail -1 | sed 's/.*= //'; }
first=$(newest)
sleep 1
later=$(newest)
[ "$later" -gt "$first" ] || { echo "DEBUG values did not advance: $first then $later"; screen; exit 1; }
# Any key ends it; the key does not reach the text.
keys -l 'x'
wait_gone 'DEBUG Run'
wait_for 'PAUSE 50'
# The cursor stood on the empty line after NEXT: the x would show there.
screen | grep -qE '^ +x *$|NEXTx' && { echo "the key reached the editor"; screen; exit 1; }

# Alt-P: the pin dialog, Enter, then the scale moves as the pot sweeps.
keys M-p
wait_for 'Pin:'
keys Enter
wait_for 'Scale = [0-9]+'
scales=""
for _ in $(seq 30); do
  scales="$scales $(screen | grep -oE 'Scale = [0-9]+' | sed 's/.*= //')"
  sleep 0.1
done
[ "$(echo $scales | tr ' ' '\n' | sort -u | wc -l)" -gt 1 ] || { echo "scale stood still: $scales"; screen; exit 1; }
keys Escape
wait_gone 'Scale ='
wait_for 'PAUSE 50'

# A compile error: the box names it, a key returns to the editor.
line 'GOTO nowhere'
keys M-r
wait_for 'Unknown symbol|Expected an address symbol'
keys -l 'y'
wait_gone 'Unknown symbol|Expected an address symbol'
wait_for 'GOTO nowhere'
echo "ok"
