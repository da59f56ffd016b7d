#!/usr/bin/env bash
# Files as a person uses them: a typed program saved with Alt-S, changed and
# loaded back with Alt-L, then changed again and saved by answering Y to the
# quit question. The file holds the text with CR LF line ends; a name typed
# with its own extension keeps it alone. A second run
# loads the file named on the command line, typed in lower case, and quits at
# once while nothing has changed; a file with LF line ends loads as lines;
# a path with "/" on the command line is a name in a directory.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

# A clear screen before the next start, so the banner check sees only its own.
clear_pane() {
  type_line "clear"
  wait_for "a clear screen" '[ "$(pane | grep -c .)" = 1 ]'
}

# file_is NAME PRINTF-FORMAT: the file's bytes are exactly those given.
file_is() { printf "$2" | cmp -s - "$work/$1"; }

start_pane 80 25
start_brimo
wait_for "the editor" editor_present

# A program typed in, three lines, the last without a line end.
keys -l "HIGH 1"; keys Enter
keys -l "PAUSE 100"; keys Enter
keys -l "LOW 1"
wait_for "the typed program" '[ "$(screen_row 5)" = "  LOW 1" ]'
[ "$(screen_row 3)" = "  HIGH 1" ] && [ "$(screen_row 4)" = "  PAUSE 100" ] ||
  fail "the typed lines are not on the first text rows"

# Alt-S: the Save dialog; a name typed in a fresh field goes in front of ".BAS".
keys M-s
wait_for "the Save dialog" 'screen_row 11 | grep -q "Filename" && screen_row 15 | grep -q "ENTER Go   ESC Cancel       Save"'
keys -l "prog"
wait_for "the typed name" 'screen_row 13 | grep -q "^ *PROG\.BAS"'
keys Enter
wait_for "the saved file" 'file_is PROG.BAS "HIGH 1\r\nPAUSE 100\r\nLOW 1"'
wait_for "the editor after saving" '! pane | grep -q "Filename"'
[ "$(ls "$work" | grep -ci '^prog\.bas$')" = 1 ] || fail "more than one PROG.BAS"

# A change, then Alt-L with the name offered again: the saved text is back.
keys C-PageDown
keys -l " XYZ"
wait_for "the change" '[ "$(screen_row 5)" = "  LOW 1 XYZ" ]'
keys M-l
wait_for "the Load dialog with the name" 'screen_row 15 | grep -q "Load *$" && screen_row 13 | grep -q "^ *PROG\.BAS"'
keys Enter
wait_for "the loaded text" '[ "$(screen_row 5)" = "  LOW 1" ] && ! pane | grep -q "Filename"'
[ "$(marked_row 3)" = "  [H]IGH 1" ] || fail "the cursor is not at the text start after the load: $(marked_row 3)"

# A name typed with its own extension: the offered ".BAS" goes as the "." is
# typed, so "copy.bas" saves COPY.BAS.
keys M-s
wait_for "the Save dialog" 'screen_row 15 | grep -q "Save *$"'
keys -l "copy."
wait_for "the offer gone" 'screen_row 13 | grep -q "^ *COPY\. *$"'
keys -l "bas"
wait_for "the typed name" 'screen_row 13 | grep -q "^ *COPY\.BAS *$"'
keys Enter
wait_for "the copy" 'file_is COPY.BAS "HIGH 1\r\nPAUSE 100\r\nLOW 1"'
[ ! -e "$work/COPY.BAS.BAS" ] || fail "the extension was doubled"

# A name that does not exist: the error in the box, the text kept.
keys M-l
wait_for "the Load dialog" 'pane | grep -q "Filename"'
keys -l "nothere"; keys Enter
wait_for "the load error" 'screen_row 11 | grep -q "^ *ERROR ♦ File not found" && screen_row 15 | grep -q "Hit any key"'
keys x
wait_for "the editor after the error" '! pane | grep -q "File not found"'
[ "$(screen_row 5)" = "  LOW 1" ] || fail "the failed load changed the text"

# Another change; Alt-Q asks, other keys leave the question, Y saves and ends.
keys C-PageDown Enter
keys -l "END"
wait_for "the added line" '[ "$(screen_row 6)" = "  END" ]'
keys M-q
wait_for "the quit question" 'screen_row 12 | grep -q "Save first?   Yes/No" && screen_row 14 | grep -q "ESC Cancel      Quit"'
keys z
sleep 0.2
screen_row 12 | grep -q "Save first?" || fail "another key left the quit question"
keys y
# The last name, NOTHERE.BAS, is offered; the user types the right one.
wait_for "the Save dialog of quit" 'screen_row 15 | grep -q "Save *$" && screen_row 13 | grep -q "NOTHERE\.BAS"'
keys -l "prog"; keys Enter
expect_terminal_back
file_is PROG.BAS "HIGH 1\r\nPAUSE 100\r\nLOW 1\r\nEND" || fail "quit did not save the text: $(od -c "$work/PROG.BAS")"

# The command line's name in lower case finds PROG.BAS; no change, no question.
clear_pane
start_brimo prog
wait_for "the loaded file" '[ "$(screen_row 6)" = "  END" ]'
# A file with LF line ends, as this system's editors write them, keeps its lines.
printf 'HIGH 2\nLOW 2\n' >"$work/unix.bas"
keys M-l
wait_for "the Load dialog" 'pane | grep -q "Filename"'
keys -l "unix"; keys Enter
wait_for "the LF file's lines" '[ "$(screen_row 3)" = "  HIGH 2" ] && [ "$(screen_row 4)" = "  LOW 2" ]'
keys M-q
expect_terminal_back
file_is PROG.BAS "HIGH 1\r\nPAUSE 100\r\nLOW 1\r\nEND" || fail "the file changed"

# A path with "/" on the command line names a file in a directory.
mkdir "$work/Sub"
printf 'TOGGLE 4\r\n' >"$work/Sub/deep.bas"
clear_pane
start_brimo sub/deep
wait_for "the file in the directory" '[ "$(screen_row 3)" = "  TOGGLE 4" ]'
keys M-q
expect_terminal_back
echo "ok"
