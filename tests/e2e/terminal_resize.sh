#!/usr/bin/env bash
# A resized terminal is used: at the next key wait the whole screen is laid
# out at the new size, the cursor kept in view; below 64 x 16 a one-line
# notice stands until it grows again, and keys typed meanwhile wait for it;
# an open dialog closes.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
for n in $(seq 1 40); do printf 'LINE %d\r\n' "$n"; done >"$work/R.BAS"
start_brimo r
wait_for "the loaded text" '[ "$(screen_row 3)" = "  LINE 1" ]'

# resized COLUMNS ROWS: the pane has the size and the frame fills it.
resized() {
  local size="$1x$2" last=$(($2 - 1)) rule
  rule=" $(printf '▄%.0s' $(seq 1 $(($1 - 2))))"
  tm resize-window -t e2e -x "$1" -y "$2"
  wait_for "the size $size" '[ "$(pane_flag pane_width)x$(pane_flag pane_height)" = "$size" ]'
  wait_for "the frame at $size" '[ "$(screen_row 0)" = "$rule" ] && [ "$(screen_row $last)" = "$rule" ]'
  screen_row 1 | grep -q "Quit  *BASIC Brimo$" || fail "the menu line does not reach the right edge"
  [ "$(screen_row 1 | wc -m)" -eq $(($1 - 1)) ] || fail "the menu line is not $1 wide"
}

# Larger: more rows of text.
resized 100 30
[ "$(screen_row 28)" = "  LINE 26" ] || fail "the text window is not 26 rows high"
# The cursor to line 26, the last row, then a smaller screen: its line stays
# in view, on the new last row.
keys Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down
wait_for "the cursor on line 26" '[ "$(marked_row 28)" = "  [L]INE 26" ]'
resized 70 20
[ "$(marked_row 18)" = "  [L]INE 26" ] || fail "the cursor's line is not on the last text row"
[ "$(screen_row 3)" = "  LINE 11" ] || fail "the view did not move by the least amount"

# Too small: the notice, and keys wait.
tm resize-window -t e2e -x 50 -y 12
wait_for "the notice" '[ "$(screen_row 0)" = "brimo needs at least 64 x 16" ]'
[ -z "$(pane | tail -n +2 | tr -d ' \n')" ] || fail "more than the notice shows"
keys -l "typed"
sleep 0.2
resized 64 16
wait_for "the keys typed while small" '[ "$(marked_row 14)" = "  typed[L]INE 26" ]'

# A dialog closes on a resize; the text stays as it was, nothing is saved.
keys M-s
wait_for "the save dialog" 'pane | grep -q "ESC Cancel"'
resized 80 25
pane | grep -q "ESC Cancel" && fail "the dialog is still there"
keys -l "!"
wait_for "typing in the editor again" 'pane | grep -q "typed!LINE 26"'
grep -q typed "$work/R.BAS" && fail "the text was saved"
quit_unsaved
expect_terminal_back
echo "ok"
