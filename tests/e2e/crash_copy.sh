#!/usr/bin/env bash
# A crash inside the editor (a fault injected through F1 to F5 in a test
# build of brimo: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes the
# unsaved text to an emergency copy before the terminal is given back, says
# where below the banner, and never writes over an older copy.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"
brimo="$build_dir/tests/faulty/brimo"

start_pane 100 30
printf 'HIGH 1\r\n' >"$work/PROG.BAS"
n=0
for fault in F1:SIGSEGV F2:SIGBUS F3:SIGFPE F4:SIGILL F5:SIGABRT; do
  key=${fault%%:*} sig=${fault#*:}
  type_line "clear"
  start_brimo prog
  wait_for "the loaded file" '[ "$(screen_row 3)" = "  HIGH 1" ]'
  keys -l "crash $sig"
  wait_for "the typed text" 'screen_row 3 | grep -q "crash $sig"'
  keys "$key"
  expect_modes_back "modes-$sig"
  copy=PROG.BAS.SAV
  [ "$n" = 0 ] || copy=PROG.BAS.SAV.$n
  wait_for "the message of $sig" "pane_joined | grep -qF 'brimo crashed ($sig); the unsaved text was written to $work/$copy'"
  printf 'crash %sHIGH 1\r\n' "$sig" | cmp -s - "$work/$copy" || fail "$copy does not hold the text: $(od -c "$work/$copy" | head)"
  [ "$(stat -c %a "$work/$copy")" = 600 ] || fail "$copy is readable by others"
  n=$((n + 1))
done
# Every older copy is as it was.
grep -q "crash SIGSEGV" "$work/PROG.BAS.SAV" || fail "the first copy was written over"
printf 'HIGH 1\r\n' | cmp -s - "$work/PROG.BAS" || fail "the file itself changed"
echo "ok"
