# Syncing with calendar servers in the windows: File ▸ Sync Now, the account
# dialog that binds the main calendar to a calendar on a server, the dialog
# that subscribes to a web calendar, the list of conflicts, and the sync
# state beside each calendar; on top of the vost_sync command.

namespace eval ::vost::syncui {
    namespace export start syncNow account subscribe conflicts stateNote found searching

    # Priv --
    #   busy        1 while a sync runs
    #   timer       the id of the refresh timer of the subscriptions
    #   found       the calendars the account dialog found: {url name kinds}
    #   done        the account and subscription dialogs' outcome
    #   keyring     1 when the account dialog keeps the password in the
    #               desktop's keyring, 0 for the netrc file
    #   keyringThere 1 when a keyring answered as the dialog opened
    #   what        sync or refresh: what runs in the background
    #   chan        the channel of the sync program that runs, or ""
    #   output      what it said so far
    #   cal, main   the calendar object and main file it runs for
    #   ok          1 when the last sync went through
    #   copies      conflict copies waiting to join the calendar
    #   lateConflicts  entries changed here during the sync and by it
    #   showConflicts  1 to open the list of conflicts after a sync that
    #               found new ones
    #   asked       1 when the sync that runs was asked for (Sync Now)
    #   quiet       1 while the minute's look for due subscriptions runs,
    #               which the calendar list does not show
    #   findChan    the output channel of the sync program that looks for
    #               the account dialog's calendars, or ""
    #   findErr     the channel of what that program says on its error
    #               output, or ""
    #   find,out, find,err  what the two said so far
    #   find,eof,out, find,eof,err  1 once the channel has ended
    variable Priv
    array set Priv {
        busy 0
        timer {}
        found {}
        done {}
        keyring 0
        keyringThere 0
        what {}
        chan {}
        output {}
        cal {}
        main {}
        ok 1
        copies {}
        lateConflicts 0
        showConflicts 1
        asked 0
        quiet 0
        findChan {}
        findErr {}
    }
}

# vost::syncui::field --
#   A field of the account or address dialog, for tests and scripts: read
#   one, or set it as typing into it would. The fields: server, user,
#   password, address, message.
# Arguments:
#   name    the field
#   args    a new value, to set it
# Results:
#   The field's value.
proc ::vost::syncui::field {name args} {
    variable Priv
    if {![info exists Priv($name)]} {
        set Priv($name) ""
    }
    return [vost::dialog::Field ::vost::syncui::Priv {server user password address message} $name {*}$args]
}

# vost::syncui::start --
#   Once the main calendar is open: syncs it in the background when it is
#   bound to a server and syncs by itself (SyncInterval), else refreshes
#   the subscriptions it includes; then looks every minute for a sync or
#   a refresh whose time has come.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::syncui::start {} {
    variable Priv
    if {[SyncProgram] eq ""} {
        RefreshSubscriptions 1
    } elseif {[bound] && [interval] > 0} {
        Background sync 1
    } elseif {[llength [subscriptions]]} {
        Background refresh 1
    }
    Tick
    return
}

# vost::syncui::Tick --
#   The minute timer: syncs a calendar whose SyncInterval has passed since
#   its last sync, and refreshes the subscriptions that are due, in the
#   background where the sync program is at hand.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::syncui::Tick {} {
    variable Priv
    after cancel $Priv(timer)
    set Priv(timer) [after 60000 ::vost::syncui::Tick]
    if {$Priv(busy) || [vost::files::calendar] eq ""} {
        return
    }
    if {[syncDue]} {
        Background sync 0
    } elseif {[llength [subscriptions]]} {
        if {[SyncProgram] ne ""} {
            Background refresh 0
        } else {
            RefreshSubscriptions 0
        }
    }
    return
}

# vost::syncui::interval --
#   How often the main calendar syncs by itself: its option SyncInterval,
#   in minutes (30 unless set; 0 for never: only Sync Now syncs then).
# Arguments:
#   none
# Results:
#   The minutes, 0 for never.
proc ::vost::syncui::interval {} {
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        return 0
    }
    set v [string trim [Option $cal [$cal main] SyncInterval]]
    if {$v eq ""} {
        return 30
    }
    if {![string is entier -strict $v] || $v < 0} {
        return 0
    }
    return [expr {$v}]
}

# vost::syncui::syncDue --
#   Whether the main calendar's time to sync by itself has come.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::syncui::syncDue {} {
    set minutes [interval]
    if {![bound] || $minutes <= 0 || [vost::files::readonly] || [SyncProgram] eq ""} {
        return 0
    }
    set cal [vost::files::calendar]
    if {[catch {vost_sync status [$cal main]} s]} {
        return 1
    }
    return [expr {[clock seconds] - [dict get $s when] >= 60 * $minutes}]
}

# vost::syncui::SyncProgram --
#   The headless sync program that runs the sync beside the windows:
#   $VOST_SYNC_PROGRAM, else vost-sync beside this program, else the one
#   on the PATH.
# Arguments:
#   none
# Results:
#   Its file name, or "" when there is none (the sync then runs in the
#   window's own process).
proc ::vost::syncui::SyncProgram {} {
    global env
    if {[info exists env(VOST_SYNC_PROGRAM)]} {
        return [expr {[file executable $env(VOST_SYNC_PROGRAM)] ? $env(VOST_SYNC_PROGRAM) : ""}]
    }
    set beside [file join [file dirname [info nameofexecutable]] vost-sync]
    if {[file executable $beside]} {
        return $beside
    }
    set found [auto_execok vost-sync]
    return [expr {[llength $found] == 1 ? [lindex $found 0] : ""}]
}

# vost::syncui::busy --
#   Whether a sync or refresh runs.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::syncui::busy {} {
    variable Priv
    return $Priv(busy)
}

# vost::syncui::wait --
#   Waits, with the windows going on, until the sync or refresh that runs
#   has ended.
# Arguments:
#   none
# Results:
#   1 when the last sync went through, 0 when not.
proc ::vost::syncui::wait {} {
    variable Priv
    vost::dialog::waitFor ::vost::syncui::Priv(busy) 0
    return $Priv(ok)
}

# vost::syncui::stop --
#   Stops the minute timer of the periodic sync (start starts it again).
# Arguments:
#   none
# Results:
#   None.
proc ::vost::syncui::stop {} {
    variable Priv
    after cancel $Priv(timer)
    set Priv(timer) {}
    return
}

# vost::syncui::Background --
#   Runs the sync program beside the windows, which stay responsive: a
#   sync (the main file is then saved first and held: nothing saves it
#   until the sync is done, while the calendar shown can still be changed),
#   or a refresh of the subscriptions alone. What the program says is read
#   as it comes; at its end, Finished brings in what it wrote.
# Arguments:
#   what    sync or refresh
#   force   1 to refresh every subscription now, 0 only those that are due
# Results:
#   1 when it started, 0 when not (the reason is shown).
proc ::vost::syncui::Background {what force} {
    variable Priv
    set cal [vost::files::calendar]
    set main [$cal main]
    # A relative name that begins with "<", ">", "|" or "2>" would be
    # taken for a redirection by the pipeline.
    set Priv(mainArg) $main
    if {[file pathtype $main] eq "relative"} {
        set Priv(mainArg) [file join . $main]
    }
    set cmd [list [SyncProgram] -calendar $Priv(mainArg)]
    if {$force} {
        lappend cmd -force
    }
    if {$what eq "refresh"} {
        lappend cmd -refresh
    } elseif {[vost::files::dirty] && [vost::dialog::current] eq ""
            && ![vost::current::editing]} {
        # Saved first, the changes go up with this sync. Changes that
        # cannot be saved now (a dialog is open, a text is being typed, the
        # file cannot be written) stay in the window and are merged with
        # what the sync brings; they go up with a later sync.
        catch {vost::files::save auto}
    }
    if {[catch {open |[concat $cmd [list 2>@1]] r} chan]} {
        vost::current::status "Could not start the sync: $chan" error
        return 0
    }
    fconfigure $chan -blocking 0 -translation auto
    set Priv(busy) 1
    set Priv(what) $what
    set Priv(chan) $chan
    set Priv(output) ""
    set Priv(cal) $cal
    set Priv(main) $main
    if {$what eq "sync"} {
        vost::files::hold ::vost::syncui::wait
        vost::current::status "Syncing..." info
    }
    set Priv(asked) 0
    # The minute's look for due subscriptions says nothing unless one
    # changes.
    set Priv(quiet) [expr {$what eq "refresh" && !$force}]
    fileevent $chan readable [list ::vost::syncui::Read $chan]
    if {!$Priv(quiet)} {
        trigger fire state
    }
    return 1
}

# vost::syncui::Read --
#   Reads what the sync program says; at its end, finishes the sync.
# Arguments:
#   chan    the channel of the program's output
# Results:
#   None.
proc ::vost::syncui::Read {chan} {
    variable Priv
    append Priv(output) [read $chan]
    if {![eof $chan]} {
        return
    }
    fconfigure $chan -blocking 1
    set failed [catch {close $chan} msg]
    set Priv(chan) ""
    if {[catch {Finished [expr {!$failed}] $msg} err]} {
        # Whatever went wrong here, the file is nobody's any more, and the
        # changes made meanwhile stay in the window.
        vost::files::hold ""
        set Priv(ok) 0
        set Priv(busy) 0
        trigger fire state
        vost::current::status "The sync ended, but what it brought could not be read in: $err" error
    }
    return
}

# vost::syncui::Finished --
#   The end of a sync or refresh in the background: the main file is read
#   in again, merged with what was changed here meanwhile (an entry changed
#   both here and by the sync keeps the server's version in place and the
#   version made here beside it as a conflict copy, sent when the user
#   keeps it); included calendars that changed are read again; the
#   outcome goes to the status line, and new conflicts are offered.
# Arguments:
#   ok      1 when the program ended well
#   why     how it ended otherwise, when it said nothing itself
# Results:
#   None.
proc ::vost::syncui::Finished {ok {why {}}} {
    variable Priv
    set what $Priv(what)
    set main $Priv(main)
    set text ""
    set down 0
    set up 0
    set conflicts 0
    set failure ""
    foreach line [split $Priv(output) \n] {
        if {[regexp {^synced: (\d+) down, (\d+) up, (\d+) conflicts$} $line -> down up conflicts]} {
            continue
        }
        set prefix "vost-sync: $Priv(mainArg): "
        if {[string first $prefix $line] == 0} {
            set failure [string range $line [string length $prefix] end]
        } elseif {[regexp {^vost-sync: (/.*?): (.*)$} $line -> file why] && $failure eq ""
                && $what eq "refresh"} {
            set failure "[vost::files::displayName $file]: $why"
        }
    }
    set same [expr {[vost::files::calendar] eq $Priv(cal) && [vost::files::calendar] ne ""
        && [[vost::files::calendar] main] eq $main}]
    if {$what eq "sync"} {
        if {$same} {
            if {[catch {vost::files::release ::vost::syncui::BothChanged} msg]} {
                vost::current::status "Could not read the synced calendar: $msg" error
            }
            # The copies join the calendar once the server's versions are in.
            AddCopies
        } else {
            vost::files::hold ""
        }
        if {$ok} {
            set text [format "Synced: %d down, %d up, %d conflicts." $down $up \
                [expr {$conflicts + $Priv(lateConflicts)}]]
        } else {
            if {$failure eq ""} {
                set failure [lindex [split [string trim $Priv(output)] \n] end]
            }
            if {$failure eq ""} {
                set failure [lindex [split $why \n] 0]
            }
            set text "Sync failed: $failure"
        }
    } elseif {$same} {
        vost::files::checkChanged
        if {!$ok && $failure ne ""} {
            set text "Could not refresh $failure"
        }
    }
    set lateConflicts $Priv(lateConflicts)
    set Priv(lateConflicts) 0
    set Priv(ok) $ok
    set Priv(busy) 0
    trigger fire state
    if {$text ne ""} {
        vost::current::status $text [expr {$ok ? "info" : "error"}]
    }
    if {$what eq "sync" && $ok && $same && $conflicts + $lateConflicts > 0 && $Priv(asked)
            && $Priv(showConflicts)} {
        after idle ::vost::syncui::conflicts
    }
    return
}

# vost::syncui::BothChanged --
#   Decides for the entries that were changed here while the sync changed
#   them too: the server's version goes in place, and the one made here
#   stays beside it as a conflict copy (as the sync itself does), so that
#   nothing is lost and nothing stale is sent over a newer change. An
#   entry deleted here keeps the server's version; one the sync removed
#   keeps the version made here, which the next sync sends again.
# Arguments:
#   pairs   a list of {uid mine theirs} (item handles, "" for deleted)
# Results:
#   A dict uid -> mine or theirs.
proc ::vost::syncui::BothChanged {pairs} {
    variable Priv
    set cal [vost::files::calendar]
    set answer [dict create]
    foreach pair $pairs {
        lassign $pair uid mine theirs
        if {$theirs eq ""} {
            dict set answer $uid mine
            continue
        }
        if {$mine ne ""} {
            set copy [$mine clone]
            $copy option SyncConflict $uid
            catch {$copy delete_option SyncKeep}
            lappend Priv(copies) $copy
            incr Priv(lateConflicts)
        }
        dict set answer $uid theirs
    }
    return $answer
}

# vost::syncui::AddCopies --
#   Puts the conflict copies made by BothChanged into the calendar.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::syncui::AddCopies {} {
    variable Priv
    set cal [vost::files::calendar]
    set copies $Priv(copies)
    set Priv(copies) {}
    if {$cal eq ""} {
        foreach copy $copies {
            catch {$copy delete}
        }
        return
    }
    foreach copy $copies {
        $cal add $copy
    }
    if {[llength $copies]} {
        vost::files::Changed
        trigger fire flush
        trigger fire state
    }
    return
}

# vost::syncui::Option --
#   A calendar option, or "" when it is not set.
# Arguments:
#   cal     the calendar object
#   file    the calendar file (the main one or an included one)
#   name    the option
# Results:
#   Its value.
proc ::vost::syncui::Option {cal file name} {
    if {[catch {$cal option -calendar $file $name} value]} {
        return ""
    }
    return $value
}

# vost::syncui::subscriptions --
#   The included calendars that are copies of web calendars.
# Arguments:
#   none
# Results:
#   Their file names.
proc ::vost::syncui::subscriptions {} {
    set cal [vost::files::calendar]
    set r {}
    if {$cal eq ""} {
        return $r
    }
    foreach f [vost::files::includes] {
        if {[Option $cal $f SubscriptionUrl] ne ""} {
            lappend r $f
        }
    }
    return $r
}

# vost::syncui::bound --
#   Whether the main calendar is bound to a calendar on a server.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::syncui::bound {} {
    set cal [vost::files::calendar]
    return [expr {$cal ne "" && [Option $cal [$cal main] SyncUrl] ne ""}]
}

# vost::syncui::RefreshSubscriptions --
#   Refreshes the included copies of web calendars and rereads those that
#   changed. A failing one keeps its copy; the reason goes to the status
#   line.
# Arguments:
#   force   1 to ask every one now, 0 to ask only those that are due
# Results:
#   The number of copies that changed.
proc ::vost::syncui::RefreshSubscriptions {force} {
    set cal [vost::files::calendar]
    set changed 0
    foreach f [subscriptions] {
        set args [list $f]
        if {$force} {
            lappend args -force
        }
        if {[catch {vost_sync refresh {*}$args} report]} {
            vost::current::status "Could not refresh [vost::files::displayName $f]: $report" error
            continue
        }
        if {[dict get $report changed] && ![catch {$cal reread $f}]} {
            incr changed
        }
    }
    if {$changed} {
        trigger fire flush
    }
    trigger fire state
    return $changed
}

# vost::syncui::syncNow --
#   File ▸ Sync Now: saves the main calendar and syncs it with its
#   calendar on the server, refreshes the subscriptions, and reads in what
#   came. Where the sync program is at hand this runs in the background:
#   the windows go on, the calendar list says "syncing...", and edits made
#   meanwhile are kept (see Finished). The outcome goes to the status line;
#   conflicts are offered for review.
# Arguments:
#   none
# Results:
#   1 when the sync started (in the background) or went through, 0 when
#   not.
proc ::vost::syncui::syncNow {} {
    variable Priv
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        return 0
    }
    if {$Priv(busy)} {
        vost::current::status "A sync is running; its outcome is shown when it ends." info
        return 0
    }
    set subs [subscriptions]
    if {![bound] && ![llength $subs]} {
        vost::dialog::message . "Sync" "This calendar is not synced with a server." \
            "Choose File \u25b8 Sync Account... to keep it in step with a calendar on a CalDAV server, or File \u25b8 Subscribe... to add a web calendar." info
        return 0
    }
    if {[vost::files::dirty] && ![vost::files::save]} {
        return 0
    }
    if {[SyncProgram] ne ""} {
        set started [Background [expr {[bound] ? "sync" : "refresh"}] 1]
        # Only a sync asked for opens the list of new conflicts by itself.
        set Priv(asked) $started
        return $started
    }
    set Priv(busy) 1
    set ok 1
    set text ""
    if {[bound]} {
        vost::current::status "Syncing..." info
        update idletasks
        set failed [catch {vost_sync run [$cal main]} report]
        # What a failed sync did before it stopped is in the file, too.
        vost::files::reread 0
        if {$failed} {
            set ok 0
            set text "Sync failed: $report"
        } else {
            set text [format "Synced: %d down, %d up, %d conflicts." [dict get $report down] \
                          [dict get $report up] [dict get $report conflicts]]
        }
    }
    RefreshSubscriptions 1
    set Priv(ok) $ok
    set Priv(busy) 0
    trigger fire state
    if {$text ne ""} {
        vost::current::status $text [expr {$ok ? "info" : "error"}]
    }
    if {$ok && [bound] && [dict get $report conflicts] > 0 && $Priv(showConflicts)} {
        after idle ::vost::syncui::conflicts
    }
    return $ok
}

# vost::syncui::stateNote --
#   The sync state shown beside a calendar in the list of calendars.
# Arguments:
#   file    the calendar file
# Results:
#   "" for a calendar that is not synced, else a short text: "synced",
#   "3 pending", "offline", "error", "2 conflicts".
proc ::vost::syncui::stateNote {file} {
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        return ""
    }
    if {[Option $cal $file SyncUrl] eq "" && [Option $cal $file SubscriptionUrl] eq ""} {
        return ""
    }
    variable Priv
    if {$Priv(busy) && !$Priv(quiet)
            && ($file eq $Priv(main) || [Option $cal $file SubscriptionUrl] ne "")} {
        return "syncing..."
    }
    if {[catch {vost_sync status $file} s]} {
        return "sync error"
    }
    set note [dict get $s state]
    if {$note eq "pending" && [dict get $s pending] > 0} {
        set note "[dict get $s pending] pending"
    }
    if {[dict get $s conflicts] > 0} {
        append note ", [dict get $s conflicts] conflicts"
    }
    return $note
}

# vost::syncui::stateDetail --
#   The reason for an offline or error state, for the status line.
# Arguments:
#   file    the calendar file
# Results:
#   The reason, or "".
proc ::vost::syncui::stateDetail {file} {
    if {[catch {vost_sync status $file} s]} {
        return $s
    }
    return [dict get $s reason]
}

# vost::syncui::NetrcPath --
#   The file the sync reads passwords from.
# Arguments:
#   none
# Results:
#   Its name.
proc ::vost::syncui::NetrcPath {} {
    global env
    if {[info exists env(VOST_NETRC)] && $env(VOST_NETRC) ne ""} {
        return $env(VOST_NETRC)
    }
    if {[info exists env(XDG_CONFIG_HOME)] && [string match /* $env(XDG_CONFIG_HOME)]} {
        return [file join $env(XDG_CONFIG_HOME) vost netrc]
    }
    return [file join [file normalize ~] .config vost netrc]
}

# vost::syncui::savePassword --
#   Keeps a password for the sync in the netrc file, private to the user,
#   in place of an earlier one for the same server and user.
# Arguments:
#   host        the server's host name
#   user        the user name
#   password    the password
# Results:
#   "" when it was saved, else why not.
proc ::vost::syncui::savePassword {host user password} {
    return [RewriteNetrc $host $user [list $password]]
}

# vost::syncui::RewriteNetrc --
#   Rewrites the netrc file without the entry for a server and user, and
#   with a new one for them when a password is given.
# Arguments:
#   host        the server's host name
#   user        the user name
#   password    a list: empty to only remove the entry, else the password
# Results:
#   "" when the file was written (or, with nothing to remove, left alone),
#   else why not.
proc ::vost::syncui::RewriteNetrc {host user password} {
    set path [NetrcPath]
    if {![llength $password] && ![file exists $path]} {
        return ""
    }
    set kept {}
    set dropped 0
    if {[file exists $path]} {
        if {[catch {open $path r} f]} {
            return "could not read $path"
        }
        foreach line [split [read $f] \n] {
            if {[regexp {^\s*machine\s+(\S+)\s+login\s+(\S+)\s} $line -> h u]
                    && $h eq $host && $u eq $user} {
                set dropped 1
                continue
            }
            if {$line ne ""} {
                lappend kept $line
            }
        }
        close $f
    }
    if {[llength $password]} {
        set quoted "\"[string map {\\ \\\\ \" \\\"} [lindex $password 0]]\""
        lappend kept "machine $host login $user password $quoted"
    } elseif {!$dropped} {
        return ""
    }
    # The other entries must survive a crash, and the passwords stay
    # private all the while: the file is replaced whole, and is 0600 from
    # the first byte on.
    if {[catch {
        file mkdir [file dirname $path]
        vost_write_file $path "[join $kept \n]\n" -mode 0600
    } msg]} {
        set prefix "cannot write $path: "
        if {[string first $prefix $msg] == 0} {
            set msg [string range $msg [string length $prefix] end]
        }
        return "could not write $path: $msg"
    }
    return ""
}

# vost::syncui::keepPassword --
#   Keeps a password for the sync: in the desktop's keyring (the secret
#   service), where the sync looks first, or in the private netrc file.
#   Kept in the keyring, an older entry for the same server and user goes
#   from the netrc file, so that the password is in one place only.
# Arguments:
#   host        the server's host name
#   user        the user name
#   password    the password
#   where       keyring or file
# Results:
#   "" when it was kept, else why not (never holding the password).
proc ::vost::syncui::keepPassword {host user password where} {
    if {$where eq "keyring"} {
        if {[catch {vost_sync secret store $host $user $password} msg]} {
            return "it could not be kept in the keyring: $msg"
        }
        set msg [RewriteNetrc $host $user {}]
        if {$msg ne ""} {
            return "it is kept in the keyring, but an older one stays: $msg"
        }
        return ""
    }
    return [savePassword $host $user $password]
}

# vost::syncui::account --
#   File ▸ Sync Account...: asks for a server address, a user name and a
#   password, lists the calendars of that account, and binds the main
#   calendar to the one chosen (the options SyncUrl and SyncUser; the
#   password goes to the desktop's keyring where one runs and the user
#   leaves it chosen, else to the private netrc file, never to the
#   calendar).
# Arguments:
#   none
# Results:
#   The address chosen, or "" when the dialog was cancelled.
proc ::vost::syncui::account {} {
    variable Priv
    set cal [vost::files::calendar]
    if {$cal eq "" || [vost::files::readonly]} {
        vost::current::status "The calendar cannot be changed: it is not open or read-only." error
        return ""
    }
    set w .syncaccount
    destroy $w
    toplevel $w
    wm title $w "Sync Account"
    vost::dialog::transient $w .
    set Priv(server) [Option $cal [$cal main] SyncUrl]
    set Priv(user) [Option $cal [$cal main] SyncUser]
    set Priv(password) ""
    set Priv(found) {}
    # The desktop's keyring, where one answers, is where the password goes
    # unless the user chooses the file.
    set Priv(keyringThere) [expr {![catch {vost_sync secret available} there] && $there}]
    set Priv(keyring) $Priv(keyringThere)
    set Priv(message) "Give the server's address, your user name and your password, then Find Calendars."
    ttk::frame $w.f -padding 12
    pack $w.f -fill both -expand 1
    ttk::label $w.f.sl -text "Server:"
    ttk::entry $w.f.server -textvariable ::vost::syncui::Priv(server) -width 48
    ttk::label $w.f.ul -text "User:"
    ttk::entry $w.f.user -textvariable ::vost::syncui::Priv(user) -width 24
    ttk::label $w.f.pl -text "Password:"
    ttk::entry $w.f.password -textvariable ::vost::syncui::Priv(password) -width 24 -show *
    ttk::checkbutton $w.f.keyring -text "Keep the password in the desktop's keyring" \
        -variable ::vost::syncui::Priv(keyring)
    if {!$Priv(keyringThere)} {
        $w.f.keyring state disabled
    }
    ttk::button $w.f.find -text "Find Calendars" -command ::vost::syncui::AccountFind
    # Moves while a search runs, beside its Stop button.
    ttk::progressbar $w.f.progress -mode indeterminate -length 160
    listbox $w.f.list -height 6 -exportselection 0
    ttk::label $w.f.msg -textvariable ::vost::syncui::Priv(message) -wraplength 420 \
        -justify left
    ttk::frame $w.f.b
    ttk::button $w.f.b.ok -text "Use This Calendar" -command ::vost::syncui::AccountUse
    ttk::button $w.f.b.cancel -text Cancel -command [list set ::vost::syncui::Priv(done) cancel]
    pack $w.f.b.cancel $w.f.b.ok -side right -padx {6 0}
    grid $w.f.sl $w.f.server -sticky w -pady 2
    grid $w.f.ul $w.f.user -sticky w -pady 2
    grid $w.f.pl $w.f.password -sticky w -pady 2
    grid x $w.f.keyring -sticky w -pady 2
    grid x $w.f.find -sticky w -pady 4
    grid $w.f.progress -row [dict get [grid info $w.f.find] -row] -column 1 -sticky e
    grid remove $w.f.progress
    grid $w.f.list -columnspan 2 -sticky nsew
    grid $w.f.msg -columnspan 2 -sticky w -pady 4
    grid $w.f.b -columnspan 2 -sticky e
    bind $w <Escape> [list set ::vost::syncui::Priv(done) cancel]
    # Return finds the calendars, and once one is chosen in the list uses it.
    bind $w <Return> {
        if {[llength [.syncaccount.f.list curselection]]} {
            ::vost::syncui::AccountUse
        } else {
            ::vost::syncui::AccountFind
        }
    }
    wm protocol $w WM_DELETE_WINDOW [list set ::vost::syncui::Priv(done) cancel]
    # However the dialog goes, a search that runs goes with it.
    bind $w <Destroy> {+
        if {"%W" eq ".syncaccount"} {
            ::vost::syncui::FindStop
        }
    }
    set Priv(done) ""
    vost::dialog::modal $w ::vost::syncui::Priv(done) $w.f.server
    FindStop
    set chosen ""
    if {$Priv(done) eq "use"} {
        set chosen $Priv(chosen)
    }
    destroy $w
    set Priv(password) ""
    if {$chosen ne ""} {
        trigger fire state
        vost::current::status "The calendar is now synced with $chosen; File \u25b8 Sync Now syncs it." info
    }
    return $chosen
}

# vost::syncui::AccountFind --
#   The account dialog's Find Calendars: keeps the password, then lists the
#   account's calendars. Where the sync program is at hand, it searches in
#   a process of its own while the windows go on: the button becomes Stop,
#   and FindDone shows what it found. Nothing happens while a search runs.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::syncui::AccountFind {} {
    variable Priv
    if {$Priv(findChan) ne ""} {
        return
    }
    set w .syncaccount
    set server [string trim $Priv(server)]
    set user [string trim $Priv(user)]
    if {$server eq ""} {
        set Priv(message) "Give the server's address first."
        return
    }
    if {![regexp {^(?:https?|webcals?)://(?:\[([^\]]*)\]|([^/:]+))} $server -> host6 host]} {
        set Priv(message) "The server's address must begin with https:// (or http:// on this computer)."
        return
    }
    if {$host6 ne ""} {
        set host "\[$host6\]"
    }
    if {$Priv(password) ne "" && $user ne ""} {
        set where [expr {$Priv(keyring) && $Priv(keyringThere) ? "keyring" : "file"}]
        set msg [keepPassword $host $user $Priv(password) $where]
        if {$msg ne ""} {
            set Priv(message) "The password could not be kept: $msg"
            return
        }
    }
    $w.f.list delete 0 end
    set Priv(found) {}
    if {[SyncProgram] ne ""} {
        FindStart $server $user
        return
    }
    set args [list $server]
    if {$user ne ""} {
        lappend args -user $user
    }
    foreach {name value} [ConnectionOptions] {
        lappend args -$name {*}[expr {$name eq "allowhttp" ? {} : [list $value]}]
    }
    set Priv(message) "Looking for calendars..."
    update idletasks
    set failed [catch {vost_sync discover {*}$args} found]
    FindShow $failed $found
    return
}

# vost::syncui::ConnectionOptions --
#   How the search for calendars connects to the server: as the sync of the
#   main calendar does, by its options SyncCaFile (a CA certificate that
#   the server's certificate is checked against), SyncAllowHttp (plain
#   http:// beyond this computer: "1", "yes" or "true") and SyncTimeout
#   (seconds, checked where it is used).
# Arguments:
#   none
# Results:
#   A list of pairs: cafile FILE, allowhttp 1, timeout SECONDS, each only
#   where its option is set.
proc ::vost::syncui::ConnectionOptions {} {
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        return {}
    }
    set main [$cal main]
    set out {}
    set ca [Option $cal $main SyncCaFile]
    if {$ca ne ""} {
        lappend out cafile $ca
    }
    if {[Option $cal $main SyncAllowHttp] in {1 yes true}} {
        lappend out allowhttp 1
    }
    set timeout [Option $cal $main SyncTimeout]
    if {$timeout ne ""} {
        lappend out timeout $timeout
    }
    return $out
}

# vost::syncui::FindStart --
#   Starts the search for the account dialog's calendars in the sync
#   program (vost-sync -discover), which finds the password where a sync
#   finds it (the keyring or the netrc file): it never goes on the command
#   line. Its list comes on its output, why it failed on its error output;
#   both are read as they come.
# Arguments:
#   server  the server's address
#   user    the user name, or ""
# Results:
#   None.
proc ::vost::syncui::FindStart {server user} {
    variable Priv
    set cmd [list [SyncProgram] -discover $server]
    if {$user ne ""} {
        # One word that the pipeline cannot take for a redirection, whatever
        # the name begins with.
        lappend cmd -user=$user
    }
    foreach {name value} [ConnectionOptions] {
        lappend cmd [expr {$name eq "allowhttp" ? "-allowhttp" : "-$name=$value"}]
    }
    if {[catch {
        lassign [chan pipe] errRead errWrite
        set chan [open |[concat $cmd [list 2>@ $errWrite]] r]
    } msg]} {
        catch {close $errRead}
        catch {close $errWrite}
        set Priv(message) "Could not start the search for calendars: $msg"
        return
    }
    close $errWrite
    foreach c [list $chan $errRead] {
        fconfigure $c -blocking 0 -encoding utf-8 -translation lf
    }
    set Priv(findChan) $chan
    set Priv(findErr) $errRead
    foreach which {out err} {
        set Priv(find,$which) ""
        set Priv(find,eof,$which) 0
    }
    fileevent $chan readable [list ::vost::syncui::FindRead $chan out]
    fileevent $errRead readable [list ::vost::syncui::FindRead $chan err]
    FindBusy 1
    set Priv(message) "Looking for calendars..."
    return
}

# vost::syncui::FindRead --
#   Reads what the search says on one of its two channels; once both have
#   ended, FindDone shows the outcome.
# Arguments:
#   chan    the output channel of the search it was started for (a search
#           that was stopped since is not read)
#   which   out or err
# Results:
#   None.
proc ::vost::syncui::FindRead {chan which} {
    variable Priv
    if {$chan ne $Priv(findChan)} {
        return
    }
    set c [expr {$which eq "out" ? $Priv(findChan) : $Priv(findErr)}]
    if {[catch {read $c} data]} {
        set data ""
        set ended 1
    } else {
        set ended [eof $c]
    }
    append Priv(find,$which) $data
    if {$ended} {
        fileevent $c readable {}
        set Priv(find,eof,$which) 1
    }
    if {$Priv(find,eof,out) && $Priv(find,eof,err)} {
        FindDone
    }
    return
}

# vost::syncui::FindDone --
#   The end of the search in the sync program: its list of calendars (one
#   to a line: address, kinds and name, separated by tabs, each field with
#   backslash escapes) or its message, shown as the search in this process
#   shows them.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::syncui::FindDone {} {
    variable Priv
    set chan $Priv(findChan)
    set Priv(findChan) ""
    catch {close $Priv(findErr)}
    set Priv(findErr) ""
    fconfigure $chan -blocking 1
    set failed [catch {close $chan} why]
    FindBusy 0
    if {$failed} {
        # The program's message is the line that it begins with its name
        # (a message may run over several lines); anything else on the
        # error output (a library's warning) is not.
        set text $Priv(find,err)
        if {[regexp -indices {(?:^|\n)vost-sync: } $text at]} {
            set text [string range $text [lindex $at 1]+1 end]
            if {[string index $text end] eq "\n"} {
                set text [string range $text 0 end-1]
            }
        } else {
            set text [lindex [split [string trim $text] \n] end]
            if {$text eq ""} {
                set text [lindex [split $why \n] 0]
            }
        }
        FindShow 1 $text
        return
    }
    set found {}
    foreach line [split $Priv(find,out) \n] {
        if {$line eq ""} {
            continue
        }
        set fields [split $line \t]
        if {[llength $fields] != 3} {
            FindShow 1 "the sync program answered with a line that is no calendar: $line"
            return
        }
        # Only backslash escapes: the text of a server is never evaluated.
        lassign [lmap f $fields {subst -nocommands -novariables $f}] url kinds name
        lappend found [list $url $name [split $kinds ,]]
    }
    FindShow 0 $found
    return
}

# vost::syncui::FindShow --
#   Shows the outcome of a search for calendars in the account dialog.
# Arguments:
#   failed  1 when the search failed
#   result  the list of {url name kinds} found, or why it failed
# Results:
#   None.
proc ::vost::syncui::FindShow {failed result} {
    variable Priv
    set w .syncaccount
    if {![winfo exists $w]} {
        return
    }
    $w.f.list delete 0 end
    if {$failed} {
        set Priv(found) {}
        set Priv(message) "No calendars found: $result"
        return
    }
    set Priv(found) $result
    foreach c $result {
        lassign $c url name kinds
        $w.f.list insert end "$name ([join $kinds {, }])"
    }
    if {[llength $result]} {
        $w.f.list selection set 0
        set Priv(message) "Choose the calendar to keep this one in step with."
    } else {
        set Priv(message) "The account holds no calendars."
    }
    return
}

# vost::syncui::FindStop --
#   Stops the search for calendars that runs, if one does: its program is
#   ended and waited for, so that nothing of it stays behind.
# Arguments:
#   message a text for the account dialog, or "" to leave it
# Results:
#   None.
proc ::vost::syncui::FindStop {{message {}}} {
    variable Priv
    if {$Priv(findChan) eq ""} {
        return
    }
    set chan $Priv(findChan)
    set Priv(findChan) ""
    catch {close $Priv(findErr)}
    set Priv(findErr) ""
    # The search writes nothing: it may be killed at any point. Only once it
    # surely ends is it waited for; otherwise Tcl reaps it later.
    if {![catch {exec kill -KILL {*}[pid $chan]}]} {
        catch {fconfigure $chan -blocking 1}
    }
    catch {close $chan}
    FindBusy 0
    if {$message ne ""} {
        set Priv(message) $message
    }
    return
}

# vost::syncui::FindBusy --
#   Shows in the account dialog whether a search runs: the busy cursor, a
#   moving bar, Find Calendars turned into Stop, and Use This Calendar
#   unavailable.
# Arguments:
#   on  1 while a search runs
# Results:
#   None.
proc ::vost::syncui::FindBusy {on} {
    set w .syncaccount
    foreach part {f.find f.progress f.list f.b.ok} {
        # Not while the dialog is being destroyed.
        if {![winfo exists $w.$part]} {
            return
        }
    }
    if {$on} {
        $w.f configure -cursor watch
        $w.f.list configure -cursor watch
        $w.f.find configure -text Stop \
            -command [list ::vost::syncui::FindStop "The search for calendars was stopped."]
        $w.f.b.ok state disabled
        grid $w.f.progress
        $w.f.progress start
    } else {
        $w.f.progress stop
        grid remove $w.f.progress
        $w.f configure -cursor {}
        $w.f.list configure -cursor {}
        $w.f.find configure -text "Find Calendars" -command ::vost::syncui::AccountFind
        $w.f.b.ok state !disabled
    }
    return
}

# vost::syncui::found --
#   The calendars the account dialog lists, for tests and scripts.
# Arguments:
#   none
# Results:
#   A list of {url name kinds}, as vost_sync discover gives them.
proc ::vost::syncui::found {} {
    variable Priv
    return $Priv(found)
}

# vost::syncui::searching --
#   The search for the account dialog's calendars that runs in the sync
#   program, for tests and scripts.
# Arguments:
#   none
# Results:
#   The process ids of that program, or an empty list when no search runs.
proc ::vost::syncui::searching {} {
    variable Priv
    if {$Priv(findChan) eq ""} {
        return {}
    }
    return [pid $Priv(findChan)]
}

# vost::syncui::AccountUse --
#   The account dialog's Use This Calendar: binds the main calendar to the
#   calendar chosen.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::syncui::AccountUse {} {
    variable Priv
    set sel [.syncaccount.f.list curselection]
    if {$sel eq ""} {
        set Priv(message) "Find the account's calendars and choose one first."
        return
    }
    set url [lindex $Priv(found) $sel 0]
    vost::files::setOption SyncUrl $url
    if {[string trim $Priv(user)] ne ""} {
        vost::files::setOption SyncUser [string trim $Priv(user)]
    }
    set Priv(chosen) $url
    set Priv(done) use
    return
}

# vost::syncui::subscribe --
#   File ▸ Subscribe...: asks for a web calendar's address, makes a copy of
#   it in the user's data directory and includes that copy.
# Arguments:
#   url     the address; "" to ask the user
#   name    the name of the copy; "" to take it from the address
# Results:
#   The copy's file name, or "" when nothing was added.
proc ::vost::syncui::subscribe {{url {}} {name {}}} {
    global env
    if {[vost::files::calendar] eq "" || [vost::files::readonly]} {
        vost::current::status "The calendar cannot be changed: it is not open or read-only." error
        return ""
    }
    if {$url eq ""} {
        set url [AskAddress]
        if {$url eq ""} {
            return ""
        }
    }
    if {$name eq ""} {
        set name [file rootname [file tail [regsub {[?#].*$} $url {}]]]
    }
    regsub -all {[^A-Za-z0-9._-]} $name _ name
    if {$name eq "" || $name eq "." || $name eq ".."} {
        set name subscription
    }
    if {[info exists env(XDG_DATA_HOME)] && [string match /* $env(XDG_DATA_HOME)]} {
        set dir [file join $env(XDG_DATA_HOME) vost subscriptions]
    } else {
        set dir [file join [file normalize ~] .local share vost subscriptions]
    }
    file mkdir $dir
    set path [file join $dir $name.cal]
    set n 1
    while {[file exists $path]} {
        set path [file join $dir $name-[incr n].cal]
    }
    if {[catch {vost_sync subscribe $path $url} msg]} {
        vost::dialog::message . "Subscribe" "Could not subscribe to $url." $msg error
        return ""
    }
    if {[catch {vost_sync refresh $path -force} report]} {
        vost::dialog::message . "Subscribe" "The calendar at $url could not be fetched now." \
            "$report\n\nIt is added all the same and will be fetched again later." warning
    }
    vost::files::include $path
    trigger fire state
    return $path
}

# vost::syncui::AskAddress --
#   Asks for the address of a web calendar.
# Arguments:
#   none
# Results:
#   The address, or "" when cancelled.
proc ::vost::syncui::AskAddress {} {
    variable Priv
    set w .syncsubscribe
    destroy $w
    toplevel $w
    wm title $w "Subscribe"
    vost::dialog::transient $w .
    set Priv(address) ""
    ttk::frame $w.f -padding 12
    pack $w.f -fill both -expand 1
    ttk::label $w.f.l -text "Address of the web calendar (https://, webcal://):"
    ttk::entry $w.f.e -textvariable ::vost::syncui::Priv(address) -width 56
    ttk::frame $w.f.b
    ttk::button $w.f.b.ok -text Subscribe -command [list set ::vost::syncui::Priv(done) ok]
    ttk::button $w.f.b.cancel -text Cancel -command [list set ::vost::syncui::Priv(done) cancel]
    pack $w.f.b.cancel $w.f.b.ok -side right -padx {6 0}
    pack $w.f.l $w.f.e -anchor w -pady 2
    pack $w.f.b -anchor e -pady {8 0}
    bind $w <Return> [list set ::vost::syncui::Priv(done) ok]
    bind $w <Escape> [list set ::vost::syncui::Priv(done) cancel]
    wm protocol $w WM_DELETE_WINDOW [list set ::vost::syncui::Priv(done) cancel]
    set Priv(done) ""
    vost::dialog::modal $w ::vost::syncui::Priv(done) $w.f.e
    set url [expr {$Priv(done) eq "ok" ? [string trim $Priv(address)] : ""}]
    destroy $w
    return $url
}

# vost::syncui::conflictCopies --
#   The conflict copies of the main calendar.
# Arguments:
#   none
# Results:
#   A list of pairs: the copy's item and the item it conflicts with ("" when
#   that is gone).
proc ::vost::syncui::conflictCopies {} {
    set cal [vost::files::calendar]
    set r {}
    if {$cal eq ""} {
        return $r
    }
    set byUid {}
    set copies {}
    $cal incalendar [$cal main] item {
        dict set byUid [$item uid] $item
        if {![catch {$item option SyncConflict} of]} {
            lappend copies $item $of
        }
    }
    foreach {item of} $copies {
        lappend r $item [expr {[dict exists $byUid $of] ? [dict get $byUid $of] : ""}]
    }
    return $r
}

# vost::syncui::keepMine --
#   Resolves a conflict for the version made here: the next sync puts the
#   copy's contents in place of the server's version.
# Arguments:
#   copy    the conflict copy
# Results:
#   None.
proc ::vost::syncui::keepMine {copy} {
    $copy option SyncKeep 1
    vost::files::Changed
    return
}

# vost::syncui::keepTheirs --
#   Resolves a conflict for the server's version: the copy goes.
# Arguments:
#   copy    the conflict copy
# Results:
#   None.
proc ::vost::syncui::keepTheirs {copy} {
    set cal [vost::files::calendar]
    $cal remove $copy
    $copy delete
    vost::files::Changed
    return
}

# vost::syncui::conflicts --
#   The list of conflicts: for each entry changed both here and on the
#   server, both versions, and the choice which one to keep.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::syncui::conflicts {} {
    set w .syncconflicts
    destroy $w
    toplevel $w
    wm title $w "Sync Conflicts"
    bind $w <Escape> [list destroy $w]
    ttk::frame $w.f -padding 12
    pack $w.f -fill both -expand 1
    FillConflicts $w
    return
}

# vost::syncui::FillConflicts --
#   (Re)fills the list of conflicts.
# Arguments:
#   w   the conflict window
# Results:
#   None.
proc ::vost::syncui::FillConflicts {w} {
    foreach c [winfo children $w.f] {
        destroy $c
    }
    set pairs [conflictCopies]
    if {![llength $pairs]} {
        ttk::label $w.f.none -text "No conflicts: every entry is the same here and on the server."
        grid $w.f.none -sticky w
    } else {
        ttk::label $w.f.head -text "Changed here and on the server since the last sync:" \
            -style Small.TLabel
        grid $w.f.head -columnspan 4 -sticky w -pady {0 6}
    }
    set row 1
    foreach {copy original} $pairs {
        set mine [lindex [split [$copy text] \n] 0]
        set theirs [expr {$original eq "" ? "(gone)" : [lindex [split [$original text] \n] 0]}]
        set kept [expr {![catch {$copy option SyncKeep}]}]
        ttk::label $w.f.mine$row -text "Here: $mine"
        ttk::label $w.f.theirs$row -text "Server: $theirs" -style Small.TLabel
        ttk::button $w.f.keep$row -text "Keep Mine" \
            -command [list ::vost::syncui::Resolve $w keepMine $copy]
        ttk::button $w.f.drop$row -text "Keep Server's" \
            -command [list ::vost::syncui::Resolve $w keepTheirs $copy]
        if {$kept} {
            $w.f.keep$row state disabled
            $w.f.mine$row configure -text "Here: $mine (kept at the next sync)"
        }
        grid $w.f.mine$row $w.f.keep$row $w.f.drop$row -sticky w -padx {0 6}
        grid $w.f.theirs$row -row [expr {$row + 1}] -column 0 -sticky w -pady {0 6}
        incr row 2
    }
    ttk::button $w.f.close -text Close -command [list destroy $w]
    grid $w.f.close -column 2 -sticky e -pady {8 0}
    return
}

# vost::syncui::Resolve --
#   A button of the conflict list.
# Arguments:
#   w       the conflict window
#   how     keepMine or keepTheirs
#   copy    the conflict copy
# Results:
#   None.
proc ::vost::syncui::Resolve {w how copy} {
    if {[vost::files::readonly]} {
        vost::current::status "The calendar is read-only." error
        return
    }
    $how $copy
    FillConflicts $w
    trigger fire state
    vost::current::status [expr {$how eq "keepMine"
        ? "Your version is sent at the next sync." : "The server's version is kept."}] info
    return
}
