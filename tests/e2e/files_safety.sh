#!/usr/bin/env bash
# Files that are not what a plain load or save expects, in a real terminal:
# a FIFO (with a writer that never writes, and with none) is refused at once
# with "Access denied" and the text stays as it was, modified; names beyond
# ASCII are the same names on the disk in UTF-8 (the command line's, the
# typed ones, and upper-case matching of lower-case names); a save past the
# file size limit fails with "Disk full", keeps the text and leaves no copy
# behind; a second user's save keeps the owner of root's file.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

clear_pane() {
  type_line "clear"
  wait_for "a clear screen" '[ "$(pane | grep -c .)" = 1 ]'
}
# The file dialog's caption row holds the error, its last row "Hit any key".
expect_error() {
  wait_for "the error '$1'" "screen_row 11 | grep -q 'ERROR ♦ $1' && screen_row 15 | grep -q 'Hit any key'"
}
no_temp_files() {
  ! ls -a "$work" | grep -q brimo-save || fail "a temporary file was left: $(ls -a "$work")"
}

start_pane 80 25

# FIFOs: one held open by a writer that never writes, one with no writer.
mkfifo "$work/held.bas" "$work/quiet.bas"
(exec 3<>"$work/held.bas"; sleep 600) &
holder=$!
trap 'kill $holder 2>/dev/null || true; cleanup' EXIT
start_brimo quiet
expect_error "Access denied"
keys x
wait_for "the editor" '! pane | grep -q "Access denied"'
keys -l "keep me"
wait_for "the typed text" '[ "$(screen_row 3)" = "  keep me" ]'
keys M-l
wait_for "the Load dialog" 'pane | grep -q "Filename"'
keys -l "held"; keys Enter
expect_error "Access denied"
keys x
wait_for "the editor" '! pane | grep -q "Access denied"'
[ "$(screen_row 3)" = "  keep me" ] || fail "the refused load changed the text"
keys M-s
wait_for "the Save dialog" 'pane | grep -q "Filename"'
keys -l "quiet"; keys Enter
expect_error "Access denied"
keys x
[ -p "$work/quiet.bas" ] || fail "the save replaced the FIFO"
# The text is still modified: a TERM keeps it in an emergency copy.
kill -TERM "$(brimo_pid)"
expect_modes_back fifo
wait_for "the emergency copy" '[ -f "$work/QUIET.BAS.SAV" ]'
printf 'keep me' | cmp -s - "$work/QUIET.BAS.SAV" || fail "the copy does not hold the text"
kill $holder 2>/dev/null || true

# Names in UTF-8: the command line's name opens the existing file, Alt-S
# writes that file, and a typed name is written in UTF-8.
clear_pane
printf 'HIGH 7\r\n' >"$work/äpfel.bas"
start_brimo äpfel.bas
wait_for "the file äpfel.bas" '[ "$(screen_row 3)" = "  HIGH 7" ]'
keys End; keys -l " ' ok"
keys M-s
wait_for "the Save dialog with the name" 'screen_row 13 | grep -q "^ *ÄPFEL\.BAS"'
keys Enter
wait_for "the saved file" "printf \"HIGH 7 ' ok\\r\\n\" | cmp -s - '$work/äpfel.bas'"
keys M-s
wait_for "the Save dialog" 'pane | grep -q "Filename"'
keys -l "über"; keys Enter
wait_for "the file of the typed name" '[ -f "$work/ÜBER.BAS" ]'
keys M-q
expect_modes_back names
[ "$(ls "$work" | grep -ci 'pfel')" = 1 ] || fail "a second äpfel file: $(ls "$work")"
# A name of a character alone: shown as the character, upper-cased.
clear_pane
start_brimo é
wait_for "the name in the startup dialog" 'screen_row 13 | grep -q "^ *É\.BAS"'
expect_error "File not found"
keys x
keys M-q
expect_modes_back name-shown

# A name typed past the end of the field is refused, not saved cut short.
clear_pane
start_brimo
keys -l "REM long"
keys M-s
wait_for "the Save dialog" 'pane | grep -q "Filename"'
keys -l "$(printf 'n%.0s' $(seq 200))"; keys Enter
expect_error "Name too long"
keys x
[ -z "$(ls "$work" | grep -i '^nnnn')" ] || fail "a file of the cut name: $(ls "$work")"
quit_unsaved
expect_modes_back long-name

# The file size limit (SIGXFSZ ignored, as brimo has it): the save fails.
clear_pane
head -c 3000 /dev/zero | tr '\0' 'a' >"$work/big.bas"
type_line "(trap '' XFSZ; ulimit -f 2; exec $brimo big)"
wait_for "full-screen mode" '[ "$(pane_flag alternate_on)" = 1 ]'
wait_for "the big file" 'screen_row 3 | grep -q "aaaa"'
keys -l "more"
keys M-s
wait_for "the Save dialog" 'pane | grep -q "Filename"'
keys Enter
expect_error "Disk full"
keys x
no_temp_files
[ "$(stat -c %s "$work/big.bas")" = 3000 ] || fail "the failed save changed big.bas"
screen_row 3 | grep -q "moreaaaa" || fail "the text is gone"
quit_unsaved
expect_modes_back size-limit

# A second user saves root's file in a directory open to all: root keeps it.
if [ "$(id -u)" = 0 ]; then
  clear_pane
  mkdir -m 1777 "$work/shared"
  chmod 755 "$work"
  printf 'LOW 3\r\n' >"$work/shared/prog.bas"
  chmod 666 "$work/shared/prog.bas"
  type_line "cd shared && setpriv --reuid=65534 --regid=65534 --clear-groups $brimo prog; cd .."
  wait_for "full-screen mode" '[ "$(pane_flag alternate_on)" = 1 ]'
  wait_for "the file" '[ "$(screen_row 3)" = "  LOW 3" ]'
  keys End; keys -l " ' by nobody"
  keys M-q
  wait_for "the quit question" 'pane | grep -q "Save first?"'
  keys y
  wait_for "the Save dialog" 'pane | grep -q "Filename"'
  keys Enter
  wait_for "the normal screen" '[ "$(pane_flag alternate_on)" = 0 ]'
  wait_for "the saved file" "grep -q 'by nobody' '$work/shared/prog.bas'"
  [ "$(stat -c %U:%a "$work/shared/prog.bas")" = root:666 ] ||
    fail "the owner or mode changed: $(stat -c %U:%a "$work/shared/prog.bas")"
  [ "$(ls -a "$work/shared" | grep -vc '^\.\.\?$')" = 1 ] || fail "other files: $(ls -a "$work/shared")"
fi
echo "ok"
