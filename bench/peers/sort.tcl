# Fills a vector with 200,000 pseudo-random numbers times the size factor (Park-Miller) and
# sorts it by value.
set factor [expr {$argc > 0 ? [lindex $argv 0] : 1}]
set count [expr {200000 * $factor}]
set x 42
set v {}
for {set i 0} {$i < $count} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    lappend v $x
}
set s [lsort -integer $v]
puts "[lindex $s 0] [lindex $s [expr {100000 * $factor}]] [lindex $s end]"
