#!/usr/bin/env bash
# GTKWave opens the trace of a brimoc run with its save file (gtkwave
# run.vcd run.gtkw, under Xvfb) and shows it at once: a Tcl script that
# GTKWave runs once it has loaded both lists the traces it shows, their
# formats, the span in view and their values at two moments, then quits;
# GTKWave must end with status 0. The serial example sends its greeting,
# reads 21 and answers, so the pins, the program, the DEBUG record and the
# serial bytes all have something to show.
set -euo pipefail
if ! command -v gtkwave >/dev/null; then
  # scripts/deps installs it; only a run outside CI may go without.
  [ "${CI:-}" = true ] && { echo "FAIL: gtkwave is not installed (scripts/deps installs it)" >&2; exit 1; }
  echo "SKIP: gtkwave is not installed" >&2
  exit 77
fi
. "$(dirname "$0")/xterm_lib.bash"
source_dir=$(cd "${2:?usage: $0 BUILD_DIR SOURCE_DIR}" && pwd)
show_state() { [ -f "$work/gtkwave.log" ] && sed 's/^/  gtkwave: /' "$work/gtkwave.log"; }

cd "$work"
status=0
"$build_dir/brimoc" run "$source_dir/examples/serial.bas" --serin 21 --seconds 1 \
  --vcd run.vcd --gtkw run.gtkw >/dev/null 2>&1 || status=$?
[ "$status" = 5 ] || fail "brimoc run ended with status $status, not 5 (waiting in SERIN)"

cat >check.tcl <<'TCL'
set out [open "loaded.txt" w]
puts $out "dump [gtkwave::getDumpFileName]"
puts $out "view [gtkwave::getWindowStartTime] [gtkwave::getWindowEndTime] [gtkwave::getMaxTime]"
foreach at {1000 999000} {
  gtkwave::setMarker $at
  set n [gtkwave::getTotalNumTraces]
  for {set i 0} {$i < $n} {incr i} {
    puts $out "at $at [gtkwave::getTraceNameFromIndex $i] [gtkwave::getTraceFlagsFromIndex $i] [gtkwave::getTraceValueAtMarkerFromIndex $i]"
  }
}
close $out
gtkwave::/File/Quit
TCL
status=0
timeout 60 gtkwave -S check.tcl run.vcd run.gtkw >gtkwave.log 2>&1 || status=$?
[ "$status" = 0 ] || fail "gtkwave ended with status $status"
[ -s loaded.txt ] || fail "gtkwave did not run the script"

grep -qx "dump run.vcd" loaded.txt || fail "gtkwave did not load run.vcd: $(head -1 loaded.txt)"
# The whole second in view from 0.
read -r _ start end max < <(grep '^view ' loaded.txt)
[ "$start" = 0 ] && [ "$max" = 1000000 ] && [ "$end" -ge "$max" ] ||
  fail "the view is $start to $end of a trace to $max"

# Every signal the trace declares, in its order, and each group around its
# signals; a group's opening and closing rows carry no value.
declared=$(sed -n 's/^\$var [a-z]* [0-9]* [^ ]* \([A-Z0-9_]*\) \$end$/\1/p' run.vcd | tr '\n' ' ')
shown=$(awk '$1 == "at" && $2 == 1000 && NF == 5 { printf "%s ", $3 }' loaded.txt)
[ "$shown" = "$declared" ] || fail "gtkwave shows '$shown', the trace declares '$declared'"
groups=$(awk '$1 == "at" && $2 == 1000 && NF == 4 { printf "%s ", $3 }' loaded.txt)
[ "$groups" = "Pins Pins Directions Directions Program Program Serial Serial " ] ||
  fail "the groups are '$groups'"

# value AT NAME: what GTKWave shows for NAME at AT microseconds.
value() { awk -v at="$1" -v name="$2" '$1 == "at" && $2 == at && $3 == name { print $5 }' loaded.txt; }
flags() { awk -v name="$1" '$1 == "at" && $3 == name { print $4; exit }' loaded.txt; }
# LINE in decimal (flag 4), the serial bytes as characters (flag 0x800).
(($(flags LINE) & 4)) || fail "LINE is not shown in decimal (flags $(flags LINE))"
(($(flags TX1) & 0x800)) || fail "TX1 is not shown as characters (flags $(flags TX1))"
# 1 ms in: the greeting's first byte on pin 1, an output, on line 7.
[ "$(value 1000 TX1)" = T ] || fail "TX1 at 1 ms shows '$(value 1000 TX1)', not T"
[ "$(value 1000 LINE)" = 7 ] || fail "LINE at 1 ms shows '$(value 1000 LINE)', not 7"
[ "$(value 1000 DIR1)" = 1 ] || fail "DIR1 at 1 ms shows '$(value 1000 DIR1)', not 1"
# At the end: the answer sent, one DEBUG record, SERIN waiting on line 9.
[ "$(value 999000 DEBUG_COUNT)" = 1 ] || fail "DEBUG_COUNT at the end is '$(value 999000 DEBUG_COUNT)'"
[ "$(value 999000 LINE)" = 9 ] || fail "LINE at the end is '$(value 999000 LINE)', not 9"
# Nothing unknown anywhere.
if awk '$1 == "at" && NF == 5 && $5 ~ /^[xX]+$/ { found = 1 } END { exit !found }' loaded.txt; then
  fail "a signal shows x: $(awk '$1 == "at" && $5 ~ /^[xX]+$/' loaded.txt | head -3)"
fi
echo "PASS: GTKWave shows the trace with its save file"
