#!/usr/bin/env bash
# A stop (SIGTSTP) gives the terminal back to the shell with every mode as it
# was; fg takes it again: the whole screen is drawn anew and every mode set
# again, so the keypad's Enter still works.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
start_brimo
keys -l "ab"
wait_for "the typed text" '[ "$(screen_row 3)" = "  ab" ]'
kill -TSTP "$(brimo_pid)"
wait_for "the shell's screen" '[ "$(pane_flag alternate_on)" = 0 ]'
wait_for "the shell's word on the stop" 'pane | grep -q "Stopped"'
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden while brimo is stopped"
[ "$(pane_modes)" = "$modes_before" ] || fail "the key modes stay while brimo is stopped: $(pane_modes)"
type_line "fg"
wait_for "the program's screen again" '[ "$(pane_flag alternate_on)" = 1 ]'
wait_for "the whole screen drawn" '[ "$(screen_row 3)" = "  ab" ] && pane | sed -n 2p | grep -q "BASIC Brimo"'
[ "$(pane_flag keypad_flag)" = 1 ] || fail "keypad transmit mode is not set again"
keys KPEnter
keys -l "cd"
wait_for "the keypad Enter's line break" '[ "$(screen_row 4)" = "  cd" ]'
[ "$(screen_row 3)" = "  ab" ] || fail "the first line is not ab"
quit_unsaved
expect_terminal_back
echo "ok"
