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
