#!/usr/bin/env bash
# Alt-G as a person uses it: the box asks for a line and offers the cursor's;
# a line typed puts the cursor at its start, scrolled into view, and
# LINE:COLUMN at that column. In assist mode the menu line shows the cursor's
# place, and Alt-G offers the first error's, so Enter goes to it.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
{
  for i in $(seq 1 49); do printf 'HIGH 1 ' "$i"; printf "' line %d\r\n" "$i"; done
  printf 'GOTO nowhere\r\n'
  for i in $(seq 51 60); do printf "LOW 2 ' line %d\r\n" "$i"; done
} >"$work/G.BAS"
start_brimo g
wait_for "the loaded text" 'screen_row 3 | grep -q "line 1$"'

# field: what the box's field holds, two rows below its question.
field() {
  local r
  r=$(pane | grep -n "Line or LINE:COLUMN" | cut -d: -f1)
  pane | sed -n "$((r + 2))p" | cut -c28- | sed 's/ *$//'
}

# go_to PLACE TEXT MARKED: Alt-G, PLACE typed over what the box offers, Enter; the
# line that ends with TEXT is then in view as MARKED (the cursor in brackets).
go_to() {
  keys M-g
  wait_for "the Line box" 'pane | grep -q "Line or LINE:COLUMN" && pane | grep -q "ESC Cancel  Line"'
  [ -z "${offered:-}" ] || [ "$(field)" = "$offered" ] || fail "offered: '$(field)', not $offered"
  keys -l "$1"; keys Enter
  wait_for "the box gone" '! pane | grep -q "Line or LINE:COLUMN"'
  local row
  row=$(pane | grep -n "$2\$" | cut -d: -f1)
  [ -n "$row" ] || fail "the line of $1 is not in view"
  [ "$(marked_row $((row - 1)))" = "$3" ] || fail "the cursor after $1: $(marked_row $((row - 1)))"
}
offered=1 go_to 45 "line 45" "  [H]IGH 1 ' line 45"
offered=45 go_to 3:6 "line 3" "  HIGH [1] ' line 3"

# Assist mode: the first error on the menu line, the cursor's place beside it.
keys M-h
wait_for "the error and the place" 'screen_row 1 | grep -qF "Quit Line 50: Unknown symbol" && screen_row 1 | grep -qF " 3:6 BASIC Brimo"'
keys M-g
wait_for "the error's place offered" 'pane | grep -q "Line or LINE:COLUMN" && [ "$(field)" = "50:6" ]'
keys Enter
wait_for "the cursor on the error" 'screen_row 1 | grep -qF " 50:6 BASIC Brimo"'
row=$(pane | grep -n "GOTO nowhere" | cut -d: -f1)
[ -n "$row" ] || fail "line 50 is not in view"
# The error's token has a colour of its own: the cursor cell is marked
# against the line's start.
[ "$(marked_row $((row - 1)) 2 | cut -c1-9)" = "  GOTO [n" ] || fail "the cursor: $(marked_row $((row - 1)) 2)"

# Nothing was changed: Alt-Q quits at once.
keys M-q
expect_terminal_back
echo "ok"
