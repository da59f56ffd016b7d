#!/usr/bin/env bash
# Terminal strings and control sequences longer than the key buffer, and
# sequences whose rest comes late (as over a slow link) or never, type
# nothing: in the text, in a dialog's field, and in the C locale, where the
# 8-bit forms are dropped whole too. The keys around them arrive.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

# hex_of TEXT: the bytes of TEXT as hexadecimal arguments for send-keys -H.
hex_of() { printf '%s' "$1" | od -An -v -tx1 | tr -s ' \n' '  '; }
# inject TEXT: the bytes of TEXT reach brimo as the terminal sent them.
inject() {
  # shellcheck disable=SC2046
  keys -H $(hex_of "$1")
}
x300=$(printf 'x%.0s' $(seq 300))
x1000=$(printf 'x%.0s' $(seq 1000))
y400=$(printf 'y%.0s' $(seq 400))
params150=$(printf '1;%.0s' $(seq 150))
q300=$(printf 'Q%.0s' $(seq 300))

# text_row N: the text on screen row N, without the blanks after it.
text_row() { screen_row "$1" | sed 's/ *$//'; }
# expect_text ROW TEXT: the editor's text row shows TEXT (and the row below
# nothing), once brimo has read everything.
expect_text() {
  wait_for "the text $2" "[ \"\$(text_row $1)\" = '  $2' ]"
  wait_stable
  [ "$(text_row "$1")" = "  $2" ] || fail "row $1 reads: $(text_row "$1")"
  [ "$(text_row $(($1 + 1)))" = "" ] || fail "text below: $(text_row $(($1 + 1)))"
}

start_pane 80 25
start_brimo
# Each line: a letter, a string or sequence, a letter.
keys -l "a"; inject $'\e]0;'"$x300"$'\a'; keys -l "z"; keys Enter
keys -l "b"; inject $'\e]0;'"$x1000"$'\e\\'; keys -l "y"; keys Enter
keys -l "c"; inject $'\eP1$r'"$y400"$'\e\\'; keys -l "x"; keys Enter
keys -l "d"; keys -H 9d 30 3b; inject "$x300"; keys -H 9c; keys -l "w"; keys Enter
keys -l "e"; inject $'\e['"$params150"m; keys -l "v"
expect_text 7 "ev"
for row in "3 az" "4 by" "5 cx" "6 dw" "7 ev"; do
  [ "$(text_row "${row% *}")" = "  ${row#* }" ] || fail "row ${row% *} reads: $(text_row "${row% *}")"
done

keys Enter
# Split by more than the Esc wait: Ctrl-Up (which moves nothing) 80 ms
# apart, Left 300 ms apart; then a sequence that never ends, given up.
keys -l "f"; inject $'\e[1;'; sleep 0.08; inject "5A"; keys -l "g"
inject $'\e['; sleep 0.3; inject "D"; keys -l "h"
inject $'\e]11;rgb:0000'; sleep 0.3; inject $'/0000/0000\e'; sleep 0.3; inject '\'
inject $'\e[1;'; sleep 1; keys -l "i"
expect_text 8 "fhig"

# In the Save dialog's name field.
keys M-s
wait_for "the Save dialog" 'pane | grep -q "Save"'
keys -l "ab"; inject $'\e]0;'"$q300"$'\a'; inject $'\eP1$r'"$q300"$'\e\\'; keys -l "c"
wait_stable
pane | grep -q "ABC" || fail "the name field: $(pane | grep -n 'AB' || true)"
pane | grep -q "QQ" && fail "string bytes in the name field"
keys Escape
wait_for "the dialog to close" '! pane | grep -q "Filename"'
quit_unsaved
expect_terminal_back
new_server

# The C locale: the 8-bit control sequence and strings are dropped whole.
start_pane 80 25 C
start_brimo
keys -l "a"; keys -H 9b 32 24 50; keys -l "z"; keys Enter
keys -l "b"; keys -H 9d 30 3b; inject "$x300"; keys -H 9c; keys -l "y"; keys Enter
keys -l "c"; keys -H 90 31 24 72; inject "$y400"; keys -H 9c; keys -l "x"
expect_text 5 "cx"
[ "$(text_row 3)" = "  az" ] || fail "row 3 reads: $(text_row 3)"
[ "$(text_row 4)" = "  by" ] || fail "row 4 reads: $(text_row 4)"
quit_unsaved
expect_terminal_back
echo "ok"
