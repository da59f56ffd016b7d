#!/usr/bin/env bash
# On a resize the program's screen keeps its starting size: a smaller
# terminal shows its top-left part, a larger one the whole screen padded
# with blank; every cell is drawn again.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
start_brimo
# The screen as drawn at the start (blank until the editor exists), compared
# without trailing blanks.
trimmed() { sed 's/ *$//'; }
before=$(pane | trimmed)

tm resize-window -t e2e -x 70 -y 20
wait_for "the smaller size" '[ "$(pane_flag pane_width)x$(pane_flag pane_height)" = 70x20 ]'
wait_for "the cut screen" '[ "$(pane | trimmed)" = "$(echo "$before" | head -20 | sed -E "s/^(.{70}).*/\\1/" | trimmed)" ]'

tm resize-window -t e2e -x 90 -y 30
wait_for "the larger size" '[ "$(pane_flag pane_width)x$(pane_flag pane_height)" = 90x30 ]'
wait_for "the padded screen" '[ "$(pane | head -25 | trimmed)" = "$before" ]'
[ -z "$(pane | tail -5 | tr -d ' \n')" ] || fail "rows below the screen are not blank"

# Typing still lands on the screen as it started.
keys -l "after resize"
wait_for "the typed text" 'pane | sed -n 4p | grep -q "after resize"'
quit_unsaved
expect_terminal_back
echo "ok"
