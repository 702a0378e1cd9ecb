# Builds a text one digit at a time: 200,000 digits times the size factor.
set count [expr {200000 * ($argc > 0 ? [lindex $argv 0] : 1)}]
set s ""
for {set i 0} {$i < $count} {incr i} { append s [expr {$i % 10}] }
puts "[string length $s] [string range $s end-11 end]"
