#!/usr/bin/env bash
# Broken and unknown sequences from the terminal (pasted, or sent by a program
# that writes to it) never end brimo or type their bytes: the text typed
# before them stays, unsaved and intact, and the keys after them still work.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' '  '; }

# Every control sequence with an intermediate byte and a final that the
# cursor and function keys use, in the 7-bit and the 8-bit form; a private
# marker before it; a CSI u key without its code; a mouse report; terminal
# answers nobody asked for.
sequences=()
for intermediate in 20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e 2f; do
  for final in 41 42 43 44 45 46 48 50 51 52 53 5a; do
    sequences+=("1b 5b $intermediate $final" "9b $intermediate $final")
  done
done
sequences+=("1b 5b 3f 24 50" "9b 3f 24 50" "1b 5b 3b 36 75" "1b 5b 31 3b 32 24 41"
            "$(hex $'\e[<0;10;5M')" "$(hex $'\e]11;rgb:0000/0000/0000\a')" "$(hex $'\eP1$r0m\e\\')")

start_pane 80 25
start_brimo
keys -l "unsaved words"
wait_for "the typed text" '[ "$(screen_row 3)" = "  unsaved words" ]'
for seq in "${sequences[@]}"; do
  # shellcheck disable=SC2086
  keys -H $seq
done
keys -l "!"
wait_for "the key after the sequences" '[ "$(screen_row 3)" = "  unsaved words!" ]'
brimo_pid >/dev/null || fail "brimo has ended"
[ "$(screen_row 4)" = "" ] || fail "a sequence typed text: $(screen_row 4)"
# The editor still obeys: Shift-Left twice selects, Del deletes.
keys S-Left S-Left Delete
wait_for "the editing keys" '[ "$(screen_row 3)" = "  unsaved word" ]'
quit_unsaved
expect_terminal_back
echo "ok"
