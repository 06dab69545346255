# The month grid: six weeks of day numbers on a canvas with buttons that
# move by month and year. The day-number texts carry the tags "Day" and "=N"
# (N the slot, 1 to 42, row by row), which de_monthdays fills; the days of
# the neighbouring months are shown greyed in the empty slots. Days with
# items are marked by their highlight mode, today and the selected day too.

namespace eval ::vost::monthgrid {
    namespace export create show refresh

    # Priv (per grid, keyed by "path,field") --
    #   cmd         command prefix called with a day number when a day is
    #               chosen
    #   date        the selected day
    #   first       the day number of slot 1
    #   offset      the slot of the month's first day
    #   last        the slot of the month's last day
    #   marks       dict of day number -> list of highlight modes
    # Shared:
    #   cellW, cellH, headH     the grid's geometry in pixels
    #   modes       the highlight modes passed to hilite_loop, "" until
    #               they are collected from the calendar
    #   usedModes   the modes the items have, collected with modes
    #   modesKey    the calendar and the change they were collected at
    variable Priv
    array set Priv {
        cellW 36
        cellH 31
        headH 24
        modes {}
        usedModes {}
        modesKey {}
        grids {}
    }
}

# vost::monthgrid::create --
#   Builds a month grid.
# Arguments:
#   path    the widget path to create (a ttk::frame)
#   args    -command cmd: called with a day number when a day is chosen
# Results:
#   The path.
proc ::vost::monthgrid::create {path args} {
    variable Priv
    set Priv($path,cmd) {}
    foreach {opt value} $args {
        switch -- $opt {
            -command {
                set Priv($path,cmd) $value
            }
            default {
                return -code error "unknown option \"$opt\""
            }
        }
    }
    set Priv(cellW) [vost::theme::px 36]
    set Priv(cellH) [vost::theme::px 31]
    set Priv(headH) [vost::theme::px 24]
    set Priv($path,date) ""
    set Priv($path,marks) {}
    lappend Priv(grids) $path

    ttk::frame $path
    set h $path.head
    ttk::frame $h
    set bg [vost::theme::color window]
    foreach {name bitmap step tip} {
        prevYear double_left -12 "Previous year"
        prevMonth single_left -1 "Previous month"
        nextMonth single_right 1 "Next month"
        nextYear double_right 12 "Next year"
    } {
        button $h.$name -bitmap [vost::theme::bitmap $bitmap] -relief flat \
            -overrelief flat -borderwidth 0 -highlightthickness 0 -takefocus 0 \
            -background $bg -activebackground [vost::theme::color hover] \
            -foreground [vost::theme::color muted] \
            -activeforeground [vost::theme::color text] -padx 4 -pady 4 \
            -cursor hand2 \
            -command [list ::vost::monthgrid::Step $path $step]
        set Priv($path,tip,$name) $tip
    }
    ttk::label $h.title -style Month.TLabel -anchor center -width 15
    pack $h.prevYear $h.prevMonth -side left
    pack $h.nextYear $h.nextMonth -side right
    pack $h.title -side left -fill x -expand 1
    pack $h -side top -fill x -pady {0 6}

    set W $Priv(cellW)
    set H $Priv(cellH)
    set top $Priv(headH)
    set c $path.c
    # The month takes the keyboard in turn with the rest of the window
    # (the arrow keys then move the day), with a ring that shows it.
    canvas $c -width [expr {7 * $W}] -height [expr {$top + 6 * $H + 2}] \
        -background [vost::theme::color window] -takefocus 1 \
        -highlightthickness [vost::theme::px 2] \
        -highlightbackground [vost::theme::color window] \
        -highlightcolor [vost::theme::color accent]
    pack $c -side top
    $c create rectangle -10 -10 -5 -5 -fill [vost::theme::color hover] \
        -outline "" -tags hover -state hidden
    for {set col 0} {$col < 7} {incr col} {
        $c create text [expr {$col * $W + $W / 2}] [expr {$top / 2}] \
            -text "" -font VostSmallBold -fill [vost::theme::color muted] \
            -tags [list Head head$col]
    }
    $c create line 4 [expr {$top - 1}] [expr {7 * $W - 4}] [expr {$top - 1}] \
        -fill [vost::theme::color line]
    for {set s 1} {$s <= 42} {incr s} {
        lassign [SlotCentre $s] x y
        set x1 [expr {$x - $W / 2 + 2}]
        set y1 [expr {$y - $H / 2 + 2}]
        set x2 [expr {$x + $W / 2 - 2}]
        set y2 [expr {$y + $H / 2 - 2}]
        RoundRect $c $x1 $y1 $x2 $y2 [vost::theme::px 7] -fill "" -outline "" \
            -tags [list Cell bg$s]
        set r [vost::theme::px 12]
        set ty [expr {$y - [vost::theme::px 3]}]
        $c create oval [expr {$x - $r}] [expr {$ty - $r}] \
            [expr {$x + $r}] [expr {$ty + $r}] -fill "" -outline "" \
            -tags [list Ring ring$s]
        $c create text $x $ty -text "" -font VostDay \
            -fill [vost::theme::color faint] -tags [list Other o$s]
        # The day number: the tags de_monthdays relies on.
        $c create text $x $ty -text "" -font VostDay \
            -fill [vost::theme::color text] -tags [list Day =$s]
        set d [vost::theme::px 2]
        set dy [expr {$y + [vost::theme::px 11]}]
        $c create oval [expr {$x - $d}] [expr {$dy - $d}] [expr {$x + $d}] \
            [expr {$dy + $d}] -fill "" -outline "" -tags [list Mark mark$s]
    }
    bind $c <ButtonPress-1> [list ::vost::monthgrid::Click $path %x %y]
    bind $c <Motion> [list ::vost::monthgrid::Hover $path %x %y]
    bind $c <Leave> [list $c itemconfigure hover -state hidden]
    bind $c <MouseWheel> [list ::vost::monthgrid::Wheel $path %D]
    bind $c <Button-4> [list ::vost::monthgrid::Step $path -1]
    bind $c <Button-5> [list ::vost::monthgrid::Step $path 1]
    vost::view::watch $path [list ::vost::monthgrid::refresh $path] \
        -events {flush add change text delete} \
        -hear [list ::vost::monthgrid::OnChange $path] \
        -forget [list ::vost::monthgrid::Forget $path]
    return $path
}

# vost::monthgrid::Forget --
#   Drops the state of a destroyed grid.
# Arguments:
#   path    the grid
# Results:
#   None.
proc ::vost::monthgrid::Forget {path} {
    variable Priv
    array unset Priv $path,*
    set i [lsearch -exact $Priv(grids) $path]
    if {$i >= 0} {
        set Priv(grids) [lreplace $Priv(grids) $i $i]
    }
    return
}

# vost::monthgrid::SlotCentre --
#   The centre of a slot's cell.
# Arguments:
#   s   the slot, 1 to 42
# Results:
#   A list: x, y.
proc ::vost::monthgrid::SlotCentre {s} {
    variable Priv
    set row [expr {($s - 1) / 7}]
    set col [expr {($s - 1) % 7}]
    return [list [expr {$col * $Priv(cellW) + $Priv(cellW) / 2}] \
                 [expr {$Priv(headH) + $row * $Priv(cellH) + $Priv(cellH) / 2 + 1}]]
}

# vost::monthgrid::SlotAt --
#   The slot under a point of the canvas.
# Arguments:
#   x, y    canvas coordinates
# Results:
#   The slot 1 to 42, or 0 outside the cells.
proc ::vost::monthgrid::SlotAt {x y} {
    variable Priv
    set col [expr {int($x) / $Priv(cellW)}]
    set row [expr {(int($y) - $Priv(headH)) / $Priv(cellH)}]
    if {$y < $Priv(headH) || $col < 0 || $col > 6 || $row < 0 || $row > 5} {
        return 0
    }
    return [expr {$row * 7 + $col + 1}]
}

# vost::monthgrid::RoundRect --
#   A rectangle with rounded corners, as a smoothed polygon.
# Arguments:
#   c                   the canvas
#   x1 y1 x2 y2         the corners
#   r                   the corner radius
#   args                further polygon options
# Results:
#   The polygon's item id.
proc ::vost::monthgrid::RoundRect {c x1 y1 x2 y2 r args} {
    set r [expr {min($r, ($x2 - $x1) / 2.0, ($y2 - $y1) / 2.0)}]
    set pts [list \
        [expr {$x1 + $r}] $y1 [expr {$x2 - $r}] $y1 $x2 $y1 \
        $x2 [expr {$y1 + $r}] $x2 [expr {$y2 - $r}] $x2 $y2 \
        [expr {$x2 - $r}] $y2 [expr {$x1 + $r}] $y2 $x1 $y2 \
        $x1 [expr {$y2 - $r}] $x1 [expr {$y1 + $r}] $x1 $y1]
    return [$c create polygon $pts -smooth 1 -splinesteps 8 {*}$args]
}

# vost::monthgrid::show --
#   Shows the month of a day, with that day selected.
# Arguments:
#   path    the grid
#   d       the day number
# Results:
#   None.
proc ::vost::monthgrid::show {path d} {
    variable Priv
    set Priv($path,date) $d
    Draw $path
    return
}

# vost::monthgrid::selected --
#   The day a grid shows selected.
# Arguments:
#   path    the grid
# Results:
#   A day number, or "" before the first show.
proc ::vost::monthgrid::selected {path} {
    variable Priv
    return $Priv($path,date)
}

# vost::monthgrid::refresh --
#   Redraws a grid (after changes of items or options).
# Arguments:
#   path    the grid
# Results:
#   None.
proc ::vost::monthgrid::refresh {path} {
    variable Priv
    if {[winfo exists $path] && $Priv($path,date) ne ""} {
        Draw $path
    }
    return
}

# vost::monthgrid::OnChange --
#   Change listener: the highlight modes are collected again after changes
#   that may bring new ones.
# Arguments:
#   path    the grid
#   event   the change
#   args    the item's handle, for item changes
# Results:
#   None.
proc ::vost::monthgrid::OnChange {path event args} {
    variable Priv
    if {$event in {flush add change}} {
        set Priv(modes) ""
    }
    return
}

# vost::monthgrid::mondayFirst --
#   Whether weeks start on Monday: the calendar option MondayFirst is
#   exactly "1", the rule de_monthdays follows.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::monthgrid::mondayFirst {} {
    return [vost::fmt::mondayFirst]
}

# vost::monthgrid::slotOf --
#   The slot in which the shown month puts a day.
# Arguments:
#   path    the grid
#   d       a day number
# Results:
#   The slot 1 to 42, or 0 when the day is not on the grid.
proc ::vost::monthgrid::slotOf {path d} {
    variable Priv
    set s [expr {$d - $Priv($path,first) + 1}]
    if {$s < 1 || $s > 42} {
        return 0
    }
    return $s
}

# vost::monthgrid::dateOf --
#   The day shown in a slot.
# Arguments:
#   path    the grid
#   s       a slot 1 to 42
# Results:
#   A day number.
proc ::vost::monthgrid::dateOf {path s} {
    variable Priv
    return [expr {$Priv($path,first) + $s - 1}]
}

# vost::monthgrid::Draw --
#   Fills the grid for the month of the selected day and marks it.
# Arguments:
#   path    the grid
# Results:
#   None.
proc ::vost::monthgrid::Draw {path} {
    variable Priv
    set c $path.c
    set d $Priv($path,date)
    lassign [::date split $d] mday wday month year
    set first [::date make 1 $month $year]
    set w [::date weekday $first]
    set mon [mondayFirst]
    if {$mon} {
        set w [expr {($w + 5) % 7 + 1}]
    }
    set size [::date monthsize $first]
    set Priv($path,offset) $w
    set Priv($path,last) [expr {$w + $size - 1}]
    set Priv($path,first) [expr {$first - $w + 1}]
    $path.head.title configure -text [vost::fmt::date $d month]
    # The numbers stay while the month, the first weekday and the calendar
    # do: another day of the month only moves the marks.
    set key [list $first $mon [vost::view::generation]]
    if {[info exists Priv($path,filled)] && $Priv($path,filled) eq $key} {
        Mark $path
        return
    }
    set Priv($path,filled) $key

    for {set col 0} {$col < 7} {incr col} {
        set wd [expr {$mon ? ($col + 1) % 7 + 1 : $col + 1}]
        $c itemconfigure head$col \
            -text [string range [vost::fmt::weekdayName $wd] 0 1]
    }

    set cal [vost::files::calendar]
    if {$cal eq "" || [catch {de_monthdays $cal $c $first}]} {
        FillDays $c $w $size
    }
    # The grid centres its numbers: drop the padding of the filled texts.
    foreach id [$c find withtag Day] {
        set t [$c itemcget $id -text]
        set trimmed [string trim $t]
        if {$trimmed ne $t} {
            $c itemconfigure $id -text $trimmed
        }
    }
    for {set s 1} {$s <= 42} {incr s} {
        if {$s < $w || $s > $Priv($path,last)} {
            set other [lindex [::date split [dateOf $path $s]] 0]
            $c itemconfigure o$s -text $other
        } else {
            $c itemconfigure o$s -text ""
        }
    }
    Mark $path
    return
}

# vost::monthgrid::FillDays --
#   Writes the day numbers when no calendar is open (de_monthdays needs
#   one), in the same form de_monthdays gives them.
# Arguments:
#   c       the canvas
#   w       the slot of the month's first day
#   size    the length of the month
# Results:
#   None.
proc ::vost::monthgrid::FillDays {c w size} {
    $c itemconfigure Day -text {}
    for {set s $w} {$s < $w + $size} {incr s} {
        $c itemconfigure =$s -text [format %4d [expr {$s - $w + 1}]]
    }
    return
}

# vost::monthgrid::Modes --
#   The highlight modes to ask hilite_loop for: always and holiday, and
#   whatever other modes the calendar's items use, so that each gets a look
#   of its own.
# Arguments:
#   cal     the calendar
# Results:
#   A list of modes.
proc ::vost::monthgrid::Modes {cal} {
    variable Priv
    set key [list $cal [vost::view::generation]]
    if {$Priv(modes) ne "" && $Priv(modesKey) eq $key} {
        return $Priv(modes)
    }
    set Priv(modesKey) $key
    set modes {always holiday}
    set used {}
    catch {
        $cal loop item {
            set m [$item hilite]
            if {$m ni $used} {
                lappend used $m
            }
            if {$m ni $modes && $m ni {never expire}} {
                lappend modes $m
            }
        }
    }
    set Priv(modes) $modes
    set Priv(usedModes) $used
    return $modes
}

# vost::monthgrid::usedModes --
#   The highlight modes that the calendar's items have.
# Arguments:
#   cal     the calendar
# Results:
#   A list of modes, each once.
proc ::vost::monthgrid::usedModes {cal} {
    variable Priv
    Modes $cal
    return $Priv(usedModes)
}

# vost::monthgrid::Mark --
#   Marks today, the selected day and the days with items.
# Arguments:
#   path    the grid
# Results:
#   None.
proc ::vost::monthgrid::Mark {path} {
    variable Priv
    set c $path.c
    set today [::date today]
    set sel $Priv($path,date)
    set cal [vost::files::calendar]
    set start $Priv($path,first)
    # The marks of the six weeks hold until the calendar or the day
    # changes (an expiring item is marked from today on).
    set key [list $cal $start [vost::view::generation] $today]
    if {![info exists Priv($path,marksKey)] || $Priv($path,marksKey) ne $key} {
        set marks [dict create]
        if {$cal ne ""} {
            set finish [expr {$start + 41}]
            if {[usedModes $cal] eq "always"} {
                # Every item has the plain mode: each day with items has it.
                catch {
                    $cal query_days $start $finish day items {
                        dict set marks $day always
                    }
                }
            } else {
                catch {
                    hilite_loop $cal [Modes $cal] $start $finish day mode {
                        dict lappend marks $day $mode
                    }
                }
            }
        }
        set Priv($path,marks) $marks
        set Priv($path,marksKey) $key
    }
    set marks $Priv($path,marks)
    foreach role {accentSoft holidaySoft text holiday today accentText faint mode dot
                  lineStrong} {
        set color($role) [vost::theme::color $role]
    }
    for {set s 1} {$s <= 42} {incr s} {
        set d [dateOf $path $s]
        set inMonth [expr {$s >= $Priv($path,offset) && $s <= $Priv($path,last)}]
        set modes {}
        if {[dict exists $marks $d]} {
            set modes [dict get $marks $d]
        }
        set holiday [expr {"holiday" in $modes}]
        set other 0
        foreach m $modes {
            if {$m ni {always holiday}} {
                set other 1
            }
        }
        set always [expr {"always" in $modes}]

        set bg ""
        if {$d == $sel} {
            set bg $color(accentSoft)
        } elseif {$holiday} {
            set bg $color(holidaySoft)
        }
        set fg $color(text)
        set font VostDay
        if {$holiday} {
            set fg $color(holiday)
            set font VostDayBold
        }
        if {$d == $sel} {
            set font VostDayBold
        }
        set ring ""
        if {$d == $today} {
            set ring $color(today)
            set fg $color(accentText)
            set font VostDayBold
        }
        set ofg [expr {$holiday ? "#e3a59d" : $color(faint)}]
        set dot ""
        if {$other} {
            set dot $color(mode)
        } elseif {$always || ($holiday && !$inMonth)} {
            set dot $color(dot)
        }
        if {!$inMonth && $dot ne ""} {
            set dot $color(lineStrong)
        }
        # Only what looks otherwise than before is configured again.
        set look [list $bg $ring $fg $font $ofg $dot]
        if {[info exists Priv($path,look,$s)] && $Priv($path,look,$s) eq $look} {
            continue
        }
        set Priv($path,look,$s) $look
        $c itemconfigure bg$s -fill $bg
        $c itemconfigure ring$s -fill $ring -outline $ring
        $c itemconfigure =$s -fill $fg -font $font
        $c itemconfigure o$s -fill $ofg
        $c itemconfigure mark$s -fill $dot -outline $dot
    }
    return
}

# vost::monthgrid::marks --
#   The highlight modes the grid shows for a day (for tests and for other
#   windows that want the same marks).
# Arguments:
#   path    the grid
#   d       a day number on the grid
# Results:
#   The list of modes reported for that day, possibly empty.
proc ::vost::monthgrid::marks {path d} {
    variable Priv
    if {[dict exists $Priv($path,marks) $d]} {
        return [lsort -unique [dict get $Priv($path,marks) $d]]
    }
    return {}
}

# vost::monthgrid::Click --
#   A click on a day chooses it.
# Arguments:
#   path    the grid
#   x, y    where the click was, in window coordinates
# Results:
#   None.
proc ::vost::monthgrid::Click {path x y} {
    variable Priv
    set c $path.c
    set s [SlotAt [$c canvasx $x] [$c canvasy $y]]
    if {$s == 0} {
        return
    }
    Choose $path [dateOf $path $s]
    return
}

# vost::monthgrid::Choose --
#   Selects a day and tells the grid's owner.
# Arguments:
#   path    the grid
#   d       the day number
# Results:
#   None.
proc ::vost::monthgrid::Choose {path d} {
    variable Priv
    set d [expr {max([::date first], min([::date last], $d))}]
    if {$Priv($path,cmd) ne ""} {
        uplevel #0 [linsert $Priv($path,cmd) end $d]
    } else {
        show $path $d
    }
    return
}

# vost::monthgrid::Step --
#   The month and year buttons (and the mouse wheel).
# Arguments:
#   path    the grid
#   n       months to move
# Results:
#   None.
proc ::vost::monthgrid::Step {path n} {
    variable Priv
    set d [vost::fmt::addMonths $Priv($path,date) $n]
    if {$d ne ""} {
        Choose $path $d
    }
    return
}

# vost::monthgrid::Wheel --
#   The mouse wheel moves by months.
# Arguments:
#   path    the grid
#   delta   the wheel's delta
# Results:
#   None.
proc ::vost::monthgrid::Wheel {path delta} {
    Step $path [expr {$delta > 0 ? -1 : 1}]
    return
}

# vost::monthgrid::Hover --
#   Shades the cell under the mouse.
# Arguments:
#   path    the grid
#   x, y    the mouse position
# Results:
#   None.
proc ::vost::monthgrid::Hover {path x y} {
    variable Priv
    set c $path.c
    set s [SlotAt [$c canvasx $x] [$c canvasy $y]]
    if {$s == 0} {
        $c itemconfigure hover -state hidden
        return
    }
    lassign [SlotCentre $s] cx cy
    set W $Priv(cellW)
    set H $Priv(cellH)
    $c coords hover [expr {$cx - $W / 2 + 2}] [expr {$cy - $H / 2 + 2}] \
        [expr {$cx + $W / 2 - 2}] [expr {$cy + $H / 2 - 2}]
    $c itemconfigure hover -state normal
    $c lower hover
    return
}
