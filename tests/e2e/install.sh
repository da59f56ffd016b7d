#!/usr/bin/env bash
# `cmake --install` gives a working tree: both programs, both manual pages
# (which man renders without a warning), the guide and every example; the
# installed programs run from there. The Debian package holds the same files
# under /usr.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
export LC_ALL=C.UTF-8 MANWIDTH=80

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }

# The programs, runnable from the installed tree.
[ -x "$prefix/bin/brimo" ] || fail "bin/brimo missing"
"$prefix/bin/brimo" /h </dev/null >"$work/usage" || fail "installed brimo /h failed"
grep -q 'Command options: {filename{.???}} {/M}' "$work/usage" || { cat "$work/usage"; fail "brimo usage"; }
if [ -x "$build/brimoc" ]; then
  [ -x "$prefix/bin/brimoc" ] || fail "bin/brimoc missing"
  cmp -s "$build/brimoc" "$prefix/bin/brimoc" || fail "bin/brimoc is not the built brimoc"
fi

# The manual pages: each renders with its name and synopsis and no warning,
# and man finds it by name below the prefix.
for page in brimo brimoc; do
  file=$prefix/share/man/man1/$page.1
  [ -f "$file" ] || fail "share/man/man1/$page.1 missing"
  man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.warnings" || fail "man -l $page.1"
  if [ -s "$work/$page.warnings" ]; then
    cat "$work/$page.warnings"
    fail "$page.1 renders with warnings"
  fi
  grep -q "^NAME" "$work/$page.txt" || fail "$page.1: no NAME section"
  grep -Eq "^ +$page +- " "$work/$page.txt" || fail "$page.1: no name line"
  grep -q "^SYNOPSIS" "$work/$page.txt" || fail "$page.1: no SYNOPSIS section"
  [ "$(man -M "$prefix/share/man" -w "$page")" = "$file" ] || fail "man -M does not find $page"
done
grep -q 'Alt-R' "$work/brimo.txt" || fail "brimo.1 lost its keys"
grep -q 'brimoc run' "$work/brimoc.txt" || fail "brimoc.1 lost its commands"

# The guide and the examples, byte for byte.
cmp -s "$source_dir/README.md" "$prefix/share/doc/brimo/README.md" || fail "share/doc/brimo/README.md"
cmp -s "$source_dir/docs/guide.md" "$prefix/share/doc/brimo/docs/guide.md" || fail "share/doc/brimo/docs/guide.md"
shopt -s nullglob
examples=("$source_dir"/examples/*.bas)
for file in "${examples[@]}" "$source_dir"/examples/*.out "$source_dir"/examples/README.md; do
  installed=$prefix/share/doc/brimo/examples/$(basename "$file")
  cmp -s "$file" "$installed" || fail "examples/$(basename "$file") not installed"
done
# The installed brimoc compiles the installed examples, once it compiles at all.
available() { # COMMAND: the installed brimoc has it, not a stand-in
  [ -x "$prefix/bin/brimoc" ] && [ ${#examples[@]} -gt 0 ] || return 1
  local said
  said=$("$prefix/bin/brimoc" "$1" "${examples[0]}" 2>&1 >/dev/null) || true
  [[ $said != *"not available"* ]]
}
if available build; then
  for example in "$prefix"/share/doc/brimo/examples/*.bas; do
    "$prefix/bin/brimoc" build "$example" -o "$work/image" >"$work/build.log" 2>&1 ||
      { cat "$work/build.log"; fail "installed brimoc cannot build $(basename "$example")"; }
    [ "$(stat -c %s "$work/image")" = 256 ] || fail "image of $(basename "$example") is not 256 bytes"
  done
fi

# The installed brimoc runs the installed examples as their expected output
# files say (an example's "' run:" line gives its options, its "' exit:" line
# the status it ends with), once run works.
if available run; then
  for example in "${examples[@]}"; do
    expected=${example%.bas}.out
    [ -f "$expected" ] || continue
    name=$(basename "$example")
    options=()
    read -r -a options < <(sed -n "s/^' run: //p" "$example" | head -n1 | tr -d '\r') || true
    want_status=$(sed -n "s/^' exit: //p" "$example" | head -n1 | tr -d '\r')
    status=0
    "$prefix/bin/brimoc" run "$prefix/share/doc/brimo/examples/$name" "${options[@]}" \
      >"$work/run.out" 2>"$work/run.err" || status=$?
    [ "$status" = "${want_status:-0}" ] || { cat "$work/run.err"; fail "brimoc run $name"; }
    cmp -s "$expected" "$work/run.out" || { diff "$expected" "$work/run.out"; fail "brimoc run $name output"; }
  done
fi

# The Debian package: the same files under /usr, its name, version and the
# libraries it needs.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null && [ -f "$build/CPackConfig.cmake" ]; then
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
  debs=("$work"/package/*.deb)
  [ ${#debs[@]} = 1 ] || fail "cpack made ${#debs[@]} packages"
  deb=${debs[0]}
  dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
  for path in ./usr/bin/brimo ./usr/share/man/man1/brimo.1 ./usr/share/man/man1/brimoc.1 \
              ./usr/share/doc/brimo/README.md ./usr/share/doc/brimo/docs/guide.md; do
    grep -qx -- "$path" "$work/contents" || { cat "$work/contents"; fail "package lacks $path"; }
  done
  if [ -x "$build/brimoc" ]; then grep -qx ./usr/bin/brimoc "$work/contents" || fail "package lacks brimoc"; fi
  for example in "${examples[@]}"; do
    grep -qx "./usr/share/doc/brimo/examples/$(basename "$example")" "$work/contents" ||
      fail "package lacks example $(basename "$example")"
  done
  # The packaged (stripped) programs run from the unpacked package.
  dpkg-deb -x "$deb" "$work/unpacked"
  # The whole output first: grep -q would stop reading before brimo is done.
  usage=$("$work/unpacked/usr/bin/brimo" /h </dev/null) || fail "packaged brimo's exit status"
  grep -q 'Command options:' <<<"$usage" || fail "packaged brimo"
  if [ -x "$work/unpacked/usr/bin/brimoc" ]; then
    "$work/unpacked/usr/bin/brimoc" --help >/dev/null || fail "packaged brimoc --help"
  fi
  [ "$(dpkg-deb -f "$deb" Package)" = brimo ] || fail "package name"
  version=$(sed -n 's/^project(brimo VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
  # Every shared library the programs link comes from a package it depends on.
  depends=$(dpkg-deb -f "$deb" Depends)
  for program in "$prefix"/bin/*; do
    needed=$(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
    for library in $(ldd "$program" | awk -v needed="$needed" \
                       'BEGIN {split(needed, n, "\n"); for (i in n) want[n[i]] = 1}
                        $2 == "=>" && ($1 in want) && $3 ~ /^\// {print $3}'); do
      owner=$(dpkg -S "$(realpath "$library")" 2>/dev/null | head -n1 | cut -d: -f1) || true
      [ -n "$owner" ] || continue
      tr ',|' '\n\n' <<<"$depends" | awk '{print $1}' | grep -qxF -- "$owner" ||
        fail "$(basename "$program") needs $library from $owner; the package depends on: $depends"
    done
  done
elif [ "${CI:-}" = true ]; then
  # A CI run checks the package too: what it needs is installed by scripts/deps.
  fail "no dpkg-deb, dpkg-shlibdeps or package configuration to check the Debian package"
fi
echo "ok"
