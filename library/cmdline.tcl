# The calendar's own command-line options: -calendar FILE opens another
# main calendar, -list [DAYS] prints the coming days' items to standard
# output and ends, -from DATE starts that listing on another day, -help
# says how to use them. The windows and the display-free lister read the
# same options.

namespace eval ::vost::cmdline {
    namespace export parse usage listMain

    # Priv --
    #   defaultDays     the days -list covers when no number follows it
    variable Priv
    array set Priv {
        defaultDays 1
    }
}

# vost::cmdline::usage --
#   How to use the options.
# Arguments:
#   program     vost for the program with its windows, vost-list for the
#               display-free lister
# Results:
#   The text, ending in a newline.
proc ::vost::cmdline::usage {{program vost}} {
    variable Priv
    set days $Priv(defaultDays)
    if {$program eq "vost-list"} {
        return "Usage: vost-list ?-calendar FILE? ?-list? ?DAYS? ?-from DATE?

Prints the calendar's items of the coming DAYS days (default $days:
today), with early warnings, on standard output. Needs no display.
  -calendar FILE  read FILE instead of the file named by CALENDAR
                  (or ~/.calendar)
  -from DATE      start on DATE (such as \"24 Dec 2025\") instead of today
  -help           print this text
"
    }
    return "Usage: vost ?script? ?options?

Options of the calendar:
  -calendar FILE  open FILE as the main calendar instead of the file
                  named by CALENDAR (or ~/.calendar)
  -list ?DAYS?    print the items of the coming DAYS days (default $days:
                  today), with early warnings, and exit
  -from DATE      start that listing on DATE (such as \"24 Dec 2025\")
                  instead of today
  -import FILE    import the entries of the iCalendar file FILE into the
                  main calendar once the window is open (as does a FILE
                  ending in .ics, .ical or .ifb given as an argument)
  -help           print this text and exit

Tk reads its own options (-display, -geometry, -name, ...) first. A
script file is run once the windows are open, and only when it is the
first argument. Without a display, vost-list prints the listing.
"
}

# vost::cmdline::parse --
#   Reads the calendar's options from an argument list.
# Arguments:
#   argList     the arguments, as in argv
# Results:
#   A dict: calendar (a file name or ""), list (1 or 0), days, from (a day
#   number or ""), help (1 or 0), import (the iCalendar files to import:
#   those of -import and the other arguments that name such a file by its
#   ending), rest (the arguments that are no options of the calendar, in
#   order). An error with a message that names the argument when an option
#   is misused.
proc ::vost::cmdline::parse {argList} {
    variable Priv
    set result [dict create calendar "" list 0 days $Priv(defaultDays) \
        from "" help 0 import {} rest {}]
    set n [llength $argList]
    for {set i 0} {$i < $n} {incr i} {
        set arg [lindex $argList $i]
        switch -- $arg {
            -calendar {
                if {$i + 1 >= $n || [lindex $argList $i+1] eq ""} {
                    return -code error "option -calendar needs a file name"
                }
                dict set result calendar [lindex $argList [incr i]]
            }
            -list {
                dict set result list 1
                set next [lindex $argList $i+1]
                if {$i + 1 < $n && [regexp {^[0-9]+$} $next]} {
                    dict set result days [Days $next]
                    incr i
                }
            }
            -from {
                if {$i + 1 >= $n} {
                    return -code error "option -from needs a date"
                }
                set text [lindex $argList [incr i]]
                set d [vost::fmt::parseDate $text]
                if {$d eq ""} {
                    return -code error "option -from: \"$text\" is no date"
                }
                dict set result from $d
            }
            -import {
                if {$i + 1 >= $n || [lindex $argList $i+1] eq ""} {
                    return -code error "option -import needs a file name"
                }
                dict lappend result import [lindex $argList [incr i]]
            }
            -help - --help - -? {
                dict set result help 1
            }
            default {
                if {[string match -* $arg] && ![string is double -strict $arg]} {
                    return -code error "unknown option \"$arg\""
                }
                if {[isCalendarExchangeFile $arg]} {
                    dict lappend result import $arg
                } else {
                    dict lappend result rest $arg
                }
            }
        }
    }
    return $result
}

# vost::cmdline::Days --
#   The number after -list, checked.
# Arguments:
#   text    digits
# Results:
#   The number of days, 1 to 3660; an error otherwise.
proc ::vost::cmdline::Days {text} {
    scan $text %d days
    if {$days < 1 || $days > 3660} {
        return -code error "option -list: the number of days must lie between 1 and 3660"
    }
    return $days
}

# vost::cmdline::listMain --
#   The listing that -list prints: the main calendar's items from the
#   first day on, for the days asked for, with early warnings.
# Arguments:
#   file        the main calendar file
#   opts        the options as vost::cmdline::parse returns them
#   chan        a channel to write the listing to as it goes, a date at a
#               time; "" to have it returned
#   keep        1 to leave the calendar open afterwards, for a caller that
#               ends the process next (closing tens of thousands of items
#               would only delay the exit); 0 to close it
# Results:
#   The text to print, or "" when it went to chan. An error with the
#   reason when the calendar cannot be read (then nothing is written).
proc ::vost::cmdline::listMain {file opts {chan ""} {keep 0}} {
    set start [dict get $opts from]
    if {$start eq ""} {
        set start [::date today]
    }
    set finish [expr {min($start + [dict get $opts days] - 1, [::date last])}]
    set cal ::vost::cmdline::listCal
    if {[catch {::calendar $cal $file} msg]} {
        return -code error "cannot read the calendar $file: [string trimright $msg \n]"
    }
    if {$chan eq ""} {
        set code [catch {vost::listfmt::plainText $cal $start $finish} text opts]
    } else {
        set code [catch {vost::listfmt::printText $cal $start $finish $chan} text opts]
    }
    if {!$keep} {
        catch {$cal delete}
    }
    if {$code} {
        return -options $opts $text
    }
    return $text
}

# vost::cmdline::isCalendarExchangeFile --
#   Whether an argument names an iCalendar file, by its ending, as a file
#   manager hands one over.
# Arguments:
#   arg     the argument
# Results:
#   1 or 0.
proc ::vost::cmdline::isCalendarExchangeFile {arg} {
    return [expr {[string tolower [file extension $arg]] in {.ics .ical .ifb}}]
}

# vost::cmdline::CheckWindows --
#   What the program with windows refuses beyond vost::cmdline::parse: Tk has
#   already taken a script named first out of the arguments, so any word
#   left over is a script (or something else) that would never run; and
#   -from only shapes the listing of -list. (The lister accepts the days
#   alone and always lists, so it has neither rule.)
# Arguments:
#   opts    the options as vost::cmdline::parse returns them
# Results:
#   None. An error with a message that names the argument.
proc ::vost::cmdline::CheckWindows {opts} {
    set rest [dict get $opts rest]
    if {[llength $rest]} {
        return -code error "unexpected argument \"[lindex $rest 0]\" (a script file must be the first argument)"
    }
    if {[dict get $opts from] ne "" && ![dict get $opts list] && ![dict get $opts help]} {
        return -code error "option -from needs -list"
    }
    return
}

# vost::cmdline::handle --
#   Carries out the options that end the program before any window opens
#   (-help, -list) and applies -calendar. Called by the windows' start-up.
# Arguments:
#   argList     the arguments, as in argv
# Results:
#   The options as vost::cmdline::parse returns them. Ends the program after
#   printing for -help and -list, and with status 2 after an error in the
#   options (an unknown option, a misused one, a word that is no option,
#   -from without -list).
proc ::vost::cmdline::handle {argList} {
    global vost
    if {[catch {parse $argList} opts] || [catch {CheckWindows $opts} msg]} {
        if {[info exists msg]} {
            set opts $msg
        }
        puts stderr "vost: $opts"
        puts -nonewline stderr [usage]
        exit 2
    }
    if {[dict get $opts help]} {
        puts -nonewline [usage]
        flush stdout
        exit 0
    }
    if {[dict get $opts calendar] ne ""} {
        set vost(calendar) [dict get $opts calendar]
    }
    if {[dict get $opts list]} {
        # In full buffers, as the lister writes it (vost-list.tcl).
        fconfigure stdout -translation auto -buffering full
        if {[catch {listMain $vost(calendar) $opts stdout 1} text] ||
                [catch {flush stdout} text]} {
            puts stderr "vost: $text"
            exit 1
        }
        exit 0
    }
    return $opts
}
