#!/usr/bin/env bash
# The real brimo in a terminal: it loads the file named on the command line
# after its first screen, and typed lines appear in the editor window.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

printf '10 PRINT "HI"\r\n20 GOTO 10\r\n' >"$work/TEST.BAS"
start_pane 80 25
start_brimo TEST
wait_for "the loaded file" '[ "$(screen_row 4)" = "  20 GOTO 10" ]'
keys -l '5 REM top'
keys Enter
# The typed line goes in before the loaded text, on its own line, once the
# Enter has been handled.
wait_for "the typed line above the loaded text" \
  '[ "$(screen_row 3)" = "  5 REM top" ] && [ "$(screen_row 4)" = "  10 PRINT \"HI\"" ]'
quit_unsaved
expect_terminal_back
echo "ok"
