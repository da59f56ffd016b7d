#!/usr/bin/env bash
# The editing keys as tmux sends them: movement with the goal column, word
# movement, every selecting form, Shift-Ins, cut, copy and paste, and the
# deletion keys, each checked on the screen with the cursor cell and the
# selection in brackets.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
# Shift- and Ctrl-Backspace reach brimo from tmux only with extended keys.
tm set -s extended-keys on 2>/dev/null || true
printf 'alpha beta_1 gamma\r\nsecond line here\r\nthird' >"$work/E.BAS"
start_brimo e
wait_for "the loaded text" '[ "$(screen_row 5)" = "  third" ]'

# rows_are ROW TEXT [ROW TEXT]...: waits until each row reads as given.
rows_are() {
  local cond="true"
  while [ $# -gt 0 ]; do
    cond="$cond && [ \"\$(marked_row $1)\" = '$2' ]"
    shift 2
  done
  wait_for "the rows ($cond)" "$cond"
}
# Esc is told from the start of a key sequence by a pause after it.
esc() { keys Escape; sleep 0.15; }

rows_are 3 "  [a]lpha beta_1 gamma"
keys End;        rows_are 3 "  alpha beta_1 gamma[ ]"
keys Down;       rows_are 4 "  second line here[ ]"
keys Down;       rows_are 5 "  third[ ]"
# The goal column survives the short lines.
keys Up Up;      rows_are 3 "  alpha beta_1 gamma[ ]" 5 "  third"
keys C-Left;     rows_are 3 "  alpha beta_1 [g]amma"
keys C-Left;     rows_are 3 "  alpha [b]eta_1 gamma"
keys C-Right;    rows_are 3 "  alpha beta_1 [g]amma"
# Shift-Ctrl-Right leaves the word it lands on selected.
keys S-C-Right;  rows_are 3 "  alpha beta_1 gamma" 4 "  [s][e][c][o][n][d] line here"
esc;             rows_are 4 "  [s]econd line here"
keys S-End;      rows_are 4 "  [s][e][c][o][n][d][ ][l][i][n][e][ ][h][e][r][e]"
esc;             rows_are 4 "  second line here[ ]"
keys S-Home;     rows_are 4 "  [s][e][c][o][n][d][ ][l][i][n][e][ ][h][e][r][e]"
esc
# A selection across a line end takes in the line-end cell.
keys Right S-Up; rows_are 3 "  a[l][p][h][a][ ][b][e][t][a][_][1][ ][g][a][m][m][a][ ]" 4 "  [s]econd line here"
keys S-Down;     rows_are 3 "  alpha beta_1 gamma" 4 "  s[e]cond line here"
# Shift-Ins selects the word at the cursor, the cursor at its start.
keys S-IC;       rows_are 4 "  [s][e][c][o][n][d] line here"
keys M-c;        rows_are 4 "  [s]econd line here"
keys C-PageDown; rows_are 5 "  third[ ]"
keys M-v;        rows_are 5 "  thirdsecond[ ]"
keys S-Left S-Left S-Left S-Left S-Left S-Left
rows_are 5 "  third[s][e][c][o][n][d]"
keys M-x;        rows_are 5 "  third[ ]"
keys M-v M-v;    rows_are 5 "  thirdsecondsecond[ ]"
keys S-C-Left;   rows_are 5 "  [t][h][i][r][d][s][e][c][o][n][d][s][e][c][o][n][d]"
keys Delete;     rows_are 5 "  [ ]"
keys M-v;        rows_are 5 "  second[ ]"
keys BSpace;     rows_are 5 "  secon[ ]"
keys Home Delete; rows_are 5 "  [e]con"
keys Right S-Delete; rows_are 5 "  e[ ]"
keys Up End S-BSpace; rows_are 4 "  [ ]" 5 "  e"
keys C-BSpace;   rows_are 3 "  alpha beta_1 gamma" 4 "  [e]"
keys C-PageUp;   rows_are 3 "  [a]lpha beta_1 gamma"
# Typing replaces a live selection.
keys S-C-Right;  rows_are 3 "  alpha [b][e][t][a][_][1] gamma"
keys -l "X";     rows_are 3 "  alpha X[ ]gamma"
keys S-C-PageDown; rows_are 3 "  alpha X[ ][g][a][m][m][a][ ]" 4 "  [e]"
keys Delete;     rows_are 3 "  alpha X[ ]" 4 ""

quit_unsaved
expect_terminal_back
echo "ok"
