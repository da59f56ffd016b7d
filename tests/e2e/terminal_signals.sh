#!/usr/bin/env bash
# SIGTERM and SIGHUP end brimo and give the terminal back; so does a crash.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
for sig in TERM HUP SEGV; do
  type_line "clear"
  start_brimo
  kill "-$sig" "$(brimo_pid)"
  wait_for "the normal screen after SIG$sig" '[ "$(pane_flag alternate_on)" = 0 ]'
  wait_for "brimo to end after SIG$sig" '! brimo_pid >/dev/null'
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden after SIG$sig"
  type_line "stty -g > tty.after; echo modes-$sig \$(cmp -s tty.before tty.after && echo same || echo changed)"
  wait_for "the mode check" "pane | grep -q '^modes-$sig '"
  pane | grep -q "^modes-$sig same" || fail "the terminal modes changed after SIG$sig"
done
echo "ok"
