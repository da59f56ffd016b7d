#!/usr/bin/env bash
# Undo and redo as tmux sends the keys: a typed program, a line deleted with
# Ctrl-Backspace and given back with Alt-Z, typing taken back with Ctrl-Z
# (which reaches brimo as a key, not as a stop), Alt-Y and Ctrl-Y, then a save
# whose file holds the text as it was given back; undoing to the saved text
# lets Alt-Q end brimo at once.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
# Ctrl-Backspace reaches brimo from tmux only with extended keys.
tm set -s extended-keys on 2>/dev/null || true
start_brimo
wait_for "the editor" editor_present

rows_are() {
  local cond="true"
  while [ $# -gt 0 ]; do
    cond="$cond && [ \"\$(screen_row $1)\" = '$2' ]"
    shift 2
  done
  wait_for "the rows ($cond)" "$cond"
}

keys -l "HIGH 1"; keys Enter
keys -l "PAUSE 100"; keys Enter
keys -l "LOW 1"
rows_are 3 "  HIGH 1" 4 "  PAUSE 100" 5 "  LOW 1"

keys Up C-BSpace
rows_are 3 "  HIGH 1" 4 "  LOW 1" 5 ""
keys M-z
rows_are 3 "  HIGH 1" 4 "  PAUSE 100" 5 "  LOW 1"
[ "$(marked_row 4)" = "  PAUSE[ ]100" ] || fail "the cursor is not back where the line was deleted: $(marked_row 4)"

# A run of typed characters is one step; Ctrl-Z takes it back.
keys End; keys -l " ms"
rows_are 4 "  PAUSE 100 ms"
keys C-z
rows_are 4 "  PAUSE 100"
brimo_pid >/dev/null || fail "Ctrl-Z stopped brimo"
keys M-y
rows_are 4 "  PAUSE 100 ms"
keys M-z
rows_are 4 "  PAUSE 100"
keys C-y C-z
rows_are 4 "  PAUSE 100"

keys M-s
wait_for "the Save dialog" 'pane | grep -q "Filename"'
keys -l "undo"; keys Enter
wait_for "the saved file" 'printf "HIGH 1\r\nPAUSE 100\r\nLOW 1" | cmp -s - "$work/UNDO.BAS"'
wait_for "the editor after saving" '! pane | grep -q "Filename"'

# A change undone: the text is the saved one again, so Alt-Q asks nothing.
keys -l "X"
rows_are 4 "  PAUSE 100X"
keys M-z
rows_are 4 "  PAUSE 100"
keys M-q
expect_terminal_back
printf "HIGH 1\r\nPAUSE 100\r\nLOW 1" | cmp -s - "$work/UNDO.BAS" || fail "the file changed"
echo "ok"
