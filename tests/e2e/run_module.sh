#!/usr/bin/env bash
# The real brimo in a terminal on the simulated module: a typed program with
# DEBUG runs with Alt-R and its values appear in the DEBUG window; a key ends
# it and the editor is back; Alt-P shows a scale that follows the simulated
# pot; Esc leaves it; a compile error shows its box.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

shown() { pane | grep -qE -- "$1"; }

start_pane 80 25
start_brimo
type_line 'FOR B0 = 1 TO 250'
type_line 'DEBUG B0'
type_line 'PAUSE 50'
type_line 'NEXT'
wait_for "the typed program" 'shown "PAUSE 50"'

# Alt-R: the download runs and the DEBUG window shows the counter going up.
keys M-r
wait_long "the DEBUG window" 10 'shown "DEBUG Run" && shown "^.{24}B0 = [0-9]+"'
# The newest value in the window's text area (columns 24 to 55).
newest() { pane | cut -c 25-56 | grep -oE '^B0 = [0-9]+' | tail -1 | sed 's/.*= //'; }
first=$(newest)
wait_long "the DEBUG values to advance" 5 '[ "$(newest)" -gt "$first" ]'
# Any key ends it; the key does not reach the text.
keys -l 'x'
wait_for "the editor back" '! shown "DEBUG Run" && shown "PAUSE 50"'
# The cursor stood on the empty line after NEXT: the x would show there.
shown '^ +x *$|NEXTx' && fail "the key reached the editor"

# Alt-P: the pin dialog, Enter, then the scale moves as the pot sweeps.
keys M-p
wait_for "the pin dialog" 'shown "Pin:"'
keys Enter
wait_long "the Pot window" 10 'shown "Scale = [0-9]+"'
scale() { pane | grep -oE 'Scale = [0-9]+' | sed 's/.*= //'; }
before=$(scale)
wait_long "the scale to move" 5 '[ "$(scale)" != "$before" ]'
keys Escape
wait_for "the editor back" '! shown "Scale =" && shown "PAUSE 50"'

# A compile error: the box names it, a key returns to the editor.
type_line 'GOTO nowhere'
keys M-r
wait_for "the error box" 'shown "Unknown symbol"'
keys -l 'y'
wait_for "the editor back" '! shown "Unknown symbol" && shown "GOTO nowhere"'
quit_unsaved
expect_terminal_back
echo "ok"
