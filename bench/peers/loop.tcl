# A counting loop: the sum of 0 .. 1,000,000 times the size factor, less one.
set count [expr {1000000 * ($argc > 0 ? [lindex $argv 0] : 1)}]
set s 0
for {set i 0} {$i < $count} {incr i} { incr s $i }
puts $s
