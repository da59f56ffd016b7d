#!/usr/bin/env bash
# The timeline and the plot of the Module window in the real brimo. The blink
# example without its DEBUGs: T shows pin 0's edges 200 ms apart (ten cells
# of 20 ms on the 1 s span) with high and low between them, the scale's
# labels follow the span keys, Esc goes back to the Module window. The pot
# example: its pot turned to 0 with Home, G plots B0 at 0; turned to the top
# with End, the plot's newest bars rise to the top of the scale.
set -euo pipefail
. "$(dirname "$0")/terminal_lib.bash"

shown() { pane | grep -qE -- "$1"; }
grep -v DEBUG "$2/examples/blink.bas" > "$work/steady.bas"
cp "$2/examples/pot.bas" "$work/"

start_pane 80 25
start_brimo steady.bas
wait_for "the blink example" 'shown "HIGH led"'
keys M-r
wait_long "the final prompt" 10 'shown "Hit any key"'
keys -l x
wait_for "the editor back" '! shown "Hit any key"'
keys M-m
wait_for "the Module window" 'shown "0-7 Flip"'
keys -l t
wait_for "the timeline" 'shown "Timeline" && shown "-1 s .* now"'

# Pin 0's fifty cells: its edges, the gaps between them (10 cells, and 11
# now and then as the statements' own time adds up), and the levels between
# two edges, alternating.
pin0() { pane | perl -CS -ne 'print "$1\n" if /^.{10} 0 out (.{50})/'; }
edges_ok() {
  local cells=$1
  [ "${#cells}" = 50 ] || return 1
  perl -CSA -e '
    use utf8; my $c = shift; my @at;
    push @at, pos($c) - 1 while $c =~ /│/g;
    exit 1 if @at < 4;
    my $tens = 0;
    for my $i (1 .. $#at) {
      my $gap = $at[$i] - $at[$i - 1];
      exit 1 unless $gap == 10 || $gap == 11;
      $tens++ if $gap == 10;
      my $between = substr($c, $at[$i - 1] + 1, $gap - 1);
      exit 1 unless $between =~ /^(▀+|_+)$/;
      my $next = $i < $#at ? substr($c, $at[$i] + 1, 1) : "";
      exit 1 if $next ne "" && $next eq substr($between, 0, 1);
    }
    exit($tens * 2 >= @at - 1 ? 0 : 1);' "$cells"
}
wait_long "blink's edges on pin 0" 3 'edges_ok "$(pin0)"'
cells=$(pin0)
# Live: a moment later the edges have moved on.
wait_for "the timeline to move" '[ "$(pin0)" != "$cells" ] && edges_ok "$(pin0)"'
pane | grep -qE '^.{10} 1 in  _{50}' || fail "pin 1 not a low input all along"

keys -l 2
wait_for "the 2 s span" 'shown "-2 s +-1\.6 +-1\.2 +-0\.8 +-0\.4 +now"'
keys -l 0
wait_for "the 10 s span" 'shown "-10 s +-8 +-6 +-4 +-2 +now"'
keys Escape
wait_for "the Module window back" '! shown "Timeline" && shown "0-7 Flip" && shown "Running for"'
keys Escape
wait_for "the editor back" '! shown "0-7 Flip"'

# The pot example, its pot on pin 2 turned in the Module window.
keys M-l
wait_for "the load dialog" 'shown "Load"'
keys -l pot.bas
keys Enter
wait_for "the pot example" 'shown "POT 2, 100, B0"'
keys M-r
wait_long "the DEBUG window" 10 'shown "DEBUG Run"'
keys -l x
wait_for "the editor back" '! shown "DEBUG Run"'
keys M-m
wait_for "the Module window" 'shown "0-7 Flip"'
keys Right Right Home
wait_for "pot 2 at 0" 'pane | grep -qE "^.{10} 2  in   0 ○ +0 "'

# The plot's newest column, top row first, and the header's value.
newest() {
  pane | perl -CS -e '
    my @rows = <STDIN>; chomp @rows;
    for my $r (0 .. $#rows) {
      my $at = index($rows[$r], "B0 = ");
      next if $at < 0;
      print join("", map { substr($rows[$r + $_] . " " x 80, $at + 7 + 49, 1) } 1 .. 14), "\n";
      last;
    }'
}
wait_for "a record of pot 2 at 0" 'shown "B0 = 0( |$)"'
keys -l g
wait_for "the plot of B0 at 0" 'shown "Graph" && shown "B0 = 0 +1 of 3"'
[ "$(newest)" = "             _" ] || fail "B0 at 0 is not a line at the bottom: '$(newest)'"
shown "-10 s +-8 .* now" || fail "the plot's scale"
keys Escape
wait_for "the Module window back" '! shown "Graph" && shown "0-7 Flip"'
keys End
wait_for "pot 2 at the top" 'pane | grep -qE "^.{10} 2  in   0 ○ +1200 "'
keys -l g
wait_long "the bars risen" 3 '[ "$(newest)" = "  ████████████" ] && shown "B0 = 255 +1 of 3"'
shown "   300┤" || fail "the scale's top"
pane | grep -qE '^.{10} +0┤.*_.*█' || fail "no rise from 0 to 255 on the plot"
keys Escape
wait_for "the Module window back" '! shown "Graph" && shown "0-7 Flip"'
keys Escape
wait_for "the editor back" '! shown "0-7 Flip"'

keys M-q
expect_terminal_back
echo "ok"
