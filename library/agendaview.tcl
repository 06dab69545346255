# The agenda view: the coming items as a list, two weeks from the selected
# day, grouped under the name of each day that has any; each line shows the
# time (or "All day"), a box for a todo, which a click ticks, the text, and
# the calendar of an included item. Open todos whose day has passed show
# under today, as the calendar reports them. A click selects an item, a
# double click opens its properties, and a day's heading opens that day.

namespace eval ::vost::agendaview {
    namespace export create show refresh selection select layoutOf timeWidth

    # Priv (per view, keyed by "path,field") --
    #   date        the first day listed
    #   data        what vost::calview::collect read
    #   sel         the selected item, or ""
    #   rows        list of {handle day kind x1 y1 x2 y2 box}, kind item or
    #               day (a heading), box the todo box or ""
    #   stale       1 when a change came since the list was drawn
    #   drawnOn     the day (today) the list was drawn on
    variable Priv
    array set Priv {}
}

# vost::agendaview::create --
#   Builds an agenda view.
# Arguments:
#   path    the widget path (a ttk::frame)
# Results:
#   The path.
proc ::vost::agendaview::create {path} {
    variable Priv
    foreach {k v} {date {} data {} sel {} rows {} stale 1 drawnOn {}} {
        set Priv($path,$k) $v
    }
    ttk::frame $path -style Panel.TFrame
    vost::calview::heading $path.head
    canvas $path.c -background [vost::theme::color panel] -highlightthickness 0 \
        -takefocus 1 -yscrollcommand [list $path.sb set] -yscrollincrement 1
    ttk::scrollbar $path.sb -orient vertical -command [list $path.c yview]
    vost::tooltip::attach $path.c [list ::vost::agendaview::layoutOf $path]
    grid $path.head -row 0 -column 0 -columnspan 2 -sticky ew
    grid $path.c -row 1 -column 0 -sticky nsew
    grid $path.sb -row 1 -column 1 -sticky ns
    grid columnconfigure $path 0 -weight 1
    grid rowconfigure $path 1 -weight 1
    bind $path.c <ButtonPress-1> [list ::vost::agendaview::Click $path %x %y 0]
    bind $path.c <Double-ButtonPress-1> [list ::vost::agendaview::Click $path %x %y 1]
    vost::calview::followSize $path $path.c width
    bind $path.c <MouseWheel> {%W yview scroll [expr {-%D / 3}] units}
    bind $path.c <Button-4> [list $path.c yview scroll -40 units]
    bind $path.c <Button-5> [list $path.c yview scroll 40 units]
    vost::keyboard::bindView $path.c [namespace current] $path agenda
    vost::calview::watch [namespace current] $path
    return $path
}

# vost::agendaview::focusWidget --
#   The widget that takes the keyboard when the view is shown.
# Arguments:
#   path    the view
# Results:
#   A widget path.
proc ::vost::agendaview::focusWidget {path} {
    return $path.c
}

# vost::agendaview::show --
#   Lists the days from a day on.
# Arguments:
#   path    the view
#   d       the first day
# Results:
#   None.
proc ::vost::agendaview::show {path d} {
    variable Priv
    set changed [expr {$Priv($path,date) ne $d}]
    set Priv($path,date) $d
    # The same days, drawn today and unchanged since, are shown as they are.
    if {!$changed && !$Priv($path,stale) && $Priv($path,drawnOn) == [::date today]} {
        return
    }
    refresh $path
    if {$changed} {
        $path.c yview moveto 0
    }
    return
}

# vost::agendaview::refresh --
#   Reads the days from the calendar and redraws the list.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::agendaview::refresh {path} {
    variable Priv
    if {![info exists Priv($path,date)] || ![winfo exists $path]} {
        return
    }
    if {$Priv($path,date) eq "" || [vost::calview::editing]} {
        return
    }
    lassign [vost::layout::range agenda $Priv($path,date) 0] first last
    set Priv($path,stale) 0
    set Priv($path,drawnOn) [::date today]
    set Priv($path,data) [vost::calview::collect $first $last]
    set err [dict get $Priv($path,data) error]
    if {$err ne ""} {
        vost::current::status "Could not read the items: $err" error
    }
    if {$Priv($path,sel) ne "" && ![dict exists $Priv($path,data) info $Priv($path,sel)]} {
        set Priv($path,sel) ""
    }
    set n [dict size [dict get $Priv($path,data) info]]
    $path.head.title configure -text "Agenda"
    $path.head.sub configure -text "[vost::fmt::date $first medium] \u2013 [vost::fmt::date $last medium]  \u00b7  [expr {$n == 1 ? "1 item" : "$n items"}]"
    Draw $path
    return
}

# vost::agendaview::DayName --
#   The heading of a day: Today, Tomorrow, or its weekday and date.
# Arguments:
#   d   the day
# Results:
#   The text.
proc ::vost::agendaview::DayName {d} {
    set rel [expr {$d - [::date today]}]
    lassign [::date split $d] mday wday month year
    set name "[vost::fmt::weekdayName $wday] $mday [vost::fmt::monthName $month]"
    switch -- $rel {
        0 {return "Today \u00b7 $name"}
        1 {return "Tomorrow \u00b7 $name"}
        -1 {return "Yesterday \u00b7 $name"}
    }
    return $name
}

# vost::agendaview::Draw --
#   The list: a heading per day, a line per item.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::agendaview::Draw {path} {
    variable Priv
    set c $path.c
    $c delete all
    set Priv($path,rows) {}
    set width [winfo width $c]
    if {$width < 100} {
        set width [vost::theme::px 760]
    }
    set info [dict get $Priv($path,data) info]
    set days [dict get $Priv($path,data) days]
    set x0 [vost::theme::px 22]
    set timeW [timeWidth]
    set lineH [expr {[font metrics VostBase -linespace] + [vost::theme::px 10]}]
    set headH [expr {[font metrics VostBaseBold -linespace] + [vost::theme::px 18]}]
    set y [vost::theme::px 6]
    set measure [list font measure VostBase]
    if {[dict size $days] == 0} {
        $c create text $x0 [expr {$y + $lineH}] -anchor w -font VostBase \
            -fill [vost::theme::color faint] -text "Nothing in these two weeks."
    }
    foreach d [lsort -integer [dict keys $days]] {
        $c create text $x0 [expr {$y + $headH / 2 + 4}] -anchor w -text [DayName $d] \
            -font VostBaseBold -fill [vost::theme::color [expr {$d == [::date today] ? "today" : "text"}]]
        lappend Priv($path,rows) [list "" $d day 0 $y $width [expr {$y + $headH}] ""]
        set y [expr {$y + $headH}]
        $c create line $x0 $y [expr {$width - $x0}] $y -fill [vost::theme::color line]
        foreach h [dict get $days $d] {
            set i [dict get $info $h]
            lassign [vost::calview::colors $i] fill stripe fg
            set y1 $y
            set y2 [expr {$y + $lineH}]
            set cy [expr {($y1 + $y2) / 2.0}]
            if {$h eq $Priv($path,sel)} {
                $c create rectangle [expr {$x0 - 8}] $y1 [expr {$width - $x0 + 8}] $y2 \
                    -fill [vost::theme::color accentSoft] -outline ""
            }
            set r [vost::theme::px 4]
            $c create oval $x0 [expr {$cy - $r}] [expr {$x0 + 2 * $r}] [expr {$cy + $r}] \
                -fill $stripe -outline ""
            set tx [expr {$x0 + 2 * $r + [vost::theme::px 10]}]
            if {[dict get $i kind] eq "appt"} {
                set when [vost::fmt::timeRange [dict get $i start] [dict get $i length]]
            } else {
                set when "All day"
            }
            $c create text $tx $cy -anchor w -text $when -font VostBase -fill [vost::theme::color muted]
            set tx [expr {$tx + $timeW}]
            set box ""
            if {[dict get $i todo]} {
                set bm [expr {[dict get $i done] ? "done_box" : "todo_box"}]
                $c create bitmap $tx $cy -bitmap [vost::theme::bitmap $bm] -anchor w \
                    -foreground [expr {[dict get $i done] ? [vost::theme::color muted] : $stripe}]
                set side [vost::theme::bitmapSize $bm]
                set box [list [expr {$tx - 2}] [expr {$cy - $side / 2 - 2}] \
                             [expr {$tx + $side + 2}] [expr {$cy + $side / 2 + 2}]]
                set tx [expr {$tx + max([vost::theme::px 24], $side + 8)}]
            }
            set right [expr {$width - $x0}]
            if {[dict get $i readonly]} {
                set tag [expr {[dict get $i index] == 0 ? "read-only" : [vost::files::displayName [dict get $i file]]}]
                $c create text $right $cy -anchor e -text $tag -font VostSmall \
                    -fill [vost::theme::color muted]
                set right [expr {$right - [font measure VostSmall $tag] - [vost::theme::px 10]}]
                vost::calview::drawLock $c $right $cy [vost::theme::color muted] {}
                set right [expr {$right - [vost::theme::px 12]}]
            }
            set right [vost::calview::drawOverdueTag $c $i $tx $right $cy {}]
            set text [lindex [split [dict get $i text] \n] 0]
            if {$text eq ""} {
                set text "(no text)"
            }
            set font VostBase
            if {[dict get $i done]} {
                vost::calview::DoneFont
                set font VostSmallDone
            }
            $c create text $tx $cy -anchor w -font $font -fill $fg \
                -text [vost::layout::elide $measure $text [expr {$right - $tx}]]
            lappend Priv($path,rows) [list $h $d item 0 $y1 $width $y2 $box]
            set y $y2
        }
        set y [expr {$y + [vost::theme::px 8]}]
    }
    $c configure -scrollregion [list 0 0 $width [expr {$y + [vost::theme::px 10]}]]
    return
}

# vost::agendaview::timeWidth --
#   The width of the column of times: the widest time range on the clock
#   in use, and a gap after it.
# Arguments:
#   none
# Results:
#   Pixels.
proc ::vost::agendaview::timeWidth {} {
    set w [font measure VostBase "All day"]
    foreach {start length} {600 120 1380 60 1230 75 1320 120} {
        set w [expr {max($w, [font measure VostBase [vost::fmt::timeRange $start $length]])}]
    }
    return [expr {$w + [vost::theme::px 20]}]
}

# vost::agendaview::Click --
#   A click on a todo box ticks it, on a line selects the item, on a
#   heading selects the day; a double click opens the item's properties,
#   or the day in the day view.
# Arguments:
#   path    the view
#   x y     window coordinates
#   double  1 for a double click
# Results:
#   None.
proc ::vost::agendaview::Click {path x y double} {
    variable Priv
    set c $path.c
    focus $c
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    foreach row $Priv($path,rows) {
        lassign $row h d kind x1 y1 x2 y2 box
        if {$cy < $y1 || $cy > $y2} {
            continue
        }
        if {$kind eq "day"} {
            if {$double} {
                vost::calview::host $path openDay $d
            }
            return
        }
        if {$double} {
            vost::itemedit::properties $h
            return
        }
        if {$box ne ""} {
            lassign $box bx1 by1 bx2 by2
            if {$cx >= $bx1 && $cx <= $bx2} {
                vost::edit::setDone $h [expr {![$h is_done]}] quiet
                return
            }
        }
        select $path $h
        vost::keyboard::clicked $path $h $d
        return
    }
    select $path ""
    return
}

# vost::agendaview::selection --
#   The selected item.
# Arguments:
#   path    the view
# Results:
#   A handle, or "".
proc ::vost::agendaview::selection {path} {
    variable Priv
    return $Priv($path,sel)
}

# vost::agendaview::select --
#   Selects an item of the list (or none) and redraws.
# Arguments:
#   path    the view
#   item    a handle, or ""
# Results:
#   None.
proc ::vost::agendaview::select {path item} {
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

# vost::agendaview::layoutOf --
#   What the view shows (see views.tcl), in the coordinates of PATH.c.
# Arguments:
#   path    the view
# Results:
#   A list of dicts: item, day, kind (item or day), canvas, box.
proc ::vost::agendaview::layoutOf {path} {
    variable Priv
    return [vost::calview::blockLayout $Priv($path,rows) [dict create "" $path.c]]
}

# vost::agendaview::editText --
#   Opens the editor in place on an item's text, over its line.
# Arguments:
#   path    the view
#   item    the item's handle
#   isNew   1 for an item just made: left empty, it is taken back
# Results:
#   1 when the editor opened. An item the view does not list is edited
#   in the day view.
proc ::vost::agendaview::editText {path item {isNew 0}} {
    variable Priv
    foreach row $Priv($path,rows) {
        lassign $row h d kind x1 y1 x2 y2
        if {$h eq $item} {
            set x [expr {[vost::theme::px 22] + [timeWidth] + [vost::theme::px 18]}]
            return [vost::calview::editInPlace $path.c [list $x [expr {$y1 + 2}] \
                [expr {$x2 - [vost::theme::px 22]}] [expr {$y2 - 2}]] \
                $item $isNew [list ::vost::agendaview::refresh $path]]
        }
    }
    return [vost::calview::host $path editInDay $item $isNew]
}

# vost::agendaview::editing, vost::agendaview::finishEditing --
#   Whether an editor in place is open; closing it, keeping its text.
# Arguments:
#   none
# Results:
#   editing: 1 or 0; finishEditing: none.
proc ::vost::agendaview::editing {} {
    return [vost::calview::editing]
}
proc ::vost::agendaview::finishEditing {} {
    vost::calview::finishEditing
    return
}
