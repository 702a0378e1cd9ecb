# JSON round trip: 20,000 records times the size factor, each with a number, a text, a
# Park-Miller score and a list of two tags, written as one JSON text and read back; prints the
# record count and a checksum of what was read. Tcl values carry no type and tcllib is not
# installed, so the script writes JSON the way tcllib's json::write does (the caller says what
# each value is) and reads it into dicts and lists the way json::json2dict does.
proc jsonstring {text} {
    return "\"[string map {\" \\\" \\ \\\\ \n \\n \r \\r \t \\t} $text]\""
}
proc jsonarray {args} {
    return "\[[join $args ,]\]"
}
proc jsonobject {args} {
    set members {}
    foreach {key value} $args { lappend members "[jsonstring $key]:$value" }
    return "{[join $members ,]}"
}

# Reads a whole JSON text: the tokens first, then the values from the token list.
proc jsondecode {text} {
    set tokens [regexp -all -inline \
        {"(?:[^"\\]|\\.)*"|-?[0-9]+(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?|true|false|null|[][{}:,]} \
        $text]
    set index 0
    return [jsonvalue $tokens index]
}
proc jsonvalue {tokens indexname} {
    upvar 1 $indexname index
    set token [lindex $tokens $index]
    incr index
    switch -- $token {
        "\{" {
            set object [dict create]
            if {[lindex $tokens $index] eq "\}"} { incr index; return $object }
            while 1 {
                set key [jsonvalue $tokens index]
                if {[lindex $tokens $index] ne ":"} { error "expected : at token $index" }
                incr index
                dict set object $key [jsonvalue $tokens index]
                set separator [lindex $tokens $index]
                incr index
                if {$separator eq "\}"} { return $object }
                if {$separator ne ","} { error "expected , or \} at token $index" }
            }
        }
        "\[" {
            set array {}
            if {[lindex $tokens $index] eq "\]"} { incr index; return $array }
            while 1 {
                lappend array [jsonvalue $tokens index]
                set separator [lindex $tokens $index]
                incr index
                if {$separator eq "\]"} { return $array }
                if {$separator ne ","} { error "expected , or \] at token $index" }
            }
        }
        default {
            if {[string index $token 0] eq "\""} {
                return [subst -nocommands -novariables [string range $token 1 end-1]]
            }
            return $token
        }
    }
}

set count [expr {20000 * ($argc > 0 ? [lindex $argv 0] : 1)}]
set x 42
set records {}
for {set i 0} {$i < $count} {incr i} {
    set x [expr {$x * 48271 % 2147483647}]
    lappend records [dict create id $i name "item $i" score [expr {$x % 1000}] \
        tags [list t[expr {$x % 7}] "group [expr {$x % 11}]"]]
}
set text [jsonarray {*}[lmap record $records {
    jsonobject id [dict get $record id] name [jsonstring [dict get $record name]] \
        score [dict get $record score] \
        tags [jsonarray {*}[lmap tag [dict get $record tags] { jsonstring $tag }]]
}]]
set back [jsondecode $text]
set checksum 0
foreach record $back {
    incr checksum [expr {[dict get $record id] + [dict get $record score] +
        [string length [dict get $record name]] + [string length [lindex [dict get $record tags] 1]]}]
}
puts "[llength $back] $checksum"
