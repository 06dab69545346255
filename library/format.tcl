# Dates and times as the windows show them: month and weekday names, long and
# short dates, times of day on the 12- or 24-hour clock, and reading a date
# that the user typed.

namespace eval ::vost::fmt {
    variable Priv
    set Priv(months) {January February March April May June July August
                      September October November December}
    set Priv(weekdays) {Sunday Monday Tuesday Wednesday Thursday Friday
                        Saturday}
}

# vost::fmt::monthName --
#   The English name of a month.
# Arguments:
#   month   1 = January .. 12
#   short   1 for the three-letter form
# Results:
#   The name.
proc ::vost::fmt::monthName {month {short 0}} {
    variable Priv
    set name [lindex $Priv(months) [expr {$month - 1}]]
    if {$short} {
        return [string range $name 0 2]
    }
    return $name
}

# vost::fmt::weekdayName --
#   The English name of a weekday.
# Arguments:
#   wday    1 = Sunday .. 7 = Saturday
#   short   1 for the three-letter form
# Results:
#   The name.
proc ::vost::fmt::weekdayName {wday {short 0}} {
    variable Priv
    set name [lindex $Priv(weekdays) [expr {$wday - 1}]]
    if {$short} {
        return [string range $name 0 2]
    }
    return $name
}

# vost::fmt::date --
#   A day number as text.
# Arguments:
#   d       a day number
#   style   long  (Tuesday, 12 March 2024),
#           medium (Tue 12 Mar 2024),
#           short (12 Mar 2024),
#           month (March 2024),
#           daymonth (Tuesday 12 March)
# Results:
#   The text.
proc ::vost::fmt::date {d {style long}} {
    lassign [::date split $d] mday wday month year
    switch -- $style {
        long {
            return "[weekdayName $wday], $mday [monthName $month] $year"
        }
        medium {
            return "[weekdayName $wday 1] $mday [monthName $month 1] $year"
        }
        short {
            return "$mday [monthName $month 1] $year"
        }
        month {
            return "[monthName $month] $year"
        }
        daymonth {
            return "[weekdayName $wday] $mday [monthName $month]"
        }
        default {
            return -code error "unknown date style \"$style\""
        }
    }
}

# vost::fmt::useAmPm --
#   Whether times are shown on the 12-hour clock: the calendar option AmPm,
#   "1" unless the calendar says otherwise.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::fmt::useAmPm {} {
    set v [vost::files::option AmPm 1]
    if {[string is boolean -strict $v]} {
        return [string is true $v]
    }
    return 1
}

# vost::fmt::mondayFirst --
#   Whether weeks start on Monday: the calendar option MondayFirst is
#   exactly "1", the rule de_monthdays follows.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::fmt::mondayFirst {} {
    return [expr {[vost::files::option MondayFirst 0] eq "1"}]
}

# vost::fmt::time --
#   A time of day as text, on the clock the AmPm option chooses; a start,
#   or any moment of a day (vost::fmt::endTime shows where a range ends).
# Arguments:
#   minutes     minutes after midnight, taken modulo a day: 1440 is the
#               midnight that begins the next day (12:00am, 00:00)
#   ampm        1 for the 12-hour clock, 0 for 24 hours, "" to ask the option
# Results:
#   The text, such as 9:30am or 09:30.
proc ::vost::fmt::time {minutes {ampm {}}} {
    if {$ampm eq ""} {
        set ampm [useAmPm]
    }
    set minutes [expr {$minutes % 1440}]
    set h [expr {$minutes / 60}]
    set m [expr {$minutes % 60}]
    if {!$ampm} {
        return [format %02d:%02d $h $m]
    }
    set suffix [expr {$h < 12 ? "am" : "pm"}]
    set h12 [expr {$h % 12 == 0 ? 12 : $h % 12}]
    return [format %d:%02d%s $h12 $m $suffix]
}

# vost::fmt::endTime --
#   The end of a time range as text. An appointment that lasts to midnight
#   ends at 24:00 on the 24-hour clock and at "midnight" on the 12-hour
#   one, never at the 12:00am or 00:00 that begin a day; other ends are
#   shown as vost::fmt::time shows them (an end past midnight as the time of the
#   next day).
# Arguments:
#   minutes     minutes after the midnight that begins the range's day
#   ampm        1 for the 12-hour clock, 0 for 24 hours, "" to ask the option
# Results:
#   The text, such as 10:30am, midnight or 24:00.
proc ::vost::fmt::endTime {minutes {ampm {}}} {
    if {$ampm eq ""} {
        set ampm [useAmPm]
    }
    if {$minutes == 1440} {
        return [expr {$ampm ? "midnight" : "24:00"}]
    }
    return [time $minutes $ampm]
}

# vost::fmt::hour --
#   The label of an hour line on the timeline.
# Arguments:
#   hour    0..24
#   ampm    1 for the 12-hour clock, 0 for 24 hours
# Results:
#   The text, such as 9am, noon or 09:00.
proc ::vost::fmt::hour {hour {ampm {}}} {
    if {$ampm eq ""} {
        set ampm [useAmPm]
    }
    if {!$ampm} {
        return [format %02d:00 [expr {$hour % 24}]]
    }
    set h [expr {$hour % 24}]
    if {$h == 12} {
        return noon
    }
    set suffix [expr {$h < 12 ? "am" : "pm"}]
    return "[expr {$h % 12 == 0 ? 12 : $h % 12}]$suffix"
}

# vost::fmt::timeRange --
#   The span of an appointment as text.
# Arguments:
#   start   start in minutes after midnight
#   length  length in minutes
# Results:
#   The text, such as 9:00am - 10:30am.
proc ::vost::fmt::timeRange {start length} {
    set ampm [useAmPm]
    return "[time $start $ampm] \u2013 [endTime [expr {$start + $length}] $ampm]"
}

# vost::fmt::duration --
#   A length in minutes as text.
# Arguments:
#   minutes     the length
# Results:
#   The text, such as 45 min, 1 h or 1 h 30 min.
proc ::vost::fmt::duration {minutes} {
    set h [expr {$minutes / 60}]
    set m [expr {$minutes % 60}]
    if {$h == 0} {
        return "$m min"
    }
    if {$m == 0} {
        return "$h h"
    }
    return "$h h $m min"
}

# vost::fmt::howSoon --
#   How soon an appointment starts, in words.
# Arguments:
#   at      its start, in seconds
#   now     the time now, in seconds
# Results:
#   The text, such as "In 15 minutes", "Starting now" or "Started 3
#   minutes ago".
proc ::vost::fmt::howSoon {at now} {
    set minutes [expr {($at - $now + 30) / 60}]
    if {$minutes >= 120} {
        return "In [expr {$minutes / 60}] hours"
    }
    if {$minutes > 1} {
        return "In $minutes minutes"
    }
    if {$minutes == 1} {
        return "In 1 minute"
    }
    if {$minutes == 0} {
        return "Starting now"
    }
    set ago [expr {-$minutes}]
    return [expr {$ago == 1 ? "Started 1 minute ago" : "Started $ago minutes ago"}]
}

# vost::fmt::parseDate --
#   Reads a date that the user typed, in any form the date parser knows
#   (12/25/2024, 25 Dec 2024, tomorrow, ...), or as a day number.
# Arguments:
#   text    the user's text
# Results:
#   The day number, or "" when the text holds no date.
proc ::vost::fmt::parseDate {text} {
    set text [string trim $text]
    if {$text eq ""} {
        return ""
    }
    if {[::date extract $text d pre post]} {
        if {[string trim "$pre$post"] eq ""} {
            return $d
        }
    }
    return ""
}

# vost::fmt::parseTime --
#   Reads a time of day that the user typed: 9:30, 9:30pm, 21:30, 3pm,
#   noon, or a bare hour (9 is 9:00).
# Arguments:
#   text    the user's text
# Results:
#   Minutes after midnight, or "" when the text is no time.
proc ::vost::fmt::parseTime {text} {
    set text [string trim $text]
    if {[regexp {^([0-9]{1,2})$} $text -> h]} {
        scan $h %d h
        if {$h < 24} {
            return [expr {$h * 60}]
        }
        return ""
    }
    if {[::vost_time extract_time $text secs pre post]} {
        if {[string trim "$pre$post"] eq "" && $secs < 86400} {
            return [expr {$secs / 60}]
        }
    }
    return ""
}

# vost::fmt::parseDuration --
#   Reads a length that the user typed: minutes (45), hours and minutes
#   (1:30), or with units (1h 30m, 90 min, 2 hours).
# Arguments:
#   text    the user's text
# Results:
#   The length in minutes, or "" when the text is no length.
proc ::vost::fmt::parseDuration {text} {
    set text [string tolower [string trim $text]]
    if {[regexp {^([0-9]+)$} $text -> m]} {
        scan $m %d m
        return $m
    }
    if {[regexp {^([0-9]+):([0-9]{2})$} $text -> h m]} {
        scan $h %d h
        scan $m %d m
        return [expr {$h * 60 + $m}]
    }
    if {[regexp {^(?:([0-9]+)\s*h(?:ours?|rs?)?)?\s*(?:([0-9]+)\s*m(?:in(?:utes?|s)?)?)?$} \
             $text -> h m] && ($h ne "" || $m ne "")} {
        set total 0
        if {$h ne ""} {
            scan $h %d h
            incr total [expr {$h * 60}]
        }
        if {$m ne ""} {
            scan $m %d m
            incr total $m
        }
        return $total
    }
    return ""
}

# vost::fmt::addMonths --
#   Moves a date by whole months, keeping the day of the month where the new
#   month has it and taking the month's last day otherwise (31 January plus
#   one month is the last day of February).
# Arguments:
#   d   a day number
#   n   months forward (negative: back)
# Results:
#   The new day number, or "" when it would leave the years 1900 to 2400.
proc ::vost::fmt::addMonths {d n} {
    lassign [::date split $d] mday wday month year
    set index [expr {$year * 12 + ($month - 1) + $n}]
    set year [expr {$index / 12}]
    set month [expr {$index % 12 + 1}]
    if {$year < 1900 || $year > 2400} {
        return ""
    }
    set first [::date make 1 $month $year]
    return [expr {$first + min($mday, [::date monthsize $first]) - 1}]
}
