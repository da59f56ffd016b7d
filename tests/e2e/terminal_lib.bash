# Helpers for the end-to-end tests of brimo in a real terminal: a private tmux
# server with one pane of a fixed size running a plain shell, and ways to
# type into it and look at it. Sourced by tests/e2e/terminal_*.sh.

export LC_ALL=C.UTF-8  # text comparisons count characters, not bytes
build_dir=$(cd "${1:?usage: $0 BUILD_DIR SOURCE_DIR}" && pwd)
brimo="$build_dir/brimo"
work=$(mktemp -d)
socket="brimo-e2e-$(basename "$0" .sh)-$$"

tm() { tmux -L "$socket" -f /dev/null "$@"; }

# new_server: ends the tmux server; the next pane starts on a server of its
# own, since one that is still going away holds its socket for a moment.
servers=0
new_server() {
  tm kill-server 2>/dev/null || true
  servers=$((servers + 1))
  socket="brimo-e2e-$(basename "$0" .sh)-$$-$servers"
}

cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tm capture-pane -p -J -t e2e >&2 2>/dev/null || true
  exit 1
}

# start_pane COLUMNS ROWS [LANG] [SHELL]: a shell in a pane of that size,
# prompt "$ ", in $work, in the locale LANG (C.UTF-8 unless given); bash
# unless another interactive shell's command is given.
start_pane() {
  tm new-session -d -s e2e -x "$1" -y "$2" \
    "env -i PATH=/usr/bin:/bin HOME=$work TERM=tmux-256color LANG=${3:-C.UTF-8} PS1='$ ' ${4:-bash --norc --noprofile -i}"
  tm set -s escape-time 10
  tm set -g status off
  tm resize-window -t e2e -x "$1" -y "$2" 2>/dev/null || true
  wait_for "the shell prompt" 'pane | grep -q "^\$"'
  type_line "ulimit -c 0; cd $work && stty -g > tty.before && clear"
  wait_for "a clear screen" '[ "$(pane | grep -c .)" = 1 ]'
}

pane() { tm capture-pane -p -t e2e; }
pane_joined() { tm capture-pane -p -J -t e2e; }
pane_flag() { tm display -p -t e2e "#{$1}"; }
keys() { tm send-keys -t e2e "$@"; }
type_line() { tm send-keys -t e2e -l "$1"; tm send-keys -t e2e Enter; }

# wait_for WHAT CONDITION: retries the condition for up to 5 seconds.
wait_for() {
  local what=$1 cond=$2 i
  for i in $(seq 1 100); do
    if eval "$cond"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for $what"
}

# The process id of brimo running in the pane's shell.
brimo_pid() { pgrep -P "$(pane_flag pane_pid)" -x brimo; }

# Waits until the screen stays the same for 100 ms: a frame is all in.
wait_stable() {
  local i a b
  for i in $(seq 1 50); do
    a=$(pane)
    sleep 0.1
    b=$(pane)
    [ "$a" = "$b" ] && return 0
  done
  fail "the screen never settled"
}

# The pane's key and cursor modes: the keypad's, the cursor keys', mouse
# reporting and the cursor's, which brimo must leave as it found them.
pane_modes() { tm display -p -t e2e "#{keypad_flag}#{keypad_cursor_flag}#{mouse_any_flag}#{cursor_flag}"; }

start_brimo() {
  modes_before=$(pane_modes)
  type_line "$brimo $*"
  wait_for "full-screen mode" '[ "$(pane_flag alternate_on)" = 1 ]'
  wait_stable
}

# The editor draws its menu line on row 1.
editor_present() { pane | sed -n 2p | grep -q "BASIC Brimo"; }

# Alt-Q on a modified text, then N: the program ends without saving.
quit_unsaved() {
  keys M-q
  wait_for "the quit question" 'pane | grep -q "Save first?"'
  keys n
}

# After brimo has ended: the shell's screen is back with the banner above the
# prompt, the cursor shows, and the terminal modes are those from before.
# expect_modes_back TAG: brimo has ended, the normal screen and the cursor
# are back, and the key and tty modes are those from before; TAG marks the
# shell's answer so that a later check does not read an earlier one.
expect_modes_back() {
  local tag=$1
  wait_for "the normal screen ($tag)" '[ "$(pane_flag alternate_on)" = 0 ]'
  wait_for "brimo to end ($tag)" '! brimo_pid >/dev/null'
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is still hidden ($tag)"
  [ "$(pane_modes)" = "${modes_before:-0001}" ] || fail "the key modes changed ($tag): $(pane_modes)"
  type_line "stty -g > tty.after; echo $tag \$(cmp -s tty.before tty.after && echo same || echo changed)"
  wait_for "the mode check ($tag)" "pane | grep -q '^$tag '"
  pane | grep -q "^$tag same" || fail "the terminal modes changed ($tag)"
}

expect_terminal_back() {
  expect_modes_back modes
  local text
  text=$(pane)
  echo "$text" | grep -q "===== BASIC Brimo v1.2" || fail "the banner is gone"
  local banner_row prompt_row
  banner_row=$(echo "$text" | grep -n "===== BASIC Brimo" | head -1 | cut -d: -f1)
  prompt_row=$(echo "$text" | grep -n '^\$ ' | sed -n 2p | cut -d: -f1)
  [ -n "$prompt_row" ] && [ "$prompt_row" -gt "$banner_row" ] || fail "the prompt is not below the banner"
}

# wait_long WHAT SECONDS CONDITION: as wait_for, for work that takes longer
# (a connection and download on the simulated module).
wait_long() {
  local what=$1 limit=$2 cond=$3 i
  for i in $(seq 1 $((limit * 20))); do
    if eval "$cond"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for $what"
}

# screen_row N: the text of screen row N (counted from 0).
screen_row() { pane | sed -n "$(($1 + 1))p"; }

# cells [ROW]: the cells of the screen (or of one row), a line a row, each
# cell as its character, its foreground (left out for a blank, which shows
# none) and its background, with reverse video read as swapped colours: how
# the screen looks, whatever sequences drew it.
cells() {
  tm capture-pane -p -e -N -t e2e | perl -CS -sne '
    next if $row ne "" && $. != $row + 1;
    chomp; my ($fg, $bg, $rev, @cells) = ("f", "b", 0);
    for my $part (split /(\e\[[0-9;:]*m)/) {
      if ($part =~ /^\e\[([0-9;:]*)m$/) {
        my @p = split /[;:]/, $1; @p = (0) unless @p;
        while (@p) {
          my $n = shift @p;
          if ($n eq "" || $n == 0) { ($fg, $bg, $rev) = ("f", "b", 0) }
          elsif ($n == 7) { $rev = 1 }
          elsif ($n == 27) { $rev = 0 }
          elsif ($n == 39) { $fg = "f" }
          elsif ($n == 49) { $bg = "b" }
          elsif ($n == 38 || $n == 48) {
            my $k = shift @p;
            my $c = $k == 5 ? "5/" . shift(@p) : "2/" . join("/", splice(@p, 0, 3));
            if ($n == 38) { $fg = $c } else { $bg = $c }
          }
          elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $fg = $n - 30 }
          elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $bg = $n - 40 }
        }
        next;
      }
      for my $ch (split //, $part) {
        my ($f, $b) = $rev ? ($bg, $fg) : ($fg, $bg);
        push @cells, $ch eq " " ? "_:$b" : "$ch:$f:$b";
      }
    }
    print join(" ", @cells), "\n";' -- -row="${1:-}"
}
# marked_row N [COL]: screen row N with every cell whose background differs
# from that of column COL (1 when not given: the editor's left margin) in
# brackets, the frame columns at both ends as they are: the cursor cell and a
# selection show, as in "  HIGH [x][y][z]". Reverse video counts as the
# colours swapped. Trailing blanks are dropped (tmux leaves out erased cells
# at the end of a row).
marked_row() {
  local width
  width=$(pane_flag pane_width)
  cells "$1" | perl -CS -sne '
    chomp;
    my @cells = map { /^(.+):([^:]*):([^:]*)$/ ? [$1, $3] : /^_:([^:]*)$/ ? [" ", $1] : ["?", ""] }
      split / /;
    my $ref = @cells > $col ? $cells[$col][1] : "";
    my $out = "";
    for my $i (0 .. $#cells) {
      my ($ch, $b) = @{$cells[$i]};
      $out .= ($i == 0 || $i == $width - 1 || $b eq $ref) ? $ch : "[$ch]";
    }
    $out =~ s/\s+$//; print "$out\n";' -- -col="${2:-1}" -width="$width"
}
