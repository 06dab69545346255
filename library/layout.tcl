# Where things go in the calendar's views, with no widgets: the span of days
# each view shows and how it steps, overlapping appointments side by side in
# a day, notices and multi-day items in lanes across a week, the lines of a
# month's day boxes with their "+N more", how busy a day looks in the year,
# and how a text is cut or wrapped to a width. Every procedure is pure, so
# the views share one tested answer and plain tclsh can test it.

namespace eval ::vost::layout {
    namespace export views range step weekStart monthGrid columns minMinutes viewHours \
        lanes boxes busyLevels elide wrap snap cellAt

    # Priv --
    #   views       the view names in menu and key order (Ctrl+1 ...)
    #   agendaDays  days the agenda lists from its first day on
    variable Priv
    array set Priv {
        views {day week workweek multiweek month year agenda}
        agendaDays 14
    }
    # Cut --
    #   elide's answers: {measureCmd width text} -> the text that fits
    variable Cut
    array set Cut {}
    # CutCount --
    #   how many answers Cut holds (array size would count them each time)
    variable CutCount 0
}

# vost::layout::views --
#   The names of the views, in the order of the View menu and its keys.
# Arguments:
#   none
# Results:
#   A list of names.
proc ::vost::layout::views {} {
    variable Priv
    return $Priv(views)
}

# vost::layout::weekStart --
#   The first day of the week that holds a day.
# Arguments:
#   d            a day number (day 0 is a Monday)
#   mondayFirst  1 when weeks start on Monday, else they start on Sunday
# Results:
#   A day number.
proc ::vost::layout::weekStart {d mondayFirst} {
    if {$mondayFirst} {
        return [expr {$d - $d % 7}]
    }
    return [expr {$d - ($d + 1) % 7}]
}

# vost::layout::monthGrid --
#   The weeks that a month's grid shows: from the week of its first day to
#   the week of its last, so four to six rows.
# Arguments:
#   d            a day of the month
#   mondayFirst  as weekStart
# Results:
#   A list: the first day of the grid and the number of weeks.
proc ::vost::layout::monthGrid {d mondayFirst} {
    lassign [::date split $d] mday
    set first [expr {$d - $mday + 1}]
    set last [expr {$first + [::date monthsize $first] - 1}]
    set start [weekStart $first $mondayFirst]
    set weeks [expr {([weekStart $last $mondayFirst] - $start) / 7 + 1}]
    return [list $start $weeks]
}

# vost::layout::range --
#   The days a view shows around its selected day.
# Arguments:
#   view         day, week, workweek, multiweek, month, year or agenda
#   d            the selected day
#   mondayFirst  as weekStart
#   weeks        the weeks of the multi-week view (2 to 6)
# Results:
#   A list: first and last day, both shown. The work week is Monday to
#   Friday whatever day the week starts on; the agenda lists its days from
#   the selected day on.
proc ::vost::layout::range {view d mondayFirst {weeks 4}} {
    variable Priv
    switch -- $view {
        day {
            return [list $d $d]
        }
        week {
            set s [weekStart $d $mondayFirst]
            return [list $s [expr {$s + 6}]]
        }
        workweek {
            # A Saturday or Sunday shows the coming work week.
            set s [weekStart $d 1]
            if {$d - $s >= 5} {
                incr s 7
            }
            return [list $s [expr {$s + 4}]]
        }
        multiweek {
            set s [weekStart $d $mondayFirst]
            set weeks [expr {max(2, min(6, $weeks))}]
            return [list $s [expr {$s + 7 * $weeks - 1}]]
        }
        month {
            lassign [monthGrid $d $mondayFirst] s n
            return [list $s [expr {$s + 7 * $n - 1}]]
        }
        year {
            lassign [::date split $d] mday wday month year
            set s [::date make 1 1 $year]
            return [list $s [expr {[::date make 31 12 $year]}]]
        }
        agenda {
            return [list $d [expr {$d + $Priv(agendaDays) - 1}]]
        }
        default {
            return -code error "unknown view \"$view\": must be [join $Priv(views) {, }]"
        }
    }
}

# vost::layout::step --
#   The selected day after moving a view by its own step: a day, a week, a
#   month, a year, or for the agenda as many days as it lists. Months keep
#   the day of the month where the new month has it and take its last day
#   otherwise.
# Arguments:
#   view    as range
#   d       the selected day
#   n       steps forward (negative: back)
# Results:
#   The new day, kept within 1 January 1900 and 31 December 2400.
proc ::vost::layout::step {view d n} {
    variable Priv
    switch -- $view {
        day {
            set d [expr {$d + $n}]
        }
        week - workweek - multiweek {
            set d [expr {$d + 7 * $n}]
        }
        month {
            set d [AddMonths $d $n]
        }
        year {
            set d [AddMonths $d [expr {12 * $n}]]
        }
        agenda {
            set d [expr {$d + $Priv(agendaDays) * $n}]
        }
        default {
            return -code error "unknown view \"$view\": must be [join $Priv(views) {, }]"
        }
    }
    return [expr {max([::date first], min([::date last], $d))}]
}

# vost::layout::AddMonths --
#   A day moved by whole months, the day of the month kept where it can be.
# Arguments:
#   d   a day number
#   n   months
# Results:
#   The day number, pinned to the first or last month of the date range.
proc ::vost::layout::AddMonths {d n} {
    lassign [::date split $d] mday wday month year
    set index [expr {$year * 12 + ($month - 1) + $n}]
    set index [expr {max(1900 * 12, min(2400 * 12 + 11, $index))}]
    set year [expr {$index / 12}]
    set month [expr {$index % 12 + 1}]
    set first [::date make 1 $month $year]
    return [expr {$first + min($mday, [::date monthsize $first]) - 1}]
}

# vost::layout::columns --
#   Places overlapping appointments side by side: each group of appointments
#   that overlap one another, directly or through others, shares the width
#   in columns, and each appointment takes the leftmost column that is free
#   at its start. Overlap is that of the drawn blocks: a block is never
#   shorter than minLength minutes (a line of text at the view's scale,
#   see minMinutes), so that short appointments one after another do not
#   cover each other; an appointment of length 0 counts as one minute long.
# Arguments:
#   appts       list of {handle start length}, start and length in minutes
#   minLength   the shortest block in minutes, 1 when not given
# Results:
#   A dict: handle -> {column columns}.
proc ::vost::layout::columns {appts {minLength 1}} {
    set minLength [expr {max(1, $minLength)}]
    set sorted [lsort -command ::vost::layout::CompareAppts $appts]
    set result [dict create]
    set group {}
    set colEnds {}
    set groupEnd -1
    foreach a $sorted {
        lassign $a item start len
        set end [expr {$start + max($len, $minLength)}]
        if {[llength $group] && $start >= $groupEnd} {
            set n [llength $colEnds]
            foreach {h col} $group {
                dict set result $h [list $col $n]
            }
            set group {}
            set colEnds {}
            set groupEnd -1
        }
        set col -1
        for {set i 0} {$i < [llength $colEnds]} {incr i} {
            if {[lindex $colEnds $i] <= $start} {
                set col $i
                break
            }
        }
        if {$col < 0} {
            set col [llength $colEnds]
            lappend colEnds $end
        } else {
            lset colEnds $col $end
        }
        lappend group $item $col
        set groupEnd [expr {max($groupEnd, $end)}]
    }
    set n [llength $colEnds]
    foreach {h col} $group {
        dict set result $h [list $col $n]
    }
    return $result
}

# vost::layout::minMinutes --
#   The minutes a block of the least height takes on a timeline.
# Arguments:
#   minHeight   the least height of a block in pixels (a line of text)
#   hourHeight  the pixels of an hour
# Results:
#   Whole minutes, at least 1.
proc ::vost::layout::minMinutes {minHeight hourHeight} {
    if {$hourHeight <= 0} {
        return 1
    }
    return [expr {max(1, int(ceil($minHeight * 60.0 / $hourHeight)))}]
}

# vost::layout::CompareAppts --
#   Orders appointments by start, longer ones first.
# Arguments:
#   a, b    {handle start length}
# Results:
#   -1, 0 or 1.
proc ::vost::layout::CompareAppts {a b} {
    set d [expr {[lindex $a 1] - [lindex $b 1]}]
    if {$d == 0} {
        set d [expr {[lindex $b 2] - [lindex $a 2]}]
    }
    return [expr {$d < 0 ? -1 : ($d > 0 ? 1 : 0)}]
}

# vost::layout::viewHours --
#   The hours a timeline spans: the working hours, widened to show every
#   appointment unless overflow is off. Hours out of range fall back to 8
#   and 18; a finish not after the start becomes the hour after it.
# Arguments:
#   vs, ve      the options DayviewTimeStart and DayviewTimeFinish
#   overflow    the option AllowOverflow: "0" keeps the hours as they are
#   appts       list of {handle start length}
# Results:
#   A list: first hour, last hour (0 to 24), and 1 when appointments
#   outside are pinned to the edges.
proc ::vost::layout::viewHours {vs ve overflow appts} {
    if {![string is integer -strict $vs] || $vs < 0 || $vs > 23} {
        set vs 8
    }
    if {![string is integer -strict $ve] || $ve < 1 || $ve > 24} {
        set ve 18
    }
    if {$ve <= $vs} {
        set ve [expr {min(24, $vs + 1)}]
    }
    set pin [expr {$overflow eq "0"}]
    if {!$pin} {
        foreach a $appts {
            lassign $a item start len
            set end [expr {min(1440, $start + max($len, 1))}]
            set vs [expr {min($vs, $start / 60)}]
            set ve [expr {max($ve, ($end + 59) / 60)}]
        }
    }
    return [list $vs $ve $pin]
}

# vost::layout::lanes --
#   Puts entries that last one or more days into lanes across a run of
#   days, as in a week's all-day strip or a month's week row: longer
#   entries first (they read best as unbroken bars at the top), the rest in
#   the order given, each in the lowest lane free on all its days.
# Arguments:
#   entries  list of {handle first last}: the first and last day it covers
#   first    the first day of the run
#   n        the number of days in the run
# Results:
#   A list of {handle lane c1 c2 before after}, in lane order: c1 and c2
#   the first and last column (0 = first day) it covers within the run;
#   before and after 1 when it goes on past the run's start or end.
#   Entries wholly outside the run are left out.
proc ::vost::layout::lanes {entries first n} {
    set last [expr {$first + $n - 1}]
    set keyed {}
    set i 0
    foreach e $entries {
        lassign $e h a b
        if {$b < $a} {
            set b $a
        }
        if {$b < $first || $a > $last} {
            incr i
            continue
        }
        lappend keyed [list [expr {-($b - $a)}] $i $h $a $b]
        incr i
    }
    # taken(c,lane) marks a lane taken on a column; low(c) is a lane at or
    # below the lowest free one of the column, so that a day of many
    # single-day entries is filled without searching from the top each time.
    set taken [dict create]
    set low [dict create]
    set result {}
    foreach k [lsort -integer -index 0 [lsort -integer -index 1 $keyed]] {
        lassign $k len i h a b
        set c1 [expr {max($a, $first) - $first}]
        set c2 [expr {min($b, $last) - $first}]
        if {$c1 == $c2} {
            set lane [expr {[dict exists $low $c1] ? [dict get $low $c1] : 0}]
            while {[dict exists $taken $c1,$lane]} {
                incr lane
            }
            dict set taken $c1,$lane 1
            dict set low $c1 [expr {$lane + 1}]
            lappend result [list $h $lane $c1 $c2 [expr {$a < $first}] [expr {$b > $last}]]
            continue
        }
        set lane 0
        while 1 {
            set free 1
            for {set c $c1} {$c <= $c2} {incr c} {
                if {[dict exists $taken $c,$lane]} {
                    set free 0
                    break
                }
            }
            if {$free} {
                break
            }
            incr lane
        }
        for {set c $c1} {$c <= $c2} {incr c} {
            dict set taken $c,$lane 1
        }
        lappend result [list $h $lane $c1 $c2 [expr {$a < $first}] [expr {$b > $last}]]
    }
    return [lsort -integer -index 1 $result]
}

# vost::layout::boxes --
#   The lines of a run of day boxes (a week row of the month view): entries
#   in lanes as lanes gives them, each day showing as many lines as fit.
#   A day with more entries than lines shows one line fewer and "+N more"
#   on the last line, N counting every entry of that day not shown; an
#   entry over several days is drawn in pieces where some of its days have
#   no room for it.
# Arguments:
#   entries   as lanes
#   first n   as lanes
#   capacity  lines that fit in a day box (at least 1)
# Results:
#   A dict with:
#     pieces  list of {handle line c1 c2 before after}: what to draw, where
#             before and after also mark a piece cut short by a full day
#     more    dict: column -> entries of that day not shown (only days
#             with any), by column
#     lines   dict: column -> lines that day's entries take (shown ones),
#             by column, for days with entries
proc ::vost::layout::boxes {entries first n capacity} {
    set capacity [expr {max(1, $capacity)}]
    foreach e $entries {
        if {[lindex $e 2] > [lindex $e 1]} {
            return [SpanBoxes $entries $first $n $capacity]
        }
    }
    return [DayBoxes $entries $first $n $capacity]
}

# vost::layout::DayBoxes --
#   boxes when every entry lasts one day, the common case, which needs no
#   search for free lanes: each entry takes the next line of its day.
# Arguments:
#   as boxes
# Results:
#   As boxes.
proc ::vost::layout::DayBoxes {entries first n capacity} {
    set last [expr {$first + $n - 1}]
    set rows {}
    set count [dict create]
    foreach e $entries {
        set a [lindex $e 1]
        if {$a < $first || $a > $last} {
            continue
        }
        set c [expr {$a - $first}]
        set lane [expr {[dict exists $count $c] ? [dict get $count $c] : 0}]
        dict set count $c [expr {$lane + 1}]
        lappend rows [list $lane [lindex $e 0] $c]
    }
    set limit [dict create]
    set more [dict create]
    set lines [dict create]
    for {set c 0} {$c < $n} {incr c} {
        if {![dict exists $count $c]} {
            continue
        }
        set k [dict get $count $c]
        set l [expr {$k > $capacity ? $capacity - 1 : $capacity}]
        dict set limit $c $l
        if {$k > $l} {
            dict set more $c [expr {$k - $l}]
        }
        dict set lines $c [expr {min($k, $l)}]
    }
    set pieces {}
    foreach r [lsort -integer -index 0 $rows] {
        lassign $r lane h c
        if {$lane < [dict get $limit $c]} {
            lappend pieces [list $h $lane $c $c 0 0]
        }
    }
    return [dict create pieces $pieces more $more lines $lines]
}

# vost::layout::SpanBoxes --
#   boxes when some entry lasts several days.
# Arguments:
#   as boxes
# Results:
#   As boxes.
proc ::vost::layout::SpanBoxes {entries first n capacity} {
    set placed [lanes $entries $first $n]
    # Lanes each day needs, to tell which days overflow.
    set need [dict create]
    set count [dict create]
    foreach p $placed {
        lassign $p h lane c1 c2
        for {set c $c1} {$c <= $c2} {incr c} {
            dict set need $c [expr {max([expr {[dict exists $need $c] ? [dict get $need $c] : 0}], $lane + 1)}]
            dict incr count $c
        }
    }
    set limit [dict create]
    for {set c 0} {$c < $n} {incr c} {
        set k [expr {[dict exists $need $c] ? [dict get $need $c] : 0}]
        dict set limit $c [expr {$k > $capacity ? $capacity - 1 : $capacity}]
    }
    set pieces {}
    set shown [dict create]
    foreach p $placed {
        lassign $p h lane c1 c2 before after
        set start -1
        for {set c $c1} {$c <= $c2 + 1} {incr c} {
            set fits [expr {$c <= $c2 && $lane < [dict get $limit $c]}]
            if {$fits} {
                dict incr shown $c
                if {$start < 0} {
                    set start $c
                }
            } elseif {$start >= 0} {
                set end [expr {$c - 1}]
                lappend pieces [list $h $lane $start $end \
                    [expr {$start > $c1 || $before}] [expr {$end < $c2 || $after}]]
                set start -1
            }
        }
    }
    set more [dict create]
    set lines [dict create]
    foreach c [lsort -integer [dict keys $count]] {
        set k [dict get $count $c]
        set s [expr {[dict exists $shown $c] ? [dict get $shown $c] : 0}]
        if {$k > $s} {
            dict set more $c [expr {$k - $s}]
        }
        dict set lines $c [expr {min([dict get $need $c], [dict get $limit $c])}]
    }
    return [dict create pieces $pieces more $more lines $lines]
}

# vost::layout::busyLevels --
#   How dark each day of the year view is shaded. When no day has more
#   items than there are levels, the level is the count itself; otherwise
#   levels follow the rank of the day's count among the busy days, so that
#   a calendar with many items a day still shows its quiet and busy days
#   apart: the busiest days take the darkest shade, the quietest the
#   lightest.
# Arguments:
#   counts  dict: day -> number of items (days with none may be left out)
#   levels  the number of shades (at least 1)
# Results:
#   A dict: day -> level 1 to levels, for each day with items.
proc ::vost::layout::busyLevels {counts levels} {
    set busy {}
    set max 0
    dict for {d k} $counts {
        if {$k > 0} {
            lappend busy $k
            set max [expr {max($max, $k)}]
        }
    }
    set result [dict create]
    if {$max <= $levels} {
        dict for {d k} $counts {
            if {$k > 0} {
                dict set result $d $k
            }
        }
        return $result
    }
    # below(k): how many busy days have fewer items than k.
    set sorted [lsort -integer $busy]
    set total [llength $sorted]
    set below [dict create]
    set i 0
    foreach k $sorted {
        if {![dict exists $below $k]} {
            dict set below $k $i
        }
        incr i
    }
    # The level follows from the count alone: worked out once per count.
    dict for {k i} $below {
        set level($k) [expr {1 + int(double($i) / max(1, $total - 1) * ($levels - 1))}]
    }
    dict for {d k} $counts {
        if {$k > 0} {
            dict set result $d $level($k)
        }
    }
    return $result
}

# vost::layout::elide --
#   Cuts a text to a width, ending it with an ellipsis when cut.
# Arguments:
#   measureCmd  command prefix that, with a text appended, gives its width
#               (for Tk: font measure FONT)
#   text        the text
#   width       the width in pixels
# Results:
#   The text that fits; "\u2026" alone when not even one character does.
proc ::vost::layout::elide {measureCmd text width} {
    variable Cut
    set key [list $measureCmd $width $text]
    if {[info exists Cut($key)]} {
        return $Cut($key)
    }
    # Views redraw the same texts at the same widths step after step: the
    # answers are kept, a bounded number of them.
    variable CutCount
    if {[incr CutCount] > 20000} {
        array unset Cut
        set CutCount 1
    }
    set full [{*}$measureCmd $text]
    if {$full <= $width} {
        return [set Cut($key) $text]
    }
    # Start the search where an even spread of the width would cut.
    set n [string length $text]
    set lo 0
    set hi $n
    set guess [expr {min($n - 1, max(1, int($n * double($width) / $full)))}]
    if {[{*}$measureCmd "[string range $text 0 [expr {$guess - 1}]]\u2026"] <= $width} {
        set lo $guess
        set hi [expr {min($n, $guess + 4)}]
        if {[{*}$measureCmd "[string range $text 0 [expr {$hi - 1}]]\u2026"] <= $width} {
            set lo $hi
            set hi $n
        } else {
            set hi [expr {$hi - 1}]
        }
    } else {
        set hi [expr {$guess - 1}]
        set lo [expr {max(0, $guess - 4)}]
        if {$lo > 0 && [{*}$measureCmd "[string range $text 0 [expr {$lo - 1}]]\u2026"] > $width} {
            set hi [expr {$lo - 1}]
            set lo 0
        }
    }
    while {$lo < $hi} {
        set mid [expr {($lo + $hi + 1) / 2}]
        if {[{*}$measureCmd "[string range $text 0 [expr {$mid - 1}]]\u2026"] <= $width} {
            set lo $mid
        } else {
            set hi [expr {$mid - 1}]
        }
    }
    return [set Cut($key) "[string trimright [string range $text 0 [expr {$lo - 1}]]]\u2026"]
}

# vost::layout::wrap --
#   Breaks a text into lines of a width, at most a number of lines; the
#   last line ends with an ellipsis when text is left over. Lines break at
#   spaces; a word longer than the width is cut with an ellipsis.
# Arguments:
#   measureCmd  as elide
#   text        the text (its line breaks are kept)
#   width       the width in pixels
#   maxLines    the most lines to give
# Results:
#   The list of lines.
proc ::vost::layout::wrap {measureCmd text width maxLines} {
    set lines {}
    set cut 0
    foreach para [split $text \n] {
        set line ""
        foreach word [split $para " "] {
            set try [expr {$line eq "" ? $word : "$line $word"}]
            if {$line ne "" && [{*}$measureCmd $try] > $width} {
                lappend lines $line
                set line $word
            } else {
                set line $try
            }
        }
        lappend lines $line
    }
    if {[llength $lines] > $maxLines} {
        set lines [lrange $lines 0 [expr {$maxLines - 1}]]
        set cut 1
    }
    set result {}
    set n [llength $lines]
    for {set i 0} {$i < $n} {incr i} {
        set line [lindex $lines $i]
        if {$i == $n - 1 && $cut} {
            set line [elide $measureCmd "$line\u2026" $width]
        } else {
            set line [elide $measureCmd $line $width]
        }
        lappend result $line
    }
    return $result
}

# vost::layout::snap --
#   A time of day rounded down to a step and kept within the day.
# Arguments:
#   minute  minutes after midnight (may be fractional or out of range)
#   step    the step in minutes
#   length  the length that must still fit before midnight
# Results:
#   Whole minutes from 0 to 1440 - max(length, step).
proc ::vost::layout::snap {minute step {length 0}} {
    set m [expr {int(floor($minute / double($step))) * $step}]
    return [expr {max(0, min(1440 - max($length, $step), $m))}]
}

# vost::layout::cellAt --
#   The cell of a grid under a point.
# Arguments:
#   x y         the point
#   x0 y0       the grid's top left corner
#   w h         a cell's width and height
#   cols rows   the grid's size
# Results:
#   The cell's index, row by row from 0, or -1 outside the grid.
proc ::vost::layout::cellAt {x y x0 y0 w h cols rows} {
    if {$x < $x0 || $y < $y0 || $w <= 0 || $h <= 0} {
        return -1
    }
    set c [expr {int(($x - $x0) / $w)}]
    set r [expr {int(($y - $y0) / $h)}]
    if {$c >= $cols || $r >= $rows} {
        return -1
    }
    return [expr {$r * $cols + $c}]
}
