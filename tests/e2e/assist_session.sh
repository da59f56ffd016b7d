#!/usr/bin/env bash
# Assist mode as tmux shows it: Alt-H on a program with an undefined label
# shows the message on the menu line with the label's use marked (and the
# label that nothing uses marked as a warning, the cursor's line and column
# beside them), fixing it
# shows the EEPROM use that brimoc build gives for the same text, the choice
# is kept in the settings file for the next brimo, and Alt-H off gives the
# screen of the mode never turned on, cell for cell.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

settings="$work/.config/brimo/settings"

# cells_in ROW BG: the first 20 cells of screen row ROW as "e" where their
# background (reverse video read as swapped colours) is BG, as bg_of gives
# it, and "." elsewhere (tmux leaves out the cells the row's end cleared).
# bg_of ROW COL: the background of one cell.
# backgrounds ROW: the background of each cell of the row.
backgrounds() { cells "$1" | perl -pe 's/\S*:(\S+?)(?=\s|$)/$1/g'; }
bg_of() { backgrounds "$1" | cut -d" " -f$(($2 + 1)); }
cells_in() {
  local out="" b i
  local -a all
  read -r -a all <<<"$(backgrounds "$1")"
  for i in $(seq 0 19); do
    b=${all[$i]:-}
    if [ "$b" = "$2" ]; then out="${out}e"; else out="${out}."; fi
  done
  echo "$out"
}

start_pane 80 25
start_brimo
wait_for "the editor" editor_present

keys -l "loop: HIGH 0"; keys Enter
keys -l "GOTO lop"
wait_for "the text" '[ "$(screen_row 4)" = "  GOTO lop" ]'
wait_stable
never_on=$(cells)
[ ! -e "$settings" ] || fail "a settings file before Alt-H"

keys M-h
wait_for "the error on the menu line" \
  '[ "$(screen_row 1)" = "  Run Load Save Quit Line 2: Unknown symbol (+1 more)          2:9 BASIC Brimo" ]'
# The use of the label is marked in the colour of the message, the label
# that nothing uses in a colour of its own, and nothing else.
error_bg=$(bg_of 1 29)
[ "$error_bg" != "$(bg_of 1 20)" ] || fail "the message has the menu line's colour"
[ "$(cells_in 4 "$error_bg")" = ".......eee.........." ] || fail "the token is not marked: $(cells_in 4 "$error_bg")"
[ "$(cells_in 3 "$error_bg")" = "...................." ] || fail "the first line is marked: $(cells_in 3 "$error_bg")"
warning_bg=$(bg_of 3 2)
[ "$warning_bg" != "$error_bg" ] && [ "$warning_bg" != "$(bg_of 3 12)" ] || fail "the unused label is not marked as a warning"
[ "$(cells_in 3 "$warning_bg")" = "..eeee.............." ] || fail "the warning's token: $(cells_in 3 "$warning_bg")"
wait_for "the saved choice" 'grep -qx "assist = on" "$settings"'

# Fixed: the EEPROM use, as brimoc build says it for the same text.
keys BSpace BSpace; keys -l "oop"
printf 'loop: HIGH 0\r\nGOTO loop' > "$work/fixed.bas"
use=$("$build_dir/brimoc" build "$work/fixed.bas" -o "$work/fixed.img" 2>&1 | sed 's/^.*: EEPROM: /EEPROM: /')
wait_for "the EEPROM use ($use)" 'screen_row 1 | grep -qF "Quit $use "'
[ "$(cells_in 4 "$error_bg")" = "...................." ] || fail "a mark is left: $(cells_in 4 "$error_bg")"
[ "$(cells_in 3 "$warning_bg")" = "...................." ] || fail "a warning's mark is left: $(cells_in 3 "$warning_bg")"

# The next brimo starts in assist mode.
quit_unsaved
wait_for "brimo to end" '! brimo_pid >/dev/null'
start_brimo
wait_for "assist mode at the start" 'screen_row 1 | grep -qF "Quit EEPROM: program 4, data 0, free 252 of 256 "'

# The same text and cursor as before assist mode was first turned on, then
# Alt-H off: the screen is exactly that one.
keys -l "loop: HIGH 0"; keys Enter
keys -l "GOTO lop"
wait_for "the error again" 'screen_row 1 | grep -qF "Line 2: Unknown symbol"'
keys M-h
wait_for "the plain menu line" '[ "$(screen_row 1)" = "  Run Load Save Quit                                               BASIC Brimo" ]'
wait_stable
[ "$(cells)" = "$never_on" ] || {
  diff <(echo "$never_on") <(cells) >&2
  fail "the screen with assist mode off differs from the one it never was on"
}
grep -qx "assist = off" "$settings" || fail "Alt-H off was not saved"

quit_unsaved
expect_terminal_back
echo "ok"
