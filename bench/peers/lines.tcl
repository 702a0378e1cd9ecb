# Line-wise file: writes 200,000 lines times the size factor into a scratch file one call per
# line, reads them back one line per call and prints the count and the total length.
set count [expr {200000 * ($argc > 0 ? [lindex $argv 0] : 1)}]
set out [file tempfile path .txt]
for {set i 0} {$i < $count} {incr i} { puts $out "line $i of the peers file" }
close $out
set in [open $path r]
set lines 0
set total 0
# gets drops the line feed: count it back in.
while {[gets $in line] >= 0} {
    incr lines
    incr total [expr {[string length $line] + 1}]
}
close $in
file delete $path
puts "$lines $total"
