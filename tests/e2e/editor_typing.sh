#!/usr/bin/env bash
# The real brimo in a terminal: it loads the file named on the command line
# after its first screen, and typed lines appear in the editor window.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
socket="brimo-e2e-editor-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

printf '10 PRINT "HI"\r\n20 GOTO 10\r\n' >"$work/TEST.BAS"
tmux -L "$socket" new-session -d -s editor -x 80 -y 25 -c "$work" "$build/brimo TEST"

screen() { tmux -L "$socket" capture-pane -p -t editor; }
wait_for() {
  for _ in $(seq 50); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "not shown: $1"
  screen
  exit 1
}

wait_for 'BASIC Brimo'
wait_for '20 GOTO 10'
tmux -L "$socket" send-keys -t editor -l '5 REM top'
tmux -L "$socket" send-keys -t editor Enter
# The typed line goes in before the loaded text, on its own line, once the
# Enter has been handled.
for _ in $(seq 50); do
  if screen | sed -n 4p | grep -q '^  5 REM top' &&
    screen | sed -n 5p | grep -q '^  10 PRINT "HI"'; then
    echo "ok"
    exit 0
  fi
  sleep 0.1
done
screen
exit 1
