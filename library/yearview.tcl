# The year view: twelve small months, each day shaded by how busy it is
# (four shades, from the day's number of items among the year's busy days)
# and marked by the highlight modes of its items as the small month marks
# them: holidays in red, other modes with a dot. A click selects a day, a
# double click opens it in the day view.

namespace eval ::vost::yearview {
    namespace export create show refresh selection select layoutOf

    # Priv (per view, keyed by "path,field") --
    #   date        the selected day
    #   year        the year shown
    #   first       1 January of that year
    #   counts      dict: day -> items that day
    #   levels      dict: day -> shade 1 to 4
    #   marks       dict: day -> highlight modes
    #   cells       list of {day x1 y1 x2 y2} of the drawn days
    #   built       the geometry the canvas items were made for
    #   modeKey     the change and the calendars shown that Mode is of
    variable Priv
    array set Priv {
        modeKey {}
    }
    # Mode --
    #   handle -> the item's highlight mode, or off when its calendar is
    #   not shown; kept until the next change
    variable Mode
    array set Mode {}
}

# vost::yearview::create --
#   Builds a year view.
# Arguments:
#   path    the widget path (a ttk::frame)
# Results:
#   The path.
proc ::vost::yearview::create {path} {
    variable Priv
    foreach {k v} {date {} year {} first {} counts {} levels {} marks {}
                   cells {} built {}} {
        set Priv($path,$k) $v
    }
    ttk::frame $path -style Panel.TFrame
    vost::calview::heading $path.head
    canvas $path.c -background [vost::theme::color panel] -highlightthickness 0 -takefocus 1
    vost::tooltip::attach $path.c [list ::vost::yearview::layoutOf $path]
    grid $path.head -row 0 -column 0 -sticky ew
    grid $path.c -row 1 -column 0 -sticky nsew -padx 8 -pady {0 8}
    grid columnconfigure $path 0 -weight 1
    grid rowconfigure $path 1 -weight 1
    bind $path.c <ButtonPress-1> [list ::vost::yearview::Click $path %x %y 0]
    bind $path.c <Double-ButtonPress-1> [list ::vost::yearview::Click $path %x %y 1]
    vost::calview::followSize $path $path.c both
    vost::calview::watch [namespace current] $path [list ::vost::yearview::OnChange $path]
    return $path
}

# vost::yearview::focusWidget --
#   The widget that takes the keyboard when the view is shown.
# Arguments:
#   path    the view
# Results:
#   A widget path.
proc ::vost::yearview::focusWidget {path} {
    return $path.c
}

# vost::yearview::OnChange --
#   Change listener: the counts are read again when idle.
# Arguments:
#   path    the view
#   event   the change
#   args    its words
# Results:
#   None.
proc ::vost::yearview::OnChange {path event args} {
    variable Priv
    if {![info exists Priv($path,date)]} {
        return
    }
    set Priv($path,year) ""
    return
}

# vost::yearview::show --
#   Shows the year of a day.
# Arguments:
#   path    the view
#   d       the selected day
# Results:
#   None.
proc ::vost::yearview::show {path d} {
    variable Priv
    set old $Priv($path,date)
    set Priv($path,date) $d
    # Another day of the year shown only moves the marks of the selection.
    if {$old ne "" && $Priv($path,year) ne "" && [llength $Priv($path,cells)]
            && [lindex [::date split $d] 3] == $Priv($path,year)} {
        MarkSelected $path
        return
    }
    refresh $path
    return
}

# vost::yearview::MarkSelected --
#   The selected day's frame and its month's name in the accent colour.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::yearview::MarkSelected {path} {
    variable Priv
    set c $path.c
    $c delete selframe
    set d $Priv($path,date)
    set month [lindex [::date split $d] 2]
    for {set m 1} {$m <= 12} {incr m} {
        $c itemconfigure title$m \
            -fill [vost::theme::color [expr {$m == $month ? "accent" : "text"}]]
    }
    foreach cell $Priv($path,cells) {
        lassign $cell cd x1 y1 x2 y2
        if {$cd == $d} {
            $c create rectangle $x1 $y1 [expr {$x2 + 1}] [expr {$y2 + 1}] \
                -outline [vost::theme::color selection] -width 2 -dash {2 2} -tags selframe
            break
        }
    }
    return
}

# vost::yearview::refresh --
#   Counts the year's items when the year changed, and redraws.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::yearview::refresh {path} {
    variable Priv
    if {![info exists Priv($path,date)] || ![winfo exists $path]} {
        return
    }
    if {$Priv($path,date) eq ""} {
        return
    }
    lassign [::date split $Priv($path,date)] mday wday month year
    if {$Priv($path,year) ne $year} {
        Count $path $year
    }
    Draw $path
    return
}

# vost::yearview::Count --
#   Reads how many items each day of a year has and how it is marked.
# Arguments:
#   path    the view
#   year    the year
# Results:
#   None.
proc ::vost::yearview::Count {path year} {
    variable Priv
    variable Mode
    set first [::date make 1 1 $year]
    set last [::date make 31 12 $year]
    set Priv($path,year) $year
    set Priv($path,first) $first
    set counts [dict create]
    set marks [dict create]
    set cal [vost::files::calendar]
    set off [vost::calview::offFiles]
    # The marks are what the small month shows: the highlight modes other
    # than always (never and expire mark nothing either). Each item's mode,
    # and whether its calendar is shown, is kept until the next change.
    if {$cal ne ""} {
        set key [list [vost::view::generation] $cal $off]
        if {$Priv(modeKey) ne $key} {
            array unset Mode
            set Priv(modeKey) $key
        }
        if {[llength $off] == 0 && [llength [lsearch -all -inline -not -regexp [vost::monthgrid::usedModes $cal] \
                {^(always|never|expire)$}]] == 0} {
            # No item has a mode to mark: the counts are all there is.
            catch {$cal query_days -local $first $last day items {
                dict set counts $day [llength $items]
            }}
        } else {
            catch {$cal query_days -local $first $last day items {
                set n 0
                foreach item $items {
                    if {![info exists Mode($item)]} {
                        set Mode($item) [$item hilite]
                        if {[llength $off] &&
                                ([catch {$item calendar} file] || $file in $off)} {
                            set Mode($item) off
                        }
                    }
                    switch -- $Mode($item) {
                        off {}
                        always - never - expire {
                            incr n
                        }
                        default {
                            incr n
                            dict lappend marks $day $Mode($item)
                        }
                    }
                }
                if {$n} {
                    dict set counts $day $n
                }
            }}
        }
    }
    set Priv($path,counts) $counts
    set Priv($path,levels) [vost::layout::busyLevels $counts 4]
    set Priv($path,marks) $marks
    return
}

# vost::yearview::Geometry --
#   Where the months go: four columns of three when the view is wide,
#   three of four when it is narrow.
# Arguments:
#   path    the view
# Results:
#   A list: columns, month width, month height, cell width, cell height.
proc ::vost::yearview::Geometry {path} {
    set c $path.c
    set w [winfo width $c]
    set h [winfo height $c]
    if {$w < 100 || $h < 100} {
        set w [vost::theme::px 760]
        set h [vost::theme::px 540]
    }
    set cols [expr {$w >= $h * 1.1 ? 4 : 3}]
    set rows [expr {12 / $cols}]
    set mw [expr {$w / double($cols)}]
    set mh [expr {$h / double($rows)}]
    set cw [expr {($mw - [vost::theme::px 16]) / 7.0}]
    set ch [expr {($mh - [vost::theme::px 40]) / 7.0}]
    return [list $cols $mw $mh $cw $ch]
}

# vost::yearview::Draw --
#   The twelve months, with today, the selected day, the shades and marks.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::yearview::Draw {path} {
    variable Priv
    set c $path.c
    $c delete all
    set Priv($path,cells) {}
    lassign [Geometry $path] cols mw mh cw ch
    set year $Priv($path,year)
    set mon [vost::calview::mondayFirst]
    set today [::date today]
    set shades [list "" #e8effd #c9dafb #9dbcf7 #6d98ee]
    set total 0
    dict for {d k} $Priv($path,counts) {
        incr total $k
    }
    $path.head.title configure -text $year
    $path.head.sub configure -text [expr {$total == 1 ? "1 item" : "$total items"}]
    set fontH [font metrics VostSmall -linespace]
    # What every day uses, looked up once.
    set text [vost::theme::color text]
    set faint [vost::theme::color faint]
    set holiday [vost::theme::color holiday]
    set holidaySoft [vost::theme::color holidaySoft]
    set todayColor [vost::theme::color today]
    set modeColor [vost::theme::color mode]
    set r [vost::theme::px 2]
    array set level $Priv($path,levels)
    array set marks $Priv($path,marks)
    for {set m 1} {$m <= 12} {incr m} {
        set mx [expr {(($m - 1) % $cols) * $mw + [vost::theme::px 8]}]
        set my [expr {(($m - 1) / $cols) * $mh + [vost::theme::px 4]}]
        $c create text $mx [expr {$my + $fontH / 2}] -anchor w -text [vost::fmt::monthName $m] \
            -font VostSmallBold -tags title$m
        set gy [expr {$my + $fontH + [vost::theme::px 6]}]
        set first [::date make 1 $m $year]
        set start [vost::layout::weekStart $first $mon]
        for {set i 0} {$i < 7} {incr i} {
            lassign [::date split [expr {$start + $i}]] x wd
            $c create text [expr {$mx + ($i + 0.5) * $cw}] [expr {$gy + $ch / 2}] \
                -text [string index [vost::fmt::weekdayName $wd 1] 0] -font VostSmall \
                -fill $faint
        }
        set size [::date monthsize $first]
        for {set k 0} {$k < $size} {incr k} {
            set d [expr {$first + $k}]
            set slot [expr {$d - $start}]
            set x1 [expr {$mx + ($slot % 7) * $cw}]
            set y1 [expr {$gy + ($slot / 7 + 1) * $ch}]
            set x2 [expr {$x1 + $cw - 1}]
            set y2 [expr {$y1 + $ch - 1}]
            set lv [expr {[info exists level($d)] ? $level($d) : 0}]
            set fill [lindex $shades $lv]
            set fg [expr {$lv >= 3 ? "#ffffff" : $text}]
            set font VostSmall
            set modes [expr {[info exists marks($d)] ? $marks($d) : {}}]
            if {"holiday" in $modes} {
                set fg [expr {$lv >= 3 ? "#ffe4e0" : $holiday}]
                set font VostSmallBold
                if {$fill eq ""} {
                    set fill $holidaySoft
                }
            }
            if {$fill ne ""} {
                $c create rectangle [expr {$x1 + 1}] [expr {$y1 + 1}] $x2 $y2 -fill $fill -outline ""
            }
            if {$d == $today} {
                $c create rectangle [expr {$x1 + 1}] [expr {$y1 + 1}] $x2 $y2 \
                    -outline $todayColor -width 2
                set font VostSmallBold
            }
            $c create text [expr {($x1 + $x2) / 2.0}] [expr {($y1 + $y2) / 2.0}] \
                -text [expr {$k + 1}] -font $font -fill $fg
            foreach mode $modes {
                if {$mode ni {always holiday}} {
                    set cx [expr {$x2 - $r - 1}]
                    $c create oval [expr {$cx - $r}] [expr {$y1 + 2}] [expr {$cx + $r}] \
                        [expr {$y1 + 2 + 2 * $r}] -fill $modeColor -outline ""
                    break
                }
            }
            lappend Priv($path,cells) [list $d $x1 $y1 $x2 $y2]
        }
    }
    MarkSelected $path
    return
}

# vost::yearview::Click --
#   A click on a day selects it; a double click opens it in the day view.
# Arguments:
#   path    the view
#   x y     window coordinates
#   double  1 for a double click
# Results:
#   None.
proc ::vost::yearview::Click {path x y double} {
    variable Priv
    focus $path.c
    set cx [$path.c canvasx $x]
    set cy [$path.c canvasy $y]
    foreach cell $Priv($path,cells) {
        lassign $cell d x1 y1 x2 y2
        if {$cx >= $x1 && $cx <= $x2 && $cy >= $y1 && $cy <= $y2} {
            if {$double} {
                vost::calview::host $path openDay $d
            } else {
                vost::current::setDate $d
            }
            return
        }
    }
    return
}

# vost::yearview::selection --
#   The year view selects days, not items.
# Arguments:
#   path    the view
# Results:
#   "" always.
proc ::vost::yearview::selection {path} {
    return ""
}

# vost::yearview::select --
#   The year view selects days, not items: nothing to do.
# Arguments:
#   path    the view
#   item    a handle, or ""
# Results:
#   None.
proc ::vost::yearview::select {path item} {
    return
}

# vost::yearview::layoutOf --
#   What the view shows (see views.tcl): one dict per day, in the
#   coordinates of PATH.c, with its count of items, shade and marks.
# Arguments:
#   path    the view
# Results:
#   A list of dicts: item (""), day, kind (day), canvas, box, count,
#   level, marks.
proc ::vost::yearview::layoutOf {path} {
    variable Priv
    set result {}
    foreach cell $Priv($path,cells) {
        lassign $cell d x1 y1 x2 y2
        lappend result [dict create item "" day $d kind day canvas $path.c \
            box [list $x1 $y1 $x2 $y2] count [Get $Priv($path,counts) $d 0] \
            level [Get $Priv($path,levels) $d 0] \
            marks [lsort -unique [Get $Priv($path,marks) $d {}]]]
    }
    return $result
}

# vost::yearview::Get --
#   A value of a dict, or a default when the key is missing.
# Arguments:
#   dict        the dict
#   key         the key
#   default     the value when it is missing
# Results:
#   The value.
proc ::vost::yearview::Get {dict key default} {
    if {[dict exists $dict $key]} {
        return [dict get $dict $key]
    }
    return $default
}

# vost::yearview::editText --
#   The year view shows no texts: an item is edited in the day view.
# Results:
#   1 when the editor opened, else 0.
proc ::vost::yearview::editText {path item {isNew 0}} {
    return [vost::calview::host $path editInDay $item $isNew]
}

# vost::yearview::editing, vost::yearview::finishEditing --
#   Whether an editor in place is open; closing it, keeping its text.
# Arguments:
#   none
# Results:
#   editing: 1 or 0; finishEditing: none.
proc ::vost::yearview::editing {} {
    return [vost::calview::editing]
}
proc ::vost::yearview::finishEditing {} {
    vost::calview::finishEditing
    return
}
