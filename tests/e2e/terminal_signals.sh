#!/usr/bin/env bash
# Every signal whose default action would end brimo ends it the way SIGTERM
# and SIGHUP do: the terminal given back (screen, cursor, keypad and tty
# modes, also under dash, which puts back no tty modes of its own), and a
# modified text first written to an emergency file in the working directory
# (there is no current file). A crash gives the terminal back too. A save
# past the file size limit fails as a write and leaves brimo running.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

# signal_ends_brimo SIGNAL MODIFIED: brimo, with a typed text when MODIFIED
# is yes, gets the signal and ends as asked to.
signal_ends_brimo() {
  local sig=$1 modified=$2
  type_line "clear"
  start_brimo
  if [ "$modified" = yes ]; then
    keys -l "text before $sig"
    wait_for "the typed text ($sig)" '[ "$(screen_row 3)" = "  text before $sig" ]'
  fi
  kill -s "$sig" "$(brimo_pid)"
  expect_modes_back "modes-$sig"
  if [ "$modified" = yes ]; then
    grep -rlq "text before $sig" --exclude='tty.*' "$work" || fail "no emergency file holds the text ($sig)"
  fi
}

start_pane 80 25
for sig in TERM SEGV; do
  signal_ends_brimo "$sig" no
done
signal_ends_brimo HUP yes

# A file size limit below the text: the save reports a full disk, brimo and
# the text stay, and no temporary file is left.
type_line "clear"
modes_before=$(pane_modes)
type_line "(ulimit -f 2; exec $brimo big.bas)"
wait_for "full-screen mode" '[ "$(pane_flag alternate_on)" = 1 ]'
wait_stable
keys Enter  # the new file's notice
line="10 PRINT \"a line of the program that is long enough to fill\""
for i in $(seq 1 60); do keys -l "$line"; keys Enter; done
wait_for "the typed text" 'screen_row 3 | grep -q "fill"'
keys M-s
wait_for "the save dialog" 'pane | grep -q "BIG.BAS"'
keys Enter
wait_for "the write error" 'pane | grep -q "Disk full"'
keys Escape
wait_stable
brimo_pid >/dev/null || fail "brimo ended on a save past the size limit"
[ ! -e "$work/big.bas" ] && [ ! -e "$work/BIG.BAS" ] || fail "a partial file was left"
ls -A "$work" | grep -q '^\.brimo-save' && fail "a temporary file was left"
screen_row 3 | grep -q "10 PRINT" || fail "the text is gone"
quit_unsaved
expect_modes_back modes-fsize

# Under dash every ending signal, the modified text kept each time; a tmux
# server of its own, since the old one may still be going away.
new_server
socket="$socket-dash"
start_pane 80 25 C.UTF-8 "dash -i"
for sig in QUIT USR1 USR2 PIPE ALRM VTALRM PROF XCPU TRAP SYS INT HUP TERM; do
  signal_ends_brimo "$sig" yes
done
echo "ok"
