#!/bin/sh
# Prints the coming days' calendar items on standard output, with early
# warnings, without a display: the calendar's -list for a terminal or a
# login script. Installed beside the program as vost-list.
#   vost-list ?-calendar FILE? ?-list? ?DAYS? ?-from DATE? ?-help?
# The next line restarts the script under tclsh \
exec tclsh "$0" ${1+"$@"}

# Libraries --
#   Where the script library and the calendar package live: VOST_LIBRARY
#   when set, else the installed library beside this script's directory
#   (PREFIX/bin/vost-list and PREFIX/lib/vost/vVERSION, the newest version
#   when there are several), else the same below /usr/local.
# Arguments:
#   none
# Results:
#   The library directory.
proc Libraries {} {
    global env
    if {[info exists env(VOST_LIBRARY)] && $env(VOST_LIBRARY) ne ""} {
        return $env(VOST_LIBRARY)
    }
    set here [file dirname [file normalize [info script]]]
    foreach prefix [list [file dirname $here] /usr/local] {
        set found [glob -nocomplain -types d -directory [file join $prefix lib vost] v*]
        foreach dir [lsort -dictionary -decreasing $found] {
            if {[file exists [file join $dir listfmt.tcl]]} {
                return $dir
            }
        }
    }
    return [file join /usr/local lib vost]
}

# Main --
#   Reads the options, prints the listing and ends with its status.
# Arguments:
#   argList     the command-line arguments
# Results:
#   Does not return: exits 0 after printing, 1 when the calendar cannot be
#   read or the listing cannot be written out, 2 for wrong options.
proc Main {argList} {
    global env
    set lib [Libraries]
    set ::auto_path [linsert $::auto_path 0 $lib [file join $lib vost-pkg]]
    # Where the package is expected to be, it is found without a search of
    # every folder on the path (the system's hold many packages).
    set dirs [list [file join $lib vost-pkg]]
    if {[info exists env(TCLLIBPATH)] && [string is list $env(TCLLIBPATH)]} {
        lappend dirs {*}$env(TCLLIBPATH)
    }
    foreach dir $dirs {
        if {[file isfile [file join $dir pkgIndex.tcl]]} {
            catch {source [file join $dir pkgIndex.tcl]}
        }
    }
    # The three files of the script library a listing uses are read at
    # once, which spares reading the index of every folder on the path at
    # the first call; anything else still loads on demand.
    foreach name {cmdline.tcl format.tcl listfmt.tcl} {
        set path [file join $lib $name]
        if {[file isfile $path]} {
            uplevel #0 [list source $path]
        }
    }
    # A listing needs only the core of the package, without the libraries
    # of iCalendar exchange, notifications and sync.
    if {[catch {package require vost::core}] && [catch {package require vost} msg]} {
        puts stderr "vost-list: cannot load the calendar package: $msg"
        exit 1
    }
    # Nothing here changes a calendar, but the package announces changes to
    # a command of this name.
    proc ::trigger {args} {
        return
    }
    if {[catch {vost::cmdline::parse $argList} opts]} {
        puts stderr "vost-list: $opts"
        puts -nonewline stderr [vost::cmdline::usage vost-list]
        exit 2
    }
    if {[dict get $opts help]} {
        puts -nonewline [vost::cmdline::usage vost-list]
        exit 0
    }
    if {[llength [dict get $opts import]]} {
        puts stderr "vost-list: cannot import \"[lindex [dict get $opts import] 0]\": importing is done by vost, with its windows"
        exit 2
    }
    set rest [dict get $opts rest]
    if {[llength $rest] > 1 || ([llength $rest] == 1 && ![regexp {^[0-9]+$} [lindex $rest 0]])} {
        puts stderr "vost-list: unexpected argument \"[lindex $rest end]\""
        puts -nonewline stderr [vost::cmdline::usage vost-list]
        exit 2
    }
    if {[llength $rest] == 1} {
        if {[catch {vost::cmdline::Days [lindex $rest 0]} days]} {
            puts stderr "vost-list: $days"
            exit 2
        }
        dict set opts days $days
    }
    if {![info exists env(HOME)]} {
        set env(HOME) /
    }
    set file [dict get $opts calendar]
    if {$file eq ""} {
        if {[info exists env(CALENDAR)] && $env(CALENDAR) ne ""} {
            set file $env(CALENDAR)
        } elseif {$::tcl_platform(platform) eq "unix"} {
            set file [file nativename ~/.calendar]
        } else {
            set file [file nativename ~/vostendar.vtn]
        }
    }
    # The listing goes out a date at a time, in full buffers: looking for
    # the end of every line, as a channel on a terminal does, costs more
    # than the rest of writing it out. What is left goes at the end, where a
    # failure to write it is reported like one on the way.
    fconfigure stdout -buffering full
    if {[catch {vost::cmdline::listMain $file $opts stdout 1} text] ||
            [catch {flush stdout} text]} {
        puts stderr "vost-list: $text"
        exit 1
    }
    exit 0
}

Main $argv
