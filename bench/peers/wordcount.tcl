# Word count: makes a text of about 5 MB times the size factor from 4,096 words of three
# syllables picked by Park-Miller numbers, splits it, counts the words in a dict, sorts the
# keys and reports the totals, the first and last key and the most frequent word.
set syllables {ka lo mi ne su ta ri po ve da ge hu bi fo zan wel}
set vocabulary {}
foreach a $syllables { foreach b $syllables { foreach c $syllables { lappend vocabulary $a$b$c } } }
set count [expr {700000 * ($argc > 0 ? [lindex $argv 0] : 1)}]
set x 42
set picked {}
for {set i 0} {$i < $count} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    lappend picked [lindex $vocabulary [expr {$x % 4096}]]
}
set text [join $picked " "]
set counts [dict create]
foreach word [split $text " "] { dict incr counts $word }
set keys [lsort [dict keys $counts]]
set best [lindex $keys 0]
foreach key $keys { if {[dict get $counts $key] > [dict get $counts $best]} { set best $key } }
set first [lindex $keys 0]
set last [lindex $keys end]
puts "[string length $text] [llength $keys] $first=[dict get $counts $first] $last=[dict get $counts $last] $best=[dict get $counts $best]"
