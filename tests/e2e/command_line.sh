#!/usr/bin/env bash
# The command line as a shell passes it: "/" followed by an option letter at
# the end of an argument is an option (prog/m, /m/m), any other "/" separates
# directories; a path too long for a name opens its file from the file's own
# directory, where a save then writes it; what cannot be used prints the
# command options or the reason, and the screen is never taken.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

clear_pane() {
  type_line "clear"
  wait_for "a clear screen" '[ "$(pane | grep -c .)" = 1 ]'
}
# The monochrome set frames the screen with single lines, the colour set with
# half blocks.
mono_frame() { screen_row 0 | grep -q "^┌─*┐$"; }
colour_frame() { screen_row 0 | grep -q "^ ▄▄*$"; }

# without_screen TAG ARGS...: brimo ends at once with what it printed, and
# the screen was never taken.
without_screen() {
  local tag=$1
  shift
  clear_pane
  type_line "$brimo $*; echo end-$tag"
  wait_for "brimo to end ($tag)" "pane | grep -q '^end-$tag'"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "the screen was taken ($tag)"
}

start_pane 80 25
printf 'HIGH 7\r\n' >"$work/PROG.BAS"

# prog/m: PROG.BAS in the monochrome set.
start_brimo prog/m
wait_for "PROG.BAS" 'screen_row 3 | grep -q "^│ HIGH 7 *│$"'
mono_frame || fail "prog/m is not monochrome: $(screen_row 0)"
keys M-q
expect_terminal_back

# /m/m: twice the option, no file.
clear_pane
start_brimo /m/m
mono_frame || fail "/m/m is not monochrome"
screen_row 3 | grep -q "^│ *│$" || fail "/m/m loaded something: $(screen_row 3)"
keys M-q
expect_terminal_back

# A directory with a file, then the option, in one argument; the directory's
# name in another case than on the disk.
mkdir -p "$work/Sub"
printf 'TOGGLE 4\r\n' >"$work/Sub/deep.bas"
clear_pane
start_brimo sub/deep/M
wait_for "the file in the directory" 'screen_row 3 | grep -q "^│ TOGGLE 4 *│$"'
mono_frame || fail "sub/deep/M is not monochrome"
keys M-q
expect_terminal_back

# "/" before a letter that is no option is a directory separator: Sub/x is
# the file X.BAS in Sub, in colour.
printf 'LOW 3\r\n' >"$work/Sub/x.bas"
clear_pane
start_brimo Sub/x
wait_for "Sub/x" '[ "$(screen_row 3)" = "  LOW 3" ]'
colour_frame || fail "Sub/x is not in colour"
keys M-q
expect_terminal_back

# A path longer than a name: brimo works in the file's directory, the name
# is the file's own, and Alt-S writes the file where it was found.
long="$work/projects/robot/firmware"
mkdir -p "$long"
printf 'PAUSE 5\r\n' >"$long/blink.bas"
printf 'not this one\r\n' >"$work/BLINK.BAS"
[ ${#long} -gt 28 ] || fail "the test directory's path is too short: $long"
clear_pane
start_brimo "$long/blink.bas"
wait_for "the file of the long path" '[ "$(screen_row 3)" = "  PAUSE 5" ]'
keys -l "' "
keys M-s
wait_for "the Save dialog with the name" 'screen_row 15 | grep -q "Save *$" && screen_row 13 | grep -q "^ *BLINK\.BAS *$"'
keys Enter
wait_for "the saved file" 'printf "'"'"' PAUSE 5\r\n" | cmp -s - "$long/blink.bas"'
keys M-q
expect_terminal_back
printf 'not this one\r\n' | cmp -s - "$work/BLINK.BAS" || fail "the save went to the starting directory"
[ "$(ls "$long")" = "blink.bas" ] || fail "the long path's directory holds: $(ls "$long")"

# What cannot be used: the command options, or why the directory of a long
# path cannot be entered.
without_screen trailing prog/M/
pane | grep -q "Command options: {filename{.???}} {/M}" || fail "prog/M/ did not print the command options"
without_screen help prog/h
pane | grep -q "Command options:" || fail "prog/h did not print the command options"
without_screen missing "$work/no/such/place/blink.bas"
pane_joined | grep -qF "Path not found: $work/no/such/place/" || fail "no reason for the missing directory"
# An argument that is no UTF-8, or holds a character code page 437 lacks, is
# named and refused; nothing of that name is made.
without_screen bytes "\$'\\xff\\xfe'"
pane_joined | grep -qF 'brimo cannot take the argument "\xFF\xFE": it is not UTF-8.' || fail "no reason for the bytes"
without_screen euro "€.bas"
pane_joined | grep -qF 'brimo cannot take the argument "\u20AC.bas": names are held in code page 437' || fail "no reason for the euro sign"
[ -z "$(ls "$work" | grep -v '^tty\.\|^PROG\.BAS$\|^BLINK\.BAS$\|^Sub$\|^projects$')" ] || fail "a file was made: $(ls "$work")"
echo "ok"
