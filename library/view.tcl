# What every window that shows calendar data needs: it hears of changes
# through trigger, redraws once when the event loop is idle however many
# changes came, and stops listening when it is destroyed.
#
#   vost::view::watch PATH REDRAW ?-events LIST? ?-hear CMD? ?-forget CMD?
#           ?-whenshown BOOLEAN?
#       PATH hears of the events (by default every change of the calendar:
#       flush add change text delete option). Each one first goes to CMD of
#       -hear, with the event and its arguments appended (a view forgets a
#       deleted item there); then REDRAW, a command prefix, is run once at
#       idle time. When PATH is destroyed the listeners go, a pending
#       redraw is cancelled and the -forget CMD runs.
#   vost::view::schedule PATH
#       Asks for a redraw at idle time (a resize, a changed setting).
#       With -whenshown 1, a window that is not mapped then (a view behind
#       another) redraws when it is mapped again instead.
#   vost::view::drawn PATH
#       PATH has just drawn itself afresh: a redraw put off is not due.
#   vost::view::pending PATH
#       1 while a redraw is asked for and has not run.
#   vost::view::forget PATH
#       What destroying PATH does, without destroying it.
#   vost::view::generation
#       A number that moves on with every change of the calendar (and of
#       the calendars shown): what a window worked out from the calendar
#       holds while the number stays the same.
#
# What scripts and tests may ask the windows. Nothing outside a module
# reads its Priv array; these commands are the windows' public face:
#   vost::current     date, setDate, view, selection, select, editText,
#                     editing, status, statusText
#   vost::dayview     itemsShown, itemInfo, blockOf, yOfTime, shownDay,
#                     layoutOf, metric (gutter, snap, noteRowH, rowH)
#   vost::tooltip     shown (the text of the tooltip up), hide, setDelay
#   vost::daypointer  editor (the text widget of the editor in place)
#   vost::dayquick    entryText, focusEntry
#   vost::monthgrid   selected, marks, slotOf, dateOf
#   vost::agendaview  timeWidth (the width of its column of times)
#   vost::dialog      current, text, answer (the open question box)
#   vost::mergedlg    current, shown, choose, answer
#   vost::itemedit, vost::printdlg, vost::rangedlg, vost::repeat, vost::prefs
#                     field NAME ?VALUE?: a field of the open dialog, read
#                     or set as typing into it would
#   vost::search      query;  vost::help  findText
#   vost::reminder    window, setSnooze;  vost::alarms  pending, given,
#                     reset, stateFile, setClock
#   vost::files       setAutosaveDelay, setExitCommand, choose (the include
#                     chooser);  vost::edit  undoLabel, clearClipboard
#   vost::printdlg    waitForJob;  vost::syncui  field NAME ?VALUE?, found,
#                     searching (the account dialog's calendars, the
#                     process ids of the search that runs)
#   vost::views       current, path, layoutOf (what the view shown draws,
#                     each view's layoutOf, the day view's too)
#   vost::keyboard    occurrence PATH (the day of the selected item's
#                     occurrence that the keys moved to in view PATH)

namespace eval ::vost::view {
    namespace export watch schedule pending forget generation drawn

    # Priv (keyed by "path,field") --
    #   redrawCmd   the command prefix that redraws the window
    #   events      the events it hears
    #   hearCmd     the command that hears each event first, or ""
    #   forgetCmd   the command run once it is gone, or ""
    #   after       the id of the pending redraw, or ""
    #   waitShown   1 when a redraw waits until the window is mapped
    #   deferred    1 when a redraw was put off while the window was not
    #               mapped
    variable Priv
    array set Priv {}
    variable changes {flush add change text delete option}
}

# vost::view::generation --
#   The number of changes announced (see above): trigger counts them
#   before any listener hears of them.
# Arguments:
#   none
# Results:
#   An integer.
proc ::vost::view::generation {} {
    return $::vost::trigger::serial
}

# vost::view::watch --
#   Makes a window hear of changes and redraw itself once per burst.
# Arguments:
#   path    the window
#   redrawCmd   command prefix that redraws it
#   args    -events LIST, -hear CMD, -forget CMD, -whenshown BOOLEAN
# Results:
#   None.
proc ::vost::view::watch {path redrawCmd args} {
    variable Priv
    variable changes
    set opts [dict create -events $changes -hear "" -forget "" -whenshown 0]
    foreach {k v} $args {
        if {![dict exists $opts $k]} {
            return -code error "unknown option \"$k\": must be -events, -hear, -forget or -whenshown"
        }
        dict set opts $k $v
    }
    if {[info exists Priv($path,redrawCmd)]} {
        forget $path
    }
    set Priv($path,redrawCmd) $redrawCmd
    set Priv($path,events) [dict get $opts -events]
    set Priv($path,hearCmd) [dict get $opts -hear]
    set Priv($path,forgetCmd) [dict get $opts -forget]
    set Priv($path,after) ""
    set Priv($path,deferred) 0
    set Priv($path,waitShown) [string is true -strict [dict get $opts -whenshown]]
    foreach event $Priv($path,events) {
        trigger on $event [list ::vost::view::Heard $path]
    }
    bind $path <Destroy> +[list ::vost::view::Destroyed $path %W]
    bind $path <Map> +[list ::vost::view::Mapped $path %W]
    return
}

# vost::view::Heard --
#   Listener: passes the event on to the window's own listener and asks for
#   a redraw.
# Arguments:
#   path    the window
#   args    the event and its arguments
# Results:
#   None.
proc ::vost::view::Heard {path args} {
    variable Priv
    if {![info exists Priv($path,redrawCmd)]} {
        return
    }
    if {$Priv($path,hearCmd) ne ""} {
        uplevel #0 $Priv($path,hearCmd) $args
    }
    schedule $path
    return
}

# vost::view::schedule --
#   Asks for one redraw at idle time.
# Arguments:
#   path    the window
# Results:
#   None.
proc ::vost::view::schedule {path} {
    variable Priv
    if {[info exists Priv($path,after)] && $Priv($path,after) eq ""} {
        set Priv($path,after) [after idle [list ::vost::view::Run $path]]
    }
    return
}

# vost::view::pending --
#   Whether a redraw is asked for.
# Arguments:
#   path    the window
# Results:
#   1 or 0.
proc ::vost::view::pending {path} {
    variable Priv
    return [expr {[info exists Priv($path,after)] && $Priv($path,after) ne ""}]
}

# vost::view::Run --
#   The redraw at idle time.
# Arguments:
#   path    the window
# Results:
#   None.
proc ::vost::view::Run {path} {
    variable Priv
    if {![info exists Priv($path,after)]} {
        return
    }
    set Priv($path,after) ""
    if {![winfo exists $path]} {
        return
    }
    if {$Priv($path,waitShown) && ![winfo ismapped $path]} {
        # A window not shown (a view behind another) redraws once it is
        # shown again.
        set Priv($path,deferred) 1
        return
    }
    set Priv($path,deferred) 0
    uplevel #0 $Priv($path,redrawCmd)
    return
}

# vost::view::Mapped --
#   The window's <Map> binding: a redraw put off while it was not shown
#   is asked for now.
# Arguments:
#   path    the window
#   w       the window mapped
# Results:
#   None.
proc ::vost::view::Mapped {path w} {
    variable Priv
    if {$w eq $path && [info exists Priv($path,deferred)] && $Priv($path,deferred)} {
        set Priv($path,deferred) 0
        schedule $path
    }
    return
}

# vost::view::drawn --
#   Tells that a window has just drawn itself afresh (a view shown again
#   redraws as it is shown), so that a redraw put off is no longer due.
# Arguments:
#   path    the window
# Results:
#   None.
proc ::vost::view::drawn {path} {
    variable Priv
    if {[info exists Priv($path,deferred)]} {
        set Priv($path,deferred) 0
    }
    return
}

# vost::view::Destroyed --
#   The window's <Destroy> binding (which a toplevel also sees for each of
#   its children).
# Arguments:
#   path    the window
#   w       the window destroyed
# Results:
#   None.
proc ::vost::view::Destroyed {path w} {
    if {$w eq $path} {
        forget $path
    }
    return
}

# vost::view::forget --
#   Stops a window's listening and cancels its redraw.
# Arguments:
#   path    the window
# Results:
#   None.
proc ::vost::view::forget {path} {
    variable Priv
    if {![info exists Priv($path,redrawCmd)]} {
        return
    }
    foreach event $Priv($path,events) {
        trigger off $event [list ::vost::view::Heard $path]
    }
    if {$Priv($path,after) ne ""} {
        after cancel $Priv($path,after)
    }
    set cmd $Priv($path,forgetCmd)
    array unset Priv $path,*
    if {$cmd ne ""} {
        uplevel #0 $cmd
    }
    return
}
