#!/usr/bin/env bash
# A terminal too small for the program's boxes gets a message, and so does
# one without a full-screen description; the screen is not taken over.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 60 14
type_line "$brimo; echo exit=\$?"
wait_for "brimo to end" 'pane | grep -q "^exit="'
pane | grep -q "^exit=0" || fail "the exit code is not 0"
pane_joined | grep -q "at least 64 columns and 16 rows; this one has 60 x 14" || fail "no size message"
# Nothing but the banner and the message went out: no colour, no alternate screen.
tm capture-pane -p -e -t e2e | grep -q $'\e' && fail "escape codes reached the terminal"
type_line "stty -g > tty.after; echo modes \$(cmp -s tty.before tty.after && echo same || echo changed)"
wait_for "the mode check" 'pane | grep -q "^modes "'
pane | grep -q "^modes same" || fail "the terminal modes changed"
type_line "clear; TERM=dumb $brimo; echo dumb-exit=\$?"
wait_for "brimo to end" 'pane | grep -q "^dumb-exit="'
pane_joined | grep -q "cannot drive this terminal (TERM=dumb)" || fail "no message for TERM=dumb"
echo "ok"
