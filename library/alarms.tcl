# Alarms: at each of an appointment's alarm offsets before its start (its
# own alarm list, else the calendar option DefaultAlarms) a reminder window
# comes up with a beep. Alarms of hidden items and of done todo items stay
# silent. The alarms are worked out afresh after every change and reread,
# and each alarm of an occurrence comes at most once: occurrences are known
# by the item's unique identifier, the date and the start, which survive a
# reread. The clock that the alarms read can be replaced (vost::alarms::setClock).
# The alarms given, the reminders still open and the snoozed ones are kept
# in a small state file ($XDG_STATE_HOME/vost/alarms, by default
# ~/.local/state/vost/alarms), so that a restart neither repeats an alarm
# already given nor loses a reminder not yet dismissed. An item still being
# made (its text typed in place) gives no alarm until it is made.
# The reminder windows follow "trigger fire reminder show|refresh|remove OCC".
# When the windows and the reminder service (vost-remind) both run, only
# one of them gives the alarms: the holder of the seat, a file beside the
# state file naming its process. The windows always take the seat; the
# service takes it only while no other live process holds it, and reads
# the state file again when it does, so no alarm comes twice.

namespace eval ::vost::alarms {
    namespace export start check setClock now dismiss snooze pending shown offsets whenText \
        stateFile given reset setSeat

    # Priv --
    #   clockCmd    command prefix that answers the time in seconds
    #   fired       dict: "uid date start offset" -> 1 for each alarm given
    #   shown       dict: "uid date start" -> what its reminder shows
    #   snoozed     dict: "uid date start" -> the second it comes back
    #   timer       the pending check, or ""
    #   pending     1 while a check is scheduled for idle time
    #   grace       seconds after an appointment's start in which its alarms
    #               still come (a computer woken from sleep, a late timer)
    #   maxWait     the longest wait between two checks, in milliseconds
    #   started     1 once vost::alarms::start has run
    #   reopen      dict: "uid date start" -> offset, for reminders open when
    #               the program last ended; they come back at the first check
    #   saved       the text last written to the state file
    #   saveError   1 once a failed write of the state file was reported
    #   seat        own (the windows: always give the alarms) or shared (the
    #               reminder service: only while no other process holds the
    #               seat)
    #   seated      1 while this process holds the seat
    variable Priv
    array set Priv {
        clockCmd {clock seconds}
        fired {}
        shown {}
        snoozed {}
        timer {}
        pending 0
        grace 300
        maxWait 60000
        started 0
        reopen {}
        saved {}
        saveError 0
        seat own
        seated 0
    }
}

# vost::alarms::start --
#   Starts the alarms: listens for changes and checks for the first time.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::alarms::start {} {
    variable Priv
    if {!$Priv(started)} {
        set Priv(started) 1
        if {$Priv(seat) eq "own"} {
            TakeSeat
        }
        Load
        foreach event {flush add change text delete option} {
            trigger on $event ::vost::alarms::OnChange
        }
    }
    check
    return
}

# vost::alarms::reset --
#   Forgets everything held in memory, as a program that has just started:
#   closes the reminders without recording it, and the next start reads
#   the state file again.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::alarms::reset {} {
    variable Priv
    if {$Priv(timer) ne ""} {
        after cancel $Priv(timer)
    }
    foreach event {flush add change text delete option} {
        trigger off $event ::vost::alarms::OnChange
    }
    foreach occ [dict keys $Priv(shown)] {
        trigger fire reminder remove $occ
    }
    array set Priv {fired {} shown {} snoozed {} reopen {} timer {} pending 0
                    started 0 saved {} saveError 0 seated 0}
    return
}

# vost::alarms::given --
#   The alarms given so far.
# Arguments:
#   none
# Results:
#   A sorted list of {uid date start offset}.
proc ::vost::alarms::given {} {
    variable Priv
    return [lsort [dict keys $Priv(fired)]]
}

# vost::alarms::setSeat --
#   How this process shares the giving of alarms with others.
# Arguments:
#   mode    own: it always gives them (the windows); shared: only while no
#           other live process holds the seat (the reminder service)
# Results:
#   None.
proc ::vost::alarms::setSeat {mode} {
    variable Priv
    if {$mode ni {own shared}} {
        return -code error "bad seat \"$mode\": must be own or shared"
    }
    set Priv(seat) $mode
    return
}

# vost::alarms::SeatFile --
#   The file that names the process giving the alarms.
# Results:
#   Its name beside the state file, or "" without a state file.
proc ::vost::alarms::SeatFile {} {
    set path [stateFile]
    if {$path eq ""} {
        return ""
    }
    return $path.seat
}

# vost::alarms::ProcessStart --
#   When a process started, by the system's count: with the process id it
#   tells a process apart from a later one that got the same id.
# Arguments:
#   id      a process id
# Results:
#   The start time, or "" when there is no such process (or no /proc).
proc ::vost::alarms::ProcessStart {id} {
    if {![string is integer -strict $id] || [catch {
        set f [open /proc/$id/stat r]
        set stat [read $f]
        close $f
    }]} {
        return ""
    }
    # The fields after the command's name in parentheses (which may hold
    # blanks): the state first (a process that ended but was not yet
    # waited for is a zombie, Z), the start time the 20th.
    set fields [string range $stat [expr {[string last ")" $stat] + 2}] end]
    if {[lindex $fields 0] in {Z X}} {
        return ""
    }
    return [lindex $fields 19]
}

# vost::alarms::SeatHolder --
#   The live process that holds the seat.
# Results:
#   Its process id, or "" when the seat is free (no file, or its process
#   has ended).
proc ::vost::alarms::SeatHolder {} {
    set path [SeatFile]
    if {$path eq "" || [catch {
        set f [open $path r]
        set line [gets $f]
        close $f
    }] || [catch {lassign $line id start}]} {
        return ""
    }
    if {$start eq "" || [ProcessStart $id] ne $start} {
        return ""
    }
    return $id
}

# vost::alarms::TakeSeat --
#   Names this process as the one that gives the alarms.
# Results:
#   1 when the seat file was written, else 0 (the alarms are then given
#   all the same).
proc ::vost::alarms::TakeSeat {} {
    variable Priv
    set path [SeatFile]
    set Priv(seated) 1
    if {$path eq ""} {
        return 0
    }
    if {[catch {
        file mkdir [file dirname $path]
        vost_write_file $path "[list [pid] [ProcessStart [pid]]]\n" -mode 0600
    }]} {
        return 0
    }
    return 1
}

# vost::alarms::Seated --
#   Whether this process gives the alarms now. A shared seat that another
#   process holds is left to it: this process's reminders close (they stay
#   open in the state file, for the holder to show) and it gives nothing.
#   A shared seat that comes free is taken, and the state file read again
#   first, for what the other process gave.
# Results:
#   1 or 0.
proc ::vost::alarms::Seated {} {
    variable Priv
    if {$Priv(seat) eq "own"} {
        return 1
    }
    set holder [SeatHolder]
    if {$holder eq [pid]} {
        return 1
    }
    if {$holder ne ""} {
        if {$Priv(seated)} {
            set Priv(seated) 0
            foreach occ [dict keys $Priv(shown)] {
                trigger fire reminder remove $occ
            }
            array set Priv {fired {} shown {} snoozed {} reopen {} saved {}}
        }
        return 0
    }
    TakeSeat
    Load
    return 1
}

# vost::alarms::stateFile --
#   Where the alarms given are remembered.
# Arguments:
#   none
# Results:
#   $XDG_STATE_HOME/vost/alarms, or ~/.local/state/vost/alarms when the
#   variable is unset, empty or not an absolute path; "" when there is no
#   home directory either.
proc ::vost::alarms::stateFile {} {
    global env
    if {[info exists env(XDG_STATE_HOME)] &&
        [file pathtype $env(XDG_STATE_HOME)] eq "absolute"} {
        return [file join $env(XDG_STATE_HOME) vost alarms]
    }
    if {[catch {file normalize ~/.local/state} base]} {
        return ""
    }
    return [file join $base vost alarms]
}

# vost::alarms::Load --
#   Reads the state file: the alarms given, the reminders left open and
#   the snoozed ones. Lines it cannot read are skipped; a missing file is
#   no error.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::alarms::Load {} {
    variable Priv
    set path [stateFile]
    if {$path eq "" || ![file isfile $path] || [catch {
        set f [open $path r]
        fconfigure $f -encoding utf-8
        set text [read $f 1000000]
        close $f
    }]} {
        return
    }
    foreach line [split $text \n] {
        if {[string index $line 0] eq "#" || [catch {llength $line} n] || $n != 5} {
            continue
        }
        lassign $line kind uid ymd start extra
        if {![regexp {^(\d{4})-(\d\d)-(\d\d)$} $ymd -> y m d]
                || ![string is integer -strict $start] || ![string is integer -strict $extra]
                || [catch {::date make [scan $d %d] [scan $m %d] $y} day]} {
            continue
        }
        set occ [list $uid $day $start]
        switch -- $kind {
            given   {dict set Priv(fired) [concat $occ $extra] 1}
            open    {dict set Priv(reopen) $occ $extra}
            snoozed {dict set Priv(snoozed) $occ $extra}
        }
    }
    return
}

# vost::alarms::Save --
#   Writes the state file when what it should hold has changed. The file
#   is replaced whole (vost_write_file), so that it is whole whenever the
#   program is stopped, even by a crash or a power cut. A failure is
#   reported once on the status line; the alarms go on.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::alarms::Save {} {
    variable Priv
    if {!$Priv(seated) && $Priv(seat) eq "shared"} {
        # The state file is the seat holder's to write.
        return
    }
    set lines {}
    dict for {key -} $Priv(fired) {
        lassign $key uid d start offset
        lappend lines [list given $uid [Ymd $d] $start $offset]
    }
    dict for {occ info} $Priv(shown) {
        lassign $occ uid d start
        set offset [dict get $info offset]
        lappend lines [list open $uid [Ymd $d] $start [expr {$offset eq "" ? -1 : $offset}]]
    }
    dict for {occ until} $Priv(snoozed) {
        lassign $occ uid d start
        lappend lines [list snoozed $uid [Ymd $d] $start $until]
    }
    set text "# The alarms that vost gave, and its open and snoozed reminders.\n"
    append text [join [lsort $lines] \n] \n
    if {$text eq $Priv(saved)} {
        return
    }
    set path [stateFile]
    if {$path eq ""} {
        return
    }
    if {[catch {
        file mkdir [file dirname $path]
        vost_write_file $path $text -mode 0600 -encoding utf-8 -translation lf
    } msg]} {
        set prefix "cannot write $path: "
        if {[string first $prefix $msg] == 0} {
            set msg [string range $msg [string length $prefix] end]
        }
        if {!$Priv(saveError)} {
            set Priv(saveError) 1
            vost::current::status "Could not remember the alarms given in [file nativename $path]: $msg" error
        }
        return
    }
    set Priv(saved) $text
    set Priv(saveError) 0
    return
}

# vost::alarms::Ymd --
#   A day number as the state file writes it.
# Arguments:
#   d   a day number
# Results:
#   YYYY-MM-DD.
proc ::vost::alarms::Ymd {d} {
    lassign [::date split $d] mday wday month year
    return [format %04d-%02d-%02d $year $month $mday]
}

# vost::alarms::setClock --
#   Replaces the clock the alarms read (for tests, or to follow another
#   time source).
# Arguments:
#   cmd     a command prefix that answers the time in seconds since the
#           epoch; "" for the system clock
# Results:
#   None.
proc ::vost::alarms::setClock {cmd} {
    variable Priv
    if {$cmd eq ""} {
        set cmd {clock seconds}
    }
    set Priv(clockCmd) $cmd
    return
}

# vost::alarms::now --
#   The time as the alarms see it.
# Arguments:
#   none
# Results:
#   Seconds since the epoch.
proc ::vost::alarms::now {} {
    variable Priv
    return [uplevel #0 $Priv(clockCmd)]
}

# vost::alarms::Day --
#   The calendar day of a moment.
# Arguments:
#   secs    seconds since the epoch
# Results:
#   A day number.
proc ::vost::alarms::Day {secs} {
    lassign [clock format $secs -format "%d %m %Y"] d m y
    return [::date make [scan $d %d] [scan $m %d] $y]
}

# vost::alarms::Moment --
#   The moment of a time of day on a calendar day, by the wall clock.
# Arguments:
#   d       a day number
#   minutes minutes after midnight
# Results:
#   Seconds since the epoch.
proc ::vost::alarms::Moment {d minutes} {
    lassign [::date split $d] mday wday month year
    set text [format "%04d-%02d-%02d %02d:%02d" $year $month $mday \
        [expr {$minutes / 60}] [expr {$minutes % 60}]]
    return [clock scan $text -format "%Y-%m-%d %H:%M"]
}

# vost::alarms::offsets --
#   The alarm offsets of an appointment: its own list, else the calendar
#   option DefaultAlarms.
# Arguments:
#   item    the appointment's handle
# Results:
#   Minutes before the start, distinct, in ascending order.
proc ::vost::alarms::offsets {item} {
    if {[catch {$item alarms} own]} {
        return [vost::prefs::get DefaultAlarms]
    }
    set result {}
    foreach m $own {
        if {[string is integer -strict $m] && $m >= 0} {
            lappend result $m
        }
    }
    return [lsort -integer -unique $result]
}

# vost::alarms::check --
#   Gives the alarms that are due, brings back snoozed reminders whose time
#   has come, closes reminders of occurrences that are gone (deleted,
#   moved, hidden or done) and schedules the next check. When several
#   alarms of one occurrence are due at once, one reminder comes for the
#   latest of them.
# Arguments:
#   none
# Results:
#   The number of reminders shown by this check.
proc ::vost::alarms::check {} {
    variable Priv
    set Priv(pending) 0
    if {$Priv(timer) ne ""} {
        after cancel $Priv(timer)
        set Priv(timer) ""
    }
    if {![Seated]} {
        set Priv(timer) [after $Priv(maxWait) ::vost::alarms::check]
        return 0
    }
    set now [now]
    set today [Day $now]
    set cal [vost::files::calendar]
    set next ""
    set present {}
    set due {}
    if {$cal ne ""} {
        set main [$cal main]
        $cal query -local $today [expr {$today + 1}] item d {
            if {![$item is appt] || ([$item todo] && [$item is_done])
                    || [vost::edit::making $item]} {
                continue
            }
            set start [lindex [$item shown_on $d] 1]
            if {$start eq ""} {
                # A day it goes on past midnight: no start of its own.
                continue
            }
            set at [Moment $d $start]
            set occ [list [$item uid] $d $start]
            set file ""
            catch {set file [$item calendar]}
            dict set present $occ [dict create item $item text [$item text] \
                date $d start $start length [$item length] at $at \
                file $file included [expr {$file ne "" && $file ne $main}]]
            set latest ""
            foreach offset [offsets $item] {
                set key [concat $occ $offset]
                if {[dict exists $Priv(fired) $key]} {
                    continue
                }
                set t [expr {$at - 60 * $offset}]
                if {$t > $now} {
                    if {$next eq "" || $t < $next} {
                        set next $t
                    }
                } elseif {$now < $at + $Priv(grace)} {
                    dict set Priv(fired) $key 1
                    if {$latest eq "" || $offset < $latest} {
                        set latest $offset
                    }
                }
            }
            if {$latest ne ""} {
                dict set due $occ $latest
            }
        }
    }
    # Reminders and snoozes of occurrences that no longer exist go.
    foreach occ [dict keys $Priv(shown)] {
        if {![dict exists $present $occ]} {
            dismiss $occ
        }
    }
    foreach occ [dict keys $Priv(snoozed)] {
        if {![dict exists $present $occ]} {
            dict unset Priv(snoozed) $occ
        }
    }
    set count 0
    foreach occ [dict keys $present] {
        set info [dict get $present $occ]
        if {[dict exists $due $occ]} {
            dict unset Priv(snoozed) $occ
            Remind $occ $info [dict get $due $occ]
            incr count
        } elseif {[dict exists $Priv(snoozed) $occ]} {
            set until [dict get $Priv(snoozed) $occ]
            if {$until <= $now} {
                dict unset Priv(snoozed) $occ
                Remind $occ $info ""
                incr count
            } elseif {$next eq "" || $until < $next} {
                set next $until
            }
        } elseif {[dict exists $Priv(shown) $occ]} {
            dict set Priv(shown) $occ [dict merge [dict get $Priv(shown) $occ] $info]
            trigger fire reminder refresh $occ
        } elseif {[dict exists $Priv(reopen) $occ]} {
            # Open when the program last ended: it comes back as it was.
            set offset [dict get $Priv(reopen) $occ]
            Remind $occ $info [expr {$offset < 0 ? "" : $offset}]
            incr count
        }
    }
    if {$cal ne ""} {
        set Priv(reopen) {}
    }
    Prune $today
    Save
    set wait $Priv(maxWait)
    if {$next ne ""} {
        set wait [expr {max(200, min($wait, ($next - $now) * 1000))}]
    }
    set Priv(timer) [after $wait ::vost::alarms::check]
    return $count
}

# vost::alarms::Remind --
#   Shows (or renews) the reminder of an occurrence, with a beep, and runs
#   the "alarm" hooks.
# Arguments:
#   occ     the occurrence: uid, date, start
#   info    what check knows of it
#   offset  the minutes before the start of the alarm that came, or ""
#           for a snoozed reminder coming back
# Results:
#   None.
proc ::vost::alarms::Remind {occ info offset} {
    variable Priv
    dict set info offset $offset
    dict set Priv(shown) $occ $info
    trigger fire reminder show $occ
    vost::hooks::run alarm [dict get $info item] [dict get $info date] $offset
    return
}

# vost::alarms::shown --
#   What the reminder of an occurrence shows.
# Arguments:
#   occ     the occurrence
# Results:
#   A dict (item, text, date, start, length, at, file, included, offset),
#   or {} when no reminder of it is shown.
proc ::vost::alarms::shown {occ} {
    variable Priv
    if {![dict exists $Priv(shown) $occ]} {
        return {}
    }
    return [dict get $Priv(shown) $occ]
}

# vost::alarms::whenText --
#   When a reminded occurrence takes place, in words, as reminders show
#   it: "Today", "Tomorrow" or the date, the time range, and the calendar
#   it comes from when that is an included one.
# Arguments:
#   info    what vost::alarms::shown tells of the occurrence
# Results:
#   The text, such as "Today, 10:00-11:00".
proc ::vost::alarms::whenText {info} {
    set time [vost::fmt::timeRange [dict get $info start] [dict get $info length]]
    set d [dict get $info date]
    set today [Day [now]]
    if {$d == $today} {
        set day "Today"
    } elseif {$d == $today + 1} {
        set day "Tomorrow"
    } else {
        set day [vost::fmt::date $d daymonth]
    }
    set text "$day, $time"
    if {[dict get $info included]} {
        append text "  \u00b7  [vost::files::displayName [dict get $info file]]"
    }
    return $text
}

# vost::alarms::dismiss --
#   Closes the reminder of an occurrence. Its alarms given so far stay
#   given; later ones still come.
# Arguments:
#   occ     the occurrence
# Results:
#   None.
proc ::vost::alarms::dismiss {occ} {
    variable Priv
    dict unset Priv(shown) $occ
    dict unset Priv(snoozed) $occ
    trigger fire reminder remove $occ
    Save
    return
}

# vost::alarms::snooze --
#   Hides the reminder of an occurrence and brings it back after a while
#   (sooner when one of its alarms comes first).
# Arguments:
#   occ     the occurrence
#   minutes how long
# Results:
#   None.
proc ::vost::alarms::snooze {occ minutes} {
    variable Priv
    if {![string is integer -strict $minutes] || $minutes < 1} {
        set minutes 5
    }
    dict unset Priv(shown) $occ
    trigger fire reminder remove $occ
    dict set Priv(snoozed) $occ [expr {[now] + 60 * $minutes}]
    Save
    Schedule
    return
}

# vost::alarms::pending --
#   The reminders now shown and those snoozed.
# Arguments:
#   none
# Results:
#   A list of two lists of occurrences: shown, snoozed.
proc ::vost::alarms::pending {} {
    variable Priv
    return [list [dict keys $Priv(shown)] [dict keys $Priv(snoozed)]]
}

# vost::alarms::Prune --
#   Forgets the alarms of days gone by.
# Arguments:
#   today   the day number of today
# Results:
#   None.
proc ::vost::alarms::Prune {today} {
    variable Priv
    dict for {key v} $Priv(fired) {
        if {[lindex $key 1] < $today - 1} {
            dict unset Priv(fired) $key
        }
    }
    return
}

# vost::alarms::OnChange --
#   Change listener: the alarms are worked out again once the change is
#   done.
# Arguments:
#   args    the event and the item's handle
# Results:
#   None.
proc ::vost::alarms::OnChange {args} {
    Schedule
    return
}

# vost::alarms::Schedule --
#   Runs a check when the event loop is idle.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::alarms::Schedule {} {
    variable Priv
    if {!$Priv(pending)} {
        set Priv(pending) 1
        after idle ::vost::alarms::check
    }
    return
}
