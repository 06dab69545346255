# The records of a calendar file, taken apart without reading them into a
# calendar: what changed between two versions of a file, item by item, so
# that the changes another program made can be brought in beside the
# user's own. Pure Tcl; needs neither the calendar commands nor Tk.
#
# A file is a header line and then top-level records, each a keyword and a
# bracketed body ("Appt [ ... ]", "MondayFirst [1]", "Hide [uid]"); inside a
# body "\" escapes the next character and brackets nest. Items (Appt, Note)
# are known by their Uid; an item without one by its whole text.

namespace eval ::vost::merge {
    namespace export records changes
}

# vost::merge::records --
#   Takes a calendar file's text apart.
# Arguments:
#   text    the file's text
# Results:
#   A dict: header (the first line), items (a dict: key -> record text, in
#   file order, the key "uid UID" or "text RECORD"), head (the list of the
#   other records: options, included calendars, hidden uids, in order).
#   An error "not a calendar file" when the text cannot be taken apart.
proc ::vost::merge::records {text} {
    set nl [string first \n $text]
    if {$nl < 0 || ![string match "Calendar \\\[*\\\]" [string trimright [string range $text 0 [expr {$nl - 1}]] \r]]} {
        return -code error "not a calendar file"
    }
    set header [string range $text 0 [expr {$nl - 1}]]
    set items [dict create]
    set head {}
    set i [expr {$nl + 1}]
    set n [string length $text]
    while {1} {
        # The keyword: letters, digits and "_" after blanks.
        if {![regexp -indices {\A\s*([A-Za-z_][A-Za-z0-9_]*)\s*\[} \
                [string range $text $i [expr {$i + 200}]] all kw]} {
            if {[string trim [string range $text $i end]] ne ""} {
                return -code error "not a calendar file"
            }
            break
        }
        set start [expr {$i + [lindex $kw 0]}]
        set keyword [string range $text $start [expr {$i + [lindex $kw 1]}]]
        set j [expr {$i + [lindex $all 1] + 1}]
        # The body runs to the bracket that closes the one just opened.
        set depth 1
        set bodyStart $j
        while {$depth > 0} {
            if {![regexp -start $j -indices {[\\\[\]]} $text at]} {
                return -code error "not a calendar file"
            }
            set j [lindex $at 0]
            switch -- [string index $text $j] {
                "\\" {incr j}
                "\[" {incr depth}
                "\]" {incr depth -1}
            }
            incr j
        }
        set record [string range $text $start [expr {$j - 1}]]
        set body [string range $text $bodyStart [expr {$j - 2}]]
        if {$keyword in {Appt Note}} {
            if {[regexp {(?:^|\n)\s*Uid \[((?:[^\\\]]|\\.)*)\]} $body -> uid]} {
                set key [list uid [Unescape $uid]]
            } else {
                set key [list text $record]
            }
            dict set items $key $record
        } else {
            lappend head $record
        }
        set i $j
    }
    return [dict create header $header items $items head $head]
}

# vost::merge::Unescape --
#   A bracketed value as it is meant: each "\" that escapes a character
#   dropped.
# Arguments:
#   s   the text between the brackets
# Results:
#   The value.
proc ::vost::merge::Unescape {s} {
    return [regsub -all {\\(.)} $s {\1}]
}

# vost::merge::changes --
#   What changed from one version of a file to another.
# Arguments:
#   old, new    the two versions, as records gives them
# Results:
#   A dict: items (a dict: key -> {old new}, for each item added, removed
#   or changed; a side is "" where the item is missing), head (1 when the
#   options, included calendars or hidden uids differ, else 0).
proc ::vost::merge::changes {old new} {
    set a [dict get $old items]
    set b [dict get $new items]
    set changed [dict create]
    dict for {key rec} $a {
        if {![dict exists $b $key]} {
            dict set changed $key [list $rec ""]
        } elseif {[dict get $b $key] ne $rec} {
            dict set changed $key [list $rec [dict get $b $key]]
        }
    }
    dict for {key rec} $b {
        if {![dict exists $a $key]} {
            dict set changed $key [list "" $rec]
        }
    }
    set head [expr {[dict get $old head] ne [dict get $new head]}]
    return [dict create items $changed head $head]
}
