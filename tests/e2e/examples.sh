#!/bin/bash
# Every example program run with brimoc run: its DEBUG output must be what
# examples/NAME.out says. Options for the run come from a comment line of the
# form "' run: OPTIONS" in the program, and the exit status it must end with
# (0 unless said) from one of the form "' exit: STATUS".
set -u
build=$1
source=$2
status=0
for program in "$source"/examples/*.bas; do
  name=$(basename "$program" .bas)
  expected="$source/examples/$name.out"
  options=$(sed -n "s/^' run: //p" "$program" | tr -d '\r' | head -1)
  want_status=$(sed -n "s/^' exit: //p" "$program" | tr -d '\r' | head -1)
  # shellcheck disable=SC2086
  actual=$("$build/brimoc" run "$program" $options 2>/dev/null)
  code=$?
  if [ $code -ne "${want_status:-0}" ]; then
    echo "FAIL $name: brimoc run exited with $code, not ${want_status:-0}"
    status=1
  elif ! diff -u "$expected" <(printf '%s\n' "$actual") >/dev/null; then
    echo "FAIL $name: output differs"
    diff -u "$expected" <(printf '%s\n' "$actual")
    status=1
  else
    echo "ok   $name"
  fi
done
exit $status
