# Changing items: new notices and appointments, text, times, flags and
# repetition through one guarded path that refuses read-only calendars and
# remembers how to undo the change; deleting; cut, copy and paste; hiding
# and showing again; and the undo and redo history, which also takes in
# imports and preference changes.
#
# The module changes calendar data only: the windows follow through the
# change notifications, as they do for every other change.

namespace eval ::vost::edit {
    namespace export newNotice newAppointment change changeItems delete cut copy \
        paste undo redo undoLabel redoLabel hide unhide recordImport changeOptions

    # Priv --
    #   undo        the undo history, oldest first: each entry a dict with
    #               label (for the menu), cmds (the commands that undo it,
    #               run in order) and drop (item handles, outside every
    #               calendar, to delete when the entry is forgotten)
    #   redo        the changes undone, in the same form, the last undone
    #               last: cmds are the commands that make the change again.
    #               A new change empties it, and so does reading the
    #               calendar again.
    #   main        the main file the history belongs to
    #   depth       how many changes can be undone
    #   clip        the copied item (a clone in no calendar), or ""
    #   clipText    the text that copy put on the system clipboard
    #   alias,H     the handle of the item that H was, after the calendar
    #               was read again (the item of the same uid)
    #   making      dict of the uids of new items whose text is still being
    #               typed
    variable Priv
    array set Priv {
        making {}
        undo {}
        redo {}
        main {}
        depth 30
        clip {}
        listening 0
    }
}

# vost::edit::Listen --
#   Registers the module's change listeners once: rereading the calendar
#   renews every item handle, and bringing in another program's changes
#   replaces some items; the undo history then follows the items by uid.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::edit::Listen {} {
    variable Priv
    if {!$Priv(listening)} {
        set Priv(listening) 1
        trigger on flush ::vost::edit::OnFlush
        trigger on merged ::vost::edit::OnFlush
    }
    return
}

# vost::edit::OnFlush --
#   Change listener for flush and merged: each item that the undo history
#   names and that is gone is followed to the item of the same uid now in
#   the calendar; an entry whose item is found nowhere says so when it is
#   undone. The redo history is forgotten, and for another calendar than
#   the one it was made on the whole history is.
# Arguments:
#   args    the event
# Results:
#   None.
proc ::vost::edit::OnFlush {args} {
    variable Priv
    if {[vost::files::calendar] eq "" || [vost::files::mainFile] ne $Priv(main)} {
        # Another calendar: nothing of the history applies to it.
        clearUndo
        return
    }
    # What was undone is made again only on the calendar it was undone on.
    ClearRedo
    set keys [array names Priv uid,*]
    if {![llength $keys]} {
        return
    }
    set byUid [dict create]
    set cal [vost::files::calendar]
    if {$cal ne ""} {
        foreach file [concat [list [$cal main]] [vost::files::includes]] {
            catch {
                $cal incalendar $file it {
                    dict set byUid [$it uid] $it
                }
            }
        }
    }
    foreach key $keys {
        set h [string range $key 4 end]
        set uid $Priv($key)
        if {[IsItem $h]} {
            continue
        }
        unset Priv($key)
        if {[dict exists $byUid $uid] && [dict get $byUid $uid] ne $h} {
            set new [dict get $byUid $uid]
            set Priv(alias,$h) $new
            set Priv(uid,$new) $uid
        }
    }
    return
}

# vost::edit::Remember --
#   Notes the uid of an item in a calendar that the undo history names.
# Arguments:
#   h   the item's handle
# Results:
#   None.
proc ::vost::edit::Remember {h} {
    variable Priv
    if {[IsItem $h] && ![catch {$h calendar}] && ![catch {$h uid} uid]} {
        set Priv(uid,$h) $uid
    }
    return
}

# vost::edit::clearClipboard --
#   Forgets the copied item.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::edit::clearClipboard {} {
    variable Priv
    if {$Priv(clip) ne ""} {
        catch {$Priv(clip) delete}
        set Priv(clip) ""
    }
    return
}

# vost::edit::clearUndo --
#   Forgets the undo and redo history, deleting the item copies it held.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::edit::clearUndo {} {
    variable Priv
    foreach entry $Priv(undo) {
        Drop $entry
    }
    set Priv(undo) {}
    ClearRedo
    array unset Priv alias,*
    array unset Priv uid,*
    return
}

# vost::edit::ClearRedo --
#   Forgets what could be redone.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::edit::ClearRedo {} {
    variable Priv
    set entries $Priv(redo)
    set Priv(redo) {}
    foreach entry $entries {
        Drop $entry
    }
    return
}

# vost::edit::Drop --
#   Deletes the item copies an undo or redo entry held.
# Arguments:
#   entry   the entry
# Results:
#   None.
proc ::vost::edit::Drop {entry} {
    foreach h [dict get $entry drop] {
        if {[IsItem $h] && [catch {$h calendar}]} {
            catch {$h delete}
        }
    }
    return
}

# vost::edit::IsItem --
#   Whether a word is the handle of a live item object. Only a word of the
#   form of a handle is looked up as a command.
# Arguments:
#   h   the handle
# Results:
#   1 or 0.
proc ::vost::edit::IsItem {h} {
    if {![regexp {^h[0-9]+$} $h] || [info commands ::$h] eq ""} {
        return 0
    }
    return [expr {![catch {$h is note}]}]
}

# vost::edit::Resolve --
#   The handle that now stands for an item an undo entry names.
# Arguments:
#   h   the handle as recorded
# Results:
#   The current handle.
proc ::vost::edit::Resolve {h} {
    variable Priv
    set seen 0
    while {[info exists Priv(alias,$h)] && [incr seen] < 100} {
        set h $Priv(alias,$h)
    }
    return $h
}

# vost::edit::Record --
#   Adds an entry to the undo history. Whatever could be redone is
#   forgotten: the new change starts from here.
# Arguments:
#   label   what the change was, for the menu ("Move Appointment")
#   cmds    the commands (lists) that undo it, run in order; the handles
#           among their second words are followed across rereads
#   drop    handles of items outside every calendar that the entry holds
# Results:
#   None.
proc ::vost::edit::Record {label cmds {drop {}}} {
    variable Priv
    Listen
    if {$Priv(main) ne [vost::files::mainFile]} {
        clearUndo
        set Priv(main) [vost::files::mainFile]
    }
    ClearRedo
    Push undo $label $cmds $drop
    return
}

# vost::edit::Push --
#   Puts an entry on the undo or the redo history, the oldest going when
#   the history is full.
# Arguments:
#   which   undo or redo
#   label   the change
#   cmds    the commands that undo it (redo it)
#   drop    the handles the entry holds
# Results:
#   None.
proc ::vost::edit::Push {which label cmds drop} {
    variable Priv
    foreach cmd $cmds {
        catch {
            foreach h [lindex $cmd 1] {
                Remember $h
            }
        }
    }
    lappend Priv($which) [dict create label $label cmds $cmds drop $drop]
    while {[llength $Priv($which)] > $Priv(depth)} {
        Drop [lindex $Priv($which) 0]
        set Priv($which) [lrange $Priv($which) 1 end]
    }
    return
}

# vost::edit::undoLabel, vost::edit::redoLabel --
#   What undo (redo) would undo (make again).
# Arguments:
#   none
# Results:
#   The label of the change, or "" when there is none.
proc ::vost::edit::undoLabel {} {
    variable Priv
    if {[llength $Priv(undo)] == 0} {
        return ""
    }
    return [dict get [lindex $Priv(undo) end] label]
}

proc ::vost::edit::redoLabel {} {
    variable Priv
    if {[llength $Priv(redo)] == 0} {
        return ""
    }
    return [dict get [lindex $Priv(redo) end] label]
}

# vost::edit::undo --
#   Undoes the last change; it can then be redone.
# Arguments:
#   none
# Results:
#   1 when a change was undone, 0 when not.
proc ::vost::edit::undo {} {
    variable Priv
    if {[llength $Priv(undo)] == 0} {
        vost::current::status "Nothing to undo."
        return 0
    }
    return [Replay undo redo "Undone" "undo"]
}

# vost::edit::redo --
#   Makes the last undone change again; it can then be undone again.
# Arguments:
#   none
# Results:
#   1 when a change was made again, 0 when not.
proc ::vost::edit::redo {} {
    variable Priv
    if {[llength $Priv(redo)] == 0} {
        vost::current::status "Nothing to redo."
        return 0
    }
    return [Replay redo undo "Redone" "redo"]
}

# vost::edit::Replay --
#   Runs the commands of the last entry of one history and puts what takes
#   them back on the other. Before each command its counterpart is worked
#   out from the state it changes (see Inverse). A command without one
#   leaves nothing to redo: the changes undone before it cannot be made
#   again on top of it. When a command fails, the entry goes; what its
#   earlier commands did can still be taken back.
# Arguments:
#   from    undo or redo: the history the entry comes from
#   to      the other one
#   done    the word for the status line ("Undone")
#   verb    the verb for a failure ("undo")
# Results:
#   1 when every command ran, 0 when not.
proc ::vost::edit::Replay {from to done verb} {
    variable Priv
    set entry [lindex $Priv($from) end]
    set Priv($from) [lrange $Priv($from) 0 end-1]
    set label [dict get $entry label]
    set back {}
    set held {}
    set whole 1
    set failed 0
    foreach cmd [dict get $entry cmds] {
        set inverse [Inverse $cmd]
        if {[catch {uplevel #0 $cmd} msg]} {
            if {$inverse ne ""} {
                Drop [dict create drop [lindex $inverse 1]]
            }
            set failed 1
            break
        }
        if {$inverse eq ""} {
            set whole 0
        } else {
            set back [concat [lindex $inverse 0] $back]
            lappend held {*}[lindex $inverse 1]
        }
    }
    if {$failed} {
        Drop $entry
    }
    if {!$whole && $to eq "redo"} {
        ClearRedo
        Drop [dict create drop $held]
    } elseif {[llength $back]} {
        Push $to $label $back $held
    }
    if {$failed} {
        vost::current::status "Could not $verb $label: $msg" error
        return 0
    }
    vost::current::status "$done: $label"
    return 1
}

# vost::edit::Inverse --
#   The command that takes back a command of the history, worked out from
#   the state before the command runs.
# Arguments:
#   cmd     the command
# Results:
#   A list of the commands (run in order) and the handles of the items they
#   hold, or "" for a command that the module cannot take back.
proc ::vost::edit::Inverse {cmd} {
    set rest [lassign $cmd name]
    switch -- $name {
        ::vost::edit::Restore {
            set item [Resolve [lindex $rest 0]]
            if {![IsItem $item]} {
                return ""
            }
            set now [$item clone]
            return [list [list [list ::vost::edit::Restore $item $now 1]] [list $now]]
        }
        ::vost::edit::UndoNew {
            # Items taken out are kept, to be put back into their files.
            set byFile [dict create]
            foreach h [lindex $rest 0] {
                set h [Resolve $h]
                if {[IsItem $h] && ![catch {$h calendar} file]} {
                    dict lappend byFile $file $h
                }
            }
            set cmds {}
            set held {}
            dict for {file items} $byFile {
                lappend cmds [list ::vost::edit::UndoRemove $items $file]
                lappend held {*}$items
            }
            return [list $cmds $held]
        }
        ::vost::edit::UndoRemove {
            return [list [list [list ::vost::edit::UndoNew [lindex $rest 0]]] {}]
        }
        ::vost::edit::SetOptions {
            set now {}
            foreach name [dict keys [lindex $rest 0]] {
                dict set now $name [vost::files::option $name ""]
            }
            return [list [list [list ::vost::edit::SetOptions $now]] {}]
        }
        ::vost::edit::Unhide {
            return [list [list [list ::vost::edit::Hide [lindex $rest 0]]] {}]
        }
        ::vost::edit::Hide {
            return [list [list [list ::vost::edit::Unhide [lindex $rest 0]]] {}]
        }
        default {
            return ""
        }
    }
}

# vost::edit::refuseReadonly --
#   Tells the user that an item cannot be changed, and why.
# Arguments:
#   item    the item's handle
#   quiet   1 to say it on the status line only
# Results:
#   None.
proc ::vost::edit::refuseReadonly {item {quiet 0}} {
    set cal [vost::files::calendar]
    set file ""
    catch {set file [$item calendar]}
    if {$cal ne "" && $file ne "" && $file ne [$cal main]} {
        set msg "\u201c[vost::files::ShortText [$item text]]\u201d belongs to the included calendar [vost::files::displayName $file] and cannot be changed here."
        set detail "Copy it and paste it to make an item of your own, or hide it with Item \u25b8 Hide."
    } else {
        set msg "The calendar [vost::files::displayName [vost::files::mainFile]] is read-only: its items cannot be changed."
        set detail "The file cannot be written. Its items are shown as they are."
    }
    vost::current::status $msg error
    if {!$quiet} {
        vost::dialog::message . "Read-only" $msg $detail warning
    }
    return
}

# vost::edit::writable --
#   Whether an item may be changed; tells the user when not.
# Arguments:
#   item    the item's handle
#   quiet   1 to tell on the status line only
# Results:
#   1 or 0.
proc ::vost::edit::writable {item {quiet 0}} {
    if {$item eq "" || ![IsItem $item]} {
        vost::current::status "Select an item first."
        return 0
    }
    set cal [vost::files::calendar]
    if {[catch {$item calendar} file]} {
        return 1
    }
    if {$cal eq "" || [vost::files::readonly $file]} {
        refuseReadonly $item $quiet
        return 0
    }
    return 1
}

# vost::edit::canAdd --
#   Whether new items can go into the main calendar; tells the user when
#   not.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::edit::canAdd {} {
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        set why [vost::files::openError]
        vost::current::status "No calendar is open: $why" error
        vost::dialog::message . "No calendar" "No calendar is open." $why warning
        return 0
    }
    if {[vost::files::readonly]} {
        set msg "The calendar [vost::files::displayName [$cal main]] is read-only: no items can be added."
        vost::current::status $msg error
        vost::dialog::message . "Read-only" $msg "" warning
        return 0
    }
    return 1
}

# vost::edit::change --
#   Makes a change to an item through its methods, after checking that it
#   may be changed, and remembers how to undo it. When the change fails
#   part-way the item is put back as it was.
# Arguments:
#   item        the item's handle
#   label       what the change is, for the Undo entry
#   script      the change, run in the caller's scope
#   dates       1 when the script changes the item's dates or its alarm
#               list, which undo can only put back by restoring a copy of
#               the whole item
#   quiet       1 to report refusals on the status line only
# Results:
#   1 when the change was made, 0 when not (the reason is shown).
proc ::vost::edit::change {item label script {dates 0} {quiet 0}} {
    if {![writable $item $quiet]} {
        return 0
    }
    set snap [$item clone]
    set code [catch {uplevel 1 $script} msg]
    if {$code == 1} {
        Restore $item $snap 1 0
        vost::current::status "Could not [string tolower $label]: $msg" error
        if {!$quiet} {
            vost::dialog::message . "Could not change item" \
                "Could not [string tolower $label]." $msg warning
        }
        return 0
    }
    Record $label [list [list ::vost::edit::Restore $item $snap $dates]] [list $snap]
    return 1
}

# vost::edit::changeItems --
#   Makes one change of several items that may also make new ones (as
#   taking a day out of a repeating item does), after checking that the
#   first may be changed, and remembers how to undo it as one: the new items
#   go and the others are put back as they were.
# Arguments:
#   label       what the change is, for the Undo entry
#   items       the items the change may change; the first is checked
#   script      the change, run in the caller's scope; its result is the
#               list of the new items it put into a calendar
#   quiet       1 to report refusals on the status line only
# Results:
#   The list of new items ("" for none) when the change was made, or -1
#   when not (the reason is shown).
proc ::vost::edit::changeItems {label items script {quiet 0}} {
    if {![writable [lindex $items 0] $quiet]} {
        return -1
    }
    set snaps {}
    foreach item $items {
        lappend snaps [$item clone]
    }
    set code [catch {uplevel 1 $script} made]
    set cmds {}
    if {$code != 1} {
        foreach new $made {
            lappend cmds [list ::vost::edit::UndoNew $new]
        }
    }
    foreach item $items snap $snaps {
        lappend cmds [list ::vost::edit::Restore $item $snap 1]
    }
    if {$code == 1} {
        foreach cmd $cmds {
            catch {uplevel #0 $cmd}
        }
        vost::current::status "Could not [string tolower $label]: $made" error
        if {!$quiet} {
            vost::dialog::message . "Could not change item" \
                "Could not [string tolower $label]." $made warning
        }
        return -1
    }
    Record $label $cmds $snaps
    return $made
}

# vost::edit::Restore --
#   Puts an item back as a copy of it was: the item takes every field of
#   the copy (its kind, dates and alarms included) and stays the same item,
#   with its handle and uid.
# Arguments:
#   item    the item's handle (as recorded)
#   snap    the copy, outside every calendar; deleted once it is used
#   dates   kept for callers: every change is put back the same way now
#   report  kept for callers
# Results:
#   The handle of the restored item.
proc ::vost::edit::Restore {item snap dates {report 1}} {
    set item [Resolve $item]
    if {![IsItem $item]} {
        return -code error "the item no longer exists"
    }
    $item assign $snap
    $snap delete
    return $item
}

# vost::edit::newNotice --
#   Makes a new notice on a day and opens its text for typing.
# Arguments:
#   d       the day; "" for the selected day
#   text    its text; "" to type it in place
# Results:
#   The new item's handle, or "" when none was made.
proc ::vost::edit::newNotice {{d {}} {text {}}} {
    if {$d eq ""} {
        set d [vost::current::date]
    }
    return [New notice $d $text]
}

# vost::edit::newAppointment --
#   Makes a new appointment on a day and opens its text for typing.
# Arguments:
#   d       the day; "" for the selected day
#   start   its start in minutes; "" for the first free hour of the day
#   length  its length in minutes
#   text    its text; "" to type it in place
# Results:
#   The new item's handle, or "" when none was made.
proc ::vost::edit::newAppointment {{d {}} {start {}} {length 60} {text {}}} {
    if {$d eq ""} {
        set d [vost::current::date]
    }
    if {$start eq ""} {
        set start [FreeHour $d $length]
    }
    return [New appointment $d $text $start $length]
}

# vost::edit::FreeHour --
#   The first whole hour of the day's timeline at which an appointment of a
#   length overlaps no other.
# Arguments:
#   d       the day
#   length  the appointment's length
# Results:
#   Minutes after midnight.
proc ::vost::edit::FreeHour {d length} {
    set vs [vost::files::option DayviewTimeStart 8]
    set ve [vost::files::option DayviewTimeFinish 18]
    if {![string is integer -strict $vs] || $vs < 0 || $vs > 23} {
        set vs 8
    }
    if {![string is integer -strict $ve] || $ve <= $vs || $ve > 24} {
        set ve [expr {min(24, $vs + 10)}]
    }
    set busy {}
    set cal [vost::files::calendar]
    if {$cal ne ""} {
        catch {
            $cal query -local $d $d item day {
                if {[$item is appt]} {
                    set s [lindex [$item shown_on $day] 1]
                    if {$s eq ""} {
                        set s [$item starttime]
                    }
                    lappend busy [list $s [expr {$s + [$item length]}]]
                }
            }
        }
    }
    set first [expr {max($vs, 9)}]
    if {$first >= $ve} {
        set first $vs
    }
    for {set h $first} {$h < $ve} {incr h} {
        set s [expr {$h * 60}]
        set e [expr {$s + $length}]
        set free 1
        foreach b $busy {
            lassign $b bs be
            if {$s < $be && $bs < $e} {
                set free 0
                break
            }
        }
        if {$free} {
            return $s
        }
    }
    return [expr {$first * 60}]
}

# vost::edit::New --
#   Makes a new item in the main calendar.
# Arguments:
#   kind    notice or appointment
#   d       the day
#   text    the text; "" to type it in place
#   start   appointments: start in minutes
#   length  appointments: length in minutes
# Results:
#   The new item's handle, or "".
proc ::vost::edit::New {kind d text {start 0} {length 60}} {
    variable Priv
    if {![canAdd]} {
        return ""
    }
    set cal [vost::files::calendar]
    set item [$kind]
    if {[catch {
        $item date $d
        $item text $text
        set warn [vost::files::option DefaultEarlyWarning 1]
        if {[string is integer -strict $warn]} {
            $item earlywarning $warn
        }
        if {$kind eq "appointment"} {
            $item starttime [expr {max(0, min(1439, $start))}]
            $item length [expr {max(1, min(1440, $length))}]
        }
        $cal add $item
    } msg]} {
        catch {$item delete}
        vost::current::status "Could not add the item: $msg" error
        return ""
    }
    set label [expr {$kind eq "notice" ? "New Notice" : "New Appointment"}]
    Record $label [list [list ::vost::edit::UndoNew $item]]
    if {[vost::current::date] != $d} {
        vost::current::setDate $d
    }
    vost::current::redraw
    vost::current::select $item
    if {$text eq ""} {
        # Until its text is typed the item is still being made: it gives
        # no alarm.
        dict set Priv(making) [$item uid] 1
        if {![vost::current::editText $item 1]} {
            made $item
        }
    }
    return $item
}

# vost::edit::making --
#   Whether an item is still being made: new, its text not yet typed.
# Arguments:
#   item    the item's handle
# Results:
#   1 or 0.
proc ::vost::edit::making {item} {
    variable Priv
    return [expr {[dict size $Priv(making)] && ![catch {$item uid} uid]
                  && [dict exists $Priv(making) $uid]}]
}

# vost::edit::made --
#   Ends the making of an item, whether it was kept or not.
# Arguments:
#   item    the item's handle
# Results:
#   None.
proc ::vost::edit::made {item} {
    variable Priv
    if {![catch {$item uid} uid]} {
        dict unset Priv(making) $uid
    }
    return
}

# vost::edit::UndoNew --
#   Undoes the making of items (new, pasted, imported): takes them out of
#   their calendar. They live on outside it, for redo to put back.
# Arguments:
#   items   the items' handles (as recorded)
# Results:
#   None.
proc ::vost::edit::UndoNew {items} {
    set cal [vost::files::calendar]
    set found {}
    foreach h $items {
        set h [Resolve $h]
        if {![IsItem $h] || [catch {$h calendar} file]} {
            return -code error "the item no longer exists"
        }
        if {[vost::files::readonly $file]} {
            return -code error "[vost::files::displayName $file] is read-only"
        }
        lappend found $h
    }
    foreach h $found {
        $cal remove $h
    }
    return
}

# vost::edit::abandon --
#   Removes a new item whose text was left empty, with its undo entry.
# Arguments:
#   item    the item's handle
# Results:
#   None.
proc ::vost::edit::abandon {item} {
    variable Priv
    made $item
    set last [lindex $Priv(undo) end]
    if {$last ne "" && [dict get $last cmds] eq [list [list ::vost::edit::UndoNew $item]]} {
        set Priv(undo) [lrange $Priv(undo) 0 end-1]
    }
    if {[IsItem $item]} {
        catch {$item delete}
    }
    vost::current::status "Empty item removed."
    return
}

# vost::edit::fillNew --
#   Gives a new item the text typed for it. This is part of making the
#   item: undoing it removes the item.
# Arguments:
#   item    the new item's handle
#   text    its text
# Results:
#   1 when the text was set, 0 when not.
proc ::vost::edit::fillNew {item text} {
    made $item
    if {[catch {$item text $text} msg]} {
        vost::current::status "Could not set the text: $msg" error
        return 0
    }
    vost::current::status "Added: [vost::files::ShortText $text]"
    return 1
}

# vost::edit::setText --
#   Changes an item's text.
# Arguments:
#   item    the item's handle
#   text    the new text (kept exactly as typed)
# Results:
#   1 when changed, 0 when not.
proc ::vost::edit::setText {item text} {
    set ok [change $item "Edit Text" {$item text $text}]
    if {$ok} {
        vost::current::status "Text changed."
    }
    return $ok
}

# vost::edit::setTimes --
#   Moves an appointment or changes its length.
# Arguments:
#   item    the item's handle
#   start   the new start in minutes
#   length  the new length in minutes
# Results:
#   1 when changed, 0 when not.
proc ::vost::edit::setTimes {item start length} {
    set label [expr {[$item starttime] != $start ? "Move Appointment" : "Change Length"}]
    set ok [change $item $label {
        $item starttime $start
        $item length $length
    } 0 1]
    if {$ok} {
        vost::current::status "[vost::fmt::timeRange $start $length]  ([vost::fmt::duration $length])"
    }
    return $ok
}

# vost::edit::setDone --
#   Marks a todo item done or not done.
# Arguments:
#   item    the item's handle
#   done    1 or 0
#   how     quiet to report refusals on the status line only
# Results:
#   1 when changed, 0 when not.
proc ::vost::edit::setDone {item done {how {}}} {
    if {$item eq ""} {
        return 0
    }
    set label [expr {$done ? "Mark Done" : "Mark Not Done"}]
    set ok [change $item $label {$item done $done} 0 [expr {$how eq "quiet"}]]
    if {$ok} {
        vost::current::status [expr {$done ? "Done: " : "Not done: "}][vost::files::ShortText [$item text]]
    }
    return $ok
}

# vost::edit::setTodo --
#   Makes an item a todo item or a plain one.
# Arguments:
#   item    the item's handle
#   todo    1 or 0
# Results:
#   1 when changed, 0 when not.
proc ::vost::edit::setTodo {item todo} {
    if {$item eq ""} {
        return 0
    }
    return [change $item [expr {$todo ? "Make Todo" : "Make Plain Item"}] \
        {$item todo $todo}]
}

# vost::edit::setHilite --
#   Changes how the month grid marks an item's days.
# Arguments:
#   item    the item's handle
#   mode    always, never, expire, holiday or another mode
# Results:
#   1 when changed, 0 when not.
proc ::vost::edit::setHilite {item mode} {
    return [change $item "Change Highlight" {$item hilite $mode}]
}

# vost::edit::deleteOccurrence --
#   Deletes one day of a repeating item; the other days stay.
# Arguments:
#   item    the item; "" for the selected one
#   d       the day; "" for the selected day
# Results:
#   1 when the day was deleted, 0 when not.
proc ::vost::edit::deleteOccurrence {item d} {
    if {$item eq ""} {
        set item [vost::current::selection]
    }
    if {$d eq ""} {
        set d [vost::current::date]
    }
    if {![writable $item]} {
        return 0
    }
    # The day shown is the user's; an appointment in another time zone may
    # have its own date of that occurrence a day off.
    set own [lindex [$item shown_on $d] 0]
    if {$own eq ""} {
        vost::current::status "The item does not occur on [vost::fmt::date $d medium]." error
        return 0
    }
    set text [vost::files::ShortText [$item text]]
    if {![change $item "Delete One Day" {$item deleteon $own} 1]} {
        return 0
    }
    vost::current::status "Deleted \u201c$text\u201d on [vost::fmt::date $d medium] only."
    return 1
}

# vost::edit::delete --
#   Deletes an item (the selected one by default). For a repeating item the
#   user chooses between all its days and the one day only.
# Arguments:
#   item    the item's handle; "" for the selected item
#   d       the day of the occurrence meant; "" for the selected day
# Results:
#   1 when something was deleted, 0 when not.
proc ::vost::edit::delete {{item {}} {d {}}} {
    if {$item eq ""} {
        set item [vost::current::selection]
    }
    if {![writable $item]} {
        return 0
    }
    if {$d eq ""} {
        set d [vost::current::date]
    }
    if {[$item repeats] && [$item contains $d]} {
        set answer [vost::dialog::ask . "Delete repeating item" \
            "Delete \u201c[vost::files::ShortText [$item text]]\u201d on every day, or only on [vost::fmt::date $d medium]?" \
            "It repeats: [$item describe_repeat]." \
            {{cancel Cancel} {one "Only This Day"} {all "Every Day"}} one cancel question]
        switch -- $answer {
            one {
                return [deleteOccurrence $item $d]
            }
            all {}
            default {
                return 0
            }
        }
    }
    # The days of it that were changed on their own go with it.
    set days [$item overrides]
    if {[llength $days]} {
        return [RemoveSeveral [concat [list $item] $days] "Delete"]
    }
    return [Remove $item "Delete"]
}

# vost::edit::RemoveSeveral --
#   Takes items of one calendar file out of it as one change; undo puts
#   them all back.
# Arguments:
#   items   the items' handles, the first the one the user chose
#   label   what the change is, for the Undo entry
# Results:
#   1 when removed, 0 when not.
proc ::vost::edit::RemoveSeveral {items label} {
    set cal [vost::files::calendar]
    set text [vost::files::ShortText [[lindex $items 0] text]]
    # They are all of one file: the changed days are kept beside their
    # series.
    set file [[lindex $items 0] calendar]
    set removed {}
    foreach item $items {
        if {[catch {$cal remove $item} msg]} {
            foreach done $removed {
                catch {$cal add $done $file}
            }
            vost::current::status "Could not delete the item: $msg" error
            return 0
        }
        lappend removed $item
    }
    Record $label [list [list ::vost::edit::UndoRemove $items $file]] $items
    set n [expr {[llength $items] - 1}]
    set days [expr {$n == 1 ? "1 day changed on its own" : "$n days changed on their own"}]
    vost::current::status "Deleted: $text with $days  (Ctrl+Z undoes it)"
    return 1
}

# vost::edit::Remove --
#   Takes an item out of its calendar; undo puts it back.
# Arguments:
#   item    the item's handle
#   label   what the change is, for the Undo entry
# Results:
#   1 when removed, 0 when not.
proc ::vost::edit::Remove {item label} {
    set cal [vost::files::calendar]
    set file [$item calendar]
    set text [vost::files::ShortText [$item text]]
    if {[catch {$cal remove $item} msg]} {
        vost::current::status "Could not delete the item: $msg" error
        return 0
    }
    Record $label [list [list ::vost::edit::UndoRemove [list $item] $file]] [list $item]
    vost::current::status "Deleted: $text  (Ctrl+Z undoes it)"
    return 1
}

# vost::edit::UndoRemove --
#   Puts removed items back into their calendar. A calendar read again
#   since may hold them already (the file was saved with them): they are
#   then not put in a second time.
# Arguments:
#   items   the items' handles
#   file    the calendar file they were in
# Results:
#   None.
proc ::vost::edit::UndoRemove {items file} {
    set cal [vost::files::calendar]
    set uids {}
    foreach item $items {
        if {![IsItem $item] || ![catch {$item calendar}]} {
            return -code error "the item no longer exists"
        }
        dict set uids [$item uid] $item
    }
    if {$cal eq "" || [catch {$cal readonly $file} ro]} {
        return -code error "its calendar [vost::files::displayName $file] is no longer open"
    }
    if {$ro} {
        return -code error "[vost::files::displayName $file] is read-only"
    }
    set twice ""
    $cal incalendar $file it {
        if {[dict exists $uids [$it uid]]} {
            set twice [$it text]
            break
        }
    }
    if {$twice ne ""} {
        return -code error "\u201c[vost::files::ShortText $twice]\u201d is in the calendar already"
    }
    foreach item $items {
        $cal add $item $file
    }
    if {[llength $items] == 1} {
        after idle [list ::vost::current::select $item]
    }
    return
}

# vost::edit::recordImport --
#   Makes the items an import added one change: undo takes them all out
#   again, redo puts them back.
# Arguments:
#   label   the change ("Import party.ics")
#   items   the handles of the items added
# Results:
#   None.
proc ::vost::edit::recordImport {label items} {
    if {[llength $items]} {
        Record $label [list [list ::vost::edit::UndoNew $items]]
    }
    return
}

# vost::edit::hide --
#   Hides an item of an included calendar (vost::files::hide), as a change
#   that undo takes back.
# Arguments:
#   item    the item's handle
#   ask     1 to ask first
# Results:
#   1 when the item was hidden, 0 when not.
proc ::vost::edit::hide {item {ask 1}} {
    if {![vost::files::hide $item $ask]} {
        return 0
    }
    Record "Hide" [list [list ::vost::edit::Unhide [list $item]]]
    return 1
}

# vost::edit::unhide --
#   Shows hidden items again, as one change that undo takes back.
# Arguments:
#   items   the items' handles
# Results:
#   The number of items shown again; an error says why the next could not
#   be.
proc ::vost::edit::unhide {items} {
    set done {}
    foreach item $items {
        set msg [vost::files::setHidden $item 0]
        if {$msg ne ""} {
            break
        }
        lappend done $item
    }
    if {[llength $done]} {
        Record "Show Again" [list [list ::vost::edit::Hide $done]]
    }
    if {$msg ne ""} {
        return -code error $msg
    }
    return [llength $done]
}

# vost::edit::Hide, vost::edit::Unhide --
#   Hide items again (show them again) in undo and redo.
# Arguments:
#   items   the items' handles (as recorded)
# Results:
#   None.
proc ::vost::edit::Hide {items} {
    SetHidden $items 1
    return
}

proc ::vost::edit::Unhide {items} {
    SetHidden $items 0
    return
}

proc ::vost::edit::SetHidden {items hidden} {
    foreach h $items {
        set h [Resolve $h]
        if {![IsItem $h]} {
            return -code error "the item no longer exists"
        }
        set msg [vost::files::setHidden $h $hidden]
        if {$msg ne ""} {
            return -code error $msg
        }
    }
    return
}

# vost::edit::changeOptions --
#   Changes calendar options (preferences) as one change that undo takes
#   back.
# Arguments:
#   label   the change ("Preferences")
#   names   the options that the script may change
#   script  the change, run in the caller's scope; its result is returned
# Results:
#   The script's result. Only options whose values changed are recorded;
#   when none did, nothing is.
proc ::vost::edit::changeOptions {label names script} {
    set before {}
    foreach name $names {
        dict set before $name [vost::files::option $name ""]
    }
    set code [catch {uplevel 1 $script} result options]
    set old {}
    dict for {name value} $before {
        if {[vost::files::option $name ""] ne $value} {
            dict set old $name $value
        }
    }
    if {[dict size $old]} {
        Record $label [list [list ::vost::edit::SetOptions $old]]
    }
    return -options $options $result
}

# vost::edit::SetOptions --
#   Gives calendar options values in undo and redo.
# Arguments:
#   values  dict of option names and values
# Results:
#   None.
proc ::vost::edit::SetOptions {values} {
    dict for {name value} $values {
        if {[vost::files::option $name ""] eq $value} {
            continue
        }
        set msg [vost::files::setOption $name $value]
        if {$msg ne ""} {
            return -code error $msg
        }
    }
    return
}

# vost::edit::copy --
#   Copies the selected item to the clipboard (its text goes to the system
#   clipboard too).
# Arguments:
#   item    the item's handle; "" for the selected item
# Results:
#   1 when copied, 0 when nothing was selected.
proc ::vost::edit::copy {{item {}}} {
    variable Priv
    if {$item eq ""} {
        set item [vost::current::selection]
    }
    if {$item eq "" || ![IsItem $item]} {
        vost::current::status "Select an item first."
        return 0
    }
    if {$Priv(clip) ne "" && [IsItem $Priv(clip)]} {
        catch {$Priv(clip) delete}
    }
    set Priv(clip) [$item clone]
    set Priv(clipText) [$item text]
    catch {
        clipboard clear
        clipboard append -- [$item text]
    }
    vost::current::status "Copied: [vost::files::ShortText [$item text]]"
    return 1
}

# vost::edit::cut --
#   Copies the selected item to the clipboard and deletes it (on every day
#   it occurs).
# Arguments:
#   none
# Results:
#   1 when cut, 0 when not.
proc ::vost::edit::cut {} {
    set item [vost::current::selection]
    if {![writable $item]} {
        return 0
    }
    copy $item
    return [Remove $item "Cut"]
}

# vost::edit::canPaste --
#   Whether there is an item to paste.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::edit::canPaste {} {
    variable Priv
    return [expr {$Priv(clip) ne "" && [IsItem $Priv(clip)]}]
}

# vost::edit::otherText --
#   The text on the system clipboard when it is not the one the last copy
#   of an item put there: another program's, or copied out of a text field.
# Arguments:
#   none
# Results:
#   The text, or "" when there is none.
proc ::vost::edit::otherText {} {
    variable Priv
    if {[catch {clipboard get} text] || [string trim $text] eq ""} {
        return ""
    }
    if {[info exists Priv(clipText)] && $text eq $Priv(clipText)} {
        return ""
    }
    return $text
}

# vost::edit::paste --
#   Adds a copy of the clipboard's item to the main calendar. An item that
#   occurs once lands on the selected day; a repeating one keeps its rule.
# Arguments:
#   d       the day; "" for the selected day
# Results:
#   The new item's handle, or "".
proc ::vost::edit::paste {{d {}}} {
    variable Priv
    if {![canPaste]} {
        vost::current::status "Nothing to paste: copy an item first."
        return ""
    }
    if {![canAdd]} {
        return ""
    }
    if {$d eq ""} {
        set d [vost::current::date]
    }
    set cal [vost::files::calendar]
    set item [$Priv(clip) clone]
    # A pasted copy of a changed occurrence is an item of its own.
    if {[$item series] ne ""} {
        $item delete_option Series
        $item delete_option SeriesDate
    }
    set repeats [$item repeats]
    if {[catch {
        if {!$repeats} {
            $item date $d
        }
        $cal add $item
    } msg]} {
        catch {$item delete}
        vost::current::status "Could not paste: $msg" error
        return ""
    }
    Record "Paste" [list [list ::vost::edit::UndoNew $item]]
    vost::current::redraw
    vost::current::select $item
    if {$repeats} {
        vost::current::status "Pasted, repeating as before: [$item describe_repeat]"
    } else {
        vost::current::status "Pasted on [vost::fmt::date $d medium]."
    }
    return $item
}
