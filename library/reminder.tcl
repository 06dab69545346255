# The reminder window of an alarm: the appointment's text and time, how
# soon it starts, and the buttons Dismiss, Snooze and Show in Calendar. One
# window per occurrence; a later alarm of the same occurrence renews it.

namespace eval ::vost::reminder {
    namespace export listen show refresh remove window

    # Priv --
    #   count       serial number of the last window made
    #   windows     dict: occurrence -> window path
    #   snooze,W    the snooze minutes chosen in window W
    #   tick        the pending update of the "in N minutes" lines, or ""
    #   held        while reminders are open over a window that held a grab:
    #               {window status busy-toplevels}, else ""
    variable Priv
    array set Priv {
        count 0
        windows {}
        tick {}
        listening 0
        held {}
    }
}

# vost::reminder::listen --
#   Makes the reminder windows follow the alarms: "trigger fire reminder
#   show|refresh|remove OCC".
# Arguments:
#   none
# Results:
#   None.
proc ::vost::reminder::listen {} {
    variable Priv
    if {!$Priv(listening)} {
        set Priv(listening) 1
        trigger on reminder ::vost::reminder::OnAlarm
    }
    return
}

# vost::reminder::OnAlarm --
#   Listener of the alarms. A reminder goes to the desktop's notifications
#   where a notification service runs (vost::desknotify), else to a window
#   of its own.
# Arguments:
#   event   reminder
#   action  show, refresh or remove
#   occ     the occurrence
# Results:
#   None.
proc ::vost::reminder::OnAlarm {event action occ} {
    switch -- $action {
        show {
            if {[window $occ] eq "" && [vost::desknotify::show $occ]} {
                return
            }
        }
        refresh {
            vost::desknotify::refresh $occ
        }
        remove {
            vost::desknotify::remove $occ
        }
    }
    $action $occ
    return
}

# vost::reminder::window --
#   The reminder window of an occurrence.
# Arguments:
#   occ     the occurrence (uid, date, start)
# Results:
#   The window's path, or "" when none is open.
proc ::vost::reminder::window {occ} {
    variable Priv
    if {[dict exists $Priv(windows) $occ]} {
        set w [dict get $Priv(windows) $occ]
        if {[winfo exists $w]} {
            return $w
        }
    }
    return ""
}

# vost::reminder::show --
#   Opens (or renews and raises) the reminder of an occurrence, with a beep.
# Arguments:
#   occ     the occurrence; vost::alarms::shown tells what to show
# Results:
#   The window's path.
proc ::vost::reminder::show {occ} {
    variable Priv
    set w [window $occ]
    if {$w eq ""} {
        set w [Make $occ]
    }
    refresh $occ
    TakeGrab
    wm deiconify $w
    raise $w
    catch {wm attributes $w -topmost 1}
    if {[vost::xres::get $w beep 1] ne "0"} {
        bell -displayof $w
    }
    Tick
    return $w
}

# vost::reminder::setSnooze --
#   The minutes a reminder window's Snooze button is set to, as choosing
#   them beside it does.
# Arguments:
#   w       the window
#   minutes the minutes
# Results:
#   None.
proc ::vost::reminder::setSnooze {w minutes} {
    variable Priv
    set Priv(snooze,$w) $minutes
    return
}

# vost::reminder::Make --
#   Builds a reminder window.
# Arguments:
#   occ     the occurrence
# Results:
#   The window's path.
proc ::vost::reminder::Make {occ} {
    variable Priv
    set w .reminder[incr Priv(count)]
    dict set Priv(windows) $occ $w
    toplevel $w -class VostReminder
    wm withdraw $w
    wm iconname $w Reminder
    catch {wm iconbitmap $w [vost::theme::bitmap vost_icon]}
    wm resizable $w 0 0
    set Priv(snooze,$w) 5
    set panel [vost::theme::color panel]
    ttk::frame $w.m -padding {20 16 20 8} -style Panel.TFrame
    ttk::label $w.m.when -style Panel.TLabel \
        -foreground [vost::xres::color $w whenForeground [vost::theme::color accent]] \
        -font [vost::xres::font $w whenFont VostBold]
    ttk::label $w.m.text -style Panel.TLabel -wraplength 360 -justify left \
        -font [vost::xres::font $w textFont VostTitle]
    ttk::label $w.m.time -style Panel.TLabel \
        -foreground [vost::xres::color $w timeForeground [vost::theme::color muted]]
    grid $w.m.when -sticky w
    grid $w.m.text -sticky w -pady {4 4}
    grid $w.m.time -sticky w
    ttk::frame $w.b -padding {20 10 20 14}
    ttk::button $w.b.dismiss -text Dismiss -style Accent.TButton \
        -command [list ::vost::alarms::dismiss $occ]
    ttk::button $w.b.snooze -text Snooze \
        -command [list ::vost::reminder::Snooze $w $occ]
    ttk::combobox $w.b.minutes -values {1 5 10 15 30} -width 3 -state readonly \
        -textvariable ::vost::reminder::Priv(snooze,$w)
    ttk::label $w.b.min -text min
    ttk::button $w.b.showday -text "Show in Calendar" \
        -command [list ::vost::reminder::ShowDay $occ]
    pack $w.b.dismiss -side right -padx {8 0}
    pack $w.b.showday -side right -padx {8 0}
    pack $w.b.snooze $w.b.minutes $w.b.min -side left -padx {0 4}
    pack $w.m -side top -fill both -expand 1
    pack $w.b -side top -fill x
    bind $w <Return> [list $w.b.dismiss invoke]
    bind $w <Escape> [list $w.b.dismiss invoke]
    wm protocol $w WM_DELETE_WINDOW [list $w.b.dismiss invoke]
    bind $w <Destroy> [list ::vost::reminder::Forget $w $occ %W]
    if {[winfo exists .] && [winfo ismapped .]} {
        vost::dialog::Place $w
    } else {
        wm geometry $w +80+80
    }
    return $w
}

# vost::reminder::refresh --
#   Writes what a reminder shows: how soon the appointment starts, its text
#   and its time.
# Arguments:
#   occ     the occurrence
# Results:
#   None.
proc ::vost::reminder::refresh {occ} {
    set w [window $occ]
    set info [vost::alarms::shown $occ]
    if {$w eq "" || $info eq ""} {
        return
    }
    set lines [vost::listfmt::textLines [dict get $info text]]
    if {[llength $lines] > 4} {
        set lines [concat [lrange $lines 0 2] [list "..."]]
    }
    set text [join $lines \n]
    $w.m.when configure -text [vost::fmt::howSoon [dict get $info at] [vost::alarms::now]]
    $w.m.text configure -text $text
    $w.m.time configure -text [vost::alarms::whenText $info]
    wm title $w "Reminder: [lindex $lines 0]"
    return
}

# vost::reminder::remove --
#   Closes the reminder of an occurrence.
# Arguments:
#   occ     the occurrence
# Results:
#   None.
proc ::vost::reminder::remove {occ} {
    variable Priv
    set w [window $occ]
    dict unset Priv(windows) $occ
    if {$w ne ""} {
        destroy $w
    }
    return
}

# vost::reminder::Snooze --
#   The Snooze button.
# Arguments:
#   w       the window
#   occ     the occurrence
# Results:
#   None.
proc ::vost::reminder::Snooze {w occ} {
    variable Priv
    vost::alarms::snooze $occ $Priv(snooze,$w)
    return
}

# vost::reminder::ShowDay --
#   The Show in Calendar button: the main window shows the appointment's
#   day with it selected; the reminder stays.
# Arguments:
#   occ     the occurrence
# Results:
#   None.
proc ::vost::reminder::ShowDay {occ} {
    set info [vost::alarms::shown $occ]
    if {$info eq ""} {
        return
    }
    vost::current::show [dict get $info item] [dict get $info date]
    return
}

# vost::reminder::Tick --
#   Keeps the "in N minutes" lines of the open reminders current.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::reminder::Tick {} {
    variable Priv
    if {$Priv(tick) ne ""} {
        after cancel $Priv(tick)
        set Priv(tick) ""
    }
    if {[dict size $Priv(windows)] == 0} {
        return
    }
    foreach occ [dict keys $Priv(windows)] {
        refresh $occ
    }
    set Priv(tick) [after 20000 ::vost::reminder::Tick]
    return
}

# vost::reminder::Forget --
#   A reminder window was destroyed.
# Arguments:
#   w       the window
#   occ     its occurrence
#   what    the window being destroyed (the binding also sees children)
# Results:
#   None.
proc ::vost::reminder::Forget {w occ what} {
    variable Priv
    if {$what ne $w} {
        return
    }
    if {[dict exists $Priv(windows) $occ] && [dict get $Priv(windows) $occ] eq $w} {
        dict unset Priv(windows) $occ
    }
    unset -nocomplain Priv(snooze,$w)
    if {[dict size $Priv(windows)] == 0} {
        after idle ::vost::reminder::GiveGrabBack
    }
    return
}

# vost::reminder::TakeGrab --
#   A reminder must be usable while another window waits for an answer
#   (a box of the library, or the file chooser, which grabs). The grab is
#   let go while reminders are open; the other windows are made busy in
#   its place, so the waiting window stays the only other one to use.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::reminder::TakeGrab {} {
    variable Priv
    set g [grab current]
    if {$g eq "" || [winfo class [winfo toplevel $g]] eq "VostReminder"} {
        return
    }
    set status [grab status $g]
    grab release $g
    set Priv(held) [list $g $status [vost::dialog::Hold [winfo toplevel $g]]]
    return
}

# vost::reminder::GiveGrabBack --
#   Once the last reminder is closed, the window that held a grab gets it
#   back.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::reminder::GiveGrabBack {} {
    variable Priv
    if {$Priv(held) eq "" || [dict size $Priv(windows)] > 0} {
        return
    }
    lassign $Priv(held) g status busy
    set Priv(held) ""
    vost::dialog::Release $busy
    if {[winfo exists $g] && [winfo viewable $g] && [grab current] eq ""} {
        if {$status eq "global"} {
            catch {grab set -global $g}
        } else {
            catch {grab set $g}
        }
    }
    return
}
