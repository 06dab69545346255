# A private session bus with a stand-in notification service
# (fake_notifications.py) for tests of reminders on the desktop. Source it
# after testlib.tcl; the bus and the service stop when the file exits.

# fakeNotifications::start --
#   Starts a bus and the service on it, and points DBUS_SESSION_BUS_ADDRESS
#   at the bus.
# Arguments:
#   dir     a directory for the service's log
# Results:
#   None; an error when either does not start within ten seconds.
namespace eval fakeNotifications {
    variable bus ""
    variable service ""
    variable log ""
}

proc fakeNotifications::start {dir} {
    variable bus
    variable service
    variable log
    global env
    set log [file join $dir notifications.log]
    file delete $log
    # The children run without the sanitizers' preloaded runtimes.
    set bus [open "|env -u LD_PRELOAD dbus-daemon --session --nofork --print-address=1" r]
    set address [gets $bus]
    if {$address eq ""} {
        error "the test bus did not start"
    }
    set env(DBUS_SESSION_BUS_ADDRESS) $address
    set service [exec env -u LD_PRELOAD /usr/bin/python3 [file join $env(VOST_SOURCE) tests fake_notifications.py] \
                     $log >@stdout 2>@stderr &]
    for {set i 0} {$i < 200} {incr i} {
        if {[file exists $log] && [llength [calls]] > 0} {
            return
        }
        after 50
    }
    error "the stand-in notification service did not start"
}

# fakeNotifications::stop --
#   Ends the service and the bus.
proc fakeNotifications::stop {} {
    variable bus
    variable service
    if {$service ne ""} {
        catch {exec kill $service}
        set service ""
    }
    if {$bus ne ""} {
        catch {exec kill [pid $bus]}
        catch {close $bus}
        set bus ""
    }
    return
}

# fakeNotifications::calls --
#   What the service was asked, oldest first.
# Results:
#   A list of dicts, one per call ("call" names it; Notify also has id,
#   app, icon, summary, body, actions, urgency, desktop-entry, timeout).
proc fakeNotifications::calls {} {
    variable log
    if {![file exists $log]} {
        return {}
    }
    set f [open $log]
    fconfigure $f -encoding utf-8
    set out {}
    foreach line [split [read $f] \n] {
        if {$line ne ""} {
            lappend out [JsonObject $line]
        }
    }
    close $f
    return $out
}

# fakeNotifications::notified --
#   The Notify calls alone.
proc fakeNotifications::notified {} {
    set out {}
    foreach c [calls] {
        if {[dict get $c call] eq "Notify"} {
            lappend out $c
        }
    }
    return $out
}

# fakeNotifications::press --
#   Acts as the user on a notification: presses the button KEY, or
#   dismisses it when KEY is "".
proc fakeNotifications::press {id key} {
    set dest [list --session --dest=org.freedesktop.Notifications --type=method_call \
                  /org/freedesktop/Notifications]
    if {$key eq ""} {
        exec env -u LD_PRELOAD dbus-send {*}$dest org.vost.TestNotifications.Dismiss uint32:$id
    } else {
        exec env -u LD_PRELOAD dbus-send {*}$dest org.vost.TestNotifications.Invoke uint32:$id string:$key
    }
    return
}

# fakeNotifications::JsonObject --
#   Reads one flat JSON object of strings, numbers and arrays of strings,
#   as the service writes them.
proc fakeNotifications::JsonObject {text} {
    set result {}
    set re {"((?:[^"\\]|\\.)*)"\s*:\s*("(?:[^"\\]|\\.)*"|-?[0-9]+|\[[^\]]*\])}
    foreach {- key value} [regexp -all -inline $re $text] {
        if {[string index $value 0] eq "\""} {
            set value [Unquote [string range $value 1 end-1]]
        } elseif {[string index $value 0] eq "\["} {
            set items {}
            foreach {- s} [regexp -all -inline {"((?:[^"\\]|\\.)*)"} $value] {
                lappend items [Unquote $s]
            }
            set value $items
        }
        dict set result $key $value
    }
    return $result
}

proc fakeNotifications::Unquote {s} {
    return [subst -nocommands -novariables [string map {\\/ /} $s]]
}
