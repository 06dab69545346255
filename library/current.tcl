# What the user is working on, owned by no window: the selected day, the
# view in front with its selected item, and the last status message. The
# editing commands, the files and the dialogs ask and change these here;
# the windows hear of each change through trigger and follow:
#
#   trigger fire date DAY           the selected day changed
#   trigger fire status TEXT KIND   a message for the status line (KIND is
#                                   info or error)
#   trigger fire state              the calendar file's state changed: opened,
#                                   saved, reread, read-only
#
# The view in front is a namespace with these commands, each taking the
# view's path first: selection, select ITEM, editText ITEM ?ISNEW?, refresh;
# and without a path: editing, finishEditing.

namespace eval ::vost::current {
    namespace export date setDate today moveDays view setView selection select editText \
        redraw editing finishEditing show status statusText

    # Priv --
    #   date        the selected day, "" until first asked or set
    #   view        {namespace path} of the view in front, or ""
    #   status      {text kind} of the last status message
    variable Priv
    array set Priv {
        date {}
        view {}
        status {{} info}
    }
}

# vost::current::date --
#   The selected day.
# Arguments:
#   none
# Results:
#   A day number: vost(startdate), else today, until one is chosen.
proc ::vost::current::date {} {
    variable Priv
    if {$Priv(date) ne ""} {
        return $Priv(date)
    }
    if {[info exists ::vost(startdate)] && [string is integer -strict $::vost(startdate)]} {
        return $::vost(startdate)
    }
    return [::date today]
}

# vost::current::setDate --
#   Selects a day; the windows follow.
# Arguments:
#   d   a day number; it is kept within the dates the calendar knows
# Results:
#   None.
proc ::vost::current::setDate {d} {
    variable Priv
    set d [expr {max([::date first], min([::date last], $d))}]
    set Priv(date) $d
    trigger fire date $d
    return
}

# vost::current::today --
#   Selects today.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::current::today {} {
    setDate [::date today]
    return
}

# vost::current::moveDays --
#   Moves the selected day.
# Arguments:
#   n   days forward (negative: back)
# Results:
#   None.
proc ::vost::current::moveDays {n} {
    setDate [expr {[date] + $n}]
    return
}

# vost::current::setView --
#   Names the view in front.
# Arguments:
#   ns      the view's namespace, or "" for none
#   path    its window
# Results:
#   None.
proc ::vost::current::setView {ns {path {}}} {
    variable Priv
    set Priv(view) [expr {$ns eq "" ? "" : [list $ns $path]}]
    return
}

# vost::current::view --
#   The window of the view in front.
# Arguments:
#   none
# Results:
#   Its path, or "" when there is none (before the main window is built).
proc ::vost::current::view {} {
    variable Priv
    if {$Priv(view) eq "" || ![winfo exists [lindex $Priv(view) 1]]} {
        return ""
    }
    return [lindex $Priv(view) 1]
}

# vost::current::Call --
#   Runs a command of the view in front.
# Arguments:
#   cmd     the command's name in the view's namespace
#   args    its arguments after the path
# Results:
#   The command's result; "" when there is no view.
proc ::vost::current::Call {cmd args} {
    variable Priv
    if {[view] eq ""} {
        return ""
    }
    lassign $Priv(view) ns path
    return [${ns}::$cmd $path {*}$args]
}

# vost::current::selection --
#   The selected item.
# Arguments:
#   none
# Results:
#   Its handle, or "".
proc ::vost::current::selection {} {
    return [Call selection]
}

# vost::current::select --
#   Selects an item in the view in front.
# Arguments:
#   item    its handle, or "" for none
# Results:
#   None.
proc ::vost::current::select {item} {
    Call select $item
    return
}

# vost::current::editText --
#   Opens the editor in place on an item's text.
# Arguments:
#   item    its handle
#   isNew   1 for an item just made: left empty, it is removed again
# Results:
#   1 when the editor opened, else 0.
proc ::vost::current::editText {item {isNew 0}} {
    set r [Call editText $item $isNew]
    return [expr {$r eq "" ? 0 : $r}]
}

# vost::current::redraw --
#   Redraws the view in front now, so that what was just changed can be
#   selected or edited.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::current::redraw {} {
    Call refresh
    return
}

# vost::current::editing --
#   Whether a text is being edited in place.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::current::editing {} {
    variable Priv
    if {$Priv(view) eq ""} {
        return 0
    }
    return [[lindex $Priv(view) 0]::editing]
}

# vost::current::finishEditing --
#   Keeps the text being edited in place, before a save or a reread.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::current::finishEditing {} {
    variable Priv
    if {$Priv(view) ne ""} {
        [lindex $Priv(view) 0]::finishEditing
    }
    return
}

# vost::current::show --
#   Shows an occurrence: its day is selected, the item too when it is still
#   there, and the main window comes to the front.
# Arguments:
#   item    the item's handle, or ""
#   d       the day
# Results:
#   None.
proc ::vost::current::show {item d} {
    setDate $d
    if {[view] ne ""} {
        update idletasks
        if {$item ne "" && [llength [info commands $item]]} {
            catch {redraw}
            catch {select $item}
        }
    }
    if {[winfo exists .]} {
        wm deiconify .
        raise .
    }
    return
}

# vost::current::status --
#   A message for the status line.
# Arguments:
#   text    the message
#   kind    info or error
# Results:
#   None.
proc ::vost::current::status {text {kind info}} {
    variable Priv
    set Priv(status) [list $text $kind]
    trigger fire status $text $kind
    return
}

# vost::current::statusText --
#   The last status message.
# Arguments:
#   none
# Results:
#   The text.
proc ::vost::current::statusText {} {
    variable Priv
    return [lindex $Priv(status) 0]
}
