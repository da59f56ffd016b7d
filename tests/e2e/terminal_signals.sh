#!/usr/bin/env bash
# SIGTERM and SIGHUP end brimo and give the terminal back; so does a crash.
# SIGHUP with a modified text first writes the text
# to an emergency file in the working directory (there is no current file).
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
for sig in TERM HUP SEGV; do
  type_line "clear"
  start_brimo
  modified=no
  if [ "$sig" = HUP ]; then
    keys -l "emergency text"
    wait_for "the typed text" 'pane | sed -n 4p | grep -q "emergency text"'
    modified=yes
  fi
  kill "-$sig" "$(brimo_pid)"
  expect_modes_back "modes-$sig"
  if [ "$modified" = yes ]; then
    grep -rlq "emergency text" --exclude='tty.*' "$work" || fail "no emergency file holds the text"
  fi
done
echo "ok"
