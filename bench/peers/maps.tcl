# Map by text key: 200,000 inserts times the size factor under Park-Miller keys into a dict,
# a lookup of every key, then every other key removed; prints the members left and a checksum
# of the lookups.
set count [expr {200000 * ($argc > 0 ? [lindex $argv 0] : 1)}]
set map [dict create]
set x 42
for {set i 0} {$i < $count} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    dict set map k$x $i
}
set checksum 0
set x 42
for {set i 0} {$i < $count} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    incr checksum [expr {[dict get $map k$x] % 1000}]
}
set x 42
for {set i 0} {$i < $count} {incr i 2} {
    set x [expr {$x * 48271 % 2147483647}]
    dict unset map k$x
    set x [expr {$x * 48271 % 2147483647}]
}
puts "[dict size $map] $checksum"
