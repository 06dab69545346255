# Quick entry: one line of free text becomes an item. "Dentist 10:30-11:15
# tomorrow" is an appointment, "Mum's birthday Mar 5" a notice; the date
# and time words are taken out of the text.

namespace eval ::vost::quickentry {
    namespace export parse add paste canPaste
}

# vost::quickentry::parse --
#   Reads an item out of a line of text: a time range or a time of day
#   makes an appointment (an hour long when only the start is given, or as
#   long as "for 2 hours" or "for 45 minutes" says; a range that ends
#   before it begins runs past midnight), a date moves it from the default
#   day; what is left is the item's text. A weekday's name ("friday",
#   "fri") is the coming one (today when today is that day), and a date
#   without a year its next occurrence from today, never a day gone by.
# Arguments:
#   line    the user's text
#   d       the day when the text names none
# Results:
#   A dict with kind (notice or appointment), date, start and length in
#   minutes for appointments, and text. An error that says what is wrong
#   for a date or time that does not exist ("31 Feb", "25:00").
proc ::vost::quickentry::parse {line d} {
    CheckImpossible $line
    set result [dict create kind notice date $d]
    set rest $line
    set length ""
    if {[regexp -nocase {(^|\s)for\s+([0-9]+(?:[.,][0-9]+)?)\s*(h|hrs?|hours?|m|mins?|minutes?)(?=\s|$)} \
            $rest all lead amount unit]} {
        set amount [string map {, .} $amount]
        set length [expr {[string match -nocase h* $unit] ? round($amount * 60) : round($amount)}]
        regsub -nocase {(^|\s)for\s+[0-9]+(?:[.,][0-9]+)?\s*(h|hrs?|hours?|m|mins?|minutes?)(?=\s|$)} $rest { } rest
    }
    if {[vost_time extract_range $rest s f pre post] || [NightRange $rest s f pre post]} {
        set start [expr {min(1439, $s / 60)}]
        set finish [expr {$f / 60}]
        if {$finish < $start} {
            # "22:00-02:00": the night through, into the next day.
            incr finish 1440
        }
        set span [expr {$finish - $start}]
        if {$span < 1} {
            set span 60
        }
        dict set result kind appointment
        dict set result start $start
        dict set result length [expr {min($span, 1440)}]
        set rest [Join $pre $post]
    } elseif {[vost_time extract_time $rest t pre post]} {
        dict set result kind appointment
        dict set result start [expr {min(1439, $t / 60)}]
        dict set result length [expr {$length ne "" ? max(1, min($length, 1440)) : 60}]
        set rest [Join $pre $post]
    }
    if {[LeapDay $rest day pre post]} {
        dict set result date $day
        set rest [Join $pre $post]
    } elseif {[date extract $rest day pre post]} {
        set said [string range $rest [string length $pre] end-[string length $post]]
        if {![regexp {[0-9]{4}|'[0-9]{2}|/[0-9]{2}$} [string trim $said]]} {
            # No year: the date's next occurrence from today.
            set day [NextOccurrence $day]
        }
        dict set result date $day
        set rest [Join $pre $post]
    } elseif {[Weekday $rest wday pre post]} {
        set today [date today]
        set ahead [expr {($wday - [date weekday $today] + 7) % 7}]
        dict set result date [expr {$today + $ahead}]
        set rest [Join $pre $post]
    }
    dict set result text [string trim $rest]
    return $result
}

# vost::quickentry::preview --
#   What a line would make, in words, before anything is made: the day,
#   the time (or "all day") and the text; or why it cannot be read.
# Arguments:
#   line    the user's text
#   d       the day when the text names none
# Results:
#   The text shown under the quick entry line.
proc ::vost::quickentry::preview {line d} {
    if {[string trim $line] eq ""} {
        return ""
    }
    if {[catch {parse $line $d} p]} {
        return $p
    }
    set day [vost::fmt::date [dict get $p date] medium]
    if {[dict get $p kind] eq "appointment"} {
        set start [dict get $p start]
        set length [dict get $p length]
        set when "$day, [vost::fmt::timeRange $start $length]"
        if {$start + $length > 1440} {
            append when " (next day)"
        }
    } else {
        set when "$day, all day"
    }
    set text [dict get $p text]
    if {$text eq ""} {
        return "$when: the text comes next"
    }
    return "$when: [vost::files::ShortText $text]"
}

# vost::quickentry::CheckImpossible --
#   Refuses a time of day or a date that does not exist, which the readers
#   of dates and times would pass over or carry into the next month.
# Arguments:
#   line    the user's text
# Results:
#   None; an error that names what does not exist.
proc ::vost::quickentry::CheckImpossible {line} {
    foreach {all h m} [regexp -all -inline {\m([0-9]{1,2}):([0-9]{2})\M} $line] {
        scan $h %d h
        scan $m %d m
        if {$h > 24 || $m > 59 || ($h == 24 && $m > 0)} {
            return -code error "\"$all\" is no time of day"
        }
    }
    set months {jan feb mar apr may jun jul aug sep oct nov dec}
    set re {(?i)\m([0-9]{1,2})(?:st|nd|rd|th)?\s+(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?(?:\s+([0-9]{4}))?|\m(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?\s+([0-9]{1,2})(?:st|nd|rd|th)?\M(?:,?\s+([0-9]{4}))?}
    foreach {all d1 m1 y1 m2 d2 y2} [regexp -all -inline $re $line] {
        set mday [expr {$d1 ne "" ? $d1 : $d2}]
        set month [expr {[lsearch $months [string tolower [expr {$m1 ne "" ? $m1 : $m2}]]] + 1}]
        set year [expr {$y1 ne "" ? $y1 : $y2}]
        scan $mday %d mday
        # Without a year, 29 February can still come.
        set longest [expr {$year ne "" ? [date monthsize [date make 1 $month $year]] : \
                               [lindex {31 29 31 30 31 30 31 31 30 31 30 31} $month-1]}]
        if {$mday < 1 || $mday > $longest} {
            return -code error "\"[string trim $all]\" is no date"
        }
    }
    return
}

# vost::quickentry::NextOccurrence --
#   The next occurrence, from today on, of a day and month (29 February in
#   its next leap year).
# Arguments:
#   day     a date whose year the user did not give
# Results:
#   The same day and month on or after today.
proc ::vost::quickentry::NextOccurrence {day} {
    set today [date today]
    if {$day >= $today} {
        return $day
    }
    lassign [date split $day] mday wday month year
    for {set y [date year $today]} {$y <= [date year $today] + 8} {incr y} {
        if {$mday <= [date monthsize [date make 1 $month $y]]} {
            set next [date make $mday $month $y]
            if {$next >= $today} {
                return $next
            }
        }
    }
    return $day
}

# vost::quickentry::NightRange --
#   A time range whose end comes before its start ("22:00-02:00",
#   "11pm-1am"), which the range reader leaves alone.
# Arguments:
#   text        the text
#   sName fName variables for the two times, in seconds after midnight
#   preName     variable for the text before the range
#   postName    variable for the text after it
# Results:
#   1 when one was found, else 0.
proc ::vost::quickentry::NightRange {text sName fName preName postName} {
    upvar 1 $sName s $fName f $preName pre $postName post
    set time {[0-9]{1,2}(?::[0-9]{2})?\s*(?:[ap]\.?m\.?)?}
    if {![regexp -nocase -indices "(^|\\s)($time)\\s*(?:-|\u2013|to)\\s*($time)(?=\\s|$)" \
              $text all lead first second]} {
        return 0
    }
    if {![vost_time extract_time [string range $text {*}$first] s - -] ||
        ![vost_time extract_time [string range $text {*}$second] f - -] || $f >= $s} {
        return 0
    }
    set pre [string range $text 0 [lindex $all 0]-1][string range $text {*}$lead]
    set post [string range $text [lindex $all 1]+1 end]
    return 1
}

# vost::quickentry::LeapDay --
#   29 February without a year, which the date reader refuses in the other
#   years: its next occurrence.
# Arguments:
#   text        the text
#   dayName     variable for the date
#   preName     variable for the text before it
#   postName    variable for the text after it
# Results:
#   1 when the text names it, else 0.
proc ::vost::quickentry::LeapDay {text dayName preName postName} {
    upvar 1 $dayName day $preName pre $postName post
    set re {(?i)(^|\s)(?:29(?:th)?\s+feb(?:ruary)?\.?|feb(?:ruary)?\.?\s+29(?:th)?)(?=\s|$)(?!,?\s+[0-9]{4})}
    if {![regexp -indices $re $text all lead]} {
        return 0
    }
    set today [date today]
    for {set y [date year $today]} {1} {incr y} {
        if {[date monthsize [date make 1 2 $y]] == 29 && [date make 29 2 $y] >= $today} {
            set day [date make 29 2 $y]
            break
        }
    }
    set pre [string range $text 0 [lindex $all 0]-1][string range $text {*}$lead]
    set post [string range $text [lindex $all 1]+1 end]
    return 1
}

# vost::quickentry::Weekday --
#   Finds a weekday's name (or its first three letters) standing as a word.
# Arguments:
#   text        the text
#   wdayName    variable for the weekday, 1 = Sunday
#   preName     variable for the text before it
#   postName    variable for the text after it
# Results:
#   1 when one was found, else 0.
proc ::vost::quickentry::Weekday {text wdayName preName postName} {
    upvar 1 $wdayName wday $preName pre $postName post
    set re {(?i)(^|\s)(?:(?:this|next|on)\s+)?(sun|mon|tue|wed|thu|fri|sat)(?:day|s|sday|nesday|rsday|urday)?\.?(?=\s|$)}
    if {![regexp -indices $re $text all lead name]} {
        return 0
    }
    set wday [expr {[lsearch {sun mon tue wed thu fri sat} \
                         [string tolower [string range $text {*}$name]]] + 1}]
    set pre [string range $text 0 [lindex $all 0]-1][string range $text {*}$lead]
    set post [string range $text [lindex $all 1]+1 end]
    return 1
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
#   The new item's handle, or "" when none was made (the status line says
#   why when the line names a date or time that does not exist).
proc ::vost::quickentry::add {line d} {
    if {[catch {parse $line $d} p]} {
        vost::current::status "Not added: $p." error
        return ""
    }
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

# vost::quickentry::paste --
#   Ctrl+V and the Paste entries: a text that another program (or a text
#   field) put on the system clipboard after the last copy of an item
#   becomes a new item on the day, read as a typed line is: its first line
#   may name a time, a time range and a date, the other lines stay lines
#   of the item's text. A first line naming a date or time that does not
#   exist gives a notice with the whole text, so nothing pasted is lost.
#   Otherwise the copied item is pasted (vost::edit::paste).
# Arguments:
#   d       the day when the text names none; "" for the selected day
# Results:
#   The new item's handle, or "".
proc ::vost::quickentry::paste {{d {}}} {
    set text [vost::edit::otherText]
    if {$text eq ""} {
        return [vost::edit::paste $d]
    }
    if {![vost::edit::canAdd]} {
        return ""
    }
    if {$d eq ""} {
        set d [vost::current::date]
    }
    # Other programs' line ends become the calendar's, and control
    # characters (a terminal's colours, a stray NUL) are left out.
    set text [string map {\r\n \n \r \n \t " "} $text]
    regsub -all {\x1b\[[0-9;?]*[ -/]*[@-~]} $text "" text
    regsub -all {[\x00-\x08\x0b-\x1f\x7f]} $text "" text
    set lines [split [string trim $text] \n]
    set first [string trim [lindex $lines 0]]
    set more [join [lrange $lines 1 end] \n]
    if {[catch {parse $first $d} p]} {
        set p [dict create kind notice date $d text $first]
    }
    set body [string trim [dict get $p text]]
    if {$more ne ""} {
        set body [expr {$body eq "" ? $more : "$body\n$more"}]
    }
    if {$body eq ""} {
        set body $first
    }
    set day [dict get $p date]
    if {[dict get $p kind] eq "appointment"} {
        set item [vost::edit::newAppointment $day [dict get $p start] \
            [dict get $p length] $body]
        set what [vost::fmt::timeRange [dict get $p start] [dict get $p length]]
    } else {
        set item [vost::edit::newNotice $day $body]
        set what "all day"
    }
    if {$item ne ""} {
        vost::current::status "Pasted \u201c[vost::files::ShortText $body]\u201d on [vost::fmt::date $day medium], $what."
    }
    return $item
}

# vost::quickentry::canPaste --
#   Whether paste has something to paste.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::quickentry::canPaste {} {
    return [expr {[vost::edit::canPaste] || [vost::edit::otherText] ne ""}]
}
