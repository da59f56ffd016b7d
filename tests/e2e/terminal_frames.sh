#!/usr/bin/env bash
# What the terminal shows stays what brimo drew across frames that move rows
# in a scroll region: after the DEBUG window of a short program, a new line
# at the top moves the rows below it down inside a region that ends
# mid-screen; the Save box then drawn across that region's end stands where
# it belongs, and the text above and below it is whole. (The headless
# terminal of the unit tests does not stop the cursor at a region's margins,
# as tmux and xterm do, so this is checked here.)
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"
source_dir=$(cd "$2" && pwd)

check_frames() {
  local term=$1
  cp "$source_dir/examples/counter.bas" "$work/COUNTER.BAS"
  start_pane 80 25
  start_brimo_as() {
    modes_before=$(pane_modes)
    type_line "TERM=$term $brimo COUNTER.BAS"
    wait_for "full-screen mode ($term)" '[ "$(pane_flag alternate_on)" = 1 ]'
    wait_stable
  }
  start_brimo_as
  keys M-r
  wait_long "the DEBUG window ($term)" 10 'pane | grep -q "DEBUG Run"'
  wait_stable
  keys Space
  sleep 0.3
  keys -l $'REM x\r'  # in one piece, so the line and its split are one frame
  sleep 0.2
  keys M-s
  wait_for "the Save box ($term)" 'pane | grep -q "Filename"'
  wait_stable
  [ "$(screen_row 3)" = "  REM x" ] || fail "$term: row 3 reads '$(screen_row 3)'"
  screen_row 4 | grep -q "^  ' A counter shown with DEBUG" || fail "$term: row 4 reads '$(screen_row 4)'"
  [ "$(screen_row 6)" = "  W1 = 64" ] || fail "$term: row 6 reads '$(screen_row 6)'"
  screen_row 10 | grep -q "^    DEBUG #B2, #\$B2, # ▄▄▄▄" || fail "$term: the box's top row reads '$(screen_row 10)'"
  screen_row 11 | grep -q "^  NEXT  *Filename" ||
    fail "$term: the box's caption row reads '$(screen_row 11)'"
  screen_row 12 | grep -q "^  END" || fail "$term: row 12 reads '$(screen_row 12)'"
  screen_row 13 | grep -q "COUNTER.BAS" || fail "$term: the name field row reads '$(screen_row 13)'"
  screen_row 15 | grep -q "ENTER Go   ESC Cancel *Save" || fail "$term: the hint row reads '$(screen_row 15)'"
  [ "$(screen_row 18)" = "" ] || [ "$(screen_row 18 | tr -d ' ')" = "" ] ||
    fail "$term: row 18 reads '$(screen_row 18)'"
  keys Escape
  wait_stable
  quit_unsaved
  tm kill-server 2>/dev/null || true
}

check_frames tmux-256color
echo "PASS: terminal frames"
