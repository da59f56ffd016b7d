#!/bin/bash
# brimoc run's exit statuses and streams: a fault names its line and
# exits 3, a compile error is reported as brimoc build reports it and exits 1,
# SEROUT goes to standard error, --seconds bounds a program that never ends
# (exit 4), --serin feeds SERIN and a SERIN left waiting exits 5, --steps
# bounds the statements, and a 256-byte image runs as it stands. The last
# line on standard error says how the run ended. Each DEBUG record holds the
# module for its time on the link (about 0.11 s).
set -u
build=$1
brimoc="$build/brimoc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Writes a source file with CR LF line ends from its arguments, one per line.
source_file() {
  local file=$1
  shift
  printf '%s\r\n' "$@" > "$file"
}
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$3], got [$2]"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

source_file "$work/fault.bas" "B0 = 1" "DEBUG B0" "RETURN"
out=$("$brimoc" run "$work/fault.bas" 2>"$work/err"); code=$?
check "fault exit status" "$code" 3
check "fault output" "$out" "B0 = 1"
check "fault message" "$(cat "$work/err")" "brimoc: the module stopped at line 3 (bit 55): RETURN without GOSUB"

source_file "$work/bad.bas" "HIGH 1 LOW 2"
"$brimoc" run "$work/bad.bas" >"$work/out" 2>"$work/run_err"; code=$?
"$brimoc" build "$work/bad.bas" >/dev/null 2>"$work/build_err"
check "compile error exit status" "$code" 1
check "compile error as build reports it" "$(cat "$work/run_err")" "$(cat "$work/build_err")"
check "compile error prints no output" "$(cat "$work/out")" ""

source_file "$work/serial.bas" "SERIN 0, N2400, (\"go\"), #W0" "W0 = W0 * 2" "SEROUT 0, N2400, (\"twice: \", #W0, 10)"
out=$("$brimoc" run "$work/serial.bas" --serin "xgo 21!" 2>"$work/err"); code=$?
check "serial exit status" "$code" 0
check "SEROUT on standard error" "$(head -1 "$work/err")" "twice: 42"
check "the end of the run" "$(tail -1 "$work/err")" "brimoc: ended at END, line 4, after 0.071833 s"
check "no DEBUG output" "$out" ""
"$brimoc" run "$work/serial.bas" --serin "xg" --seconds 1 >/dev/null 2>"$work/err"; code=$?
check "waiting in SERIN exit status" "$code" 5
check "waiting in SERIN" "$(cat "$work/err")" "brimoc: waiting in SERIN at line 1 after 1.000000 s"

source_file "$work/forever.bas" "again:" "B0 = B0 + 1" "PAUSE 500" "DEBUG #B0" "GOTO again"
out=$("$brimoc" run "$work/forever.bas" --seconds 2.1 2>"$work/err"); code=$?
check "time limit exit status" "$code" 4
check "records within the time limit" "$out" "1 2 3"
check "time up" "$(cat "$work/err")" "brimoc: time up after 2.100000 s, at line 3"
"$brimoc" run "$work/forever.bas" --steps 6 >/dev/null 2>"$work/err"; code=$?
check "step limit exit status" "$code" 4
check "step limit" "$(cat "$work/err")" "brimoc: 6 steps done, at line 4 after 1.111916 s"

source_file "$work/pins.bas" "DEBUG PINS" "POT 5, 255, B0" "DEBUG B0"
out=$("$brimoc" run "$work/pins.bas" --pin 3=1 --pin 6=1 --pot 5=20 2>/dev/null); code=$?
check "surroundings" "$out" "$(printf 'PINS = 72\nB0 = 19')"

"$brimoc" build "$work/fault.bas" -o "$work/fault.img" 2>/dev/null
"$brimoc" run "$work/fault.img" >/dev/null 2>"$work/err"; code=$?
check "image runs as it stands" "$code" 3

"$brimoc" run "$work/pins.bas" --pin 9=1 >/dev/null 2>&1; code=$?
check "bad pin is a usage error" "$code" 2

exit $((failures > 0))
