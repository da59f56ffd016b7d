#!/usr/bin/env bash
# Process limits: a stack of 128 KB is enough to work in; a smaller one, or
# too few file descriptors, gets a message that names the limit, and the
# screen is not taken over. Nothing crashes.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
# limited WHAT ULIMIT MESSAGE: brimo under the limit ends at once with exit
# code 0 and the message, the terminal as it was.
limited() {
  type_line "clear; (ulimit $2; $brimo); echo exit=\$?"
  wait_for "brimo to end ($1)" 'pane | grep -q "^exit="'
  pane | grep -q "^exit=0" || fail "$1: $(pane | grep '^exit=')"
  pane_joined | grep -q "$3" || fail "$1: no message naming the limit"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "$1: the alternate screen is on"
}
limited "a 64 KB stack" "-s 64" "brimo needs a stack of at least [0-9]* KB; the limit (ulimit -s) is 64 KB\."
limited "a 16 KB stack" "-s 16" "the limit (ulimit -s) is 16 KB\."
limited "5 file descriptors" "-n 5" "brimo needs 8 file descriptors to spare; the limit (ulimit -n) is 5 and [0-9]* are open\."
type_line "stty -g > tty.after; echo modes \$(cmp -s tty.before tty.after && echo same || echo changed)"
wait_for "the mode check" 'pane | grep -q "^modes "'
pane | grep -q "^modes same" || fail "the terminal modes changed"

# With 128 KB brimo works: an example is loaded, compiled, downloaded and
# run on the simulated module, its DEBUG values shown.
cp "$2/examples/blink.bas" "$work/BLINK.BAS"
type_line "clear; (ulimit -s 128; $brimo BLINK.BAS); echo exit=\$?"
wait_for "full-screen mode" '[ "$(pane_flag alternate_on)" = 1 ]'
wait_for "the example" 'pane | grep -q "A blinking pin"'
keys M-r
wait_long "the program's DEBUG values" 15 'pane | grep -q "COUNT = 2"'
keys Escape
wait_for "the editor" '! pane | grep -q "COUNT = "'
keys M-q
wait_for "brimo to end" 'pane | grep -q "^exit="'
pane | grep -q "^exit=0" || fail "with 128 KB: $(pane | grep '^exit=')"
echo "ok"
