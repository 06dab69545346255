# The month and multi-week views: weeks of day boxes, each box with its
# day's notices as coloured bars and its appointments as lines with their
# start time and the colour of their calendar, in display order; a box with
# more than fits ends with "+N more", which opens the day. The month view
# shows the weeks of one month (the neighbouring months' days greyed), the
# multi-week view two to six weeks from the week of the selected day. An
# item is dragged to another day (its time is kept), also onto a day of
# the small month.

namespace eval ::vost::monthview {
    namespace export create show refresh selection select layoutOf

    # Priv (per view, keyed by "path,field") --
    #   mode        month or multiweek
    #   date        the selected day
    #   first       the first day shown
    #   weeks       the weeks shown
    #   data        what vost::calview::collect read
    #   sel         the selected item, or ""
    #   blocks      hit areas: list of {handle day kind x1 y1 x2 y2}, kind
    #               item, more or day (a day's whole box)
    #   drag        dict of the drag in progress, or ""
    # Shared:
    #   headH       the height of the weekday names
    variable Priv
    array set Priv {}
    # Style --
    #   the colours and sizes of a redraw, looked up once by Draw
    variable Style
    array set Style {}
}

# vost::monthview::create --
#   Builds a month or multi-week view.
# Arguments:
#   path    the widget path (a ttk::frame)
#   args    -mode month or -mode multiweek
# Results:
#   The path.
proc ::vost::monthview::create {path args} {
    variable Priv
    set mode month
    foreach {opt value} $args {
        switch -- $opt {
            -mode {set mode $value}
            default {return -code error "unknown option \"$opt\""}
        }
    }
    set Priv(headH) [vost::theme::px 26]
    foreach {k v} [list mode $mode date {} first {} weeks 0 data {} sel {} \
                       blocks {} drag {} stale 1] {
        set Priv($path,$k) $v
    }
    ttk::frame $path -style Panel.TFrame
    vost::calview::heading $path.head
    canvas $path.grid -background [vost::theme::color panel] -highlightthickness 0 \
        -takefocus 1
    vost::tooltip::attach $path.grid [list ::vost::monthview::layoutOf $path]
    grid $path.head -row 0 -column 0 -sticky ew
    grid $path.grid -row 1 -column 0 -sticky nsew -padx {8 8} -pady {0 8}
    grid columnconfigure $path 0 -weight 1
    grid rowconfigure $path 1 -weight 1
    set c $path.grid
    bind $c <ButtonPress-1> [list ::vost::monthview::Press $path %x %y]
    bind $c <B1-Motion> [list ::vost::monthview::Motion $path %x %y]
    bind $c <ButtonRelease-1> [list ::vost::monthview::Release $path %x %y %X %Y]
    bind $c <Double-ButtonPress-1> [list ::vost::monthview::DoubleClick $path %x %y]
    vost::calview::followSize $path $c both
    bind $c <MouseWheel> "[list ::vost::calview::host $path move] \[expr {%D > 0 ? -1 : 1}\]"
    bind $c <Button-4> [list ::vost::calview::host $path move -1]
    bind $c <Button-5> [list ::vost::calview::host $path move 1]
    vost::keyboard::bindView $c [namespace current] $path $mode
    vost::calview::watch [namespace current] $path
    return $path
}

# vost::monthview::focusWidget --
#   The widget that takes the keyboard when the view is shown.
# Arguments:
#   path    the view
# Results:
#   A widget path.
proc ::vost::monthview::focusWidget {path} {
    return $path.grid
}

# vost::monthview::show --
#   Shows the month (or the weeks) of a day.
# Arguments:
#   path    the view
#   d       the selected day
# Results:
#   None.
proc ::vost::monthview::show {path d} {
    variable Priv
    set old $Priv($path,date)
    set Priv($path,date) $d
    # Another day whose days shown are the same (in the month view its
    # month, in the multi-week view its week) only moves the mark of the
    # selected day.
    if {$old ne "" && $Priv($path,first) ne "" && !$Priv($path,stale)
            && $Priv($path,drag) eq "" && ![vost::calview::editing]} {
        set last [expr {$Priv($path,first) + 7 * $Priv($path,weeks) - 1}]
        lassign [vost::layout::range $Priv($path,mode) $d [vost::calview::mondayFirst] \
                     [vost::calview::host $path weeks]] f l
        set same [expr {$f == $Priv($path,first) && $l == $last}]
        if {$Priv($path,mode) eq "month"} {
            set same [expr {$same && [SameMonth $old $d]}]
        }
        if {$same} {
            MarkSelected $path
            return
        }
    }
    refresh $path
    return
}

# vost::monthview::SameMonth --
#   Whether two days are in one month.
# Arguments:
#   a b     day numbers
# Results:
#   1 or 0.
proc ::vost::monthview::SameMonth {a b} {
    return [expr {[lrange [::date split $a] 2 3] eq [lrange [::date split $b] 2 3]}]
}

# vost::monthview::MarkSelected --
#   Moves the background of the selected day to its box.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::monthview::MarkSelected {path} {
    variable Priv
    set c $path.grid
    $c delete selbg
    foreach b $Priv($path,blocks) {
        lassign $b h d kind x1 y1 x2 y2
        if {$kind eq "day" && $d == $Priv($path,date)} {
            $c create rectangle $x1 $y1 $x2 $y2 -fill [vost::theme::color hover] \
                -outline "" -tags selbg
            $c lower selbg
            break
        }
    }
    return
}

# vost::monthview::refresh --
#   Reads the shown days from the calendar and redraws.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::monthview::refresh {path} {
    variable Priv
    if {![info exists Priv($path,mode)] || ![winfo exists $path]} {
        return
    }
    # A drag or an editor in place redraws when it ends.
    if {$Priv($path,drag) ne "" || [vost::calview::editing] || $Priv($path,date) eq ""} {
        return
    }
    lassign [vost::layout::range $Priv($path,mode) $Priv($path,date) \
                 [vost::calview::mondayFirst] [vost::calview::host $path weeks]] first last
    set Priv($path,first) $first
    set Priv($path,weeks) [expr {($last - $first + 1) / 7}]
    set Priv($path,stale) 0
    set Priv($path,data) [vost::calview::collect $first $last]
    set err [dict get $Priv($path,data) error]
    if {$err ne ""} {
        vost::current::status "Could not read the items: $err" error
    }
    if {$Priv($path,sel) ne "" && ![dict exists $Priv($path,data) info $Priv($path,sel)]} {
        set Priv($path,sel) ""
    }
    DrawHeading $path
    Draw $path
    return
}

# vost::monthview::DrawHeading --
#   The month, or the span of the weeks, above the grid.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::monthview::DrawHeading {path} {
    variable Priv
    set d $Priv($path,date)
    lassign [::date split $d] mday wday month year
    set n [dict size [dict get $Priv($path,data) info]]
    if {$Priv($path,mode) eq "month"} {
        set title "[vost::fmt::monthName $month] $year"
        set sub ""
    } else {
        set first $Priv($path,first)
        set last [expr {$first + 7 * $Priv($path,weeks) - 1}]
        lassign [::date split $first] m1 w1 mon1 y1
        lassign [::date split $last] m2 w2 mon2 y2
        set title "$m1 [vost::fmt::monthName $mon1 1]"
        if {$y1 != $y2} {
            append title " $y1"
        }
        append title " \u2013 $m2 [vost::fmt::monthName $mon2 1] $y2"
        set sub "$Priv($path,weeks) weeks"
    }
    if {$n > 0} {
        if {$sub ne ""} {
            append sub "  \u00b7  "
        }
        append sub [expr {$n == 1 ? "1 item" : "$n items"}]
    }
    $path.head.title configure -text $title
    $path.head.sub configure -text $sub
    return
}

# vost::monthview::Geometry --
#   The size of the day boxes.
# Arguments:
#   path    the view
# Results:
#   A list: box width, box height.
proc ::vost::monthview::Geometry {path} {
    variable Priv
    set c $path.grid
    set w [winfo width $c]
    set h [winfo height $c]
    if {$w < 100 || $h < 100} {
        set w [vost::theme::px 760]
        set h [vost::theme::px 520]
    }
    return [list [expr {($w - 1) / 7.0}] \
                 [expr {($h - $Priv(headH) - 1) / double($Priv($path,weeks))}]]
}

# vost::monthview::Draw --
#   The weekday names and the weeks of day boxes with their items.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::monthview::Draw {path} {
    variable Priv
    variable Style
    set c $path.grid
    $c delete all
    set Priv($path,blocks) {}
    lassign [Geometry $path] bw bh
    set top $Priv(headH)
    set first $Priv($path,first)
    set weeks $Priv($path,weeks)
    set today [::date today]
    set month [expr {$Priv($path,mode) eq "month"}]
    lassign [::date split $Priv($path,date)] smday swday smonth syear
    # What every box and line uses, looked up once.
    foreach role {window panel text faint muted today accent accentText accentSoft
                  selection line hover} {
        set Style($role) [vost::theme::color $role]
    }
    set Style(ampm) [vost::fmt::useAmPm]
    set Style(r) [vost::theme::px 3]
    set Style(sel) $Priv($path,sel)
    for {set i 0} {$i < 7} {incr i} {
        lassign [::date split [expr {$first + $i}]] mday wday
        $c create text [expr {$i * $bw + 8}] [expr {$top / 2}] -anchor w \
            -text [string toupper [vost::fmt::weekdayName $wday 1]] -font VostSmallBold \
            -fill $Style(muted)
    }
    set lineH [expr {[font metrics VostSmall -linespace] + [vost::theme::px 3]}]
    set numH [expr {[font metrics VostSmall -linespace] + [vost::theme::px 8]}]
    set pad12 [vost::theme::px 12]
    set cap [expr {max(1, int(($bh - $numH - 2) / $lineH))}]
    set info [dict get $Priv($path,data) info]
    # Each week row takes the entries that touch it (boxes cuts them).
    for {set r 0} {$r < $weeks} {incr r} {
        set rowEntries($r) {}
    }
    if {[dict size [dict get $Priv($path,data) multi]] == 0} {
        # Every entry lasts one day: each day's go to its week.
        dict for {d hs} [dict get $Priv($path,data) days] {
            set r [expr {($d - $first) / 7}]
            foreach h $hs {
                lappend rowEntries($r) [list $h $d $d]
            }
        }
    } else {
        foreach e [vost::calview::spans $Priv($path,data) {note appt}] {
            set r1 [expr {max(0, ([lindex $e 1] - $first) / 7)}]
            set r2 [expr {min($weeks - 1, ([lindex $e 2] - $first) / 7)}]
            for {set r $r1} {$r <= $r2} {incr r} {
                lappend rowEntries($r) $e
            }
        }
    }
    for {set r 0} {$r < $weeks} {incr r} {
        set rowFirst [expr {$first + 7 * $r}]
        set y1 [expr {$top + $r * $bh}]
        set y2 [expr {$y1 + $bh}]
        set ny [expr {$y1 + $numH / 2}]
        for {set i 0} {$i < 7} {incr i} {
            set d [expr {$rowFirst + $i}]
            set x1 [expr {$i * $bw}]
            set x2 [expr {$x1 + $bw}]
            lassign [::date split $d] mday wday dmonth
            set out [expr {$month && $dmonth != $smonth}]
            if {$out} {
                $c create rectangle $x1 $y1 $x2 $y2 -fill $Style(window) -outline ""
            }
            lappend Priv($path,blocks) [list "" $d day $x1 $y1 $x2 $y2]
            if {$mday == 1} {
                set label "$mday [vost::fmt::monthName $dmonth 1]"
            } else {
                set label $mday
            }
            if {$d == $today} {
                set tw [expr {[font measure VostSmallBold $label] + $pad12}]
                set rr [expr {$numH / 2 - 2}]
                set tw [expr {max($tw, 2 * $rr)}]
                vost::monthgrid::RoundRect $c [expr {$x1 + 3}] [expr {$ny - $rr}] \
                    [expr {$x1 + 3 + $tw}] [expr {$ny + $rr}] $rr \
                    -fill $Style(today) -outline ""
                $c create text [expr {$x1 + 3 + $tw / 2.0}] $ny \
                    -text $label -font VostSmallBold -fill $Style(accentText)
            } else {
                $c create text [expr {$x1 + 8}] $ny -anchor w -text $label \
                    -font [expr {$mday == 1 ? "VostSmallBold" : "VostSmall"}] \
                    -fill [expr {$out ? $Style(faint) : $Style(text)}]
            }
        }
        set b [vost::layout::boxes $rowEntries($r) $rowFirst 7 $cap]
        foreach p [dict get $b pieces] {
            lassign $p h line c1 c2
            set x1 [expr {$c1 * $bw + 3}]
            set x2 [expr {($c2 + 1) * $bw - 3}]
            set ly1 [expr {$y1 + $numH + $line * $lineH}]
            set ly2 [expr {$ly1 + $lineH - 2}]
            DrawEntry $c $h [dict get $info $h] $x1 $ly1 $x2 $ly2
            lappend Priv($path,blocks) [list $h [expr {$rowFirst + $c1}] item $x1 $ly1 $x2 $ly2]
        }
        dict for {col k} [dict get $b more] {
            set line [dict get $b lines $col]
            set x1 [expr {$col * $bw + 8}]
            set ly [expr {$y1 + $numH + $line * $lineH + $lineH / 2}]
            set id [$c create text $x1 $ly -anchor w -text "+$k more" \
                -font VostSmallBold -fill $Style(accent)]
            lassign [$c bbox $id] bx1 by1 bx2 by2
            lappend Priv($path,blocks) [list "" [expr {$rowFirst + $col}] more $bx1 $by1 $bx2 $by2 $k]
        }
    }
    MarkSelected $path
    # The lines between the boxes, over their backgrounds (the items keep
    # clear of the edges).
    set bottom [expr {$top + $weeks * $bh}]
    for {set r 0} {$r <= $weeks} {incr r} {
        set y [expr {$top + $r * $bh}]
        $c create line 0 $y [expr {7 * $bw}] $y -fill $Style(line) -tags grid
    }
    for {set i 0} {$i <= 7} {incr i} {
        $c create line [expr {$i * $bw}] $top [expr {$i * $bw}] $bottom -fill $Style(line) \
            -tags grid
    }
    return
}

# vost::monthview::DrawEntry --
#   One item in a day box: a notice as a bar in its calendar's colour, an
#   appointment as a dot of that colour, its start time and its text.
#   The colours come from Style, which Draw fills.
# Arguments:
#   c               the canvas
#   h               the item
#   info            its info dict
#   x1 y1 x2 y2     its line
# Results:
#   None.
proc ::vost::monthview::DrawEntry {c h info x1 y1 x2 y2} {
    variable Style
    lassign [vost::calview::colors $info] fill stripe fg
    set tags [list item i:$h]
    set sel [expr {$h eq $Style(sel)}]
    set cy [expr {($y1 + $y2) / 2.0}]
    set right [expr {$x2 - 3}]
    if {[dict get $info kind] eq "note"} {
        $c create rectangle $x1 $y1 $x2 $y2 -fill $fill \
            -outline [expr {$sel ? $Style(selection) : $fill}] \
            -width [expr {$sel ? 2 : 1}] -tags $tags
        set tx [expr {$x1 + 5}]
        set label [vost::calview::itemLabel $info 0]
    } else {
        # A line of the day: the dot in the calendar's colour, the time and
        # the text (one text item each, for a quick redraw of a full month).
        if {$sel} {
            $c create rectangle $x1 $y1 $x2 $y2 -fill $Style(accentSoft) \
                -outline $Style(selection) -width 2 -tags $tags
        }
        set r $Style(r)
        $c create oval [expr {$x1 + 3}] [expr {$cy - $r}] [expr {$x1 + 3 + 2 * $r}] \
            [expr {$cy + $r}] -fill $stripe -outline "" -tags $tags
        set tx [expr {$x1 + 6 + 2 * $r}]
        set label [vost::calview::itemLabel $info 1 $Style(ampm)]
    }
    if {[dict get $info readonly]} {
        vost::calview::drawLock $c [expr {$x2 - 7}] $cy $Style(muted) $tags
        set right [expr {$x2 - 14}]
    }
    $c create text $tx $cy -anchor w -font VostSmall -tags $tags \
        -text [vost::layout::elide {font measure VostSmall} $label [expr {$right - $tx}]] \
        -fill [expr {[dict get $info done] ? $Style(muted) : $fg}]
    return
}

# vost::monthview::HitAt --
#   The item or "+N more" under a canvas point, else the day box.
# Arguments:
#   path    the view
#   x y     canvas coordinates
# Results:
#   The block {handle day kind x1 y1 x2 y2}, or "".
proc ::vost::monthview::HitAt {path x y} {
    variable Priv
    set day ""
    set hit ""
    foreach b $Priv($path,blocks) {
        lassign $b h d kind x1 y1 x2 y2
        if {$x >= $x1 && $x <= $x2 && $y >= $y1 && $y <= $y2} {
            if {$kind eq "day"} {
                set day $b
            } else {
                set hit $b
            }
        }
    }
    return [expr {$hit ne "" ? $hit : $day}]
}

# vost::monthview::Press --
#   A press selects the item under it (and may start dragging it), opens
#   the day of "+N more", or selects the day of the box.
# Arguments:
#   path    the view
#   x y     window coordinates
# Results:
#   None.
proc ::vost::monthview::Press {path x y} {
    variable Priv
    set c $path.grid
    focus $c
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    set Priv($path,drag) ""
    set hit [HitAt $path $cx $cy]
    if {$hit eq ""} {
        return
    }
    lassign $hit h d kind x1 y1 x2 y2
    switch -- $kind {
        more {
            vost::calview::host $path openDay $d
        }
        day {
            set Priv($path,sel) ""
            if {$d != $Priv($path,date)} {
                vost::current::setDate $d
            } else {
                Draw $path
            }
        }
        item {
            set Priv($path,drag) [dict create item $h day $d x0 $cx y0 $cy moved 0 \
                dx [expr {$cx - $x1}] dy [expr {$cy - $y1}] w [expr {$x2 - $x1}] \
                h [expr {$y2 - $y1}] target {}]
            select $path $h
            vost::keyboard::clicked $path $h $d
        }
    }
    return
}

# vost::monthview::DayAt --
#   The day of the box under a canvas point.
# Arguments:
#   path    the view
#   x y     canvas coordinates
# Results:
#   The day, or "" outside the boxes.
proc ::vost::monthview::DayAt {path x y} {
    variable Priv
    lassign [Geometry $path] bw bh
    set cell [vost::layout::cellAt $x $y 0 $Priv(headH) $bw $bh 7 $Priv($path,weeks)]
    if {$cell < 0} {
        return ""
    }
    return [expr {$Priv($path,first) + $cell}]
}

# vost::monthview::Motion --
#   Follows the pointer while an item is dragged: its outline in the box
#   under the pointer.
# Arguments:
#   path    the view
#   x y     window coordinates
# Results:
#   None.
proc ::vost::monthview::Motion {path x y} {
    variable Priv
    set drag $Priv($path,drag)
    if {$drag eq ""} {
        return
    }
    set c $path.grid
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    if {![dict get $drag moved]} {
        if {abs($cx - [dict get $drag x0]) < 4 && abs($cy - [dict get $drag y0]) < 4} {
            return
        }
        set item [dict get $drag item]
        if {[dict get $Priv($path,data) info $item readonly]} {
            vost::edit::refuseReadonly $item 1
            set Priv($path,drag) ""
            return
        }
        dict set drag moved 1
    }
    set d [DayAt $path $cx $cy]
    dict set drag target $d
    if {$d eq ""} {
        vost::calview::hideGhost $c
    } else {
        lassign [Geometry $path] bw bh
        set cell [expr {$d - $Priv($path,first)}]
        set bx [expr {($cell % 7) * $bw}]
        set by [expr {$Priv(headH) + ($cell / 7) * $bh}]
        vost::calview::ghost $c box rectangle [list [expr {$bx + 1}] [expr {$by + 1}] \
            [expr {$bx + $bw - 1}] [expr {$by + $bh - 1}]] \
            -outline [vost::theme::color selection] -width 2 -dash {4 3}
        set x1 [expr {$cx - [dict get $drag dx]}]
        set y1 [expr {$cy - [dict get $drag dy]}]
        vost::calview::ghost $c item rectangle [list $x1 $y1 [expr {$x1 + [dict get $drag w]}] \
            [expr {$y1 + [dict get $drag h]}]] -outline [vost::theme::color selection] \
            -fill [vost::theme::color accentSoft] -stipple gray50
    }
    set Priv($path,drag) $drag
    return
}

# vost::monthview::Release --
#   Ends a drag: moves the item to the day under the pointer, or to a day of
#   the small month, keeping its time.
# Arguments:
#   path    the view
#   x y     window coordinates
#   X Y     screen coordinates
# Results:
#   None.
proc ::vost::monthview::Release {path x y X Y} {
    variable Priv
    set drag $Priv($path,drag)
    set Priv($path,drag) ""
    $path.grid delete ghost
    if {$drag eq "" || ![dict get $drag moved]} {
        return
    }
    set to [vost::calview::dayAtScreen $X $Y]
    if {$to eq ""} {
        set to [dict get $drag target]
    }
    if {$to ne ""} {
        vost::calview::moveItem [dict get $drag item] [dict get $drag day] $to
    }
    refresh $path
    return
}

# vost::monthview::DoubleClick --
#   A double click on an item opens its properties; on an empty part of a
#   box it opens the day with a new appointment.
# Arguments:
#   path    the view
#   x y     window coordinates
# Results:
#   None.
proc ::vost::monthview::DoubleClick {path x y} {
    variable Priv
    set c $path.grid
    set Priv($path,drag) ""
    set hit [HitAt $path [$c canvasx $x] [$c canvasy $y]]
    if {$hit eq ""} {
        return
    }
    lassign $hit h d kind
    switch -- $kind {
        item {vost::itemedit::properties $h}
        day {
            vost::calview::host $path openDay $d
            vost::edit::newAppointment $d
        }
    }
    return
}

# vost::monthview::selection --
#   The selected item.
# Arguments:
#   path    the view
# Results:
#   A handle, or "".
proc ::vost::monthview::selection {path} {
    variable Priv
    return $Priv($path,sel)
}

# vost::monthview::select --
#   Selects an item of the view (or none) and redraws.
# Arguments:
#   path    the view
#   item    a handle, or ""
# Results:
#   None.
proc ::vost::monthview::select {path item} {
    variable Priv
    if {$item ne "" && ![dict exists $Priv($path,data) info $item]} {
        set item ""
    }
    if {$Priv($path,sel) ne $item} {
        set Priv($path,sel) $item
        Draw $path
    }
    return
}

# vost::monthview::layoutOf --
#   What the view shows (see views.tcl), in the coordinates of PATH.grid.
# Arguments:
#   path    the view
# Results:
#   A list of dicts: item, day, kind (item, more or day), canvas, box;
#   for "+N more" also count, the N.
proc ::vost::monthview::layoutOf {path} {
    variable Priv
    return [vost::calview::blockLayout $Priv($path,blocks) [dict create "" $path.grid]]
}

# vost::monthview::editText --
#   Opens the editor in place on an item's text, over its line.
# Arguments:
#   path    the view
#   item    the item's handle
#   isNew   1 for an item just made: left empty, it is taken back
# Results:
#   1 when the editor opened. An item the view does not show is edited
#   in the day view.
proc ::vost::monthview::editText {path item {isNew 0}} {
    variable Priv
    foreach b $Priv($path,blocks) {
        lassign $b h d kind x1 y1 x2 y2
        if {$h eq $item && $kind eq "item"} {
            return [vost::calview::editInPlace $path.grid [list $x1 $y1 $x2 $y2] \
                $item $isNew [list ::vost::monthview::refresh $path]]
        }
    }
    return [vost::calview::host $path editInDay $item $isNew]
}

# vost::monthview::editing, vost::monthview::finishEditing --
#   Whether an editor in place is open; closing it, keeping its text.
# Arguments:
#   none
# Results:
#   editing: 1 or 0; finishEditing: none.
proc ::vost::monthview::editing {} {
    return [vost::calview::editing]
}
proc ::vost::monthview::finishEditing {} {
    vost::calview::finishEditing
    return
}
