# The day view's pointer and keyboard on its items: a click selects an item
# or toggles its todo box, a drag moves an appointment or (by its lower
# edge) changes its length, a double click edits the text in place or makes
# a new item, and the editor in place itself. It works on a view that
# vost::dayview draws, through that module's public commands, and tells the
# view, through vost::dayview::setPointer, when a drag or an edit is under
# way and where a dragged appointment is to be drawn.

namespace eval ::vost::daypointer {
    namespace export attach editText editSelected editing finishEditing \
        endEdit editor busy

    # Priv --
    #   views       the views attached
    # Per view (keyed by "path,field"):
    #   drag        dict of the drag in progress, or ""
    #   edit        dict of the text editor in place, or ""
    variable Priv
    array set Priv {
        views {}
    }
}

# vost::daypointer::attach --
#   Gives a day view its pointer bindings and its editor in place.
# Arguments:
#   path    the view, made by vost::dayview::create
# Results:
#   None.
proc ::vost::daypointer::attach {path} {
    variable Priv
    set Priv($path,drag) ""
    set Priv($path,edit) ""
    lappend Priv(views) $path
    set t $path.time
    bind $t <ButtonPress-1> [list ::vost::daypointer::Press $path time %x %y]
    bind $t <B1-Motion> [list ::vost::daypointer::Drag $path %x %y]
    bind $t <ButtonRelease-1> [list ::vost::daypointer::Release $path %x %y]
    bind $t <Double-ButtonPress-1> [list ::vost::daypointer::DoubleClick $path time %x %y]
    bind $t <Motion> [list ::vost::daypointer::Hover $path %x %y]
    bind $t <MouseWheel> [list ::vost::daypointer::Wheel $path.time %D]
    bind $t <Button-4> [list $t yview scroll -40 units]
    bind $t <Button-5> [list $t yview scroll 40 units]
    set n $path.notes
    bind $n <ButtonPress-1> [list ::vost::daypointer::Press $path notes %x %y]
    bind $n <Double-ButtonPress-1> [list ::vost::daypointer::DoubleClick $path notes %x %y]
    bind $n <MouseWheel> [list ::vost::daypointer::Wheel $path.notes %D]
    bind $n <Button-4> [list $n yview scroll -20 units]
    bind $n <Button-5> [list $n yview scroll 20 units]
    bind $path <Destroy> +[list ::vost::daypointer::Detach $path %W]
    vost::dayview::setPointer $path ::vost::daypointer::Tell
    return
}

# vost::daypointer::Detach --
#   Forgets a destroyed view.
# Arguments:
#   path    the view
#   w       the window destroyed
# Results:
#   None.
proc ::vost::daypointer::Detach {path w} {
    variable Priv
    if {$w ne $path} {
        return
    }
    array unset Priv $path,*
    set i [lsearch -exact $Priv(views) $path]
    if {$i >= 0} {
        set Priv(views) [lreplace $Priv(views) $i $i]
    }
    return
}

# vost::daypointer::Tell --
#   What the view asks of its pointer.
# Arguments:
#   what    busy (1 while a drag or an edit is under way: the redraw
#           waits), dragging, preview (the dragged appointment as
#           {handle start length} once it moved, else ""), commit (keep
#           the edited text), changed (an item changed: args are the event
#           and the handle), editText (args: the item and whether it is
#           new), editSelected, editing
#   path    the view
#   args    see what
# Results:
#   As described.
proc ::vost::daypointer::Tell {what path args} {
    variable Priv
    if {![info exists Priv($path,drag)]} {
        return ""
    }
    switch -- $what {
        busy {
            return [expr {$Priv($path,edit) ne "" || $Priv($path,drag) ne ""}]
        }
        dragging {
            return [expr {$Priv($path,drag) ne ""}]
        }
        preview {
            set d $Priv($path,drag)
            if {[dict exists $d moved] && [dict get $d moved]} {
                return [list [dict get $d item] [dict get $d start] [dict get $d length]]
            }
            return ""
        }
        commit {
            if {$Priv($path,edit) ne ""} {
                EndEdit $path commit
            }
        }
        editText {
            return [editText $path {*}$args]
        }
        editSelected {
            editSelected $path
        }
        editing {
            return [expr {$Priv($path,edit) ne ""}]
        }
        changed {
            lassign $args event h
            if {$Priv($path,edit) ne ""} {
                set edited [dict get $Priv($path,edit) item]
                if {$event eq "flush" || ($event eq "delete" && $h eq $edited)} {
                    EndEdit $path cancel
                }
            }
        }
    }
    return ""
}

# vost::daypointer::editor --
#   The text widget of the editor in place.
# Arguments:
#   path    the view
# Results:
#   Its path, or "" when no text is being edited.
proc ::vost::daypointer::editor {path} {
    variable Priv
    if {![info exists Priv($path,edit)] || $Priv($path,edit) eq ""} {
        return ""
    }
    return [dict get $Priv($path,edit) widget]
}

# vost::daypointer::endEdit --
#   Closes the editor in place.
# Arguments:
#   path    the view
#   how     commit or cancel
# Results:
#   None.
proc ::vost::daypointer::endEdit {path how} {
    EndEdit $path $how
    return
}

# vost::daypointer::Press --
#   Button 1: selects the item under the mouse, toggles its todo box, or
#   starts dragging an appointment (its lower edge changes the length).
# Arguments:
#   path    the view
#   which   notes or time
#   x y     window coordinates
# Results:
#   None.
proc ::vost::daypointer::Press {path which x y} {
    variable Priv
    set c $path.$which
    focus $path.time
    if {$Priv($path,edit) ne ""} {
        EndEdit $path commit
    }
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    set hit [vost::dayview::hitAt $path $which $cx $cy]
    set Priv($path,drag) ""
    if {$hit eq ""} {
        vost::dayview::select $path ""
        return
    }
    lassign $hit item part
    vost::dayview::select $path $item
    set info [vost::dayview::itemInfo $path $item]
    if {$part eq "box"} {
        vost::edit::setDone $item [expr {![dict get $info done]}] quiet
        return
    }
    if {$which ne "time"} {
        return
    }
    # A day's part of an appointment of several days is not dragged.
    if {[dict get $info readonly] || [dict exists $info fixed]} {
        return
    }
    set Priv($path,drag) [dict create item $item mode \
        [expr {$part eq "edge" ? "resize" : "move"}] y0 $cy \
        start0 [dict get $info start] length0 [dict get $info length] \
        start [dict get $info start] length [dict get $info length] moved 0]
    return
}

# vost::daypointer::Drag --
#   Moves or stretches the dragged appointment in steps of the snap time.
# Arguments:
#   path    the view
#   x y     window coordinates
# Results:
#   None.
proc ::vost::daypointer::Drag {path x y} {
    variable Priv
    set drag $Priv($path,drag)
    if {$drag eq ""} {
        return
    }
    set c $path.time
    set cy [$c canvasy $y]
    set dy [expr {$cy - [dict get $drag y0]}]
    if {![dict get $drag moved] && abs($dy) < 4} {
        return
    }
    set snap [vost::dayview::metric snap]
    set dm [expr {$dy * 60.0 / [vost::dayview::metric rowH $path]}]
    set start0 [dict get $drag start0]
    set len0 [dict get $drag length0]
    if {[dict get $drag mode] eq "move"} {
        set start [expr {int(round(($start0 + $dm) / $snap)) * $snap}]
        set start [expr {max(0, min(1440 - max($len0, 1), $start))}]
        set len $len0
    } else {
        set start $start0
        set end [expr {int(round(($start0 + $len0 + $dm) / $snap)) * $snap}]
        set len [expr {max($snap, min(1440 - $start0, $end - $start0))}]
        set len [expr {min($len, 1440)}]
    }
    dict set drag start $start
    dict set drag length $len
    dict set drag moved 1
    set Priv($path,drag) $drag
    vost::dayview::redrawTimeline $path
    vost::current::status "[vost::fmt::timeRange $start $len]  ([vost::fmt::duration $len])"
    return
}

# vost::daypointer::Release --
#   Ends a drag: the appointment takes its new start or length.
# Arguments:
#   path    the view
#   x y     window coordinates
# Results:
#   None.
proc ::vost::daypointer::Release {path x y} {
    variable Priv
    set drag $Priv($path,drag)
    set Priv($path,drag) ""
    if {$drag eq "" || ![dict get $drag moved]} {
        return
    }
    set item [dict get $drag item]
    set start [dict get $drag start]
    set len [dict get $drag length]
    if {$start != [dict get $drag start0] || $len != [dict get $drag length0]} {
        # The view shows the user's clock; an appointment in another time
        # zone keeps its zone's time, moved by as much.
        set wall [expr {[$item starttime] + $start - [dict get $drag start0]}]
        if {$wall < 0 || $wall > 1439} {
            vost::current::status "The appointment cannot move past midnight in its time zone ([$item timezone])." error
            vost::dayview::refresh $path
            return
        }
        vost::occurrence::setTimes $item $wall $len
    }
    vost::dayview::refresh $path
    return
}

# vost::daypointer::DoubleClick --
#   A double click edits the text of the item under the mouse in place, or
#   on an empty slot makes a new item there.
# Arguments:
#   path    the view
#   which   notes or time
#   x y     window coordinates
# Results:
#   None.
proc ::vost::daypointer::DoubleClick {path which x y} {
    variable Priv
    set c $path.$which
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    set Priv($path,drag) ""
    set hit [vost::dayview::hitAt $path $which $cx $cy]
    if {$hit ne ""} {
        lassign $hit item part
        if {$part ne "box"} {
            editText $path $item
        }
        return
    }
    if {$which eq "notes"} {
        vost::edit::newNotice [vost::dayview::shownDay $path]
        return
    }
    if {$cx < [vost::dayview::metric gutter]} {
        return
    }
    set m [expr {int([vost::dayview::minuteAt $path $cy]) / 30 * 30}]
    set m [expr {max(0, min(1410, $m))}]
    vost::edit::newAppointment [vost::dayview::shownDay $path] $m 60
    return
}

# vost::daypointer::Hover --
#   The mouse pointer shows what a press would do.
# Arguments:
#   path    the view
#   x y     window coordinates
# Results:
#   None.
proc ::vost::daypointer::Hover {path x y} {
    variable Priv
    if {$Priv($path,drag) ne ""} {
        return
    }
    set c $path.time
    set hit [vost::dayview::hitAt $path time [$c canvasx $x] [$c canvasy $y]]
    set cursor ""
    if {$hit ne ""} {
        lassign $hit item part
        set ro [dict get [vost::dayview::itemInfo $path $item] readonly]
        switch -- $part {
            edge {set cursor [expr {$ro ? "" : "sb_v_double_arrow"}]}
            box {set cursor hand2}
            default {set cursor [expr {$ro ? "" : "fleur"}]}
        }
    }
    if {[$c cget -cursor] ne $cursor} {
        $c configure -cursor $cursor
    }
    return
}

# vost::daypointer::Wheel --
#   Scrolls a canvas with the mouse wheel.
# Arguments:
#   c       the canvas
#   delta   the wheel's delta
# Results:
#   None.
proc ::vost::daypointer::Wheel {c delta} {
    $c yview scroll [expr {$delta > 0 ? -40 : 40}] units
    return
}

# vost::daypointer::editSelected --
#   Edits the text of the selected item in place.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::daypointer::editSelected {path} {
    set item [vost::dayview::selection $path]
    if {$item eq ""} {
        vost::current::status "Select an item first."
        return
    }
    editText $path $item
    return
}

# vost::daypointer::editing --
#   Whether a text is being edited in place in any view.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::daypointer::editing {} {
    variable Priv
    foreach path $Priv(views) {
        if {$Priv($path,edit) ne ""} {
            return 1
        }
    }
    return 0
}

# vost::daypointer::finishEditing --
#   Keeps the text of every editor in place that is open, so that a save
#   or a quit includes it.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::daypointer::finishEditing {} {
    variable Priv
    foreach path $Priv(views) {
        if {$Priv($path,edit) ne ""} {
            EndEdit $path commit
        }
    }
    return
}

# vost::daypointer::editText --
#   Opens the text editor in place over an item. Return keeps the text
#   (Shift-Return starts a new line), Escape drops the change; clicking
#   elsewhere keeps it.
# Arguments:
#   path    the view
#   item    the item's handle
#   isNew   1 for an item just made: left empty, it is removed again
# Results:
#   1 when the editor opened, 0 when not.
proc ::vost::daypointer::editText {path item {isNew 0}} {
    variable Priv
    if {$Priv($path,edit) ne ""} {
        EndEdit $path commit
    }
    vost::dayview::catchUp $path
    if {[vost::dayview::itemInfo $path $item] eq ""} {
        return 0
    }
    set info [vost::dayview::itemInfo $path $item]
    if {[dict get $info readonly]} {
        vost::edit::refuseReadonly $item
        return 0
    }
    vost::dayview::select $path $item
    set b [vost::dayview::blockOf $path $item]
    if {$b eq ""} {
        return 0
    }
    lassign $b which x1 y1 x2 y2
    set c $path.$which
    set lineH [font metrics VostBase -linespace]
    set top [expr {$y1 + 1}]
    if {$which eq "time"} {
        # A block tall enough keeps its times in view above the editor.
        if {$y2 - $y1 - 4 >= 3 * $lineH} {
            set top [expr {$y1 + 4 + $lineH}]
        }
        set h [expr {max($y2 - $top - 2, 2 * $lineH + 8)}]
        vost::dayview::see $path $y1 [expr {$top + $h}]
    } else {
        set h [expr {$y2 - $y1}]
    }
    set t $c.editor
    destroy $t
    text $t -wrap word -font VostBase -relief flat -borderwidth 0 \
        -highlightthickness 2 -highlightcolor [vost::theme::color accent] \
        -highlightbackground [vost::theme::color accent] -padx 6 -pady 3 \
        -undo 1 -background [vost::theme::color panel]
    $t insert end [dict get $info text]
    $t tag add sel 1.0 end-1c
    $t mark set insert end-1c
    $c create window [expr {$x1 + 6}] $top -window $t -anchor nw \
        -width [expr {$x2 - $x1 - 8}] -height $h -tags editor
    set Priv($path,edit) [dict create item $item widget $t isNew $isNew \
        old [dict get $info text]]
    bind $t <Return> "[list ::vost::daypointer::EndEdit $path commit]; break"
    bind $t <KP_Enter> "[list ::vost::daypointer::EndEdit $path commit]; break"
    bind $t <Shift-Return> "[list $t insert insert \n]; break"
    bind $t <Escape> "[list ::vost::daypointer::EndEdit $path cancel]; break"
    # Tab leaves the field the way Return does, for the view's next item.
    foreach seq {<Tab> <Shift-Tab>} {
        bind $t $seq "[list ::vost::daypointer::EndEdit $path commit]; break"
    }
    bind $t <FocusOut> [list ::vost::daypointer::EditFocusOut $path $t]
    focus $t
    vost::current::status "Type the text; Return keeps it, Shift+Return starts a new line, Escape cancels."
    return 1
}

# vost::daypointer::EditFocusOut --
#   Leaving the editor keeps the text.
# Arguments:
#   path    the view
#   t       the editor widget
# Results:
#   None.
proc ::vost::daypointer::EditFocusOut {path t} {
    variable Priv
    if {$Priv($path,edit) ne "" && [dict get $Priv($path,edit) widget] eq $t} {
        after idle [list ::vost::daypointer::EndEditIf $path $t]
    }
    return
}

# vost::daypointer::EndEditIf --
#   Closes the editor unless the focus came back to it.
# Arguments:
#   path    the view
#   t       the editor widget
# Results:
#   None.
proc ::vost::daypointer::EndEditIf {path t} {
    variable Priv
    if {![info exists Priv($path,edit)] || $Priv($path,edit) eq ""} {
        return
    }
    if {[dict get $Priv($path,edit) widget] ne $t || [focus] eq $t} {
        return
    }
    EndEdit $path commit
    return
}

# vost::daypointer::EndEdit --
#   Closes the text editor.
# Arguments:
#   path    the view
#   how     commit to keep the new text, cancel to drop it
# Results:
#   None.
proc ::vost::daypointer::EndEdit {path how} {
    variable Priv
    set ed $Priv($path,edit)
    if {$ed eq ""} {
        return
    }
    set Priv($path,edit) ""
    set t [dict get $ed widget]
    set item [dict get $ed item]
    set text ""
    if {[winfo exists $t]} {
        set text [$t get 1.0 end-1c]
        set hadFocus [expr {[focus] eq $t}]
        destroy $t
        if {$hadFocus} {
            focus $path.time
        }
    }
    $path.time delete editor
    $path.notes delete editor
    set isNew [dict get $ed isNew]
    if {$how eq "commit" && [string trim $text] eq "" && $isNew} {
        vost::edit::abandon $item
    } elseif {$how eq "cancel" && $isNew && [string trim [dict get $ed old]] eq ""} {
        vost::edit::abandon $item
    } elseif {$how eq "commit" && $isNew} {
        vost::edit::fillNew $item $text
    } elseif {$how eq "commit" && $text ne [dict get $ed old]} {
        vost::edit::setText $item $text
    } else {
        vost::current::status ""
    }
    if {$isNew} {
        vost::edit::made $item
    }
    vost::dayview::refresh $path
    return
}
