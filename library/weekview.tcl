# The week and work-week views: seven (or Monday to Friday, five) day
# columns on one timeline of the whole day, the hours outside the working
# hours DayviewTimeStart to DayviewTimeFinish shaded, an all-day strip above
# for notices, overlapping appointments side by side, and the current time
# as a line across today. Appointments are dragged to another day and time
# (the view scrolls when the pointer nears its edges, and a drop on a day
# of the small month moves the item to that day at the same time); a drag
# across empty time makes a new appointment for that range.

namespace eval ::vost::weekview {
    namespace export create show refresh selection select layoutOf

    # Priv (per view, keyed by "path,field") --
    #   days        5 or 7
    #   date        the selected day
    #   first       the first day shown
    #   data        what vost::calview::collect read
    #   sel         the selected item, or ""
    #   blocks      hit areas: list of {handle day kind x1 y1 x2 y2}, kind
    #               appt (on the timeline), note (in the strip) or more
    #   drag        dict of the drag in progress, or ""
    # Shared:
    #   gutter, rowH, stripRowH, headH    sizes in pixels
    #   snap        minutes that drags move in
    variable Priv
    array set Priv {
        snap 15
    }
}

# vost::weekview::create --
#   Builds a week view.
# Arguments:
#   path    the widget path (a ttk::frame)
#   args    -days 7 or -days 5 (Monday to Friday)
# Results:
#   The path.
proc ::vost::weekview::create {path args} {
    variable Priv
    set days 7
    foreach {opt value} $args {
        switch -- $opt {
            -days {set days $value}
            default {return -code error "unknown option \"$opt\""}
        }
    }
    set Priv(gutter) [vost::theme::px 58]
    set Priv(rowH) [vost::theme::px 42]
    set Priv(stripRowH) [vost::theme::px 22]
    set Priv(headH) [vost::theme::px 40]
    foreach {k v} [list days $days date {} first {} sel {} blocks {} drag {} \
                       data {} scrolled {} stale 1] {
        set Priv($path,$k) $v
    }
    set panel [vost::theme::color panel]
    ttk::frame $path -style Panel.TFrame
    vost::calview::heading $path.head
    canvas $path.days -background $panel -height $Priv(headH) -highlightthickness 0
    canvas $path.strip -background $panel -height $Priv(stripRowH) -highlightthickness 0
    ttk::separator $path.sep -orient horizontal
    canvas $path.time -background $panel -highlightthickness 0 -takefocus 1 \
        -yscrollcommand [list $path.sb set] -yscrollincrement 1
    ttk::scrollbar $path.sb -orient vertical -command [list $path.time yview]
    foreach c [list $path.strip $path.time] {
        vost::tooltip::attach $c [list ::vost::weekview::layoutOf $path]
    }
    grid $path.head -row 0 -column 0 -columnspan 2 -sticky ew
    grid $path.days -row 1 -column 0 -sticky ew
    grid $path.strip -row 2 -column 0 -sticky ew
    grid $path.sep -row 3 -column 0 -columnspan 2 -sticky ew
    grid $path.time -row 4 -column 0 -sticky nsew
    grid $path.sb -row 4 -column 1 -sticky ns
    grid columnconfigure $path 0 -weight 1
    grid rowconfigure $path 4 -weight 1

    foreach which {time strip} {
        set c $path.$which
        bind $c <ButtonPress-1> [list ::vost::weekview::Press $path $which %x %y]
        bind $c <B1-Motion> [list ::vost::weekview::Motion $path %x %y %X %Y]
        bind $c <ButtonRelease-1> [list ::vost::weekview::Release $path %x %y %X %Y]
        bind $c <Double-ButtonPress-1> [list ::vost::weekview::DoubleClick $path $which %x %y]
        vost::calview::followSize $path $c width
    }
    bind $path.days <ButtonPress-1> [list ::vost::weekview::DayClick $path %x 0]
    bind $path.days <Double-ButtonPress-1> [list ::vost::weekview::DayClick $path %x 1]
    bind $path.time <MouseWheel> {%W yview scroll [expr {-%D / 3}] units}
    bind $path.time <Button-4> [list $path.time yview scroll -40 units]
    bind $path.time <Button-5> [list $path.time yview scroll 40 units]
    vost::keyboard::bindView $path.time [namespace current] $path \
        [expr {$days == 5 ? "workweek" : "week"}]
    vost::calview::watch [namespace current] $path
    return $path
}

# vost::weekview::focusWidget --
#   The widget that takes the keyboard when the view is shown.
# Arguments:
#   path    the view
# Results:
#   A widget path.
proc ::vost::weekview::focusWidget {path} {
    return $path.time
}

# vost::weekview::show --
#   Shows the week of a day.
# Arguments:
#   path    the view
#   d       the selected day
# Results:
#   None.
proc ::vost::weekview::show {path d} {
    variable Priv
    set old $Priv($path,date)
    set Priv($path,date) $d
    # Another day of the week shown only moves the mark of the selected day.
    if {$old ne "" && $Priv($path,first) ne "" && !$Priv($path,stale)
            && $Priv($path,drag) eq "" && ![vost::calview::editing]
            && [lindex [Range $path] 0] == $Priv($path,first)} {
        DrawDays $path
        return
    }
    refresh $path
    return
}

# vost::weekview::Range --
#   The days the view shows.
# Arguments:
#   path    the view
# Results:
#   A list: first and last day.
proc ::vost::weekview::Range {path} {
    variable Priv
    set view [expr {$Priv($path,days) == 5 ? "workweek" : "week"}]
    return [vost::layout::range $view $Priv($path,date) [vost::calview::mondayFirst]]
}

# vost::weekview::refresh --
#   Reads the shown days from the calendar and redraws.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::refresh {path} {
    variable Priv
    if {![info exists Priv($path,days)] || ![winfo exists $path]} {
        return
    }
    # A drag or an editor in place redraws when it ends.
    if {$Priv($path,drag) ne "" || [vost::calview::editing] || $Priv($path,date) eq ""} {
        return
    }
    lassign [Range $path] first last
    set Priv($path,first) $first
    set Priv($path,stale) 0
    set Priv($path,data) [vost::calview::collect $first $last]
    set err [dict get $Priv($path,data) error]
    if {$err ne ""} {
        vost::current::status "Could not read the items: $err" error
    }
    if {$Priv($path,sel) ne "" && ![dict exists $Priv($path,data) info $Priv($path,sel)]} {
        set Priv($path,sel) ""
    }
    set Priv($path,blocks) {}
    DrawHeading $path
    DrawDays $path
    DrawStrip $path
    DrawTimeline $path
    return
}

# vost::weekview::Geometry --
#   The width of a day column and the left edge of the first.
# Arguments:
#   path    the view
#   c       the canvas
# Results:
#   A list: x of the first column, column width.
proc ::vost::weekview::Geometry {path c} {
    variable Priv
    set width [winfo width $c]
    if {$width < 100} {
        set width [vost::theme::px 760]
    }
    set colW [expr {($width - $Priv(gutter) - 4) / double($Priv($path,days))}]
    return [list $Priv(gutter) $colW]
}

# vost::weekview::DrawHeading --
#   The month and week above the columns.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::DrawHeading {path} {
    variable Priv
    set first $Priv($path,first)
    set last [expr {$first + $Priv($path,days) - 1}]
    lassign [::date split $first] m1 w1 mon1 y1
    lassign [::date split $last] m2 w2 mon2 y2
    if {$mon1 == $mon2} {
        set title "[vost::fmt::monthName $mon1] $y1"
        set sub "$m1 \u2013 $m2 [vost::fmt::monthName $mon1 1]"
    } elseif {$y1 == $y2} {
        set title "[vost::fmt::monthName $mon1 1] \u2013 [vost::fmt::monthName $mon2 1] $y1"
        set sub "$m1 [vost::fmt::monthName $mon1 1] \u2013 $m2 [vost::fmt::monthName $mon2 1]"
    } else {
        set title "[vost::fmt::monthName $mon1 1] $y1 \u2013 [vost::fmt::monthName $mon2 1] $y2"
        set sub "$m1 [vost::fmt::monthName $mon1 1] $y1 \u2013 $m2 [vost::fmt::monthName $mon2 1] $y2"
    }
    set n [dict size [dict get $Priv($path,data) info]]
    append sub "  \u00b7  " [expr {$Priv($path,days) == 5 ? "Work week" : "Week"}]
    append sub " " [WeekNumber [expr {$first + 3}]]
    if {$n == 1} {
        append sub "  \u00b7  1 item"
    } elseif {$n > 1} {
        append sub "  \u00b7  $n items"
    }
    $path.head.title configure -text $title
    $path.head.sub configure -text $sub
    return
}

# vost::weekview::WeekNumber --
#   The ISO week number of a day (weeks from Monday, week 1 holding the
#   year's first Thursday).
# Arguments:
#   d   a day number
# Results:
#   1 to 53.
proc ::vost::weekview::WeekNumber {d} {
    set thursday [expr {$d - $d % 7 + 3}]
    lassign [::date split $thursday] mday wday month year
    set jan1 [::date make 1 1 $year]
    return [expr {($thursday - $jan1) / 7 + 1}]
}

# vost::weekview::DrawDays --
#   The names and dates of the days above their columns; today stands out.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::DrawDays {path} {
    variable Priv
    set c $path.days
    $c delete all
    lassign [Geometry $path $c] x0 colW
    set today [::date today]
    set h $Priv(headH)
    for {set i 0} {$i < $Priv($path,days)} {incr i} {
        set d [expr {$Priv($path,first) + $i}]
        lassign [::date split $d] mday wday
        set x [expr {$x0 + $i * $colW}]
        set cx [expr {$x + 10}]
        set fg [vost::theme::color text]
        if {$d == $Priv($path,date)} {
            $c create rectangle $x 0 [expr {$x + $colW}] $h -fill [vost::theme::color hover] -outline ""
        }
        $c create text $cx [expr {$h / 2}] -anchor w -font VostSmall \
            -fill [vost::theme::color muted] -text [string toupper [vost::fmt::weekdayName $wday 1]]
        set nx [expr {$cx + [font measure VostSmall [string toupper [vost::fmt::weekdayName $wday 1]]] + 8}]
        if {$d == $today} {
            # The ring holds the whole number, with room around it.
            set r [expr {min($h / 2 - 1, max([vost::theme::px 13],
                ([font measure VostBaseBold $mday] + [vost::theme::px 12]) / 2,
                ([font metrics VostBaseBold -linespace] + [vost::theme::px 6]) / 2))}]
            set ncx [expr {$nx + $r}]
            $c create oval [expr {$ncx - $r}] [expr {$h / 2 - $r}] [expr {$ncx + $r}] \
                [expr {$h / 2 + $r}] -fill [vost::theme::color today] -outline ""
            $c create text $ncx [expr {$h / 2}] -text $mday -font VostBaseBold \
                -fill [vost::theme::color accentText]
        } else {
            $c create text $nx [expr {$h / 2}] -anchor w -text $mday \
                -font VostBaseBold -fill $fg
        }
        $c create line $x [expr {$h - 6}] $x $h -fill [vost::theme::color line]
    }
    return
}

# vost::weekview::DrawStrip --
#   The all-day strip: notices in lanes across the days (one lane per row,
#   as many rows as NoticeHeight allows, "+N more" beyond).
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::DrawStrip {path} {
    variable Priv
    set c $path.strip
    $c delete all
    lassign [Geometry $path $c] x0 colW
    set rowH $Priv(stripRowH)
    set info [dict get $Priv($path,data) info]
    set entries [vost::calview::spans $Priv($path,data) note]
    set cap [vost::prefs::get NoticeHeight]
    set n $Priv($path,days)
    set b [vost::layout::boxes $entries $Priv($path,first) $n $cap]
    set rows 1
    dict for {col k} [dict get $b lines] {
        set rows [expr {max($rows, $k + ([dict exists $b more $col] ? 1 : 0))}]
    }
    set height [expr {$rows * $rowH + 6}]
    if {[$c cget -height] != $height} {
        $c configure -height $height
    }
    $c create text [expr {$x0 - 8}] [expr {3 + $rowH / 2}] -text "all day" -anchor e \
        -font VostSmall -fill [vost::theme::color muted]
    for {set i 0} {$i <= $n} {incr i} {
        set x [expr {$x0 + $i * $colW}]
        $c create line $x 0 $x $height -fill [vost::theme::color line]
    }
    foreach p [dict get $b pieces] {
        lassign $p h line c1 c2
        set x1 [expr {$x0 + $c1 * $colW + 2}]
        set x2 [expr {$x0 + ($c2 + 1) * $colW - 2}]
        set y1 [expr {3 + $line * $rowH}]
        set y2 [expr {$y1 + $rowH - 2}]
        DrawBar $path $c $h [dict get $info $h] $x1 $y1 $x2 $y2
        lappend Priv($path,blocks) [list $h [expr {$Priv($path,first) + $c1}] note $x1 $y1 $x2 $y2]
    }
    dict for {col k} [dict get $b more] {
        set line [dict get $b lines $col]
        set x1 [expr {$x0 + $col * $colW + 6}]
        set y [expr {3 + $line * $rowH + $rowH / 2}]
        set id [$c create text $x1 $y -anchor w -text "+$k more" -font VostSmallBold \
            -fill [vost::theme::color accent]]
        set d [expr {$Priv($path,first) + $col}]
        lassign [$c bbox $id] bx1 by1 bx2 by2
        lappend Priv($path,blocks) [list "" $d more $bx1 $by1 $bx2 $by2 $k]
    }
    return
}

# vost::weekview::DrawBar --
#   A notice in the strip: a filled bar with the calendar's stripe.
# Arguments:
#   path            the view
#   c               the canvas
#   h               the item
#   info            its info dict
#   x1 y1 x2 y2     the bar
# Results:
#   None.
proc ::vost::weekview::DrawBar {path c h info x1 y1 x2 y2} {
    variable Priv
    lassign [vost::calview::colors $info] fill stripe fg
    set sel [expr {$h eq $Priv($path,sel)}]
    set tags [list item i:$h]
    $c create rectangle $x1 $y1 $x2 $y2 -fill $fill \
        -outline [expr {$sel ? [vost::theme::color selection] : $fill}] \
        -width [expr {$sel ? 2 : 1}] -tags $tags
    $c create rectangle $x1 $y1 [expr {$x1 + 3}] $y2 -fill $stripe -outline "" -tags $tags
    set right [expr {$x2 - 4}]
    if {[dict get $info readonly]} {
        vost::calview::drawLock $c [expr {$x2 - 8}] [expr {($y1 + $y2) / 2.0}] [vost::theme::color muted] $tags
        set right [expr {$x2 - 16}]
    }
    set font [expr {[dict get $info done] ? "VostSmallDone" : "VostSmall"}]
    vost::calview::DoneFont
    set text [vost::layout::elide [list font measure $font] [vost::calview::itemLabel $info 0] \
        [expr {$right - $x1 - 8}]]
    $c create text [expr {$x1 + 7}] [expr {($y1 + $y2) / 2.0}] -anchor w -text $text \
        -font $font -fill $fg -tags $tags
    return
}

# vost::weekview::Y --
#   The canvas y of a time of day.
# Arguments:
#   minute  minutes after midnight
# Results:
#   The y coordinate.
proc ::vost::weekview::Y {minute} {
    variable Priv
    return [expr {[vost::theme::px 8] + $minute * $Priv(rowH) / 60.0}]
}

# vost::weekview::MinuteAt --
#   The time of day at a canvas y.
# Arguments:
#   y   the canvas y
# Results:
#   Minutes after midnight, not snapped or clamped.
proc ::vost::weekview::MinuteAt {y} {
    variable Priv
    return [expr {($y - [vost::theme::px 8]) * 60.0 / $Priv(rowH)}]
}

# vost::weekview::DrawTimeline --
#   The hours, the working hours unshaded, the appointments side by side in
#   each day and the line of the current time.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::DrawTimeline {path} {
    variable Priv
    set c $path.time
    lassign [Geometry $path $c] x0 colW
    set n $Priv($path,days)
    set width [expr {$x0 + $n * $colW}]
    set bottom [Y 1440]
    lassign [vost::layout::viewHours [vost::files::option DayviewTimeStart 8] \
                 [vost::files::option DayviewTimeFinish 18] 0 {}] vs ve
    # The hours stay from one week to the next: only the appointments are
    # drawn again.
    set grid [list $x0 $colW $n $vs $ve [vost::fmt::useAmPm]]
    if {![info exists Priv($path,grid)] || $Priv($path,grid) ne $grid} {
        $c delete all
        DrawHours $path $c $x0 $width $bottom $vs $ve
        set Priv($path,grid) $grid
    } else {
        $c delete block now
    }
    $c configure -scrollregion [list 0 0 $width [expr {$bottom + [vost::theme::px 8]}]]
    set info [dict get $Priv($path,data) info]
    set days [dict get $Priv($path,data) days]
    # A block is never thinner than a line of its text.
    set minH [expr {max([vost::theme::px 18], [font metrics VostSmall -linespace] + 4)}]
    set minMinutes [vost::layout::minMinutes $minH $Priv(rowH)]
    for {set i 0} {$i < $n} {incr i} {
        set d [expr {$Priv($path,first) + $i}]
        if {![dict exists $days $d]} {
            continue
        }
        set appts {}
        foreach h [dict get $days $d] {
            if {[dict get $info $h kind] eq "appt"} {
                set st [dict get $info $h start]
                set len [dict get $info $h length]
                if {$st + $len > 1440} {
                    # Past midnight: each day draws its own part, the later
                    # days from 00:00.
                    set begin $d
                    catch {set begin [$h span_start $d]}
                    set off [expr {($d - $begin) * 1440}]
                    set a [expr {max(0, $st - $off)}]
                    set len [expr {min(1440, $st + $len - $off) - $a}]
                    set st $a
                }
                lappend appts [list $h $st $len]
            }
        }
        set cols [vost::layout::columns $appts $minMinutes]
        set cx [expr {$x0 + $i * $colW}]
        foreach a $appts {
            lassign $a h start len
            lassign [dict get $cols $h] col ncol
            set w [expr {($colW - 6) / double($ncol)}]
            set x1 [expr {$cx + 2 + $col * $w}]
            set x2 [expr {$x1 + $w - 2}]
            set y1 [expr {[Y $start] + 1}]
            set y2 [expr {max($y1 + $minH, [Y [expr {min(1440, $start + $len)}]] - 1)}]
            DrawAppt $path $c $h [dict get $info $h] $x1 $y1 $x2 $y2
            lappend Priv($path,blocks) [list $h $d appt $x1 $y1 $x2 $y2]
        }
    }
    DrawNow $path
    # The first time a week is shown it opens at the working hours.
    set key $Priv($path,first)
    if {$Priv($path,scrolled) eq ""} {
        set Priv($path,scrolled) $key
        $c yview moveto [expr {max(0.0, ([Y [expr {$vs * 60}]] - [vost::theme::px 8]) / double($bottom + [vost::theme::px 8]))}]
    }
    return
}

# vost::weekview::DrawHours --
#   The timeline's grid: the hours outside the working hours shaded, a line
#   at each hour and a fainter one at each half hour, the columns' edges.
# Arguments:
#   path            the view
#   c               the canvas
#   x0 width        the left and right edge of the columns
#   bottom          the y of midnight at the end
#   vs ve           the working hours
# Results:
#   None.
proc ::vost::weekview::DrawHours {path c x0 width bottom vs ve} {
    variable Priv
    set shade [vost::theme::color window]
    $c create rectangle $x0 [Y 0] $width [Y [expr {$vs * 60}]] -fill $shade -outline ""
    $c create rectangle $x0 [Y [expr {$ve * 60}]] $width $bottom -fill $shade -outline ""
    for {set hr 0} {$hr <= 24} {incr hr} {
        set y [Y [expr {$hr * 60}]]
        $c create line $x0 $y $width $y -fill [vost::theme::color line]
        if {$hr < 24} {
            $c create text [expr {$x0 - 8}] $y -anchor e -text [vost::fmt::hour $hr] \
                -font VostSmall -fill [vost::theme::color muted]
            set y2 [Y [expr {$hr * 60 + 30}]]
            $c create line $x0 $y2 $width $y2 -fill [vost::theme::color hover] -dash {2 4}
        }
    }
    set colW [expr {($width - $x0) / double($Priv($path,days))}]
    for {set i 0} {$i <= $Priv($path,days)} {incr i} {
        set x [expr {$x0 + $i * $colW}]
        $c create line $x [Y 0] $x $bottom -fill [vost::theme::color line]
    }
    return
}

# vost::weekview::DrawAppt --
#   An appointment block: its times and as much of its text as fits.
# Arguments:
#   path            the view
#   c               the canvas
#   h               the item
#   info            its info dict
#   x1 y1 x2 y2     the block
# Results:
#   None.
proc ::vost::weekview::DrawAppt {path c h info x1 y1 x2 y2} {
    variable Priv
    lassign [vost::calview::colors $info] fill stripe fg
    set sel [expr {$h eq $Priv($path,sel)}]
    set tags [list block item i:$h]
    $c create rectangle $x1 $y1 $x2 $y2 -fill $fill \
        -outline [expr {$sel ? [vost::theme::color selection] : $stripe}] \
        -width [expr {$sel ? 2 : 1}] -tags $tags
    $c create rectangle $x1 $y1 [expr {$x1 + 3}] $y2 -fill $stripe -outline "" -tags $tags
    set lineH [font metrics VostSmall -linespace]
    set room [expr {$x2 - $x1 - 9}]
    if {[dict get $info readonly]} {
        vost::calview::drawLock $c [expr {$x2 - 7}] [expr {$y1 + 2 + $lineH / 2.0}] [vost::theme::color muted] $tags
        set room [expr {$room - 10}]
    }
    # Where not even a letter fits, the block says nothing rather than an
    # ellipsis (its tooltip has the text).
    if {$room < [font measure VostSmall "M\u2026"]} {
        return
    }
    set font [expr {[dict get $info done] ? "VostSmallDone" : "VostSmall"}]
    vost::calview::DoneFont
    set measure [list font measure $font]
    set lines [expr {max(1, int(($y2 - $y1 - 2) / $lineH))}]
    set time [vost::fmt::time [dict get $info start]]
    set text [vost::calview::itemLabel $info 0]
    # A narrow block gives its room to the text, which says more than the
    # time its place already shows.
    set narrow [expr {$room < [vost::theme::px 72]}]
    if {$lines == 1} {
        set t [vost::layout::elide $measure [expr {$narrow ? $text : "$time $text"}] $room]
        $c create text [expr {$x1 + 6}] [expr {($y1 + $y2) / 2.0}] -anchor w -text $t \
            -font $font -fill $fg -tags $tags
        return
    }
    # The times go first when they fit.
    set bold [list font measure VostSmallBold]
    set y [expr {$y1 + 2}]
    set range [vost::fmt::timeRange [dict get $info start] [dict get $info length]]
    if {[{*}$bold $range] > $room} {
        set range $time
    }
    if {!$narrow && [{*}$bold $range] <= $room} {
        $c create text [expr {$x1 + 6}] $y -anchor nw -font VostSmallBold \
            -fill $stripe -tags $tags -text $range
        set y [expr {$y + $lineH}]
        incr lines -1
    }
    foreach line [vost::layout::wrap $measure $text $room $lines] {
        $c create text [expr {$x1 + 6}] $y -anchor nw -text $line -font $font \
            -fill $fg -tags $tags
        set y [expr {$y + $lineH}]
    }
    return
}

# vost::weekview::DrawNow --
#   The line of the current time across today's column.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::DrawNow {path} {
    variable Priv
    set c $path.time
    $c delete now
    set i [expr {[::date today] - $Priv($path,first)}]
    if {$i < 0 || $i >= $Priv($path,days)} {
        return
    }
    lassign [Geometry $path $c] x0 colW
    set now [clock seconds]
    set m [expr {[scan [clock format $now -format %H] %d] * 60 + [scan [clock format $now -format %M] %d]}]
    set y [Y $m]
    set x1 [expr {$x0 + $i * $colW}]
    set color [vost::theme::color nowLine]
    $c create line $x1 $y [expr {$x1 + $colW}] $y -fill $color -width [vost::theme::px 2] -tags now
    set r [vost::theme::px 4]
    $c create oval [expr {$x1 - $r}] [expr {$y - $r}] [expr {$x1 + $r}] [expr {$y + $r}] \
        -fill $color -outline "" -tags now
    return
}

# vost::weekview::tick --
#   Moves the line of the current time on (once a minute).
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::tick {path} {
    variable Priv
    if {[info exists Priv($path,first)] && $Priv($path,first) ne "" && $Priv($path,drag) eq ""} {
        DrawNow $path
    }
    return
}

# vost::weekview::HitAt --
#   The block under a canvas point.
# Arguments:
#   path    the view
#   which   time or strip
#   x y     canvas coordinates
# Results:
#   The block {handle day kind x1 y1 x2 y2}, or "".
proc ::vost::weekview::HitAt {path which x y} {
    variable Priv
    set kinds [expr {$which eq "time" ? {appt} : {note more}}]
    set hit ""
    foreach b $Priv($path,blocks) {
        lassign $b h d kind x1 y1 x2 y2
        if {$kind in $kinds && $x >= $x1 && $x <= $x2 && $y >= $y1 && $y <= $y2} {
            set hit $b
        }
    }
    return $hit
}

# vost::weekview::DayAt --
#   The day of the column under a canvas x.
# Arguments:
#   path    the view
#   c       the canvas
#   x       canvas x
# Results:
#   The day, or "" left or right of the columns.
proc ::vost::weekview::DayAt {path c x} {
    variable Priv
    lassign [Geometry $path $c] x0 colW
    set i [expr {int(floor(($x - $x0) / $colW))}]
    if {$i < 0 || $i >= $Priv($path,days)} {
        return ""
    }
    return [expr {$Priv($path,first) + $i}]
}

# vost::weekview::Press --
#   A press on an item selects it and may start dragging it; on empty time
#   it starts a new appointment's range; on a day's empty strip it selects
#   the day.
# Arguments:
#   path    the view
#   which   time or strip
#   x y     window coordinates
# Results:
#   None.
proc ::vost::weekview::Press {path which x y} {
    variable Priv
    set c $path.$which
    focus $path.time
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    set hit [HitAt $path $which $cx $cy]
    set Priv($path,drag) ""
    if {$hit ne ""} {
        lassign $hit h d kind x1 y1 x2 y2
        if {$kind eq "more"} {
            vost::calview::host $path openDay $d
            return
        }
        select $path $h
        vost::keyboard::clicked $path $h $d
        set len 0
        if {[dict get $Priv($path,data) info $h kind] eq "appt"} {
            set len [dict get $Priv($path,data) info $h length]
        }
        set Priv($path,drag) [dict create kind move which $which item $h day $d \
            dx [expr {$cx - $x1}] dy [expr {$cy - $y1}] x0 $cx y0 $cy moved 0 \
            w [expr {$x2 - $x1}] h [expr {$y2 - $y1}] target {} x $x y $y len $len]
        return
    }
    select $path ""
    set d [DayAt $path $c $cx]
    if {$d eq ""} {
        return
    }
    if {$which eq "time"} {
        set m [vost::layout::snap [MinuteAt $cy] $Priv(snap)]
        set Priv($path,drag) [dict create kind new which time day $d m0 $m m1 $m \
            x0 $cx y0 $cy moved 0 x $x y $y]
    }
    return
}

# vost::weekview::Motion --
#   Follows the pointer while dragging: a moved item's outline, or the
#   range of a new appointment. Near the top or bottom edge the timeline
#   scrolls on by itself.
# Arguments:
#   path    the view
#   x y     window coordinates
#   X Y     screen coordinates
# Results:
#   None.
proc ::vost::weekview::Motion {path x y X Y} {
    variable Priv
    set drag $Priv($path,drag)
    if {$drag eq ""} {
        return
    }
    set c $path.[dict get $drag which]
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    dict set drag x $x
    dict set drag y $y
    if {![dict get $drag moved]} {
        if {abs($cx - [dict get $drag x0]) < 4 && abs($cy - [dict get $drag y0]) < 4} {
            return
        }
        if {[dict get $drag kind] eq "move"} {
            set info [dict get $Priv($path,data) info [dict get $drag item]]
            if {[dict get $info readonly]} {
                vost::edit::refuseReadonly [dict get $drag item] 1
                set Priv($path,drag) ""
                return
            }
        }
        dict set drag moved 1
    }
    set d [DayAt $path $c $cx]
    if {[dict get $drag kind] eq "new"} {
        set m [vost::layout::snap [MinuteAt $cy] $Priv(snap)]
        dict set drag m1 $m
        set d [dict get $drag day]
        lassign [lsort -integer [list [dict get $drag m0] $m]] a b
        set b [expr {max($b + $Priv(snap), $a + $Priv(snap))}]
        lassign [Geometry $path $c] x0 colW
        set x1 [expr {$x0 + ($d - $Priv($path,first)) * $colW + 2}]
        vost::calview::ghost $c range rectangle [list $x1 [Y $a] [expr {$x1 + $colW - 6}] [Y $b]] \
            -fill [vost::theme::color accentSoft] -outline [vost::theme::color accent]
        vost::calview::ghost $c label text [list [expr {$x1 + 6}] [expr {[Y $a] + 2}]] \
            -anchor nw -font VostSmallBold -text [vost::fmt::timeRange $a [expr {$b - $a}]] \
            -fill [vost::theme::color accent]
    } else {
        set target ""
        if {$d eq ""} {
            vost::calview::hideGhost $c
        } else {
            lassign [Geometry $path $c] x0 colW
            set x1 [expr {$x0 + ($d - $Priv($path,first)) * $colW + 2}]
            set y1 [expr {$cy - [dict get $drag dy]}]
            if {[dict get $drag which] eq "time"} {
                set m [vost::layout::snap [expr {[MinuteAt $y1] + $Priv(snap) / 2.0}] $Priv(snap) \
                           [dict get $drag len]]
                set y1 [Y $m]
                set label "[vost::fmt::date $d short] [vost::fmt::time $m]"
                set target [list $d $m]
            } else {
                set label [vost::fmt::date $d short]
                set target [list $d ""]
            }
            set x2 [expr {$x1 + $colW - 6}]
            set y2 [expr {$y1 + [dict get $drag h]}]
            vost::calview::ghost $c box rectangle [list $x1 $y1 $x2 $y2] \
                -outline [vost::theme::color selection] -width 2 -dash {4 3}
            vost::calview::ghost $c label text [list [expr {$x1 + 6}] [expr {$y1 + 2}]] \
                -anchor nw -text $label -font VostSmallBold -fill [vost::theme::color selection]
        }
        dict set drag target $target
    }
    set Priv($path,drag) $drag
    AutoScroll $path
    return
}

# vost::weekview::AutoScroll --
#   Scrolls the timeline while a drag stays near its top or bottom edge.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::AutoScroll {path} {
    variable Priv
    if {![info exists Priv($path,drag)]} {
        return
    }
    set drag $Priv($path,drag)
    if {$drag eq "" || [dict get $drag which] ne "time" || [info exists Priv($path,scrollId)]} {
        return
    }
    set y [dict get $drag y]
    set edge [vost::theme::px 24]
    set hgt [winfo height $path.time]
    if {$y < $edge} {
        set step [expr {-[vost::theme::px 12]}]
    } elseif {$y > $hgt - $edge} {
        set step [vost::theme::px 12]
    } else {
        return
    }
    $path.time yview scroll $step units
    set Priv($path,scrollId) [after 40 [list ::vost::weekview::ScrollTick $path]]
    return
}

# vost::weekview::ScrollTick --
#   One step of the scrolling while dragging: the drag follows as if the
#   pointer had moved.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::weekview::ScrollTick {path} {
    variable Priv
    unset -nocomplain Priv($path,scrollId)
    if {![info exists Priv($path,drag)] || $Priv($path,drag) eq ""} {
        return
    }
    set drag $Priv($path,drag)
    Motion $path [dict get $drag x] [dict get $drag y] 0 0
    return
}

# vost::weekview::Release --
#   Ends a drag: moves the item to the day and time shown (or to a day of
#   the small month it was dropped on), or makes the new appointment.
# Arguments:
#   path    the view
#   x y     window coordinates
#   X Y     screen coordinates
# Results:
#   None.
proc ::vost::weekview::Release {path x y X Y} {
    variable Priv
    set drag $Priv($path,drag)
    set Priv($path,drag) ""
    if {[info exists Priv($path,scrollId)]} {
        after cancel $Priv($path,scrollId)
        unset Priv($path,scrollId)
    }
    foreach which {time strip} {
        $path.$which delete ghost
    }
    if {$drag eq "" || ![dict get $drag moved]} {
        return
    }
    if {[dict get $drag kind] eq "new"} {
        lassign [lsort -integer [list [dict get $drag m0] [dict get $drag m1]]] a b
        set b [expr {max($b + $Priv(snap), $a + $Priv(snap))}]
        NewAppointment $path [dict get $drag day] $a [expr {$b - $a}]
        return
    }
    set item [dict get $drag item]
    set from [dict get $drag day]
    set drop [vost::calview::dayAtScreen $X $Y]
    if {$drop ne ""} {
        vost::calview::moveItem $item $from $drop
    } elseif {[dict get $drag target] ne ""} {
        lassign [dict get $drag target] to m
        vost::calview::moveItem $item $from $to $m
    }
    refresh $path
    return
}

# vost::weekview::NewAppointment --
#   Makes an appointment over a range of a day; its text is then typed in
#   place (see editText).
# Arguments:
#   path    the view
#   d       the day
#   start   its start in minutes
#   length  its length in minutes
# Results:
#   The new item's handle, or "".
proc ::vost::weekview::NewAppointment {path d start length} {
    return [vost::edit::newAppointment $d $start $length]
}

# vost::weekview::editText --
#   Opens the editor in place on an item's text, over its block.
# Arguments:
#   path    the view
#   item    the item's handle
#   isNew   1 for an item just made: left empty, it is taken back
# Results:
#   1 when the editor opened. An item the view does not show is edited
#   in the day view.
proc ::vost::weekview::editText {path item {isNew 0}} {
    variable Priv
    foreach b $Priv($path,blocks) {
        lassign $b h d kind x1 y1 x2 y2
        if {$h eq $item} {
            set c [expr {$kind eq "appt" ? "$path.time" : "$path.strip"}]
            return [vost::calview::editInPlace $c [list [expr {$x1 + 3}] [expr {$y1 + 1}] $x2 $y2] \
                $item $isNew [list ::vost::weekview::refresh $path]]
        }
    }
    return [vost::calview::host $path editInDay $item $isNew]
}

# vost::weekview::editing, vost::weekview::finishEditing --
#   Whether an editor in place is open; closing it, keeping its text.
# Arguments:
#   none
# Results:
#   editing: 1 or 0; finishEditing: none.
proc ::vost::weekview::editing {} {
    return [vost::calview::editing]
}
proc ::vost::weekview::finishEditing {} {
    vost::calview::finishEditing
    return
}

# vost::weekview::DoubleClick --
#   A double click on an item opens its properties; on empty time it makes
#   an hour's appointment there, on the empty strip a notice.
# Arguments:
#   path    the view
#   which   time or strip
#   x y     window coordinates
# Results:
#   None.
proc ::vost::weekview::DoubleClick {path which x y} {
    variable Priv
    set c $path.$which
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    set Priv($path,drag) ""
    set hit [HitAt $path $which $cx $cy]
    if {$hit ne ""} {
        lassign $hit h
        if {$h ne ""} {
            vost::itemedit::properties $h
        }
        return
    }
    set d [DayAt $path $c $cx]
    if {$d eq ""} {
        return
    }
    if {$which eq "strip"} {
        vost::edit::newNotice $d
        return
    }
    NewAppointment $path $d [vost::layout::snap [MinuteAt $cy] 30 60] 60
    return
}

# vost::weekview::DayClick --
#   A click on a day's heading selects the day; a double click opens it in
#   the day view.
# Arguments:
#   path    the view
#   x       window x
#   double  1 for a double click
# Results:
#   None.
proc ::vost::weekview::DayClick {path x double} {
    set d [DayAt $path $path.days [$path.days canvasx $x]]
    if {$d eq ""} {
        return
    }
    if {$double} {
        vost::calview::host $path openDay $d
    } else {
        vost::current::setDate $d
    }
    return
}

# vost::weekview::selection --
#   The selected item.
# Arguments:
#   path    the view
# Results:
#   A handle, or "".
proc ::vost::weekview::selection {path} {
    variable Priv
    return $Priv($path,sel)
}

# vost::weekview::select --
#   Selects an item of the view (or none) and redraws.
# Arguments:
#   path    the view
#   item    a handle, or ""
# Results:
#   None.
proc ::vost::weekview::select {path item} {
    variable Priv
    if {$item ne "" && [dict exists $Priv($path,data) info $item] == 0} {
        set item ""
    }
    if {$Priv($path,sel) eq $item} {
        return
    }
    set Priv($path,sel) $item
    set Priv($path,blocks) {}
    DrawStrip $path
    DrawTimeline $path
    return
}

# vost::weekview::layoutOf --
#   What the view shows (see views.tcl): appointments on the timeline
#   (canvas PATH.time), notices and "+N more" in the strip (PATH.strip),
#   in canvas coordinates.
# Arguments:
#   path    the view
# Results:
#   A list of dicts: item, day, kind (appt, note or more), canvas, box;
#   for "+N more" also count, the N.
proc ::vost::weekview::layoutOf {path} {
    variable Priv
    return [vost::calview::blockLayout $Priv($path,blocks) [dict create appt $path.time "" $path.strip]]
}
