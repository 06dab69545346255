# Start-up hooks of the script library and the change notification that the
# calendar's commands call after each change.

# support_init --
#   Called by vost_init once the settings are in place; needs no display.
# Arguments:
#   none
# Results:
#   None.
proc support_init {} {
    return
}

# tk_support_init --
#   Called by vost_tk_init when Tk is present, before the main window opens.
# Arguments:
#   none
# Results:
#   None.
proc tk_support_init {} {
    return
}

# trigger --
#   The change notification: "trigger fire EVENT ?HANDLE?" tells the windows
#   that calendar data changed. Listeners are added with "trigger on EVENT
#   CMD" and removed with "trigger off EVENT CMD"; each is called with the
#   event and the handle appended. Each event but those that change no
#   calendar data (date, status, reminder) moves ::vost::trigger::serial on
#   before any listener hears of it, so that windows can tell whether what
#   they worked out from the calendar still holds.
# Arguments:
#   action    fire, on or off
#   args      the event and a handle (fire), or the event and a command
# Results:
#   None.
proc trigger {action args} {
    variable ::vost::trigger::listeners
    switch -- $action {
        fire {
            set event [lindex $args 0]
            if {$event ni {date status reminder}} {
                incr ::vost::trigger::serial
            }
            if {![info exists listeners($event)]} {
                return
            }
            # Every listener hears of the change even when one of them
            # fails; the first failure is reported afterwards.
            set failure ""
            foreach cmd $listeners($event) {
                if {[catch {uplevel #0 $cmd $args} msg opts] == 1 && $failure eq ""} {
                    set failure [list $msg $opts]
                }
            }
            if {$failure ne ""} {
                return -options [lindex $failure 1] [lindex $failure 0]
            }
        }
        on {
            lassign $args event cmd
            lappend listeners($event) $cmd
        }
        off {
            lassign $args event cmd
            if {[info exists listeners($event)]} {
                set i [lsearch -exact $listeners($event) $cmd]
                if {$i >= 0} {
                    set listeners($event) [lreplace $listeners($event) $i $i]
                }
            }
        }
        default {
            return -code error "unknown trigger action \"$action\": must be fire, on or off"
        }
    }
    return
}

namespace eval ::vost::trigger {
    variable listeners
    array set listeners {}
    variable serial 0
}
