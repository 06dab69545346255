# Quick entry: one line of free text becomes an item. "Dentist 10:30-11:15
# tomorrow" is an appointment, "Mum's birthday Mar 5" a notice; the date
# and time words are taken out of the text.

namespace eval ::vost::quickentry {
    namespace export parse add
}

# vost::quickentry::parse --
#   Reads an item out of a line of text: a time range or a time of day
#   makes an appointment (an hour long when only the start is given), a
#   date moves it from the default day; what is left is the item's text.
# Arguments:
#   line    the user's text
#   d       the day when the text names none
# Results:
#   A dict with kind (notice or appointment), text, date, and for
#   appointments start and length in minutes.
proc ::vost::quickentry::parse {line d} {
    set result [dict create kind notice date $d]
    set rest $line
    if {[vost_time extract_range $rest s f pre post]} {
        set start [expr {min(1439, $s / 60)}]
        set length [expr {($f - $s) / 60}]
        if {$length < 1} {
            set length 60
        }
        dict set result kind appointment
        dict set result start $start
        dict set result length [expr {min($length, 1440)}]
        set rest [Join $pre $post]
    } elseif {[vost_time extract_time $rest t pre post]} {
        dict set result kind appointment
        dict set result start [expr {min(1439, $t / 60)}]
        dict set result length 60
        set rest [Join $pre $post]
    }
    if {[date extract $rest day pre post]} {
        dict set result date $day
        set rest [Join $pre $post]
    }
    dict set result text [string trim $rest]
    return $result
}

# vost::quickentry::Join --
#   Joins the text before and after a date or time, dropping a connecting
#   "at", "on" or "@" that led up to it.
# Arguments:
#   pre     the text before
#   post    the text after
# Results:
#   The joined text.
proc ::vost::quickentry::Join {pre post} {
    regsub -nocase {(^|\s)(at|on|@)\s*$} $pre {\1} pre
    set pre [string trimright $pre]
    set post [string trimleft $post]
    if {$pre eq ""} {
        return $post
    }
    if {$post eq ""} {
        return $pre
    }
    return "$pre $post"
}

# vost::quickentry::add --
#   Makes the item that a line of text describes in the main calendar. When
#   the line holds only a date or a time, the text is typed in place.
# Arguments:
#   line    the user's text
#   d       the day when the text names none
# Results:
#   The new item's handle, or "" when none was made.
proc ::vost::quickentry::add {line d} {
    set p [parse $line $d]
    set text [dict get $p text]
    set day [dict get $p date]
    if {[dict get $p kind] eq "appointment"} {
        set item [vost::edit::newAppointment $day [dict get $p start] \
            [dict get $p length] $text]
        set what "[vost::fmt::timeRange [dict get $p start] [dict get $p length]]"
    } else {
        set item [vost::edit::newNotice $day $text]
        set what "all day"
    }
    if {$item ne "" && $text ne ""} {
        vost::current::status "Added \u201c[vost::files::ShortText $text]\u201d on [vost::fmt::date $day medium], $what."
    }
    return $item
}
