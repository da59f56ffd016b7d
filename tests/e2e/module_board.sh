#!/usr/bin/env bash
# The simulated module as a board in the real brimo: Alt-R runs the blink
# example, a key leaves the DEBUG window, Alt-M opens the Module window and
# the lamp of pin 0 goes on and off while it stays open; the key 7 flips the
# level on pin 7; Esc closes it and the editor is back. Then the button
# example: pin 7 left held down before the download starts released, and
# Space on pin 7 in the Module window presses the button once: one press in
# its DEBUG rows. A RETURN without GOSUB is shown in the editor:
# its line marked, the reason on the menu line, no box.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

shown() { pane | grep -qE -- "$1"; }
cp "$2/examples/blink.bas" "$2/examples/button.bas" "$work/"
printf 'PAUSE 500\r\nRETURN\r\n' > "$work/late.bas"

start_pane 80 25
start_brimo blink.bas
wait_for "the blink example" 'shown "HIGH led"'

keys M-r
wait_long "the DEBUG window" 10 'shown "DEBUG Run" && shown "COUNT = 1"'
keys -l x
wait_for "the editor back" '! shown "DEBUG Run"'

keys M-m
wait_for "the Module window" 'shown "0-7 Flip" && shown "Module"'
# Pin 0's row: an output, its level, and the lamp lit while it is 1.
lamp_on() { pane | grep -qE '^.{10} 0  out  1 █'; }
lamp_off() { pane | grep -qE '^.{10} 0  out  0 ○'; }
wait_long "the lamp of pin 0 on" 3 'lamp_on'
wait_long "the lamp of pin 0 off" 3 'lamp_off'
wait_long "the lamp of pin 0 on again" 3 'lamp_on'
shown "Running for [0-9]+\.[0-9] s" || fail "the state row"

# Pin 7's outside level: 0 at the start, 1 after the key, 0 again.
wait_for "pin 7 at 0" 'pane | grep -qE "^.{10} 7  in   0"'
keys 7
wait_for "pin 7 at 1" 'pane | grep -qE "^.{10} 7  in   1"'
keys 7
wait_for "pin 7 at 0 again" 'pane | grep -qE "^.{10} 7  in   0"'
keys Escape
wait_for "the editor back" '! shown "0-7 Flip" && shown "HIGH led"'

# The button example: its button held down (pin 7 at 1) before the download,
# which puts it back up; then a press with Space.
keys M-l
wait_for "the load dialog" 'shown "Load"'
keys -l button.bas
keys Enter
wait_for "the button example" 'shown "BUTTON 7"'
keys M-m
wait_for "the Module window" 'shown "0-7 Flip"'
keys 7
wait_for "pin 7 at 1" 'pane | grep -qE "^.{10} 7  in   1"'
keys Escape
wait_for "the editor back" '! shown "0-7 Flip"'
keys M-r
wait_long "the DEBUG window" 10 'shown "DEBUG Run"'
keys -l x
wait_for "the editor back" '! shown "DEBUG Run"'
keys M-m
wait_for "the Module window" 'shown "0-7 Flip" && shown "DEBUG"'
pane | grep -qE "^.{10} 7  in   0" || fail "pin 7 not released by the download"
shown "DEBUG  1 1" && fail "a press before the button was pressed"
keys Left Space
wait_long "the press in the DEBUG rows" 3 'shown "DEBUG  1 1"'
wait_for "pin 7 let go" 'pane | grep -qE "^.{10} 7  in   0"'
sleep 1
shown "^.{17}2 0" && fail "one press counted twice"
keys Escape
wait_for "the editor back" '! shown "0-7 Flip"'

# A fault while the editor waits: its line marked, the reason on the menu
# line, and no box that takes a key.
keys M-l
wait_for "the load dialog" 'shown "Load"'
keys -l late.bas
keys Enter
wait_for "the faulty program" 'shown "PAUSE 500"'
keys M-r
wait_long "the final prompt" 10 'shown "Hit any key"'
keys -l y
wait_long "the fault on the menu line" 5 'shown "Stopped: RETURN without GOSUB at line 2"'
wait_for "the fault's line marked" 'shown "►RETURN"'
shown "Hit any key" && fail "a box over the stop"

keys M-q
expect_terminal_back
echo "ok"
