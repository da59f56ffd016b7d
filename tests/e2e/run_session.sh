#!/usr/bin/env bash
# Running programs on the simulated module as a person does: a small program
# with DEBUG typed in and run with Alt-R shows its values in the DEBUG window
# until a key ends it (the key does not reach the editor); a compile error
# selects the offending token and shows the message box; a program without
# DEBUG ends at "Hit any key"; Alt-P picks a pin, loads the Pot program and
# shows the scale moving as the simulated pot sweeps, End and PgDn turn the
# pot to readings whose scales are known, Space shows the reading and Esc
# goes back to the editor.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

# box_row N: the text area of a centred 32-wide box on row N, trailing
# blanks dropped.
box_row() { local line; line=$(screen_row "$1"); line=${line:24:32}; echo "${line%"${line##*[! ]}"}"; }

start_pane 80 25
start_brimo
wait_for "the editor" editor_present

for line in "FOR B0 = 1 TO 3" "  W1 = B0 * 100" "  DEBUG B0, W1" "NEXT"; do
  keys -l "$line"; keys Enter
done
keys -l "END"
wait_for "the typed program" '[ "$(screen_row 7)" = "  END" ]'

# Alt-R: connection and download in a 32 x 3 box, then the DEBUG window of
# 15 text rows (screen rows 5 to 19) with its hint row on row 21.
keys M-r
wait_for "the download window" 'screen_row 14 | grep -Eq "(Connecting|Downloading)\.\.\. +Run"'
wait_long "the DEBUG window" 10 'box_row 21 | grep -q "^Key Exit       ♦       DEBUG Run"'
wait_long "the last value" 5 '[ "$(box_row 10)" = "W1 = 300" ]'
expected=("B0 = 1" "W1 = 100" "B0 = 2" "W1 = 200" "B0 = 3" "W1 = 300" "")
for i in "${!expected[@]}"; do
  [ "$(box_row $((5 + i)))" = "${expected[$i]}" ] ||
    fail "DEBUG row $i reads '$(box_row $((5 + i)))', not '${expected[$i]}'"
done
keys x
wait_for "the editor after the DEBUG window" '! pane | grep -q "DEBUG Run" && editor_present'
[ "$(marked_row 3)" = "  FOR B0 = 1 TO 3" ] && [ "$(marked_row 7)" = "  END[ ]" ] ||
  fail "the key that ended the DEBUG window reached the editor"

# A compile error: the unknown name selected, the 22-wide box titled Run.
keys C-PageUp
keys -l "HIGH xyz"; keys Enter
wait_for "the new first line" '[ "$(screen_row 3)" = "  HIGH xyz" ]'
keys M-r
wait_for "the error box" 'screen_row 12 | grep -q "^ \{29\}ERROR ♦ Unknown symbol" && screen_row 14 | grep -q "^ \{29\}Hit any key        Run"'
[ "$(marked_row 3)" = "  HIGH [x][y][z]" ] || fail "the token is not selected under the box: $(marked_row 3)"
keys Escape
wait_for "the box gone" '! pane | grep -q "Unknown symbol"'
[ "$(marked_row 3)" = "  HIGH [x][y][z]" ] || fail "the token is not selected after the box: $(marked_row 3)"
# The selection is live: typing replaces it.
keys -l "3"
wait_for "the token replaced" '[ "$(marked_row 3)" = "  HIGH 3[ ]" ]'

# A program without DEBUG: the download ends at "Hit any key".
keys C-PageUp S-C-PageDown
wait_for "the whole text selected" 'marked_row 8 | grep -q "\[E\]\[N\]\[D\]"'
keys -l "END"
wait_for "the one-line program" '[ "$(screen_row 3)" = "  END" ] && [ -z "$(screen_row 4 | tr -d " ")" ]'
keys M-r
wait_long "the final prompt" 10 'screen_row 14 | grep -q "^ \{24\}Hit any key                  Run"'
[ "$(box_row 12)" = "$(printf '▒%.0s' $(seq 32))" ] || fail "the progress bar is not full: $(box_row 12)"
# The one-statement program fills only the last cell's addresses: that cell
# alone is in the program's colour.
marked_row 12 24 | grep -q " $(printf '▒%.0s' $(seq 31))\[▒\] " ||
  fail "not only the last progress cell shows the program: $(marked_row 12 24)"
keys a
wait_for "the editor after the run" '! pane | grep -q "Hit any key" && [ "$(marked_row 3)" = "  END[ ]" ]'

# Alt-P: the pin dialog; Right chooses pin 1; Enter loads the Pot program.
keys M-p
wait_for "the pin dialog" '[ "$(box_row 12)" = "      Pin: 0 1 2 3 4 5 6 7" ] && screen_row 14 | grep -q "ENTER Go   ESC Cancel        Pot"'
marked_row 12 24 | grep -q "Pin: \[0\] 1 2" || fail "pin 0 is not the chosen one: $(marked_row 12 24)"
keys Right
wait_for "pin 1 chosen" 'marked_row 12 24 | grep -q "Pin: 0 \[1\] 2"'
keys Enter
wait_long "the Pot window" 10 'box_row 12 | grep -Eq "^  Scale = [0-9]+ +Reading =$" && box_row 14 | grep -q "^SPACE Mode   ESC Exit     ↑↓ Pot"'
scale() { box_row 12 | sed -n 's/^  Scale = \([0-9]*\) .*/\1/p'; }
first=$(scale)
# The simulated pot sweeps; below a reading of 258 the scale stays at 255 for
# up to about five seconds.
wait_long "the scale to move from $first" 8 '[ -n "$(scale)" ] && [ "$(scale)" != "$first" ]'
# The keys turn the simulated pot: to the top of its turn, 1200 (scale 55),
# then two steps of 100 down to 1000 (scale 66).
keys End
wait_long "the pot at its top" 3 '[ "$(scale)" = 55 ]'
keys PgDn PgDn
wait_long "the pot at 1000" 3 '[ "$(scale)" = 66 ]'
keys Space
wait_long "Reading mode" 5 'box_row 12 | grep -Eq "^  Scale = [0-9]+ +Reading = [0-9]+ *$"'
keys Escape
wait_for "the editor after the Pot tool" '! pane | grep -q "Pot" && [ "$(marked_row 3)" = "  END[ ]" ]'

quit_unsaved
expect_terminal_back
echo "ok"
