#!/usr/bin/env bash
# brimo in a stock xterm (default resources, UTF-8 locale) under Xvfb: typed
# text, Alt-S and Enter save it, Alt-Q ends brimo. xterm sends Alt as the
# eighth bit by default; brimo asks for Esc before the key while it runs and
# the terminal gets its own setting back: the mode reads the same (DECRQM)
# before and after, and Alt types an 8-bit character again.
. "$(dirname "$0")/xterm_lib.bash"
for i in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done
show_state() { [ -f "$work/log" ] && sed 's/^/  log: /' "$work/log"; }

# What runs in the xterm: the mode of Alt asked before, brimo, the mode asked
# after, and what Alt-x then types.
cat >"$work/inside.sh" <<INSIDE
#!/bin/bash
cd "$work"
ask() {
  stty raw -echo
  printf '\e[?1036\$p' >/dev/tty
  IFS= read -r -d y -t 3 answer </dev/tty
  stty sane
  printf '%s %q\n' "\$1" "\$answer" >>log
}
ask before
"$brimo" X.BAS
echo "brimo ended \$?" >>log
ask after
stty raw -echo
echo ready >>log
IFS= read -r -n 1 -t 10 typed </dev/tty
stty sane
printf 'alt-x %q\n' "\$typed" >>log
echo done >>log
sleep 5
INSIDE
chmod +x "$work/inside.sh"
printf '10 END\r\n' >"$work/X.BAS"

start_printing_xterm "$work/inside.sh"
wait_for "brimo" 'pgrep -x brimo >/dev/null'
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool type --window "$window" --delay 20 "REM hello "
# What xterm shows: the frame, the menu line and the typed text before the
# line, with the cursor after it.
wait_for "the typed text in xterm" 'shown | sed -n 4p | grep -q "^  REM hello 10 END *$"'
shown | sed -n 2p | grep -q "^  Run Load Save Quit  *BASIC Brimo *$" || fail "the menu line: $(shown | sed -n 2p)"
shown | sed -n 1p | grep -q "^ ▄\{78\} *$" || fail "the top rule: $(shown | sed -n 1p)"
xdotool key --window "$window" --delay 50 alt+s
sleep 0.3
xdotool key --window "$window" Return
wait_for "the save" 'grep -q "REM hello" "$work/X.BAS"'
[ "$(cat "$work/X.BAS")" = $'REM hello 10 END\r' ] || fail "the file holds $(od -c "$work/X.BAS" | head -2)"
xdotool key --window "$window" --delay 50 alt+q
wait_for "brimo to end" 'grep -q "brimo ended" "$work/log"'
grep -q "brimo ended 0" "$work/log" || fail "brimo did not end with 0"
wait_for "the mode asked after" 'grep -q "^ready" "$work/log"'
before=$(grep '^before' "$work/log" | cut -d' ' -f2-)
after=$(grep '^after' "$work/log" | cut -d' ' -f2-)
[ -n "$before" ] && [ "$before" != "''" ] || fail "xterm did not answer the mode request"
[ "$before" = "$after" ] || fail "Alt's mode was $before before and $after after"
xdotool key --window "$window" alt+x
wait_for "what Alt-x types" 'grep -q "^alt-x" "$work/log"'
grep -q "^alt-x \$'\\\\370'\|^alt-x ø" "$work/log" || fail "Alt-x does not type the 8-bit character: $(grep '^alt-x' "$work/log")"
echo "ok"
