#!/usr/bin/env bash
# With standard input or output not a terminal brimo says so, sends no escape
# codes and ends.
set -euo pipefail
build_dir=$(cd "${1:?usage: $0 BUILD_DIR SOURCE_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
  local what=$1 file=$2
  grep -q "needs a terminal" "$file" || { echo "FAIL ($what): no message"; cat "$file"; exit 1; }
  grep -q "BASIC Brimo v1.2" "$file" || { echo "FAIL ($what): no banner"; exit 1; }
  if grep -q $'\e' "$file"; then echo "FAIL ($what): escape codes in the output"; exit 1; fi
}

TERM=xterm-256color timeout 10 "$build_dir/brimo" </dev/null >"$work/out1" 2>&1
check "output to a file" "$work/out1"
# brimo may end before the writer has written: a broken pipe there is no fault.
(trap '' PIPE; echo "alpha" 2>/dev/null || true) | TERM=xterm-256color timeout 10 "$build_dir/brimo" | cat >"$work/out2"
check "pipes" "$work/out2"
echo "ok"
