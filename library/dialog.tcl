# Small modal question and message boxes in the calendar's own look. Every
# box is a toplevel whose buttons are named after their answers, so that a
# script (or a test) can answer the open box with vost::dialog::answer.
#
# Every modal window of the library waits through vost::dialog::modal: the
# other windows are made busy (they take no clicks) rather than grabbed, so
# that a reminder that comes up meanwhile can still be used; the wait ends
# when the window is destroyed from outside too; and the focus and any grab
# held before come back afterwards. vost::dialog::transient ties a window to
# its parent only while the parent is on the screen.

namespace eval ::vost::dialog {
    # Priv --
    #   count       serial number of the last box made
    #   stack       the open boxes, innermost last
    #   result,W    the answer chosen in box W
    variable Priv
    array set Priv {
        count 0
        stack {}
    }
}

# vost::dialog::ask --
#   Shows a modal box with a message and a row of buttons and waits for an
#   answer. Escape or closing the box chooses the cancel answer.
# Arguments:
#   parent      the window the box belongs to
#   title       the box's title
#   message     the main question, in bold
#   detail      an explanation under it (may be empty)
#   buttons     a list of {answer label} pairs, from left to right
#   default     the answer of Return (shown as the accent button)
#   cancel      the answer of Escape and of closing the box
#   icon        question, warning, error or info
# Results:
#   The chosen answer.
proc ::vost::dialog::ask {parent title message detail buttons default cancel {icon question}} {
    variable Priv
    set w [Make $parent $title $message $detail $icon]
    set bf $w.b
    foreach pair $buttons {
        lassign $pair answer label
        set style TButton
        if {$answer eq $default} {
            set style Accent.TButton
        }
        ttk::button $bf.$answer -text $label -style $style \
            -command [list set ::vost::dialog::Priv(result,$w) $answer]
        pack $bf.$answer -side left -padx {8 0}
    }
    set Priv(cancel,$w) $cancel
    bind $w <Return> [list ::vost::dialog::PressDefault $w $default]
    bind $w <Escape> [list set ::vost::dialog::Priv(result,$w) $cancel]
    wm protocol $w WM_DELETE_WINDOW [list set ::vost::dialog::Priv(result,$w) $cancel]
    return [Run $w $bf.$default]
}

# vost::dialog::message --
#   Shows a modal box with a message and an OK button.
# Arguments:
#   parent      the window the box belongs to
#   title       the box's title
#   message     the main text, in bold
#   detail      an explanation under it (may be empty)
#   icon        error, warning or info
# Results:
#   None.
proc ::vost::dialog::message {parent title message {detail {}} {icon info}} {
    ask $parent $title $message $detail {{ok OK}} ok ok $icon
    return
}

# vost::dialog::answer --
#   Answers the innermost open box as if its button had been pressed.
# Arguments:
#   answer      the answer (the button's name)
# Results:
#   1 if a box was open and had that button, else 0.
proc ::vost::dialog::answer {answer} {
    variable Priv
    set w [lindex $Priv(stack) end]
    if {$w eq "" || ![winfo exists $w.b.$answer]} {
        return 0
    }
    $w.b.$answer invoke
    return 1
}

# vost::dialog::current --
#   The innermost open box.
# Arguments:
#   none
# Results:
#   The box's path name, or "" when none is open.
proc ::vost::dialog::current {} {
    variable Priv
    return [lindex $Priv(stack) end]
}

# vost::dialog::text --
#   The message and detail shown by a box.
# Arguments:
#   w       a box's path name
# Results:
#   A list: message, detail.
proc ::vost::dialog::text {w} {
    return [list [$w.m.msg cget -text] [$w.m.detail cget -text]]
}

# vost::dialog::Make --
#   Builds the common part of a box: icon, message, detail and an empty
#   button row.
# Arguments:
#   parent, title, message, detail, icon   as for ask
# Results:
#   The box's path name.
proc ::vost::dialog::Make {parent title message detail icon} {
    variable Priv
    set w .dialog[incr Priv(count)]
    toplevel $w -class VostDialog
    wm withdraw $w
    wm title $w $title
    transient $w $parent
    wm resizable $w 0 0
    ttk::frame $w.m -padding {18 16 18 8} -style Panel.TFrame
    set glyph [dict get {question ? warning ! error ! info i} $icon]
    set colour [dict get [list question [vost::theme::color accent] \
        warning [vost::theme::color dirty] error [vost::theme::color error] \
        info [vost::theme::color accent]] $icon]
    canvas $w.m.icon -width 34 -height 34 -background [vost::theme::color panel]
    $w.m.icon create oval 2 2 32 32 -fill $colour -outline $colour
    $w.m.icon create text 17 17 -text $glyph -fill white -font VostTitle
    ttk::label $w.m.msg -text $message -style Panel.TLabel -font VostBold \
        -wraplength 380 -justify left
    ttk::label $w.m.detail -text $detail -style Panel.TLabel \
        -wraplength 380 -justify left
    grid $w.m.icon -row 0 -column 0 -rowspan 2 -sticky n -padx {0 14}
    grid $w.m.msg -row 0 -column 1 -sticky w
    grid $w.m.detail -row 1 -column 1 -sticky w -pady {6 0}
    if {$detail eq ""} {
        grid remove $w.m.detail
    }
    ttk::frame $w.b -padding {18 10 18 14}
    pack $w.m -side top -fill both -expand 1
    pack $w.b -side top -fill x
    # Buttons are packed from the left inside a right-aligned frame.
    return $w
}

# vost::dialog::Run --
#   Shows a box, waits for its answer and removes it.
# Arguments:
#   w       the box
#   focus   the widget that gets the keyboard focus
# Results:
#   The answer.
proc ::vost::dialog::Run {w focus} {
    variable Priv
    set bf $w.b
    set children [pack slaves $bf]
    pack forget {*}$children
    ttk::frame $bf.spacer
    pack $bf.spacer -side left -fill x -expand 1
    foreach b $children {
        pack $b -side left -padx {8 0}
    }
    set Priv(result,$w) ""
    lappend Priv(stack) $w
    Place $w
    wm deiconify $w
    set answer [modal $w ::vost::dialog::Priv(result,$w) $focus [set Priv(cancel,$w)]]
    unset -nocomplain Priv(result,$w) Priv(cancel,$w)
    set i [lsearch -exact $Priv(stack) $w]
    if {$i >= 0} {
        set Priv(stack) [lreplace $Priv(stack) $i $i]
    }
    destroy $w
    return $answer
}

# vost::dialog::modal --
#   Waits until a modal window is answered. The application's other
#   windows take no pointer input meanwhile (reminder windows excepted),
#   the keyboard goes to the window, and a grab is taken only where another
#   window already held one. The wait also ends when the window is
#   destroyed. Afterwards the old focus and grab are restored where their
#   windows still exist.
# Arguments:
#   w       the window, already shown
#   var     the fully qualified variable that the answer is put in; the
#           wait ends when it is set to anything but ""
#   focus   the widget that gets the keyboard focus, or ""
#   gone    the answer when the window is destroyed before an answer
# Results:
#   The answer.
proc ::vost::dialog::modal {w var {focus {}} {gone {}}} {
    variable Priv
    set oldFocus [focus]
    set oldGrab [grab current]
    set oldGlobal [expr {$oldGrab ne "" && [grab status $oldGrab] eq "global"}]
    set held [Hold $w]
    if {$oldGrab ne ""} {
        catch {grab set $w}
    }
    if {$focus eq "" || ![winfo exists $focus]} {
        set focus $w
    }
    catch {focus -force $focus}
    set id [incr Priv(count)]
    set Priv(gone,$id) $gone
    bind $w <Destroy> +[list ::vost::dialog::Gone $w %W $var $id]
    if {![info exists $var] || [set $var] eq ""} {
        while {1} {
            vwait $var
            if {![info exists $var] || [set $var] ne ""} {
                break
            }
        }
    }
    set answer [expr {[info exists $var] ? [set $var] : $gone}]
    unset -nocomplain Priv(gone,$id)
    if {[winfo exists $w]} {
        catch {grab release $w}
    }
    Release $held
    if {$oldGrab ne "" && [winfo exists $oldGrab] && [winfo viewable $oldGrab]} {
        if {$oldGlobal} {
            catch {grab set -global $oldGrab}
        } else {
            catch {grab set $oldGrab}
        }
    }
    if {$oldFocus ne "" && [winfo exists $oldFocus]} {
        catch {focus $oldFocus}
    }
    return $answer
}

# vost::dialog::waitFor --
#   Waits, with every window going on as usual (nothing is held), until a
#   variable holds a value: the end of work that runs beside the windows,
#   such as a sync in the background.
# Arguments:
#   var     the fully qualified variable
#   value   the value that ends the wait
# Results:
#   None.
proc ::vost::dialog::waitFor {var value} {
    while {![info exists $var] || [set $var] ne $value} {
        vwait $var
    }
    return
}

# vost::dialog::Gone --
#   The <Destroy> binding of a modal window: a window destroyed before it
#   was answered gives its answer for that case.
# Arguments:
#   w       the window
#   which   the window destroyed (a toplevel also sees its children)
#   var     the answer's variable
#   id      the wait
# Results:
#   None.
proc ::vost::dialog::Gone {w which var id} {
    variable Priv
    if {$which ne $w || ![info exists Priv(gone,$id)]} {
        return
    }
    if {![info exists $var] || [set $var] eq ""} {
        set gone $Priv(gone,$id)
        # An empty answer would not end the wait.
        set $var [expr {$gone eq "" ? "\0" : $gone}]
    }
    return
}

# vost::dialog::Hold --
#   Makes the application's toplevels take no pointer input, except a
#   modal window, the reminders and those already busy. The last focus of
#   each goes to its busy window, so that the keyboard does not reach a
#   window raised with the mouse.
# Arguments:
#   w       the modal window
# Results:
#   The toplevels made busy.
proc ::vost::dialog::Hold {w} {
    set held {}
    foreach t [concat . [winfo children .]] {
        if {$t eq $w || ![winfo exists $t] || [winfo toplevel $t] ne $t
                || [winfo class $t] in {VostReminder Busy}
                || ![winfo ismapped $t]} {
            continue
        }
        if {[catch {tk busy status $t} busy] || $busy} {
            continue
        }
        if {![catch {tk busy hold $t -cursor left_ptr}]} {
            lappend held $t
            catch {focus [lindex [lsearch -inline -all [winfo children $t] *_Busy] 0]}
        }
    }
    return $held
}

# vost::dialog::Release --
#   Gives pointer input back to the toplevels that Hold made busy.
# Arguments:
#   held    the list Hold gave
# Results:
#   None.
proc ::vost::dialog::Release {held} {
    foreach t $held {
        if {[winfo exists $t]} {
            catch {tk busy forget $t}
        }
    }
    return
}

# vost::dialog::Field --
#   Reads or sets a field of a dialog, by the name its module gives it: the
#   common part of the modules' "field" commands.
# Arguments:
#   var     the fully qualified array that holds the fields
#   names   the names of the fields there are
#   name    the field
#   args    a new value, to set it
#   key     the array element that holds the field ("" for the name)
# Results:
#   The field's value; an error for a name that is no field.
proc ::vost::dialog::Field {var names name args} {
    if {$name ni $names} {
        return -code error "unknown field \"$name\": must be [join $names {, }]"
    }
    upvar #0 $var fields
    if {[llength $args] > 1} {
        return -code error "wrong # args: should be \"field name ?value?\""
    }
    if {[llength $args]} {
        set fields($name) [lindex $args 0]
    }
    return $fields($name)
}

# vost::dialog::transient --
#   Ties a window to its parent's toplevel, as a dialog of it, when that
#   toplevel is on the screen; a dialog of an iconified or withdrawn window
#   stands on its own.
# Arguments:
#   w       the window
#   parent  a window of the parent
# Results:
#   1 when it was made transient, else 0.
proc ::vost::dialog::transient {w parent} {
    if {$parent eq "" || ![winfo exists $parent]} {
        return 0
    }
    set top [winfo toplevel $parent]
    if {$top eq $w || ![winfo viewable $top] || [wm state $top] ne "normal"} {
        return 0
    }
    wm transient $w $top
    return 1
}

# vost::dialog::PressDefault --
#   Return in a box: the default answer, unless a button has the focus.
# Arguments:
#   w           the box
#   default     the default answer
# Results:
#   None.
proc ::vost::dialog::PressDefault {w default} {
    set f [focus]
    if {$f ne "" && [winfo class $f] eq "TButton" && [winfo toplevel $f] eq $w} {
        $f invoke
        return
    }
    set ::vost::dialog::Priv(result,$w) $default
    return
}

# vost::dialog::Place --
#   Centres a box over its parent (or the screen).
# Arguments:
#   w       the box
# Results:
#   None.
proc ::vost::dialog::Place {w} {
    update idletasks
    set parent [winfo toplevel [winfo parent $w]]
    set rw [winfo reqwidth $w]
    set rh [winfo reqheight $w]
    if {[winfo ismapped $parent]} {
        set x [expr {[winfo rootx $parent] + ([winfo width $parent] - $rw) / 2}]
        set y [expr {[winfo rooty $parent] + ([winfo height $parent] - $rh) / 3}]
    } else {
        set x [expr {([winfo screenwidth $w] - $rw) / 2}]
        set y [expr {([winfo screenheight $w] - $rh) / 3}]
    }
    wm geometry $w +[expr {max($x, 0)}]+[expr {max($y, 0)}]
    return
}
