# Recursive calls: fib(25), as many times as the size factor says.
proc fib {x} {
    if {$x < 2} { return $x }
    return [expr {[fib [expr {$x - 1}]] + [fib [expr {$x - 2}]]}]
}
set factor [expr {$argc > 0 ? [lindex $argv 0] : 1}]
set total 0
for {set r 0} {$r < $factor} {incr r} { incr total [fib 25] }
puts $total
