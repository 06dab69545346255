# Reminders on the desktop: where the desktop runs a notification service
# (vost_notify), an alarm's reminder is a notification of the desktop with
# the buttons Show in Calendar, Snooze and Dismiss, in place of the
# program's own reminder window. Without a service, or when it stops
# answering, the reminder window comes instead.

namespace eval ::vost::desknotify {
    namespace export show refresh remove enabled setShowCmd

    # Priv --
    #   ids         dict: occurrence -> the id of its notification
    #   texts       dict: occurrence -> {summary body} last sent
    #   handler     1 once the notification handler is set
    #   snooze      the minutes Snooze puts a reminder off
    #   showCmd     command prefix for Show in Calendar, called with the
    #               item and the date; "" for the main window
    variable Priv
    array set Priv {
        ids {}
        texts {}
        handler 0
        snooze 5
        showCmd {}
    }
}

# vost::desknotify::setShowCmd --
#   What Show in Calendar does (the reminder service, which has no window,
#   starts the calendar's windows instead).
# Arguments:
#   cmd     a command prefix, called with the item and the date; "" to
#           show them in the main window
# Results:
#   None.
proc ::vost::desknotify::setShowCmd {cmd} {
    variable Priv
    set Priv(showCmd) $cmd
    return
}

# vost::desknotify::enabled --
#   Whether reminders go to the desktop: a notification service answers.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::desknotify::enabled {} {
    if {[info commands ::vost_notify] eq ""} {
        return 0
    }
    return [vost_notify available]
}

# vost::desknotify::show --
#   Shows the reminder of an occurrence as a desktop notification (a later
#   alarm of the same occurrence renews it).
# Arguments:
#   occ     the occurrence; vost::alarms::shown tells what to show
# Results:
#   1 when the desktop shows it, 0 when it cannot (no service, or the
#   service failed): the caller then shows its own window.
proc ::vost::desknotify::show {occ} {
    variable Priv
    if {![enabled]} {
        return 0
    }
    set texts [Texts $occ]
    if {$texts eq ""} {
        return 0
    }
    return [Send $occ $texts]
}

# vost::desknotify::refresh --
#   Renews the notification of an occurrence when what it says changed
#   (the appointment was edited while the reminder is up).
# Arguments:
#   occ     the occurrence
# Results:
#   None.
proc ::vost::desknotify::refresh {occ} {
    variable Priv
    if {![dict exists $Priv(ids) $occ]} {
        return
    }
    set texts [Texts $occ]
    if {$texts ne "" && $texts ne [dict get $Priv(texts) $occ]} {
        Send $occ $texts
    }
    return
}

# vost::desknotify::remove --
#   Withdraws the notification of an occurrence.
# Arguments:
#   occ     the occurrence
# Results:
#   1 when it had one, else 0.
proc ::vost::desknotify::remove {occ} {
    variable Priv
    if {![dict exists $Priv(ids) $occ]} {
        return 0
    }
    set id [dict get $Priv(ids) $occ]
    dict unset Priv(ids) $occ
    dict unset Priv(texts) $occ
    catch {vost_notify close $id}
    return 1
}

# vost::desknotify::Send --
#   Sends (or replaces) the notification of an occurrence.
# Arguments:
#   occ     the occurrence
#   texts   its summary and body
# Results:
#   1 when sent, else 0.
proc ::vost::desknotify::Send {occ texts} {
    variable Priv
    if {!$Priv(handler)} {
        vost_notify handler ::vost::desknotify::OnEvent
        set Priv(handler) 1
    }
    set replaces 0
    if {[dict exists $Priv(ids) $occ]} {
        set replaces [dict get $Priv(ids) $occ]
    }
    lassign $texts summary body
    set actions [list default "Show in Calendar" snooze "Snooze $Priv(snooze) Minutes" \
                     dismiss "Dismiss"]
    if {[catch {vost_notify send $summary $body -actions $actions -timeout 0 \
                    -urgent 1 -replaces $replaces} id]} {
        dict unset Priv(ids) $occ
        dict unset Priv(texts) $occ
        return 0
    }
    dict set Priv(ids) $occ $id
    dict set Priv(texts) $occ $texts
    return 1
}

# vost::desknotify::Texts --
#   What the notification of an occurrence says: the appointment's first
#   line as the summary; its day and time (with the calendar it comes from
#   when that is an included one), its location and the next lines of its
#   text as the body. (No "in 15 minutes": a notification does not change
#   as time passes.)
# Arguments:
#   occ     the occurrence
# Results:
#   {summary body}, or "" when no reminder of it is shown.
proc ::vost::desknotify::Texts {occ} {
    set info [vost::alarms::shown $occ]
    if {$info eq ""} {
        return ""
    }
    set lines [vost::listfmt::textLines [dict get $info text]]
    set summary [lindex $lines 0]
    if {$summary eq ""} {
        set summary "(no text)"
    }
    set body [vost::alarms::whenText $info]
    if {![catch {[dict get $info item] location} where] && $where ne ""} {
        append body "\n$where"
    }
    if {[llength $lines] > 1} {
        append body "\n" [join [lrange $lines 1 3] \n]
    }
    return [list $summary $body]
}

# vost::desknotify::OnEvent --
#   What the user did with a notification: Show in Calendar brings the
#   main window to the appointment and ends the reminder, Snooze puts it
#   off, Dismiss or closing the notification ends it.
# Arguments:
#   what    action or closed
#   id      the notification
#   detail  the button's key, or why it closed
# Results:
#   None.
proc ::vost::desknotify::OnEvent {what id detail} {
    variable Priv
    set occ ""
    dict for {o i} $Priv(ids) {
        if {$i == $id} {
            set occ $o
        }
    }
    if {$occ eq ""} {
        return
    }
    switch -- $what/$detail {
        action/default {
            # The desktop takes a notification away once it is clicked, so
            # the reminder ends with it.
            set info [vost::alarms::shown $occ]
            dict unset Priv(ids) $occ
            dict unset Priv(texts) $occ
            if {$info eq ""} {
                # Nothing to show.
            } elseif {$Priv(showCmd) ne ""} {
                uplevel #0 $Priv(showCmd) [list [dict get $info item] [dict get $info date]]
            } else {
                vost::current::show [dict get $info item] [dict get $info date]
                catch {wm deiconify .; raise .}
            }
            vost::alarms::dismiss $occ
        }
        action/snooze {
            dict unset Priv(ids) $occ
            dict unset Priv(texts) $occ
            vost::alarms::snooze $occ $Priv(snooze)
        }
        action/dismiss - closed/2 {
            dict unset Priv(ids) $occ
            dict unset Priv(texts) $occ
            vost::alarms::dismiss $occ
        }
        closed/1 - closed/3 {
            # Expired or withdrawn: the reminder itself stays until the user
            # or the alarms end it.
            dict unset Priv(ids) $occ
            dict unset Priv(texts) $occ
        }
    }
    return
}
