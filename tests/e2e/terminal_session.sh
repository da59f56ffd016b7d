#!/usr/bin/env bash
# brimo takes over an 80 x 25 terminal, shows its screen, and gives the
# terminal back as it was on Alt-Q.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
start_brimo
[ "$(pane_flag cursor_flag)" = 0 ] || fail "the hardware cursor shows while brimo runs"
pane | grep -q "=====" && fail "the banner shows on the program's screen"

# The whole screen is drawn, the bottom rule on the last row included.
pane | sed -n 25p | grep -q "^ ▄▄*$" || fail "the bottom rule is not on the last row"
# Type two lines, move, select and delete.
keys -l "alpha"
keys Enter
keys -l "beta gamma"
wait_for "the typed text" 'pane | sed -n 5p | grep -q "beta gamma"'
pane | sed -n 4p | grep -q "alpha" || fail "the first line is not on the first text row"
keys Home S-End Delete
wait_for "the selected line deleted" '! pane | sed -n 5p | grep -q "beta"'
keys Up End BSpace
wait_for "backspace at the line end" '! pane | sed -n 4p | grep -q "alpha"'
pane | sed -n 4p | grep -q "alph" || fail "backspace took more than one character"
quit_unsaved
expect_terminal_back
echo "ok"
