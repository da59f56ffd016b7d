#!/usr/bin/env bash
# Nothing that brimo changes outlives it in the terminal: after SIGKILL (and
# after SIGQUIT, whatever becomes of brimo on it) the pane's default colours
# are those it had, and `reset` gives back the modes.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
colours() { tm display -p -t e2e '#{pane_fg} #{pane_bg}'; }
before=$(colours)
for sig in KILL QUIT; do
  type_line "clear"
  start_brimo
  keys -l "text"
  wait_for "the typed text" 'pane | sed -n 4p | grep -q text'
  [ "$(colours)" = "$before" ] || fail "the default colours changed while brimo runs: $(colours)"
  kill "-$sig" "$(brimo_pid)"
  wait_for "brimo to end ($sig)" '! brimo_pid >/dev/null'
  [ "$(colours)" = "$before" ] || fail "the default colours changed after SIG$sig: $(colours)"
  type_line "reset; echo reset-$sig"
  wait_for "reset ($sig)" 'pane | grep -q "^reset-$sig"'
  [ "$(colours)" = "$before" ] || fail "the default colours changed after reset: $(colours)"
  [ "$(pane_modes)" = "${modes_before:-0001}" ] || fail "the key modes stay changed after reset ($sig): $(pane_modes)"
done
echo "ok"
