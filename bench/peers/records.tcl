# Record sort: 100,000 records {id, score, name} times the size factor with Park-Miller scores,
# sorted by score with a compare function; prints the first and last id and a checksum of the
# order.
proc byscore {a b} {
    set sa [dict get $a score]
    set sb [dict get $b score]
    expr {$sa < $sb ? -1 : ($sa > $sb ? 1 : 0)}
}
set count [expr {100000 * ($argc > 0 ? [lindex $argv 0] : 1)}]
set x 42
set records {}
for {set i 0} {$i < $count} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    lappend records [dict create id $i score $x name r$i]
}
set s [lsort -command byscore $records]
set checksum 0
for {set i 0} {$i < $count} {incr i} {
    incr checksum [expr {$i % 1000 * [dict get [lindex $s $i] id]}]
}
puts "[dict get [lindex $s 0] id] [dict get [lindex $s end] id] $checksum"
