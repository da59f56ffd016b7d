#!/usr/bin/env bash
# Stepping through a program in the real brimo in tmux: Ctrl-F8 sets a
# breakpoint (its bullet in the margin), Alt-R runs and halts there (the
# statement about to run marked, the variables shown), F7 steps into the
# subroutine, F8 steps over the GOSUB, F9 goes on to the breakpoint again,
# the Alt letters do what the function keys do; a fault stops on its line,
# and keys typed while the fault arrives all reach the text.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

shown() { pane | grep -qE -- "$1"; }
menu() { screen_row 1; }
printf '%s\r\n' "SYMBOL total = W1" "again:" "GOSUB add" "B0 = B0 + 1" "IF B0 < 3 THEN again" \
  "END" "add:" "total = total + 10" "RETURN" > "$work/steps.bas"
printf 'PAUSE 1500\r\nRETURN\r\n' > "$work/late.bas"

start_pane 80 24
start_brimo steps.bas
wait_for "the program" 'shown "GOSUB add"'

# A breakpoint on line 3.
keys Down Down C-F8
wait_for "the breakpoint's bullet" 'shown "^ +•GOSUB add"'

keys M-r
wait_long "the halt at the breakpoint" 10 'menu | grep -q "Halted at line 3: breakpoint"'
shown "►GOSUB add" || fail "the statement about to run is not marked"
shown "F7 Into F8 Over" || fail "the stepping keys are not named"
shown "W1   TOTAL       0" || fail "the variables are not shown"
shown "No GOSUB to return from" || fail "the GOSUB stack is not shown"

keys F7
wait_for "a step into the subroutine" 'menu | grep -q "Halted at line 8: step"'
shown "►total = total \+ 10" || fail "the mark did not follow the step"
shown "GOSUB returns to 4" || fail "the GOSUB stack is not shown"
keys S-F8
wait_for "a step out of it" 'menu | grep -q "Halted at line 4: step"'
shown "W1   TOTAL      10" || fail "the variable did not change"

keys F9
wait_for "the breakpoint again" 'menu | grep -q "Halted at line 3: breakpoint"'
keys F8
wait_for "a step over the GOSUB" 'menu | grep -q "Halted at line 4: step"'
shown "W1   TOTAL      20" || fail "the GOSUB did not run"
# The Alt letters: Alt-I steps into, Alt-E goes on.
keys M-i
wait_for "Alt-I steps" 'menu | grep -q "Halted at line 5: step"'
keys M-e
wait_for "Alt-E goes on" 'menu | grep -q "Halted at line 3: breakpoint"'

# A fault while the user types: every key reaches the text, and the
# editor marks nothing of a text that has changed.
keys M-l
wait_for "the load dialog" 'shown "Load"'
keys -l late.bas
keys Enter
wait_for "the faulty program" 'shown "PAUSE 1500"'
keys M-r
wait_long "the final prompt" 10 'shown "Hit any key"'
keys -l y
for c in a b c d e f g h i j k l m n o p q r s t; do
  keys -l "$c"
  sleep 0.1
done
wait_long "the fault on the menu line" 5 'menu | grep -q "Stopped: RETURN without GOSUB"'
wait_for "every key in the text" 'shown "abcdefghijklmnopqrstPAUSE 1500"'
shown "Hit any key" && fail "a box over the stop"

quit_unsaved
expect_terminal_back
echo "ok"
