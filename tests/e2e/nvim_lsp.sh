#!/usr/bin/env bash
# Neovim's own LSP client on brimoc lsp, headless, from the configuration in
# nvim/: a source with an error gets its diagnostic (vim.diagnostic.get()),
# a hover on a keyword its help, a fix clears the diagnostic, and when
# Neovim quits the server ends with status 0 (shutdown, then exit).
set -euo pipefail
build_dir=$(cd "${1:?usage: $0 BUILD_DIR SOURCE_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
command -v nvim >/dev/null || { echo "FAIL: nvim is not installed (scripts/deps installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf "loop: PAUSE 100\r\n  HIGH 0\r\n  GOTO lop\r\n" > "$work/blink.bas"
# The server's status, written when it ends.
cat > "$work/server" <<SCRIPT
#!/bin/sh
"$build_dir/brimoc" lsp
echo \$? > "$work/status"
SCRIPT
chmod +x "$work/server"

cd "$work"
out=$(HOME="$work" XDG_CONFIG_HOME="$work" XDG_DATA_HOME="$work" XDG_STATE_HOME="$work" \
      BRIMOC="$work/server" timeout 60 \
      nvim --headless -i NONE --noplugin -u "$here/nvim/init.lua" \
           -c "luafile $here/nvim/check.lua" blink.bas 2>&1) || {
  echo "$out" >&2
  echo "FAIL: Neovim's check did not pass" >&2
  exit 1
}
echo "$out" | grep -q checked || { echo "$out" >&2; echo "FAIL: the check did not run" >&2; exit 1; }
for i in $(seq 1 100); do [ -s "$work/status" ] && break; sleep 0.05; done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || {
  echo "FAIL: the server ended with status '$(cat "$work/status" 2>/dev/null)', not 0" >&2
  exit 1
}
echo "ok"
