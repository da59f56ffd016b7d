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
  wait_for "the normal screen after SIG$sig" '[ "$(pane_flag alternate_on)" = 0 ]'
  wait_for "brimo to end after SIG$sig" '! brimo_pid >/dev/null'
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden after SIG$sig"
  [ "$(pane_modes)" = "$modes_before" ] || fail "the key modes changed after SIG$sig: $(pane_modes)"
  type_line "stty -g > tty.after; echo modes-$sig \$(cmp -s tty.before tty.after && echo same || echo changed)"
  wait_for "the mode check" "pane | grep -q '^modes-$sig '"
  pane | grep -q "^modes-$sig same" || fail "the terminal modes changed after SIG$sig"
  if [ "$modified" = yes ]; then
    grep -rlq "emergency text" --exclude='tty.*' "$work" || fail "no emergency file holds the text"
  fi
done
echo "ok"
