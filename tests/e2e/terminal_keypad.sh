#!/usr/bin/env bash
# The keypad works as the main keys do: brimo puts the terminal in keypad
# transmit mode, so keypad Enter comes as Enter (not as a line feed, which
# would read as Ctrl-Enter), and the cursor keys in their application form;
# the keypad's digits still type.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
start_brimo
keys -l "ab"
keys KPEnter
keys -l "cd"
wait_for "the keypad Enter's line break" '[ "$(screen_row 4)" = "  cd" ]'
[ "$(screen_row 3)" = "  ab" ] || fail "the first line is not ab"
keys Left Left Up
keys -l "X"
wait_for "the cursor keys" '[ "$(screen_row 3)" = "  Xab" ]'
# The keypad's digits and point, as Num Lock on sends them, type.
keys KP4 KP2 KP.
wait_for "the keypad digits" '[ "$(screen_row 3)" = "  X42.ab" ]'
quit_unsaved
expect_terminal_back
echo "ok"
