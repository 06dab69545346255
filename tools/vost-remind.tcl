#!/bin/sh
# The reminder service: gives the main calendar's alarms while the
# calendar's windows are closed, through the desktop's notification
# service, and rereads the calendar when it changes. It never writes the
# calendar. It shares the record of alarms given with the windows, and
# stays silent while they run, so that no alarm comes twice. Installed
# beside the program as vost-remind, started at login by its systemd user
# unit.
#   vost-remind ?-calendar FILE? ?-once? ?-help?
# The next line restarts the script under tclsh \
exec tclsh "$0" ${1+"$@"}

namespace eval ::vost::remind {
    # Priv --
    #   program     the calendar program beside this script, for Show in
    #               Calendar
    variable Priv
    array set Priv {
        program {}
    }
}

# vost::remind::Libraries --
#   Where the script library and the calendar package live: VOST_LIBRARY
#   when set, else the installed library beside this script's directory
#   (PREFIX/bin/vost-remind and PREFIX/lib/vost/vVERSION, the newest
#   version when there are several), else the same below /usr/local.
# Arguments:
#   none
# Results:
#   The library directory.
proc ::vost::remind::Libraries {} {
    global env
    if {[info exists env(VOST_LIBRARY)] && $env(VOST_LIBRARY) ne ""} {
        return $env(VOST_LIBRARY)
    }
    set here [file dirname [file normalize [info script]]]
    foreach prefix [list [file dirname $here] /usr/local] {
        set found [glob -nocomplain -types d -directory [file join $prefix lib vost] v*]
        foreach dir [lsort -dictionary -decreasing $found] {
            if {[file exists [file join $dir alarms.tcl]]} {
                return $dir
            }
        }
    }
    return [file join /usr/local lib vost]
}

# vost::remind::usage --
#   How to use the options.
# Arguments:
#   none
# Results:
#   The text, ending in a newline.
proc ::vost::remind::usage {} {
    return "Usage: vost-remind ?-calendar FILE? ?-once?

Gives the alarms of the calendar's appointments through the desktop's
notifications while the calendar's windows are closed, and reads the
calendar again when it changes. Never writes the calendar.
  -calendar FILE  the calendar FILE instead of the file named by CALENDAR
                  (or ~/.calendar)
  -once           give the alarms due now and end, instead of running on
  -help           print this text
"
}

# vost::remind::parse --
#   Reads the options.
# Arguments:
#   argList     the arguments
# Results:
#   A dict: calendar (a file or ""), once, help. An error that names the
#   argument when one is wrong.
proc ::vost::remind::parse {argList} {
    set opts [dict create calendar "" once 0 help 0]
    for {set i 0} {$i < [llength $argList]} {incr i} {
        set arg [lindex $argList $i]
        switch -- $arg {
            -calendar {
                if {$i + 1 >= [llength $argList] || [lindex $argList $i+1] eq ""} {
                    return -code error "option -calendar needs a file name"
                }
                dict set opts calendar [lindex $argList [incr i]]
            }
            -once {
                dict set opts once 1
            }
            -help - --help - -? {
                dict set opts help 1
            }
            default {
                if {[string match -* $arg]} {
                    return -code error "unknown option \"$arg\""
                }
                return -code error "unexpected argument \"$arg\""
            }
        }
    }
    return $opts
}

# vost::remind::start --
#   Opens the calendar for reading and starts giving its alarms, sharing
#   the seat with the windows.
# Arguments:
#   file    the main calendar file
# Results:
#   "" when it runs, else why the calendar cannot be read.
proc ::vost::remind::start {file} {
    variable Priv
    set msg [vost::files::openMain $file read]
    if {$msg ne ""} {
        return $msg
    }
    trigger on reminder ::vost::remind::OnReminder
    trigger on status ::vost::remind::OnStatus
    vost::desknotify::setShowCmd ::vost::remind::ShowInCalendar
    vost::alarms::setSeat shared
    vost::alarms::start
    return ""
}

# vost::remind::OnReminder --
#   A reminder of the alarms: to the desktop's notifications, or, while no
#   notification service runs, as a line on standard output (which the
#   user's service manager keeps in its log).
# Arguments:
#   event   reminder
#   action  show, refresh or remove
#   occ     the occurrence
# Results:
#   None.
proc ::vost::remind::OnReminder {event action occ} {
    switch -- $action {
        show {
            if {![vost::desknotify::show $occ]} {
                set info [vost::alarms::shown $occ]
                if {$info ne ""} {
                    puts "[vost::fmt::date [dict get $info date] daymonth],\
                        [vost::fmt::timeRange [dict get $info start] [dict get $info length]]:\
                        [lindex [split [dict get $info text] \n] 0]"
                    flush stdout
                }
            }
        }
        refresh {
            vost::desknotify::refresh $occ
        }
        remove {
            vost::desknotify::remove $occ
        }
    }
    return
}

# vost::remind::OnStatus --
#   Status messages of the library: errors go to standard error.
proc ::vost::remind::OnStatus {event text kind} {
    if {$kind eq "error"} {
        puts stderr "vost-remind: $text"
    }
    return
}

# vost::remind::ShowInCalendar --
#   Show in Calendar: starts the calendar's windows on the main calendar.
# Arguments:
#   item, day   the appointment and its day (the windows open on today)
# Results:
#   None.
proc ::vost::remind::ShowInCalendar {item day} {
    variable Priv
    if {$Priv(program) ne ""} {
        catch {exec $Priv(program) -calendar [vost::files::mainFile] >/dev/null 2>@1 &}
    }
    return
}

# vost::remind::Main --
#   Reads the options and runs the service (or one check, with -once).
# Arguments:
#   argList     the command-line arguments
# Results:
#   Does not return: exits 0 (after -once or -help), 1 when the calendar
#   cannot be read, 2 for wrong options; runs on otherwise.
proc ::vost::remind::Main {argList} {
    variable Priv
    global env
    set lib [Libraries]
    set ::auto_path [linsert $::auto_path 0 $lib [file join $lib vost-pkg]]
    if {[catch {parse $argList} opts]} {
        puts stderr "vost-remind: $opts"
        puts -nonewline stderr [usage]
        exit 2
    }
    if {[dict get $opts help]} {
        puts -nonewline [usage]
        exit 0
    }
    if {[catch {package require vost} msg]} {
        puts stderr "vost-remind: cannot load the calendar package: $msg"
        exit 1
    }
    if {![info exists env(HOME)]} {
        set env(HOME) /
    }
    set program [file join [file dirname [file normalize [info script]]] vost]
    if {[file executable $program]} {
        set Priv(program) $program
    }
    set file [dict get $opts calendar]
    if {$file eq ""} {
        if {[info exists env(CALENDAR)] && $env(CALENDAR) ne ""} {
            set file $env(CALENDAR)
        } else {
            set file [file nativename ~/.calendar]
        }
    }
    set msg [start $file]
    if {$msg ne ""} {
        puts stderr "vost-remind: cannot read the calendar [file nativename $file]: $msg"
        exit 1
    }
    if {[dict get $opts once]} {
        exit 0
    }
    vwait forever
}

if {[info exists argv0] && [file normalize $argv0] eq [file normalize [info script]]} {
    ::vost::remind::Main $argv
}
