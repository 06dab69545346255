# The day view: the selected day's notices, then its appointments on a
# timeline from the DayviewTimeStart to the DayviewTimeFinish hour, placed
# by start and length with overlapping ones side by side (vost::layout).
# This module draws the view and answers what is where; the pointer, the
# drags and the editor in place are vost::daypointer's, the quick entry
# line and the menu of mouse button 3 vost::dayquick's, each attached to a
# view once it is made.

namespace eval ::vost::dayview {
    namespace export create show refresh selection select editText editing

    # Priv (per view, keyed by "path,field") --
    #   date        the day shown
    #   sel         the selected item's handle, or ""
    #   notes       the notices shown, in display order
    #   appts       the appointments shown: list of {handle start length}
    #   info,H      dict of what the view shows of item H
    #   blocks      hit areas: list of {handle kind x1 y1 x2 y2 box} where
    #               kind is note or appt and box the todo box {x1 y1 x2 y2}
    #   vs, ve      the first and last hour of the timeline
    #   rowH        pixels per hour
    #   pointerCmd  command prefix of the view's pointer (see setPointer)
    #   deferred    1 when a redraw waits for the editor or a drag to end
    # Shared:
    #   gutter      width of the hour labels
    #   snap        minutes that drags move in
    #   noteRowH    height of a notice row
    variable Priv
    array set Priv {
        gutter 66
        snap 15
        noteRowH 28
        padTop 10
        minRowH 48
        views {}
    }
}

# vost::dayview::create --
#   Builds a day view.
# Arguments:
#   path    the widget path to create (a ttk::frame)
# Results:
#   The path.
proc ::vost::dayview::create {path} {
    variable Priv
    foreach {k v} {date {} sel {} notes {} appts {} blocks {} vs 8 ve 18
                   rowH 44 pointerCmd {} deferred 0 noteBlocks {}} {
        set Priv($path,$k) $v
    }
    lappend Priv(views) $path
    set Priv(gutter) [vost::theme::px 66]
    set Priv(noteRowH) [vost::theme::px 28]
    set Priv(padTop) [vost::theme::px 10]
    set Priv(minRowH) [vost::theme::px 48]
    set panel [vost::theme::color panel]
    ttk::frame $path -style Panel.TFrame

    set h $path.head
    ttk::frame $h -style Panel.TFrame -padding {18 14 18 6}
    ttk::label $h.title -style Title.TLabel -text ""
    ttk::label $h.sub -style Subtitle.TLabel -text ""
    # Previous day, today and next day as one bordered group.
    frame $h.nav -background [vost::theme::color lineStrong] -padx 1 -pady 1
    foreach {name bitmap step} {prev left_arrow -1 next right_arrow 1} {
        button $h.$name -bitmap [vost::theme::bitmap $bitmap] -relief flat \
            -overrelief flat -borderwidth 0 -highlightthickness 0 -takefocus 0 \
            -background $panel -activebackground [vost::theme::color hover] \
            -foreground [vost::theme::color muted] \
            -activeforeground [vost::theme::color text] -padx 8 -pady 5 \
            -cursor hand2 -command [list ::vost::current::moveDays $step]
    }
    button $h.today -text Today -relief flat -overrelief flat -borderwidth 0 \
        -highlightthickness 0 -takefocus 0 -background $panel \
        -activebackground [vost::theme::color hover] -foreground [vost::theme::color text] \
        -font VostBase -padx 12 -pady 4 -cursor hand2 -command ::vost::current::today
    frame $h.nav.s1 -width 1 -background [vost::theme::color lineStrong]
    frame $h.nav.s2 -width 1 -background [vost::theme::color lineStrong]
    pack $h.prev $h.nav.s1 $h.today $h.nav.s2 $h.next -in $h.nav -side left -fill y
    raise $h.prev
    raise $h.today
    raise $h.next
    grid $h.title -row 0 -column 0 -sticky w
    grid $h.sub -row 1 -column 0 -sticky w
    grid $h.nav -row 0 -column 2 -rowspan 2
    grid columnconfigure $h 1 -weight 1

    canvas $path.notes -background $panel -height $Priv(noteRowH) \
        -yscrollincrement 1 -yscrollcommand [list $path.nsb set]
    ttk::scrollbar $path.nsb -orient vertical -command [list $path.notes yview]
    ttk::separator $path.sep -orient horizontal
    canvas $path.time -background $panel -yscrollcommand [list $path.sb set] \
        -takefocus 1
    ttk::scrollbar $path.sb -orient vertical -command [list $path.time yview]
    foreach c [list $path.notes $path.time] {
        vost::tooltip::attach $c [list ::vost::dayview::layoutOf $path]
    }

    grid $h -row 0 -column 0 -columnspan 2 -sticky ew
    # Row 1 is the quick entry line's (vost::dayquick).
    grid $path.notes -row 2 -column 0 -sticky ew
    grid $path.nsb -row 2 -column 1 -sticky ns
    grid remove $path.nsb
    grid $path.sep -row 3 -column 0 -columnspan 2 -sticky ew
    grid $path.time -row 4 -column 0 -sticky nsew
    grid $path.sb -row 4 -column 1 -sticky ns
    grid columnconfigure $path 0 -weight 1
    grid rowconfigure $path 4 -weight 1

    bind $path.time <Configure> [list ::vost::dayview::Resized $path time %w %h]
    $path.time configure -yscrollincrement 1
    bind $path.notes <Configure> [list ::vost::dayview::Resized $path notes %w {}]
    vost::keyboard::bindView $path.time ::vost::dayview $path day
    vost::view::watch $path [list ::vost::dayview::refresh $path] \
        -events {flush add change text delete visibility} \
        -hear [list ::vost::dayview::OnChange $path] \
        -forget [list ::vost::dayview::Forget $path] -whenshown 1
    return $path
}

# vost::dayview::Resized --
#   A canvas of the view changed its size. The notices follow the width
#   of theirs (their height is the view's own choice); the timeline fills
#   the height of its canvas, so a strip of notices that grows or shrinks
#   redraws the timeline, and only the timeline, once when idle.
# Arguments:
#   path    the view
#   which   time or notes
#   w h     the canvas's new width and height ("" where it does not count)
# Results:
#   None.
proc ::vost::dayview::Resized {path which w h} {
    variable Priv
    if {![info exists Priv($path,date)]} {
        return
    }
    if {[info exists Priv($path,size,$which)] && $Priv($path,size,$which) eq [list $w $h]} {
        return
    }
    set first [expr {![info exists Priv($path,size,$which)]}]
    set Priv($path,size,$which) [list $w $h]
    if {$first || $which eq "notes"} {
        vost::view::schedule $path
    } elseif {![info exists Priv($path,timelineAfter)]} {
        set Priv($path,timelineAfter) [after idle [list ::vost::dayview::RedrawTimeline $path]]
    }
    return
}

# vost::dayview::RedrawTimeline --
#   The timeline drawn again for a new height, unless a whole redraw is
#   on its way or an edit is in progress.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::RedrawTimeline {path} {
    variable Priv
    if {![info exists Priv($path,timelineAfter)]} {
        return
    }
    unset Priv($path,timelineAfter)
    if {![winfo exists $path] || $Priv($path,date) eq "" || ![info exists Priv($path,appts)]} {
        return
    }
    if {[vost::view::pending $path] || [Pointer $path busy] eq "1"} {
        vost::view::schedule $path
        return
    }
    DrawTimeline $path
    return
}

# vost::dayview::Forget --
#   Drops the state of a destroyed view.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::Forget {path} {
    variable Priv
    if {![info exists Priv($path,date)]} {
        return
    }
    if {[info exists Priv($path,timelineAfter)]} {
        after cancel $Priv($path,timelineAfter)
    }
    array unset Priv $path,*
    set i [lsearch -exact $Priv(views) $path]
    if {$i >= 0} {
        set Priv(views) [lreplace $Priv(views) $i $i]
    }
    return
}

# vost::dayview::show --
#   Shows a day.
# Arguments:
#   path    the view
#   d       the day number
# Results:
#   None.
proc ::vost::dayview::show {path d} {
    variable Priv
    set changed [expr {$Priv($path,date) ne $d}]
    if {$changed} {
        Pointer $path commit
    }
    set Priv($path,date) $d
    refresh $path
    if {$changed} {
        $path.time yview moveto 0
        $path.notes yview moveto 0
    }
    return
}

# vost::dayview::OnChange --
#   Change listener: forgets deleted items and redraws.
# Arguments:
#   path    the view
#   event   the change
#   args    the item's handle, for item changes
# Results:
#   None.
proc ::vost::dayview::OnChange {path event args} {
    variable Priv
    if {![info exists Priv($path,date)]} {
        return
    }
    set h [lindex $args 0]
    if {$event eq "flush" || ($event eq "delete" && $h eq $Priv($path,sel))} {
        set Priv($path,sel) ""
    }
    Pointer $path changed $event $h
    return
}

# vost::dayview::refresh --
#   Asks the calendar for the day's items and redraws the view. While a
#   text is being edited in place the redraw waits for the editor to close.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::refresh {path} {
    variable Priv
    if {![info exists Priv($path,date)] || ![winfo exists $path]} {
        return
    }
    set Priv($path,deferred) 0
    if {[Pointer $path busy] eq "1"} {
        set Priv($path,deferred) 1
        return
    }
    set d $Priv($path,date)
    if {$d eq ""} {
        return
    }
    Collect $path
    DrawHeader $path
    DrawNotes $path
    DrawTimeline $path
    vost::hooks::run dayview-drawn $path $d
    return
}

# vost::dayview::Collect --
#   Reads the day's items from the calendar.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::Collect {path} {
    variable Priv
    array unset Priv $path,info,*
    set notes {}
    set appts {}
    set cal [vost::files::calendar]
    set d $Priv($path,date)
    if {$cal ne ""} {
        set main [$cal main]
        set mainRo [vost::files::readonly]
        set incs [vost::files::includes]
        set off [vost::calview::offFiles]
        set code [catch {$cal query -local $d $d item day {
            set file ""
            catch {set file [$item calendar]}
            if {$file in $off} {
                continue
            }
            set index 0
            if {$file ne $main} {
                set index [expr {[lsearch -exact $incs $file] + 1}]
            }
            set ro [expr {$index > 0 || $mainRo}]
            set info [dict create text [$item text] todo [$item todo] \
                done [$item is_done] overdue [vost::calview::Overdue $item] \
                file $file index $index readonly $ro \
                hilite [$item hilite] repeats [$item repeats]]
            if {[$item is note]} {
                dict set info kind note
                lappend notes $item
            } else {
                # The start on the user's clock: an appointment in another
                # time zone shows where its moment falls here. Past
                # midnight an appointment goes on the next days, there from
                # 00:00; each day shows its own part. Such a part is not
                # dragged (the Properties dialog changes the times).
                set own $day
                if {([$item days] > 1 || [$item timezone] ne "")
                        && ![catch {$item span_start $day} first]} {
                    set own $first
                }
                if {[catch {lindex [$item shown_on $own] 1} start]} {
                    set start [$item starttime]
                }
                set len [$item length]
                if {$own != $day} {
                    set len [expr {$start + $len - 1440 * ($day - $own)}]
                    set start 0
                }
                if {$start + $len > 1440 || $own != $day} {
                    set len [expr {max(1, min($len, 1440 - $start))}]
                    dict set info fixed 1
                }
                dict set info kind appt
                dict set info start $start
                dict set info length $len
                lappend appts [list $item $start $len]
            }
            set Priv($path,info,$item) $info
        }} msg]
        if {$code == 1} {
            vost::current::status "Could not read the items of [vost::fmt::date $d medium]: $msg" error
        }
    }
    set Priv($path,notes) $notes
    set Priv($path,appts) $appts
    set sel $Priv($path,sel)
    if {$sel ne "" && ![info exists Priv($path,info,$sel)]} {
        set Priv($path,sel) ""
    }
    return
}

# vost::dayview::DrawHeader --
#   The day's name and date above the view.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::DrawHeader {path} {
    variable Priv
    set d $Priv($path,date)
    lassign [::date split $d] mday wday month year
    $path.head.title configure -text [vost::fmt::weekdayName $wday]
    set sub "$mday [vost::fmt::monthName $month] $year"
    set rel [expr {$d - [::date today]}]
    switch -- $rel {
        0 {append sub "  \u00b7  Today"}
        1 {append sub "  \u00b7  Tomorrow"}
        -1 {append sub "  \u00b7  Yesterday"}
        default {}
    }
    set n [expr {[llength $Priv($path,notes)] + [llength $Priv($path,appts)]}]
    if {$n == 1} {
        append sub "  \u00b7  1 item"
    } elseif {$n > 1} {
        append sub "  \u00b7  $n items"
    }
    $path.head.sub configure -text $sub
    return
}

# vost::dayview::DrawNotes --
#   The notices, one row each; the view is as many rows high as there are
#   notices, up to the preference NoticeHeight (whose limit prefs keeps),
#   and scrolls beyond.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::DrawNotes {path} {
    variable Priv
    set c $path.notes
    $c delete all
    set rowH $Priv(noteRowH)
    set gutter $Priv(gutter)
    set width [winfo width $c]
    if {$width < 50} {
        set width [winfo reqwidth $c]
    }
    set notes $Priv($path,notes)
    set blocks {}
    $c create text [expr {$gutter - 10}] [expr {4 + $rowH / 2}] -text "all day" \
        -anchor e -font VostSmall -fill [vost::theme::color muted]
    if {[llength $notes] == 0} {
        $c create text [expr {$gutter + 6}] [expr {4 + $rowH / 2}] -anchor w \
            -text "No notices \u2014 double-click here to add one" \
            -font VostSmall -fill [vost::theme::color faint]
    }
    set y 4
    foreach item $notes {
        set info $Priv($path,info,$item)
        set x1 [expr {$gutter + 4}]
        set x2 [expr {$width - 14}]
        set y1 $y
        set y2 [expr {$y + $rowH - 4}]
        set box [DrawItem $path $c $item $info $x1 $y1 $x2 $y2]
        lappend blocks [list $item note $x1 $y1 $x2 $y2 $box]
        incr y $rowH
    }
    set Priv($path,noteBlocks) $blocks
    set rows [expr {max(1, min([llength $notes], [vost::prefs::get NoticeHeight]))}]
    set want [expr {$rows * $rowH + 6}]
    if {[$c cget -height] != $want} {
        $c configure -height $want
    }
    $c configure -scrollregion [list 0 0 $width [expr {$y + 4}]]
    # More notices than rows: a scroll bar says so.
    if {[llength $notes] > $rows} {
        grid $path.nsb
    } else {
        grid remove $path.nsb
        $c yview moveto 0
    }
    return
}

# vost::dayview::ViewHours --
#   The hours the timeline spans: DayviewTimeStart to DayviewTimeFinish,
#   widened to show appointments outside them unless AllowOverflow is 0.
# Arguments:
#   path    the view
# Results:
#   A list: first hour, last hour, whether items outside are pinned to
#   the edges.
proc ::vost::dayview::ViewHours {path} {
    variable Priv
    return [vost::layout::viewHours [vost::files::option DayviewTimeStart 8] \
                [vost::files::option DayviewTimeFinish 18] \
                [vost::files::option AllowOverflow 1] $Priv($path,appts)]
}

# vost::dayview::Y --
#   The canvas y of a time of day on the timeline.
# Arguments:
#   path    the view
#   minute  minutes after midnight
# Results:
#   The y coordinate.
proc ::vost::dayview::Y {path minute} {
    variable Priv
    set m [expr {max($Priv($path,vs) * 60, min($Priv($path,ve) * 60, $minute))}]
    return [expr {$Priv(padTop) + ($m - $Priv($path,vs) * 60) * $Priv($path,rowH) / 60.0}]
}

# vost::dayview::minuteAt --
#   The time of day at a canvas y on the timeline.
# Arguments:
#   path    the view
#   y       the canvas y
# Results:
#   Minutes after midnight (not snapped, not clamped).
proc ::vost::dayview::minuteAt {path y} {
    variable Priv
    return [expr {$Priv($path,vs) * 60 + ($y - $Priv(padTop)) * 60.0 / $Priv($path,rowH)}]
}

# vost::dayview::DrawTimeline --
#   The hour lines and the appointments.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::DrawTimeline {path} {
    variable Priv
    set c $path.time
    $c delete all
    lassign [vost::layout::viewHours [vost::files::option DayviewTimeStart 8] \
        [vost::files::option DayviewTimeFinish 18] \
        [vost::files::option AllowOverflow 1] $Priv($path,appts)] vs ve pin
    set Priv($path,vs) $vs
    set Priv($path,ve) $ve
    set height [winfo height $c]
    if {$height < 50} {
        set height 440
    }
    set width [winfo width $c]
    if {$width < 100} {
        set width [winfo reqwidth $c]
    }
    set hours [expr {$ve - $vs}]
    set rowH [expr {max($Priv(minRowH), ($height - 2 * $Priv(padTop)) / double($hours))}]
    set Priv($path,rowH) $rowH
    set gutter $Priv(gutter)
    set ampm [vost::fmt::useAmPm]
    for {set hr $vs} {$hr <= $ve} {incr hr} {
        set y [Y $path [expr {$hr * 60}]]
        $c create line [expr {$gutter - 4}] $y $width $y -fill [vost::theme::color line] \
            -tags grid
        $c create text [expr {$gutter - 10}] $y -text [vost::fmt::hour $hr $ampm] \
            -anchor e -font VostSmall -fill [vost::theme::color muted] -tags grid
        if {$hr < $ve} {
            set y2 [Y $path [expr {$hr * 60 + 30}]]
            $c create line $gutter $y2 $width $y2 -fill [vost::theme::color hover] \
                -tags grid
        }
    }
    set total [expr {$Priv(padTop) * 2 + $hours * $rowH}]
    $c configure -scrollregion [list 0 0 $width $total]

    set appts $Priv($path,appts)
    set preview [Pointer $path preview]
    if {$preview ne ""} {
        set i [lsearch -exact -index 0 $appts [lindex $preview 0]]
        if {$i >= 0} {
            lset appts $i $preview
        }
    }
    set minH [MinBlockHeight]
    set layout [vost::layout::columns $appts [vost::layout::minMinutes $minH $rowH]]
    set left [expr {$gutter + 2}]
    set right [expr {$width - 10}]
    set span [expr {$right - $left}]
    set blocks {}
    foreach a $appts {
        lassign $a item start len
        lassign [dict get $layout $item] col ncols
        set info $Priv($path,info,$item)
        dict set info start $start
        dict set info length $len
        set x1 [expr {$left + $col * $span / double($ncols)}]
        set x2 [expr {$left + ($col + 1) * $span / double($ncols) - 3}]
        set y1 [expr {[Y $path $start] + 1}]
        set y2 [expr {[Y $path [expr {$start + max($len, 1)}]] - 1}]
        if {$y2 - $y1 < $minH} {
            set y2 [expr {$y1 + $minH}]
        }
        set box [DrawItem $path $c $item $info $x1 $y1 $x2 $y2]
        lappend blocks [list $item appt $x1 $y1 $x2 $y2 $box]
    }
    set Priv($path,blocks) $blocks
    DrawNow $path
    return
}

# vost::dayview::MinBlockHeight --
#   The least height of an appointment's block: one line of its text, so a
#   short appointment shows its time and text on one line, never a sliver.
# Arguments:
#   none
# Results:
#   Pixels.
proc ::vost::dayview::MinBlockHeight {} {
    return [expr {[font metrics VostBase -linespace] + 6}]
}

# vost::dayview::DrawNow --
#   The red line at the current time on today's timeline.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::DrawNow {path} {
    variable Priv
    set c $path.time
    $c delete now
    if {$Priv($path,date) != [::date today]} {
        return
    }
    set now [clock seconds]
    set m [expr {[clock format $now -format %k] * 60 + [scan [clock format $now -format %M] %d]}]
    if {$m < $Priv($path,vs) * 60 || $m > $Priv($path,ve) * 60} {
        return
    }
    set y [Y $path $m]
    set colour [vost::theme::color nowLine]
    set x0 [expr {$Priv(gutter) - 2}]
    $c create line $x0 $y [winfo width $c] $y -fill $colour -width 2 -tags now
    $c create oval [expr {$x0 - 4}] [expr {$y - 4}] [expr {$x0 + 4}] [expr {$y + 4}] \
        -fill $colour -outline $colour -tags now
    return
}

# vost::dayview::tick --
#   Keeps the current-time line where it belongs.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::tick {path} {
    variable Priv
    if {[info exists Priv($path,date)] && [Pointer $path dragging] ne "1"} {
        DrawNow $path
    }
    return
}

# vost::dayview::DrawItem --
#   One item: a rounded block with a coloured stripe, its todo box, times,
#   text and, for items of included calendars, a lock and the calendar name.
# Arguments:
#   path            the view
#   c               the canvas
#   item            the item's handle
#   info            the item's info dict
#   x1 y1 x2 y2     the block
# Results:
#   The todo box's area {x1 y1 x2 y2}, or "" when the item is no todo.
proc ::vost::dayview::DrawItem {path c item info x1 y1 x2 y2} {
    variable Priv
    lassign [vost::calview::colors $info] fill stripe fg
    set tags [list item i:$item]
    set selected [expr {$item eq $Priv($path,sel)}]
    set outline [expr {$selected ? [vost::theme::color selection] : $fill}]
    vost::monthgrid::RoundRect $c $x1 $y1 $x2 $y2 6 -fill $fill -outline $outline \
        -width [expr {$selected ? 2 : 1}] -tags $tags
    $c create rectangle [expr {$x1 + 1}] [expr {$y1 + 3}] [expr {$x1 + 4}] \
        [expr {$y2 - 2}] -fill $stripe -outline "" -tags $tags
    set tx [expr {$x1 + 12}]
    set ty [expr {$y1 + 4}]
    set box ""
    set kind [dict get $info kind]
    set lineH [font metrics VostBase -linespace]
    if {[dict get $info todo]} {
        set bm [expr {[dict get $info done] ? "done_box" : "todo_box"}]
        set by [expr {$kind eq "note" ? ($y1 + $y2) / 2.0 : $y1 + 4 + $lineH / 2.0}]
        $c create bitmap $tx $by -bitmap [vost::theme::bitmap $bm] -anchor w \
            -foreground [expr {[dict get $info done] ? [vost::theme::color muted] : $stripe}] \
            -tags [concat $tags todo]
        # The box's bitmap grows with the text on dense screens; its click
        # target with it.
        set side [vost::theme::bitmapSize $bm]
        set box [list [expr {$tx - 2}] [expr {$by - $side / 2 - 2}] [expr {$tx + $side + 2}] \
                     [expr {$by + $side / 2 + 2}]]
        set tx [expr {$tx + $side + 6}]
    }
    set right [expr {$x2 - 8}]
    if {[dict get $info readonly]} {
        set tag [vost::files::displayName [dict get $info file]]
        if {[dict get $info index] == 0} {
            set tag "read-only"
        }
        set tagW [expr {[font measure VostSmall $tag] + [vost::theme::px 16]}]
        set ly [expr {$kind eq "note" ? ($y1 + $y2) / 2.0 : $y1 + 4 + $lineH / 2.0}]
        if {$right - $tx > $tagW + 140} {
            DrawLock $c [expr {$right - $tagW + 2}] $ly [vost::theme::color muted] $tags
            $c create text $right $ly -text $tag -anchor e -font VostSmall \
                -fill [vost::theme::color muted] -tags $tags
            set right [expr {$right - $tagW - 6}]
        } elseif {$right - $tx > 40} {
            DrawLock $c [expr {$right - [vost::theme::px 9]}] $ly [vost::theme::color muted] $tags
            set right [expr {$right - [vost::theme::px 16]}]
        }
    }
    set right [vost::calview::drawOverdueTag $c $info $tx $right \
        [expr {$kind eq "note" ? ($y1 + $y2) / 2.0 : $y1 + 4 + $lineH / 2.0}] $tags]
    set text [dict get $info text]
    if {$text eq ""} {
        set text "(no text)"
    }
    set textFont [expr {[dict get $info done] ? "VostDone" : "VostBase"}]
    DoneFont
    if {$kind eq "note"} {
        set line [vost::layout::elide [list font measure $textFont] [lindex [split $text \n] 0] [expr {$right - $tx}]]
        $c create text $tx [expr {($y1 + $y2) / 2.0}] -text $line -anchor w \
            -font $textFont -fill $fg -tags $tags
        if {[dict get $info repeats]} {
            DrawRepeatMark $c [expr {$tx + [font measure $textFont $line] + 8}] \
                [expr {($y1 + $y2) / 2.0}] [vost::theme::color muted] $tags
        }
        return $box
    }
    set start [dict get $info start]
    set len [dict get $info length]
    set times [vost::fmt::timeRange $start $len]
    set avail [expr {$y2 - $y1 - 4}]
    set lines [expr {max(1, int($avail / $lineH))}]
    if {$lines < 2} {
        set label "[vost::fmt::time $start]  "
        set w [font measure VostSmallBold $label]
        set cy [expr {($y1 + $y2) / 2.0}]
        $c create text $tx $cy -text $label -anchor w \
            -font VostSmallBold -fill $stripe -tags $tags
        set room [expr {$right - $tx - $w}]
        if {[dict get $info repeats]} {
            set room [expr {$room - [vost::theme::px 18]}]
        }
        set line [vost::layout::elide [list font measure $textFont] [lindex [split $text \n] 0] $room]
        $c create text [expr {$tx + $w}] $cy -text $line \
            -anchor w -font $textFont -fill $fg -tags $tags
        if {[dict get $info repeats]} {
            DrawRepeatMark $c [expr {$tx + $w + [font measure $textFont $line] + 8}] \
                $cy $stripe $tags
        }
        return $box
    }
    $c create text $tx [expr {$ty + $lineH / 2.0}] -text $times -anchor w \
        -font VostSmallBold -fill $stripe -tags $tags
    if {[dict get $info repeats]} {
        DrawRepeatMark $c [expr {$tx + [font measure VostSmallBold $times] + 8}] \
            [expr {$ty + $lineH / 2.0}] $stripe $tags
    }
    set wrapped [vost::layout::wrap [list font measure $textFont] $text [expr {$right - $tx + 4}] [expr {$lines - 1}]]
    set y [expr {$ty + $lineH}]
    foreach line $wrapped {
        $c create text $tx [expr {$y + $lineH / 2.0}] -text $line -anchor w \
            -font $textFont -fill $fg -tags $tags
        set y [expr {$y + $lineH}]
    }
    return $box
}

# vost::dayview::DoneFont --
#   Makes the struck-through font of done items once.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::dayview::DoneFont {} {
    if {"VostDone" ni [font names]} {
        font create VostDone {*}[font configure VostBase] -overstrike 1
    }
    return
}

# vost::dayview::DrawLock --
#   A small padlock, the mark of items that cannot be changed here.
# Arguments:
#   c       the canvas
#   x y     the lock's left edge and vertical centre
#   colour  its colour
#   tags    the tags of the item it belongs to
# Results:
#   None.
proc ::vost::dayview::DrawLock {c x y colour tags} {
    # Drawn at the screen's scale, as large beside the text on any screen.
    set s [expr {[vost::theme::px 100] / 100.0}]
    $c create arc [expr {$x + 1.5 * $s}] [expr {$y - 6 * $s}] [expr {$x + 7.5 * $s}] \
        [expr {$y + $s}] -start 0 -extent 180 -style arc -outline $colour \
        -width [expr {1.5 * $s}] -tags $tags
    $c create rectangle $x [expr {$y - 2 * $s}] [expr {$x + 9 * $s}] [expr {$y + 5 * $s}] \
        -fill $colour -outline $colour -tags $tags
    return
}

# vost::dayview::DrawRepeatMark --
#   A small circular arrow, the mark of repeating items.
# Arguments:
#   c       the canvas
#   x y     the mark's left edge and vertical centre
#   colour  its colour
#   tags    the tags of the item it belongs to
# Results:
#   None.
proc ::vost::dayview::DrawRepeatMark {c x y colour tags} {
    # Drawn at the screen's scale, as large beside the text on any screen.
    set s [expr {[vost::theme::px 100] / 100.0}]
    $c create arc $x [expr {$y - 5 * $s}] [expr {$x + 10 * $s}] [expr {$y + 5 * $s}] \
        -start 40 -extent 290 -style arc -outline $colour -width [expr {1.5 * $s}] -tags $tags
    $c create polygon [expr {$x + 7 * $s}] [expr {$y - 7 * $s}] [expr {$x + 11 * $s}] \
        [expr {$y - 3 * $s}] [expr {$x + 6 * $s}] [expr {$y - 2 * $s}] \
        -fill $colour -outline $colour -tags $tags
    return
}

# vost::dayview::hitAt --
#   The item under a point.
# Arguments:
#   path    the view
#   which   notes or time: the canvas
#   x y     canvas coordinates
# Results:
#   A list: handle, part (body, edge or box), block; or "" when none.
proc ::vost::dayview::hitAt {path which x y} {
    variable Priv
    set blocks [expr {$which eq "notes" ? $Priv($path,noteBlocks) : $Priv($path,blocks)}]
    set hit ""
    foreach b $blocks {
        lassign $b item kind x1 y1 x2 y2 box
        if {$x >= $x1 && $x <= $x2 && $y >= $y1 && $y <= $y2} {
            set part body
            if {$box ne ""} {
                lassign $box bx1 by1 bx2 by2
                if {$x >= $bx1 && $x <= $bx2 && $y >= $by1 && $y <= $by2} {
                    set part box
                }
            }
            if {$part eq "body" && $kind eq "appt" && $y >= $y2 - 6 && $y2 - $y1 > 14} {
                set part edge
            }
            set hit [list $item $part $b]
        }
    }
    return $hit
}

# vost::dayview::selection --
#   The selected item.
# Arguments:
#   path    the view
# Results:
#   The item's handle, or "".
proc ::vost::dayview::selection {path} {
    variable Priv
    if {![info exists Priv($path,sel)]} {
        return ""
    }
    return $Priv($path,sel)
}

# vost::dayview::select --
#   Selects an item of the day shown (or nothing).
# Arguments:
#   path    the view
#   item    the item's handle, or ""
# Results:
#   None.
proc ::vost::dayview::select {path item} {
    variable Priv
    if {$item ne "" && ![info exists Priv($path,info,$item)]} {
        set item ""
    }
    if {$Priv($path,sel) eq $item} {
        return
    }
    set Priv($path,sel) $item
    if {[Pointer $path busy] ne "1"} {
        DrawNotes $path
        DrawTimeline $path
    }
    if {$item ne ""} {
        Describe $path $item
    }
    return
}

# vost::dayview::Describe --
#   Puts a short account of the selected item on the status line.
# Arguments:
#   path    the view
#   item    the item's handle
# Results:
#   None.
proc ::vost::dayview::Describe {path item} {
    variable Priv
    set info $Priv($path,info,$item)
    set parts {}
    if {[dict get $info kind] eq "appt"} {
        lappend parts [vost::fmt::timeRange [dict get $info start] [dict get $info length]]
    } else {
        lappend parts "All day"
    }
    if {[dict get $info repeats]} {
        catch {lappend parts [$item describe_repeat]}
    }
    if {[dict get $info todo]} {
        if {[dict get $info done]} {
            lappend parts "done"
        } elseif {[vost::calview::IsOverdue $info]} {
            lappend parts "overdue: due [vost::fmt::date [dict get $info overdue] medium]"
        } else {
            lappend parts "to do"
        }
    }
    if {[dict get $info index] > 0} {
        lappend parts "from [vost::files::displayName [dict get $info file]] (read-only)"
    } elseif {[dict get $info readonly]} {
        lappend parts "read-only"
    }
    vost::current::status [join $parts "  \u00b7  "]
    return
}

# vost::dayview::itemsShown --
#   What the view shows, for tests and for other windows.
# Arguments:
#   path    the view
# Results:
#   A dict with the keys notes (handles) and appts (list of {handle start
#   length column columns}).
proc ::vost::dayview::itemsShown {path} {
    variable Priv
    set layout [vost::layout::columns $Priv($path,appts) \
        [vost::layout::minMinutes [MinBlockHeight] $Priv($path,rowH)]]
    set appts {}
    foreach a $Priv($path,appts) {
        lappend appts [concat $a [dict get $layout [lindex $a 0]]]
    }
    return [dict create notes $Priv($path,notes) appts $appts]
}

# vost::dayview::layoutOf --
#   What the view shows, as the other views' layoutOf tells it (see
#   views.tcl): notices in PATH.notes, appointments in PATH.time, in canvas
#   coordinates.
# Arguments:
#   path    the view
# Results:
#   A list of dicts: item, day, kind (note or appt), canvas, box.
proc ::vost::dayview::layoutOf {path} {
    variable Priv
    set result {}
    foreach which {notes time} kind {note appt} \
            list [list $Priv($path,noteBlocks) $Priv($path,blocks)] {
        foreach b $list {
            lassign $b item - x1 y1 x2 y2
            lappend result [dict create item $item day $Priv($path,date) kind $kind \
                canvas $path.$which box [list $x1 $y1 $x2 $y2]]
        }
    }
    return $result
}

# vost::dayview::blockOf --
#   Where an item is drawn.
# Arguments:
#   path    the view
#   item    the item's handle
# Results:
#   A list: canvas (notes or time), x1, y1, x2, y2 in canvas coordinates,
#   and the todo box's area; or "" when the item is not shown.
proc ::vost::dayview::blockOf {path item} {
    variable Priv
    foreach which {notes time} list [list $Priv($path,noteBlocks) $Priv($path,blocks)] {
        foreach b $list {
            if {[lindex $b 0] eq $item} {
                return [concat [list $which] [lrange $b 2 6]]
            }
        }
    }
    return ""
}

# vost::dayview::see --
#   Scrolls the timeline so that a stretch of it is in view.
# Arguments:
#   path    the view
#   y1 y2   the stretch, in canvas coordinates
# Results:
#   None.
proc ::vost::dayview::see {path y1 y2} {
    set c $path.time
    set top [$c canvasy 0]
    set height [winfo height $c]
    set region [lindex [$c cget -scrollregion] 3]
    if {$region eq "" || $region <= 0} {
        return
    }
    if {$y1 < $top} {
        $c yview moveto [expr {max(0, $y1 - 10) / double($region)}]
    } elseif {$y2 > $top + $height} {
        $c yview moveto [expr {max(0, $y2 + 10 - $height) / double($region)}]
    }
    return
}

# vost::dayview::yOfTime --
#   The window y at which the timeline shows a time of day.
# Arguments:
#   path    the view
#   minute  minutes after midnight
# Results:
#   The y in the timeline canvas's window coordinates.
proc ::vost::dayview::yOfTime {path minute} {
    set c $path.time
    return [expr {[Y $path $minute] - [$c canvasy 0]}]
}

# vost::dayview::setPointer --
#   Names the command that the view asks about its pointer: with busy, 1
#   while a drag or an edit in place is under way (the redraw waits for it);
#   dragging; preview, the dragged appointment as {handle start length} to
#   draw in its place; commit, to keep an edited text; changed EVENT HANDLE,
#   when an item changed; editText ITEM ISNEW, editSelected, editing and
#   finishEditing, for the commands of the same names. The view's path
#   follows the question.
# Arguments:
#   path    the view
#   cmd     the command prefix, or ""
# Results:
#   None.
proc ::vost::dayview::setPointer {path cmd} {
    variable Priv
    set Priv($path,pointerCmd) $cmd
    return
}

# vost::dayview::Pointer --
#   Asks the view's pointer.
# Arguments:
#   path    the view
#   what    the question
#   args    its arguments
# Results:
#   The answer; "" without a pointer.
proc ::vost::dayview::Pointer {path what args} {
    variable Priv
    if {![info exists Priv($path,pointerCmd)] || $Priv($path,pointerCmd) eq ""} {
        return ""
    }
    return [uplevel #0 $Priv($path,pointerCmd) [list $what $path] $args]
}

# vost::dayview::editText --
#   Opens the editor in place over an item of the view, through the view's
#   pointer.
# Arguments:
#   path    the view
#   item    the item's handle
#   isNew   1 for an item just made
# Results:
#   1 when the editor opened, 0 when not.
proc ::vost::dayview::editText {path item {isNew 0}} {
    set r [Pointer $path editText $item $isNew]
    return [expr {$r eq "" ? 0 : $r}]
}

# vost::dayview::editSelected --
#   Edits the text of the selected item in place.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::editSelected {path} {
    Pointer $path editSelected
    return
}

# vost::dayview::editing --
#   Whether a text is being edited in place in any view.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::dayview::editing {} {
    variable Priv
    foreach path $Priv(views) {
        if {[Pointer $path editing] eq "1"} {
            return 1
        }
    }
    return 0
}

# vost::dayview::finishEditing --
#   Keeps the text of every editor in place that is open, so that a save
#   or a quit includes it.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::dayview::finishEditing {} {
    variable Priv
    foreach path $Priv(views) {
        Pointer $path commit
    }
    return
}

# vost::dayview::itemInfo --
#   What the view shows of an item.
# Arguments:
#   path    the view
#   item    the item's handle
# Results:
#   A dict (text, todo, done, file, index, readonly, hilite, repeats, kind,
#   and for appointments start and length), or "" when it is not shown.
proc ::vost::dayview::itemInfo {path item} {
    variable Priv
    if {![info exists Priv($path,info,$item)]} {
        return ""
    }
    return $Priv($path,info,$item)
}

# vost::dayview::shownDay --
#   The day the view shows.
# Arguments:
#   path    the view
# Results:
#   A day number, or "" before the first show.
proc ::vost::dayview::shownDay {path} {
    variable Priv
    return $Priv($path,date)
}

# vost::dayview::metric --
#   A measure of the view's drawing.
# Arguments:
#   name    gutter (the width of the hour labels), snap (the minutes that
#           drags move in), noteRowH (the height of a notice's row), or
#           rowH (the height of an hour, which needs the path)
#   path    the view
# Results:
#   The number.
proc ::vost::dayview::metric {name {path {}}} {
    variable Priv
    if {$path ne ""} {
        return $Priv($path,$name)
    }
    return $Priv($name)
}

# vost::dayview::redrawTimeline --
#   Draws the timeline again at once (a drag in progress).
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::redrawTimeline {path} {
    DrawTimeline $path
    return
}

# vost::dayview::catchUp --
#   Runs a redraw that waits (asked for, or put off during an edit) now.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayview::catchUp {path} {
    variable Priv
    if {$Priv($path,deferred) || [vost::view::pending $path]} {
        refresh $path
    }
    return
}
