#!/usr/bin/env bash
# In a locale without UTF-8 the frames fall back to the terminal's
# line-drawing set and the other glyphs to ASCII; nothing above ASCII is sent.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25 C
# A text with an accented letter (byte 0x82) and a box corner (0xDA).
printf '10 PRINT "caf\x82"\r\n20 REM \xda\xc4\xbf\r\n' >"$work/SHOW.BAS"
start_brimo "/m show"
# The monochrome set frames the screen with lines. tmux's capture shows a
# line-drawing cell by its letter in that set (l q k: corner, line, corner).
pane | sed -n 1p | grep -q "^lq*k$" || fail "the top frame is not drawn with lines"
pane | sed -n 3p | grep -q "^tq*u$" || fail "the menu rule is not drawn with lines"
pane | sed -n 4p | grep -q '^x 10 PRINT "cafe" *x$' || fail "the accented letter is not its ASCII stand-in"
pane | sed -n 5p | grep -q '^x 20 REM lqk *x$' || fail "the box characters in the text are not lines"
keys M-q
expect_terminal_back
echo "ok"
