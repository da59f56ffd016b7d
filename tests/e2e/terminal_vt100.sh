#!/usr/bin/env bash
# A terminal without an alternate screen (TERM=vt100): at the end the screen
# is cleared and the banner written again, with the prompt below it and
# nothing of the program's frame.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
type_line "TERM=vt100 $brimo"
wait_for "the program's screen" 'pane | sed -n 2p | grep -q "BASIC Brimo"'
[ "$(pane_flag alternate_on)" = 0 ] || fail "vt100 has no alternate screen"
keys -l "typed text"
wait_for "the typed text" 'pane | sed -n 4p | grep -q "typed text"'
quit_unsaved
wait_for "brimo to end" '! brimo_pid >/dev/null'
wait_for "the prompt" 'pane | grep -q "^\$ *$"'
text=$(pane)
echo "$text" | grep . | head -1 | grep -q "===== BASIC Brimo v1.2" || fail "the banner is not at the top"
echo "$text" | grep -q "typed text\|Quit\|▄" && fail "something of the frame is left"
[ "$(echo "$text" | grep -c '^\$')" = 1 ] || fail "more than the prompt is left below the banner"
echo "$text" | sed -n '/^=====.*Module link/,$p' | sed -n 2,3p | grep -q '^\$' || fail "the prompt is not right below the banner"
expect_modes_back vt100
echo "ok"
