# The day view's quick entry line, where a line of free text ("Dentist
# 10:30-11:15 tomorrow") makes a new item, and its menu of mouse button 3
# with what can be done to the item under the mouse or on an empty slot.

namespace eval ::vost::dayquick {
    namespace export attach focusEntry entryText previewText

    # Priv (per view, keyed by "path,field") --
    #   quick       the text of the quick entry line
    #   preview     what the line would make, shown under it
    #   ctxDone     the Done check button of the item menu
    variable Priv
    array set Priv {}
}

# vost::dayquick::attach --
#   Gives a day view its quick entry line, above the notices, and its menu
#   of mouse button 3.
# Arguments:
#   path    the view, made by vost::dayview::create
# Results:
#   None.
proc ::vost::dayquick::attach {path} {
    variable Priv
    set q $path.quick
    ttk::frame $q -style Panel.TFrame -padding {18 4 18 10}
    ttk::entry $q.e -textvariable ::vost::dayquick::Priv($path,quick) -font VostBase
    set Priv($path,quick) ""
    ttk::label $q.hint -text "Add: Dentist 10:30-11:15 tomorrow \u00b7 Mum's birthday Mar 5" \
        -style Panel.TLabel -foreground [vost::theme::color faint] -font VostBase \
        -cursor xterm
    set Priv($path,preview) ""
    ttk::label $q.preview -textvariable ::vost::dayquick::Priv($path,preview) \
        -style Panel.TLabel -foreground [vost::theme::color faint] -anchor w
    pack $q.preview -side bottom -fill x
    pack $q.e -side left -fill x -expand 1
    place $q.hint -in $q.e -x 8 -rely 0.5 -anchor w
    bind $q.hint <ButtonPress-1> [list ::focus $q.e]
    bind $q.e <FocusIn> [list ::vost::dayquick::QuickHint $path]
    bind $q.e <FocusOut> [list ::vost::dayquick::QuickHint $path]
    bind $q.e <KeyRelease> [list ::vost::dayquick::QuickHint $path]
    trace add variable ::vost::dayquick::Priv($path,quick) write \
        [list ::vost::dayquick::Preview $path]
    bind $q.e <Return> [list ::vost::dayquick::QuickAdd $path]
    bind $q.e <KP_Enter> [list ::vost::dayquick::QuickAdd $path]
    bind $q.e <Escape> [list ::vost::dayquick::Clear $path]
    grid $q -in $path -row 1 -column 0 -columnspan 2 -sticky ew
    foreach which {time notes} {
        bind $path.$which <ButtonPress-3> \
            [list ::vost::dayquick::Context $path $which %x %y %X %Y]
    }
    # The keyboard's way to the same menu: the Menu key or Shift+F10.
    foreach seq {<Key-Menu> <Shift-Key-F10>} {
        catch {bind $path.time $seq "[list ::vost::dayquick::KeyContext $path]; break"}
    }
    bind $path <Destroy> +[list ::vost::dayquick::Detach $path %W]
    return
}

# vost::dayquick::Detach --
#   Forgets a destroyed view.
# Arguments:
#   path    the view
#   w       the window destroyed
# Results:
#   None.
proc ::vost::dayquick::Detach {path w} {
    variable Priv
    if {$w eq $path} {
        array unset Priv $path,*
    }
    return
}

# vost::dayquick::Clear --
#   Escape in the quick entry line: empties it and goes back to the
#   timeline.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayquick::Clear {path} {
    variable Priv
    set Priv($path,quick) ""
    ::focus $path.time
    return
}

# vost::dayquick::entryText --
#   The text of the quick entry line, for tests and scripts.
# Arguments:
#   path    the view
#   args    a new text, to replace it
# Results:
#   The text.
proc ::vost::dayquick::entryText {path args} {
    variable Priv
    if {[llength $args]} {
        set Priv($path,quick) [lindex $args 0]
        QuickHint $path
    }
    return $Priv($path,quick)
}

# vost::dayquick::focusEntry --
#   Puts the keyboard focus into the quick entry line.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayquick::focusEntry {path} {
    ::focus $path.quick.e
    QuickHint $path
    return
}

# vost::dayquick::previewText --
#   What the quick entry line of a view would make, as shown under it.
# Arguments:
#   path    the view
# Results:
#   The text ("" for an empty line).
proc ::vost::dayquick::previewText {path} {
    variable Priv
    return $Priv($path,preview)
}

# vost::dayquick::Preview --
#   Shows under the quick entry line what it would make, or why it cannot
#   be read, as the user types.
# Arguments:
#   path    the view
#   args    the variable trace's words
# Results:
#   None.
proc ::vost::dayquick::Preview {path args} {
    variable Priv
    if {![info exists Priv($path,quick)] || ![winfo exists $path]} {
        return
    }
    set text $Priv($path,quick)
    if {[string trim $text] eq ""} {
        set Priv($path,preview) ""
    } else {
        set Priv($path,preview) [vost::quickentry::preview $text [vost::dayview::shownDay $path]]
    }
    return
}

# vost::dayquick::QuickHint --
#   Shows the example text of the quick entry line while it is empty.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayquick::QuickHint {path} {
    variable Priv
    set hint $path.quick.hint
    if {$Priv($path,quick) eq "" && [focus] ne "$path.quick.e"} {
        place $hint -in $path.quick.e -x 8 -rely 0.5 -anchor w
    } else {
        place forget $hint
    }
    return
}

# vost::dayquick::QuickAdd --
#   Return in the quick entry line: makes the item the line describes.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayquick::QuickAdd {path} {
    variable Priv
    set text [string trim $Priv($path,quick)]
    if {$text eq ""} {
        return
    }
    if {[vost::quickentry::add $text [vost::dayview::shownDay $path]] ne ""} {
        set Priv($path,quick) ""
    }
    return
}

# vost::dayquick::KeyContext --
#   The Menu key: the menu of mouse button 3 for the selected item, opened
#   over it, or for the timeline when nothing is selected.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::dayquick::KeyContext {path} {
    set which time
    set x [vost::theme::px 80]
    set y [vost::theme::px 10]
    set item [vost::dayview::selection $path]
    if {$item ne ""} {
        lassign [vost::dayview::blockOf $path $item] which x1 y1 x2 y2
        if {$which ne ""} {
            set c $path.$which
            set x [expr {int(($x1 + $x2) / 2 - [$c canvasx 0])}]
            set y [expr {int(($y1 + $y2) / 2 - [$c canvasy 0])}]
        } else {
            set which time
        }
    }
    set c $path.$which
    Context $path $which $x $y [expr {[winfo rootx $c] + $x}] [expr {[winfo rooty $c] + $y}]
    return
}

# vost::dayquick::Context --
#   Button 3: a menu of what can be done with the item under the mouse, or
#   on an empty slot.
# Arguments:
#   path    the view
#   which   notes or time
#   x y     window coordinates
#   X Y     screen coordinates
# Results:
#   None.
proc ::vost::dayquick::Context {path which x y X Y} {
    variable Priv
    set c $path.$which
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    set hit [vost::dayview::hitAt $path $which $cx $cy]
    set m $path.context
    destroy $m
    menu $m -tearoff 0
    if {$hit eq ""} {
        vost::dayview::select $path ""
        set d [vost::dayview::shownDay $path]
        $m add command -label "New Notice" -command [list ::vost::edit::newNotice $d]
        if {$which eq "time"} {
            set minute [expr {max(0, min(1410, int([vost::dayview::minuteAt $path $cy]) / 30 * 30))}]
            $m add command -label "New Appointment at [vost::fmt::time $minute]" \
                -command [list ::vost::edit::newAppointment $d $minute 60]
        } else {
            $m add command -label "New Appointment" \
                -command [list ::vost::edit::newAppointment $d]
        }
        $m add separator
        $m add command -label Paste -command ::vost::quickentry::paste \
            -state [expr {[vost::quickentry::canPaste] ? "normal" : "disabled"}]
    } else {
        set item [lindex $hit 0]
        vost::dayview::select $path $item
        set info [vost::dayview::itemInfo $path $item]
        set ro [expr {[dict get $info readonly] ? "disabled" : "normal"}]
        $m add command -label "Edit Text" -state $ro \
            -command [list ::vost::dayview::editText $path $item]
        $m add command -label "Properties..." \
            -command [list ::vost::itemedit::properties $item]
        menu $m.repeat -tearoff 0
        vost::repeat::fillMenu $m.repeat
        $m add cascade -label Repeat -menu $m.repeat -state $ro
        if {[dict get $info todo]} {
            $m add checkbutton -label Done -state $ro \
                -variable ::vost::dayquick::Priv($path,ctxDone) \
                -command [list ::vost::edit::setDone $item [expr {![dict get $info done]}]]
            set Priv($path,ctxDone) [dict get $info done]
        }
        $m add separator
        $m add command -label Cut -state $ro -command ::vost::edit::cut
        $m add command -label Copy -command ::vost::edit::copy
        $m add command -label Delete -state $ro -command ::vost::edit::delete
        if {[dict get $info index] > 0} {
            $m add separator
            $m add command -label "Hide" -command [list ::vost::edit::hide $item]
        }
    }
    vost::theme::scaleMenu $m
    vost::keyboard::mnemonics $m
    tk_popup $m $X $Y
    return
}
