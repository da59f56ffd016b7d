#!/usr/bin/env bash
# Find and replace as a person uses them: Alt-F takes the string and its
# replacement and selects the first match after the cursor (upper and lower
# case differ); Alt-V puts the replacement in; Alt-N finds the next match, and
# nothing when there is none. Esc in the replacement field makes no search and
# keeps the clipboard. Ctrl-Enter stands for a line end in both strings.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
# Ctrl-Enter reaches brimo from tmux only with extended keys.
ctrl_enter=no
if tm set -s extended-keys on 2>/dev/null && [ "$(tm show -sv extended-keys)" = on ]; then
  ctrl_enter=yes
fi
printf 'ABC abc\r\nxabc abc\r\n' >"$work/F.BAS"
start_brimo f
wait_for "the loaded text" '[ "$(screen_row 4)" = "  xabc abc" ]'

# row_is N TEXT: screen row N, cursor and selection in brackets, is TEXT.
row_is() { wait_for "row $1 to read '$2'" "[ \"\$(marked_row $1)\" = '$2' ]"; }

# The 32 x 9 box: captions on rows 9 and 13, fields on 11 and 15, hints on 17.
keys M-f
wait_for "the Find dialog" 'screen_row 9 | grep -q "String to Find" && screen_row 13 | grep -q "Replacement String" && screen_row 17 | grep -q "ESC Cancel                  Find"'
keys -l "abc"
wait_for "the find string" 'screen_row 11 | grep -q "^ *abc"'
keys Enter
wait_for "the replacement's hints" 'screen_row 17 | grep -q "ENTER Go   ESC Cancel       Find"'
keys -l "Q"; keys Enter
wait_for "the box gone" '! pane | grep -q "String to Find"'
row_is 3 "  ABC [a][b][c]"

keys M-v
row_is 3 "  ABC Q[ ]"
keys M-n
row_is 4 "  x[a][b][c] abc"
keys M-v
row_is 4 "  xQ[ ]abc"
keys M-n
row_is 4 "  xQ [a][b][c]"
# No match after the cursor: nothing changes but the selection ends.
keys M-n
row_is 4 "  xQ abc[ ]"
[ "$(marked_row 3)" = "  ABC Q" ] || fail "a failed search changed the text above"

# Esc in the replacement field: no search, and Alt-V still inserts Q.
keys C-PageUp
keys M-f
wait_for "the Find dialog with the old string" 'screen_row 11 | grep -q "^ *abc" && screen_row 15 | grep -q "^ *Q"'
keys Enter
wait_for "the replacement field" 'screen_row 17 | grep -q "ENTER Go"'
keys -l "zz"
wait_for "the typed replacement" 'screen_row 15 | grep -q "^ *zz"'
keys Escape
wait_for "the box gone" '! pane | grep -q "String to Find"'
row_is 3 "  [A]BC Q"
keys M-v
row_is 3 "  Q[A]BC Q"

if [ "$ctrl_enter" = yes ]; then
  # "Q" and a line end matches only the Q at the end of the first line; the
  # replacement "1", line break, "2" splits the line where it goes in.
  keys M-f
  wait_for "the Find dialog" 'pane | grep -q "String to Find"'
  keys -l "Q"; keys C-Enter
  wait_for "the line end shown as an arrow" 'screen_row 11 | grep -q "^ *Q↓"'
  keys Enter
  wait_for "the replacement field" 'screen_row 17 | grep -q "ENTER Go"'
  keys -l "1"; keys C-Enter; keys -l "2"
  wait_for "the replacement with its line break" 'screen_row 15 | grep -q "^ *1↓2"'
  keys Enter
  row_is 3 "  QABC [Q][ ]"
  keys M-v
  row_is 3 "  QABC 1"
  row_is 4 "  2[x]Q abc"
fi

quit_unsaved
expect_terminal_back
cmp -s <(printf 'ABC abc\r\nxabc abc\r\n') "$work/F.BAS" || fail "the file changed without a save"
echo "ok"
