# Byte buffer: 320,000 bytes times the size factor, each set on its own, then each read back
# and summed; prints the length and the sum. A Tcl byte string cannot be changed in place, so
# the buffer is a list of byte values, set with lset and turned into bytes at the end.
set count [expr {320000 * ($argc > 0 ? [lindex $argv 0] : 1)}]
set buffer [lrepeat $count 0]
for {set i 0} {$i < $count} {incr i} { lset buffer $i [expr {$i * 7 % 256}] }
set sum 0
for {set i 0} {$i < $count} {incr i} { incr sum [lindex $buffer $i] }
set bytes [binary format c* $buffer]
puts "[string length $bytes] $sum"
