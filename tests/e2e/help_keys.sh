#!/usr/bin/env bash
# F1 as tmux shows it: on a keyword its help in a box, on a blank the list of
# the keys (those beyond the menu line among them, two pages of them on 25
# rows); any other key closes the box and the editor screen is back as it
# was.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

start_pane 80 25
start_brimo
wait_for "the editor" editor_present

keys -l "  pause 100 "
wait_for "the text" '[ "$(screen_row 3)" = "    pause 100" ]'
wait_stable
before=$(pane)

# The cursor after the blank: no word there, the key list.
keys F1
wait_for "the key list" 'pane | grep -q "Keys"'
for line in "Alt-Z, Ctrl-Z   undo" "Alt-Y, Ctrl-Y   redo" "Alt-H           assist mode on, off" \
            "Alt-M           the Module window" "Alt-P           the Pot tool" \
            "Alt-F           find and replace" "Alt-N           find the next match" \
            "F1              help: word or keys" "F7, Alt-I       step into" \
            "PgDn PgUp page 1 of 2"; do
  pane | grep -qF "$line" || fail "the key list has no \"$line\""
done
# The rest of the stepping keys on the second page.
keys PgDn
wait_for "the second page" 'pane | grep -qF "page 2 of 2"'
pane | grep -qF "Ctrl-F2, Alt-A  reset the program" || fail "the second page has no reset"
keys Escape
wait_for "the editor again" '! pane | grep -q "Keys"'
wait_stable
[ "$(pane)" = "$before" ] || { diff <(echo "$before") <(pane) >&2; fail "the key list left a trace"; }

# On the keyword (the cursor back on "pause"): its syntax and what it does.
keys Left Left Left Left Left Left
keys F1
wait_for "the help box" 'pane | grep -q "Help"'
pane | grep -qF "PAUSE ms" || fail "no syntax in the help box"
pane | grep -qF "Waits ms milliseconds (0 to 65535)." || fail "no summary in the help box"
# The box is centred: its text starts at column 23 on the row of the syntax.
row=$(pane | grep -n "PAUSE ms" | cut -d: -f1)
[ "$(screen_row $((row - 1)) | cut -c24-31)" = "PAUSE ms" ] || fail "the box is not where it belongs"
keys x
wait_for "the editor again" '! pane | grep -q "Help"'
wait_stable
# The key closed the box and typed nothing.
[ "$(screen_row 3)" = "    pause 100" ] || fail "the key went into the text: $(screen_row 3)"

quit_unsaved
expect_terminal_back
echo "ok"
