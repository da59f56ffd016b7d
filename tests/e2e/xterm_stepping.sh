#!/usr/bin/env bash
# Stepping in a stock xterm (default resources, UTF-8 locale) under Xvfb:
# Ctrl-F8 sets a breakpoint, Alt-R halts there, F7, Shift-F8, F8 and F9
# step and go on as xterm delivers them, and the marks show in the margin.
# A screenshot of the halt goes to the build directory
# (tests/xterm_stepping.png) for a person to look at.
. "$(dirname "$0")/xterm_lib.bash"
for i in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done

cat >"$work/inside.sh" <<INSIDE
#!/bin/bash
cd "$work"
"$brimo" STEPS.BAS
echo "brimo ended \$?" >>log
sleep 5
INSIDE
chmod +x "$work/inside.sh"
printf '%s\r\n' "SYMBOL total = W1" "again:" "GOSUB add" "B0 = B0 + 1" "IF B0 < 3 THEN again" \
  "END" "add:" "total = total + 10" "RETURN" >"$work/STEPS.BAS"

start_printing_xterm "$work/inside.sh"
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
show_state() { shown | sed 's/^/  screen: /'; }
menu_says() { shown | sed -n 2p | grep -q "$1"; }
wait_for "the program" 'shown | grep -q "GOSUB add"'

xdotool key --window "$window" --delay 80 Down Down ctrl+F8
wait_for "the breakpoint's bullet" 'shown | grep -q "^ *•GOSUB add"'
xdotool key --window "$window" alt+r
wait_for "the halt at the breakpoint" 'menu_says "Halted at line 3: breakpoint"'
shown | grep -q "►GOSUB add" || fail "the statement about to run is not marked"
shown | grep -q "W1   TOTAL       0" || fail "the variables are not shown"
xwd -root -silent | convert xwd:- "$build_dir/tests/xterm_stepping.png" 2>/dev/null || true

xdotool key --window "$window" F7
wait_for "F7: into the subroutine" 'menu_says "Halted at line 8: step"'
xdotool key --window "$window" shift+F8
wait_for "Shift-F8: out of it" 'menu_says "Halted at line 4: step"'
shown | grep -q "W1   TOTAL      10" || fail "the variable did not change"
xdotool key --window "$window" F9
wait_for "F9: the breakpoint again" 'menu_says "Halted at line 3: breakpoint"'
xdotool key --window "$window" F8
wait_for "F8: over the GOSUB" 'menu_says "Halted at line 4: step"'
shown | grep -q "W1   TOTAL      20" || fail "the GOSUB did not run"
xdotool key --window "$window" ctrl+F2
wait_for "Ctrl-F2: reset" 'menu_says "Halted at line 3: reset"'
xdotool key --window "$window" --delay 50 alt+q
wait_for "brimo to end" 'grep -q "brimo ended 0" "$work/log" 2>/dev/null'
echo "ok"
