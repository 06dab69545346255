# Listings of a calendar's items over a range of days, without windows: the
# entries in display order, grouped by the date on which each occurs, and
# their plain-text form for a terminal. The listing windows and the -list
# command line (in the program and in the display-free lister) share them.

namespace eval ::vost::listfmt {
    namespace export range entries groups printText plainText

    # Text --
    #   the text vost::listfmt::plainText gathers
    variable Text ""
}

# vost::listfmt::range --
#   The days a kind of listing covers.
# Arguments:
#   kind    today, week (seven days from the day on), month (the day's
#           month) or year (the day's year)
#   d       the day the listing is for
# Results:
#   A list: first day, last day.
proc ::vost::listfmt::range {kind d} {
    lassign [::date split $d] mday wday month year
    switch -- $kind {
        today {
            return [list $d $d]
        }
        week {
            return [list $d [expr {min($d + 6, [::date last])}]]
        }
        month {
            set first [::date make 1 $month $year]
            return [list $first [expr {$first + [::date monthsize $first] - 1}]]
        }
        year {
            return [list [::date make 1 1 $year] [::date make 31 12 $year]]
        }
        default {
            return -code error "unknown listing kind \"$kind\": must be today, week, month or year"
        }
    }
}

# vost::listfmt::entries --
#   The occurrences of a calendar's items from one day to another, in
#   display order. With early warnings, an item also shows up when its
#   occurrence lies within its early-warning days after the last day; the
#   entry keeps the true date of the occurrence.
# Arguments:
#   cal         a calendar object
#   start       the first day
#   finish      the last day
#   early       1 for early warnings (the calendar's listing), 0 for the
#               days' own items only (its query)
# Results:
#   A list of dicts with the keys item (the handle), date (the day of the
#   occurrence), text, kind (note or appt), start and length (minutes;
#   -1 and 0 for notices), todo, done, file (the item's calendar file),
#   included (1 for items of included calendars) and early (1 when the
#   occurrence lies after the last day).
proc ::vost::listfmt::entries {cal start finish {early 1}} {
    set method [expr {$early ? "listing" : "query"}]
    set main [$cal main]
    set result {}
    $cal $method -local $start $finish item day {
        lappend result [entry $item $day $finish $main]
    }
    # The calendar sorts each call by date first, so entries of one date
    # are already together; early warnings come after the range's own days.
    return $result
}

# startOn --
#   The start an appointment shows with on the user's day "day": on the
#   user's clock, and on a later day of an appointment that goes on past
#   midnight, the start of the day it began, as on its first day.
proc ::vost::listfmt::startOn {item day} {
    set start [lindex [$item shown_on $day] 1]
    if {$start eq "" && ![catch {$item span_start $day} first]} {
        set start [lindex [$item shown_on $first] 1]
    }
    if {$start eq ""} {
        set start [$item starttime]
    }
    return $start
}

# vost::listfmt::entry --
#   One entry of a listing, as vost::listfmt::entries makes them.
# Arguments:
#   item        the item's handle
#   day         the day of the occurrence, on the user's clock (-local)
#   finish      the last day of the listing
#   main        the main calendar file's name
# Results:
#   The entry dict.
proc ::vost::listfmt::entry {item day finish main} {
    set file ""
    catch {set file [$item calendar]}
    set e [dict create item $item date $day text [$item text] \
        location [$item location] notes [$item notes] \
        todo [$item todo] done [$item is_done] file $file \
        included [expr {$file ne "" && $file ne $main}] \
        early [expr {$day > $finish}]]
    if {[$item is appt]} {
        dict set e kind appt
        dict set e start [startOn $item $day]
        dict set e length [$item length]
    } else {
        dict set e kind note
        dict set e start -1
        dict set e length 0
    }
    return $e
}

# vost::listfmt::groups --
#   Groups entries by their date, keeping their order.
# Arguments:
#   entries     a list of entry dicts as vost::listfmt::entries makes them
# Results:
#   A list of pairs: a day number and the list of that day's entries, in
#   date order.
proc ::vost::listfmt::groups {entries} {
    set order {}
    foreach e $entries {
        set d [dict get $e date]
        if {![info exists byDate($d)]} {
            lappend order $d
        }
        lappend byDate($d) $e
    }
    set result {}
    foreach d [lsort -integer $order] {
        lappend result [list $d $byDate($d)]
    }
    return $result
}

# vost::listfmt::detailLines --
#   The lines below an item's text in listings and printouts: where it takes
#   place, then its notes.
# Arguments:
#   location    the item's location, or ""
#   notes       its notes, or ""
# Results:
#   A list of lines, empty when the item has neither.
proc ::vost::listfmt::detailLines {location notes} {
    set result {}
    set location [string trim [string map {\n " " \t " " \r ""} $location]]
    if {$location ne ""} {
        lappend result "Location: $location"
    }
    if {[string trim $notes] ne ""} {
        lappend result {*}[textLines $notes]
    }
    return $result
}

# vost::listfmt::textLines --
#   An item text as the lines a listing shows: tabs become spaces, other
#   control characters are dropped, trailing blank lines go.
# Arguments:
#   text    the item's text
# Results:
#   A list of lines; at least one (an empty text gives "(no text)").
proc ::vost::listfmt::textLines {text} {
    set text [string map {\t "    " \r ""} $text]
    regsub -all {[\x00-\x08\x0b-\x1f\x7f]} $text "" text
    set text [string trimright $text]
    if {[string trim $text] eq ""} {
        return [list "(no text)"]
    }
    return [split $text \n]
}

# vost::listfmt::when --
#   The time column of an entry.
# Arguments:
#   e       an entry dict
#   ampm    1 for the 12-hour clock, 0 for 24 hours
# Results:
#   The time range of an appointment, such as 9:00am-10:30am; "" for a
#   notice.
proc ::vost::listfmt::when {e ampm} {
    if {[dict get $e kind] ne "appt"} {
        return ""
    }
    set start [dict get $e start]
    set end [expr {$start + [dict get $e length]}]
    return "[vost::fmt::time $start $ampm]-[vost::fmt::endTime $end $ampm]"
}

# vost::listfmt::mark --
#   The todo mark of an entry.
# Arguments:
#   e       an entry dict
# Results:
#   "[ ] " for an open todo item, "[x] " for a done one, else "".
proc ::vost::listfmt::mark {e} {
    if {![dict get $e todo]} {
        return ""
    }
    return [expr {[dict get $e done] ? "\[x\] " : "\[ \] "}]
}

# vost::listfmt::Each --
#   The plain-text listing of a calendar over a range of days, a date at a
#   time: a heading line per date (with "(early warning)" after the range's
#   last day), then one indented entry per item, appointments with their
#   times in a column, continuation lines of longer texts under the text,
#   and an empty line between dates. The lines of the entries are the
#   calendar's listing_text; when nothing occurs, a single line says so.
# Arguments:
#   cal         a calendar object
#   start       the first day
#   finish      the last day
#   emitCmd     a command prefix called with each piece of the text
# Results:
#   None.
proc ::vost::listfmt::Each {cal start finish emitCmd} {
    set ampm 1
    if {![catch {$cal option AmPm} v] && [string is boolean -strict $v]} {
        set ampm [string is true $v]
    }
    set gap ""
    $cal listing_text -local $start $finish $ampm d text {
        set head [vost::fmt::date $d long]
        if {$d > $finish} {
            append head "  (early warning)"
        }
        {*}$emitCmd "$gap$head\n$text"
        set gap "\n"
    }
    if {$gap eq ""} {
        if {$start == $finish} {
            {*}$emitCmd "No items on [vost::fmt::date $start long].\n"
        } else {
            {*}$emitCmd "No items from [vost::fmt::date $start long] to [vost::fmt::date $finish long].\n"
        }
    }
    return
}

# vost::listfmt::printText --
#   Writes the listing of a calendar over a range of days to a channel as
#   it goes, a date at a time, for a terminal (see vost::listfmt::Each).
# Arguments:
#   cal         a calendar object
#   start       the first day
#   finish      the last day
#   chan        the channel
# Results:
#   None.
proc ::vost::listfmt::printText {cal start finish chan} {
    Each $cal $start $finish [list puts -nonewline $chan]
    return
}

# vost::listfmt::plainText --
#   The listing of a calendar over a range of days as text for a terminal
#   (see vost::listfmt::Each).
# Arguments:
#   cal         a calendar object
#   start       the first day
#   finish      the last day
# Results:
#   The text, every line ending in a newline.
proc ::vost::listfmt::plainText {cal start finish} {
    variable Text
    set Text ""
    Each $cal $start $finish [list append [namespace current]::Text]
    set result $Text
    set Text ""
    return $result
}
