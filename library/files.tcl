# The calendar files behind the windows: opening the main calendar, saving,
# rereading, including and excluding calendars, hiding shared items, the
# watch for files changed by other programs, saving automatically, and
# quitting without losing changes.

namespace eval ::vost::files {
    # Priv --
    #   cal             the calendar object's command, "" when none is open
    #   file            the main calendar file
    #   error           why the main calendar could not be opened, or ""
    #   keepMine        1 after the user chose to keep the version shown
    #                   over a file that another program changed: the next
    #                   save then asks before overwriting it
    #   asking          1 while the changed-file question is open
    #   autosaveDelay   milliseconds of quiet after a change before saving
    #                   by itself
    #   autosaveId      the pending automatic save, or ""
    #   watchInterval   milliseconds between checks for changed files
    #   watchId         the pending check, or ""
    #   exitCmd         command prefix that ends the program
    #   mode            edit, or read for a calendar only read (the reminder
    #                   service): it is never written, and a file changed on
    #                   disk is reread without a question
    #   base            the main file's bytes as last read or written here
    #   sameStamp       {mtime size} of the main file when it was last found
    #                   touched but with the same bytes as base
    #   touched         dict of the uids of the main calendar's items changed
    #                   here since base
    #   headTouched     1 when included calendars or hidden items
    #                   were changed here since base
    #   merging         1 while another program's changes are brought in
    #   touchedOptions  dict of the options changed here since base
    #   askerCmd        command prefix that asks about items changed on both
    #                   sides (see setAsker), or ""
    #   holdCmd         while another process (the background sync) writes
    #                   the main file: the command prefix that waits until
    #                   it is done; "" otherwise (see hold)
    #   saveAfterHold   1 when an automatic save waits for the hold to end
    variable Priv
    array set Priv {
        cal {}
        file {}
        error {}
        keepMine 0
        asking 0
        autosaveDelay 30000
        autosaveId {}
        watchInterval 15000
        watchId {}
        exitCmd exit
        mode edit
        listening 0
        choosing {}
        base {}
        sameStamp {}
        touched {}
        headTouched 0
        merging 0
        touchedOptions {}
        askerCmd {}
        holdCmd {}
        saveAfterHold 0
    }
}

# vost::files::openMain --
#   Opens a main calendar file with the files it includes, closing the
#   calendar open before (its unsaved changes are the caller's concern).
# Arguments:
#   path    the main calendar file; a missing file is a new, empty calendar
#   mode    edit; or read to only read it: nothing is ever saved, and the
#           files are reread without a question when another program
#           changes them
# Results:
#   "" on success, else the reason the calendar could not be opened (then
#   no calendar is open, and nothing is ever written to the file).
proc ::vost::files::openMain {path {mode edit}} {
    variable Priv
    Listen
    Close
    set Priv(mode) $mode
    set Priv(file) $path
    set Priv(keepMine) 0
    if {[info commands ::calendar] eq ""} {
        set Priv(error) "this program was built without its calendar commands"
        Flush
        return $Priv(error)
    }
    set new [expr {[catch {file exists $path} exists] == 0 && !$exists}]
    if {[catch {::calendar ::vost_calendar $path} msg]} {
        set Priv(error) [string trimright $msg \n]
        Flush
        return $Priv(error)
    }
    set Priv(cal) ::vost_calendar
    set Priv(error) ""
    TakeBase
    if {$new && $mode eq "edit"} {
        LocaleDefaults $Priv(cal)
    }
    Watch
    Flush
    # A save cut short while a file was rewritten in place was rolled back.
    foreach note [$Priv(cal) recovered] {
        Tell error $note
    }
    return ""
}

# vost::files::TakeBase --
#   Notes the main file's bytes as read or written just now: the version
#   the calendar shown started from, against which another program's
#   changes are found. Nothing has been changed here since.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::TakeBase {} {
    variable Priv
    set Priv(base) ""
    set Priv(sameStamp) ""
    set Priv(touched) {}
    set Priv(headTouched) 0
    set Priv(touchedOptions) {}
    if {$Priv(cal) ne ""} {
        catch {set Priv(base) [ReadBytes [$Priv(cal) main]]}
    }
    return
}

# vost::files::ReadBytes --
#   A file's bytes.
# Arguments:
#   path    the file
# Results:
#   Its contents, one character per byte; an error when it cannot be read.
proc ::vost::files::ReadBytes {path} {
    if {![file isfile $path]} {
        return -code error "not a regular file"
    }
    set f [open $path rb]
    set text [read $f]
    close $f
    return $text
}

# vost::files::changedOnDisk --
#   Whether another program changed the main file since it was read or
#   written here: a file touched but holding the same bytes is no change.
# Arguments:
#   quick   1 to trust a file found unchanged before while its time and
#           size stay the same (the periodic look); 0 to compare the bytes
#           in any case (before a save, where a change written within the
#           same second must not be missed)
# Results:
#   1 or 0.
proc ::vost::files::changedOnDisk {{quick 1}} {
    variable Priv
    set cal $Priv(cal)
    if {$cal eq "" || [catch {$cal stale} stale] || !$stale} {
        return 0
    }
    set main [$cal main]
    if {[catch {list [file mtime $main] [file size $main]} stamp]} {
        return 1
    }
    if {$quick && $stamp eq $Priv(sameStamp)} {
        return 0
    }
    if {[catch {ReadBytes $main} text]} {
        return 1
    }
    if {$text eq $Priv(base)} {
        set Priv(sameStamp) $stamp
        return 0
    }
    return 1
}

# vost::files::LocaleDefaults --
#   Gives a new calendar the week start and the clock of the user's locale
#   (vost_locale), where they differ from the built-in defaults. A calendar
#   that already exists keeps its own options and defaults.
# Arguments:
#   cal     the new calendar
# Results:
#   None. The calendar is marked changed when an option was set.
proc ::vost::files::LocaleDefaults {cal} {
    if {[info commands ::vost_locale] eq "" || [catch {vost_locale} prefs]} {
        return
    }
    foreach {option key value} {MondayFirst weekstart monday AmPm clock 12} {
        set want [expr {[dict get $prefs $key] eq $value}]
        if {![catch {$cal option $option} have] && $have ne $want} {
            catch {$cal option $option $want}
        }
    }
    return
}

# vost::files::Flush --
#   Tells every window that the whole calendar changed. A window that fails
#   to follow is reported; the calendar stays open.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::Flush {} {
    if {[catch {trigger fire flush} msg]} {
        puts stderr "vost: trigger error: $msg"
    }
    return
}

# vost::files::Close --
#   Deletes the open calendar object, if any. Nothing is saved.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::Close {} {
    variable Priv
    if {$Priv(cal) ne ""} {
        catch {$Priv(cal) delete}
        set Priv(cal) ""
    }
    foreach id {autosaveId watchId} {
        if {$Priv($id) ne ""} {
            after cancel $Priv($id)
            set Priv($id) ""
        }
    }
    return
}

# vost::files::calendar --
#   The open calendar object.
# Arguments:
#   none
# Results:
#   The calendar's command name, or "" when no calendar is open.
proc ::vost::files::calendar {} {
    variable Priv
    return $Priv(cal)
}

# vost::files::mainFile --
#   The main calendar file's name, as it was opened.
# Arguments:
#   none
# Results:
#   The file name.
proc ::vost::files::mainFile {} {
    variable Priv
    return $Priv(file)
}

# vost::files::openError --
#   Why the main calendar is not open.
# Arguments:
#   none
# Results:
#   The reason, or "" when it is open.
proc ::vost::files::openError {} {
    variable Priv
    return $Priv(error)
}

# vost::files::displayName --
#   The short name under which the windows show a calendar file.
# Arguments:
#   file    a calendar file name
# Results:
#   Its last path component.
proc ::vost::files::displayName {file} {
    return [file tail $file]
}

# vost::files::includes --
#   The included calendar files, in include order.
# Arguments:
#   none
# Results:
#   A list of file names.
proc ::vost::files::includes {} {
    variable Priv
    set result {}
    if {$Priv(cal) ne ""} {
        $Priv(cal) forincludes f {
            lappend result $f
        }
    }
    return $result
}

# vost::files::fileIndex --
#   The position of a calendar file among the open files, which picks its
#   colours.
# Arguments:
#   file    a file name as the calendar reports it
# Results:
#   0 for the main file, 1.. for included files, -1 for an unknown file.
proc ::vost::files::fileIndex {file} {
    variable Priv
    if {$Priv(cal) eq ""} {
        return -1
    }
    if {$file eq [$Priv(cal) main]} {
        return 0
    }
    set i [lsearch -exact [includes] $file]
    if {$i < 0} {
        return -1
    }
    return [expr {$i + 1}]
}

# vost::files::readonly --
#   Whether a calendar file cannot be changed.
# Arguments:
#   file    a file name; "" for the main file
# Results:
#   1 or 0; 1 when no calendar is open.
proc ::vost::files::readonly {{file {}}} {
    variable Priv
    if {$Priv(cal) eq ""} {
        return 1
    }
    if {$file eq ""} {
        set file [$Priv(cal) main]
    }
    if {[catch {$Priv(cal) readonly $file} ro]} {
        return 1
    }
    return $ro
}

# vost::files::dirty --
#   Whether any open file has unsaved changes.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::files::dirty {} {
    variable Priv
    if {$Priv(cal) eq ""} {
        return 0
    }
    if {[$Priv(cal) dirty]} {
        return 1
    }
    foreach f [includes] {
        if {[$Priv(cal) dirty $f]} {
            return 1
        }
    }
    return 0
}

# vost::files::option --
#   A calendar option of the main calendar, with a fallback.
# Arguments:
#   name        the option's name
#   default     the value when no calendar is open or the option is unknown
# Results:
#   The option's value.
proc ::vost::files::option {name default} {
    variable Priv
    if {$Priv(cal) eq "" || [catch {$Priv(cal) option $name} value]} {
        return $default
    }
    return $value
}

# vost::files::setOption --
#   Changes a calendar option of the main calendar (saved with it).
# Arguments:
#   name    the option's name
#   value   its new value
# Results:
#   "" on success, else the reason it could not be set.
# Side effects:
#   Marks the main calendar dirty and fires "trigger fire option NAME", on
#   which the windows redraw.
proc ::vost::files::setOption {name value} {
    variable Priv
    if {$Priv(cal) eq ""} {
        return "no calendar is open"
    }
    if {[catch {$Priv(cal) option $name $value} msg]} {
        return $msg
    }
    dict set Priv(touchedOptions) $name 1
    Changed
    trigger fire option $name
    return ""
}

# vost::files::save --
#   Saves the main calendar (and any other file with unsaved changes).
#   A file changed by another program since it was read is overwritten
#   only after the user confirms it.
# Arguments:
#   how     interactive, or auto for the automatic save, which asks nothing
#           and leaves a changed file alone
# Results:
#   1 when everything was saved, 0 when not (the reason is shown).
proc ::vost::files::save {{how interactive}} {
    variable Priv
    set cal $Priv(cal)
    if {$cal eq ""} {
        Tell error "Nothing to save: no calendar is open."
        return 0
    }
    if {$Priv(mode) eq "read"} {
        Tell error "Not saved: the calendar is open for reading only."
        return 0
    }
    vost::current::finishEditing
    if {$Priv(holdCmd) ne ""} {
        # The file is being written by the sync: the automatic save comes
        # after it, a save asked for waits for it (the windows go on).
        if {$how eq "auto"} {
            set Priv(saveAfterHold) 1
            return 0
        }
        Tell info "Saving when the sync is done..."
        uplevel #0 $Priv(holdCmd)
        if {$Priv(cal) ne $cal} {
            return 0
        }
    }
    set main [$cal main]
    set name [displayName $main]
    set stale [changedOnDisk 0]
    if {$stale} {
        if {$how eq "auto"} {
            Tell error "Not saved automatically: $name was changed by another program."
            after idle ::vost::files::checkChanged
            return 0
        }
        if {!$Priv(keepMine)} {
            # The other program's changes come in first; after that the
            # file is no longer changed unless the user kept their version.
            if {![AskChanged $main]} {
                return 0
            }
            set stale [expr {$Priv(keepMine) && [changedOnDisk 0]}]
        }
    }
    if {$stale} {
        set answer [vost::dialog::ask . "Overwrite file?" \
            "Overwrite $name with your version?" \
            "The file was changed by another program since it was read. Saving replaces those changes with the calendar shown here (the previous file is kept as $name~)." \
            {{cancel Cancel} {overwrite Overwrite}} cancel cancel warning]
        if {$answer ne "overwrite"} {
            Tell info "Not saved."
            return 0
        }
    }
    if {[readonly]} {
        if {[$cal dirty]} {
            Tell error "Could not save $name: the file is read-only."
            if {$how ne "auto"} {
                vost::dialog::message . "Could not save" "Could not save $name." \
                    "The file is read-only." error
            }
            return 0
        }
        Tell info "$name is read-only; nothing to save."
        return 1
    }
    if {[catch {$cal save} msg]} {
        Tell error "Could not save $name: $msg"
        if {$how ne "auto"} {
            vost::dialog::message . "Could not save" "Could not save $name." \
                "$msg\n\nYour changes are still here; nothing was lost." error
        }
        trigger fire state
        return 0
    }
    set ok 1
    foreach f [includes] {
        if {[$cal dirty $f] && ![$cal readonly $f]} {
            if {[catch {$cal save $f} msg]} {
                Tell error "Could not save [displayName $f]: $msg"
                set ok 0
            }
        }
    }
    set Priv(keepMine) 0
    TakeBase
    CancelAutosave
    if {$ok} {
        set when [clock format [clock seconds] -format %H:%M]
        if {$how eq "auto"} {
            Tell info "Saved $name automatically at $when."
        } else {
            Tell info "Saved $name at $when."
        }
    }
    trigger fire state
    return $ok
}

# vost::files::reread --
#   Reads the main calendar and its included files anew, after asking
#   whether unsaved changes may be discarded.
# Arguments:
#   ask     1 to ask about unsaved changes, 0 when the user already chose
# Results:
#   1 when the files were reread, 0 when not.
proc ::vost::files::reread {{ask 1}} {
    variable Priv
    set cal $Priv(cal)
    if {$cal eq ""} {
        if {$Priv(file) eq ""} {
            return 0
        }
        # Opening failed before: try again.
        set msg [openMain $Priv(file)]
        if {$msg ne ""} {
            Tell error "Could not read [displayName $Priv(file)]: $msg"
            return 0
        }
        Tell info "Read [displayName $Priv(file)]."
        return 1
    }
    set name [displayName [$cal main]]
    if {$ask && [dirty]} {
        set answer [vost::dialog::ask . "Reread calendar" \
            "Discard your unsaved changes and reread $name?" \
            "The calendar is read again from the file; changes made since the last save are lost." \
            {{cancel Cancel} {reread Reread}} cancel cancel warning]
        if {$answer ne "reread"} {
            return 0
        }
    }
    if {[catch {$cal reread} msg]} {
        Tell error "Could not reread $name: $msg"
        if {$Priv(mode) eq "edit"} {
            vost::dialog::message . "Could not reread" "Could not reread $name." \
                "$msg\n\nThe calendar shown is unchanged." error
        }
        return 0
    }
    foreach f [includes] {
        if {[catch {$cal reread $f} msg]} {
            Tell error "Could not reread [displayName $f]: $msg"
        }
    }
    set Priv(keepMine) 0
    TakeBase
    CancelAutosave
    Tell info "Reread $name."
    foreach note [$cal recovered] {
        Tell error $note
    }
    trigger fire state
    return 1
}

# vost::files::checkChanged --
#   Looks whether another program changed the open files. A changed
#   included calendar is simply reread (it cannot hold changes of ours); for
#   the main calendar the user chooses between rereading it and keeping the
#   version shown.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::checkChanged {} {
    variable Priv
    set cal $Priv(cal)
    if {$cal eq "" || $Priv(asking) || $Priv(holdCmd) ne "" || [vost::dialog::current] ne ""} {
        return
    }
    set wasRo [readonly]
    foreach f [includes] {
        if {![catch {$cal stale $f} stale] && $stale && ![$cal dirty $f]} {
            if {[catch {$cal reread $f} msg]} {
                Tell error "[displayName $f] changed on disk but could not be read: $msg"
            } else {
                Tell info "[displayName $f] was changed by another program and has been reread."
            }
        }
    }
    if {!$Priv(keepMine) && [changedOnDisk]} {
        if {$Priv(mode) eq "read"} {
            reread 0
        } else {
            AskChanged [$cal main]
        }
    }
    if {[readonly] != $wasRo} {
        trigger fire state
    }
    return
}

# vost::files::AskChanged --
#   Deals with a main calendar file that another program changed. Without
#   unsaved changes here the file is simply read again. Otherwise the two
#   are merged item by item: items changed only in the file come in, items
#   changed only here stay, and only about items changed on both sides is
#   the user asked, seeing both versions. A file that was removed, or that
#   cannot be merged, leaves the choice to the user; keeping the version
#   shown is the default everywhere.
# Arguments:
#   main    the main file's name
# Results:
#   1 when the calendar shown still holds changes to save, 0 when it now
#   equals the file.
proc ::vost::files::AskChanged {main} {
    variable Priv
    set name [displayName $main]
    if {[file exists $main] && ![dirty]} {
        if {[reread 0]} {
            Tell info "$name was changed by another program and has been read again."
            return 0
        }
        return 1
    }
    if {[file exists $main]} {
        set Priv(asking) 1
        set code [catch {Merge $main} result]
        set Priv(asking) 0
        if {$code == 0 && $result ne "unmergeable"} {
            return [expr {$result ne "same"}]
        }
        if {$code != 0} {
            Tell error "Could not merge the changes to $name: $result"
        }
        set message "$name was changed by another program."
        set detail "Its changes cannot be merged with yours. Keep your version (saving it will then ask before overwriting the file), or reread the file and lose your unsaved changes."
    } else {
        # Rereading a missing file would show an empty calendar.
        set message "$name was removed or renamed by another program."
        set detail "Keep your version to write it back when you save; rereading would show an empty calendar."
    }
    set Priv(asking) 1
    set answer [vost::dialog::ask . "Calendar changed" $message $detail \
        {{reread "Reread File"} {keep "Keep My Version"}} keep keep warning]
    set Priv(asking) 0
    if {$answer eq "reread"} {
        reread 0
        return 0
    }
    set Priv(keepMine) 1
    Tell info "Keeping your version of $name; saving will ask before overwriting the file."
    return 1
}

# vost::files::Merge --
#   Brings another program's changes to the main file into the calendar
#   shown, keeping the changes made here (see AskChanged).
# Arguments:
#   main    the main file's name
# Results:
#   merged, same (nothing of the file's changes needed merging and none
#   are left to save) or unmergeable; an error when the file cannot be read.
proc ::vost::files::Merge {main} {
    variable Priv
    set cal $Priv(cal)
    set name [displayName $main]
    set text [ReadBytes $main]
    if {[catch {vost::merge::records $Priv(base)} old]
            || [catch {vost::merge::records $text} new]} {
        return unmergeable
    }
    set c [vost::merge::changes $old $new]
    set theirs [dict get $c items]
    # Only items known by uid can be matched with the items shown.
    set take {}
    set both {}
    foreach key [dict keys $theirs] {
        lassign $key how uid
        if {$how ne "uid"} {
            return unmergeable
        }
        if {[dict exists $Priv(touched) $uid]} {
            lappend both $uid
        } else {
            lappend take $uid
        }
    }
    # Of the rest of the file only options are merged (an option changed
    # on both sides keeps the value set here); included calendars and
    # hidden items changed in the file leave the choice to the user.
    set headTheirs [dict get $c head]
    if {$headTheirs && [HeadLists $old] ne [HeadLists $new]} {
        return unmergeable
    }
    # The file's version of the changed items, in a calendar of their own.
    set scratch ""
    set mine [dict create]
    set disk [dict create]
    if {[llength $take] || [llength $both]} {
        set tmp [TempName $main]
        set f [open $tmp wb]
        puts -nonewline $f "[dict get $new header]\n"
        foreach uid [concat $take $both] {
            set rec [lindex [dict get $theirs [list uid $uid]] 1]
            if {$rec ne ""} {
                puts -nonewline $f "$rec\n"
            }
        }
        close $f
        set scratch ::vost::files::Theirs
        catch {$scratch delete}
        set code [catch {::calendar $scratch $tmp} msg]
        file delete $tmp
        if {$code} {
            return -code error $msg
        }
        $scratch incalendar $tmp it {
            dict set disk [$it uid] $it
        }
        $cal incalendar $main it {
            set u [$it uid]
            if {[dict exists $theirs [list uid $u]]} {
                dict set mine $u $it
            }
        }
    }
    set choices [dict create]
    foreach uid $take {
        dict set choices $uid theirs
    }
    if {[llength $both]} {
        set pairs {}
        foreach uid $both {
            lappend pairs [list $uid [expr {[dict exists $mine $uid] ? [dict get $mine $uid] : ""}] \
                [expr {[dict exists $disk $uid] ? [dict get $disk $uid] : ""}]]
        }
        set answer ""
        if {$Priv(askerCmd) ne ""} {
            set answer [uplevel #0 $Priv(askerCmd) [list . $name $pairs]]
        }
        if {$answer eq ""} {
            catch {$scratch delete}
            set Priv(keepMine) 1
            Tell info "Keeping your version of $name; saving will ask before overwriting the file."
            return merged
        }
        set choices [dict merge $choices $answer]
    }
    set Priv(merging) 1
    set brought 0
    set code [catch {
        dict for {uid side} $choices {
            if {$side ne "theirs"} {
                continue
            }
            if {[dict exists $mine $uid]} {
                [dict get $mine $uid] delete
            }
            if {[dict exists $disk $uid]} {
                $cal add [dict get $disk $uid]
            }
            dict unset Priv(touched) $uid
            incr brought
        }
        if {$headTheirs} {
            MergeHead $old $new
        }
    } msg opts]
    set Priv(merging) 0
    catch {$scratch delete}
    if {$code} {
        return -options $opts $msg
    }
    set Priv(base) $text
    set Priv(sameStamp) ""
    set Priv(keepMine) 0
    trigger fire merged
    trigger fire state
    if {[dirty]} {
        ScheduleAutosave
    }
    if {[dict size $Priv(touched)] == 0 && !$Priv(headTouched) && [dict size $Priv(touchedOptions)] == 0} {
        Tell info "Brought in the changes another program made to $name."
    } else {
        Tell info "Brought in the changes another program made to $name; your own changes are kept and not yet saved."
    }
    return merged
}

# vost::files::hold --
#   Marks the main file as being written by another process of this
#   program's own (the background sync): meanwhile nothing saves it and
#   the watch for changed files leaves it alone. The calendar shown can
#   still be changed.
# Arguments:
#   waitCmd     a command prefix that returns once the other process is
#               done (a save asked for meanwhile calls it, then saves)
# Results:
#   None.
proc ::vost::files::hold {waitCmd} {
    variable Priv
    set Priv(holdCmd) $waitCmd
    set Priv(saveAfterHold) 0
    return
}

# vost::files::release --
#   Ends a hold and brings in what the other process wrote to the main
#   file, keeping every change made here meanwhile: without such changes
#   the files are simply read again; with them, the two are merged item by
#   item as for another program's changes, and for an item changed on both
#   sides `bothCmd` decides.
# Arguments:
#   bothCmd     command prefix called with the list of {uid mine theirs}
#               of the items changed on both sides (handles, "" for one
#               deleted on that side) that answers a dict uid -> mine or
#               theirs; "" asks the user as for another program's changes
# Results:
#   None.
proc ::vost::files::release {bothCmd} {
    variable Priv
    set Priv(holdCmd) ""
    set cal $Priv(cal)
    if {$cal eq ""} {
        return
    }
    set main [$cal main]
    if {[changedOnDisk 0]} {
        set asker $Priv(askerCmd)
        if {$bothCmd ne ""} {
            set Priv(askerCmd) [list apply {{cmd parent name pairs} {
                uplevel #0 $cmd [list $pairs]
            }} $bothCmd]
        }
        set code [catch {AskChanged $main} msg opts]
        set Priv(askerCmd) $asker
        if {$code} {
            return -options $opts $msg
        }
    }
    # Included calendars the other process refreshed are read again.
    checkChanged
    if {$Priv(saveAfterHold) || [dirty]} {
        set Priv(saveAfterHold) 0
        ScheduleAutosave
    }
    return
}

# vost::files::setAutosaveDelay --
#   How long the calendar waits after the last change before it saves
#   itself (tests shorten it).
# Arguments:
#   ms      milliseconds
# Results:
#   None.
proc ::vost::files::setAutosaveDelay {ms} {
    variable Priv
    set Priv(autosaveDelay) $ms
    return
}

# vost::files::setExitCommand --
#   The command that quitting runs once everything is saved (tests keep
#   the process alive with it).
# Arguments:
#   cmd     a command prefix
# Results:
#   None.
proc ::vost::files::setExitCommand {cmd} {
    variable Priv
    set Priv(exitCmd) $cmd
    return
}

# vost::files::setAsker --
#   Names the command that asks, after another program changed the main
#   file, which version to keep of the items changed on both sides. It is
#   called with a parent window, the calendar's name and a list of
#   {uid mine theirs} (the item's handle here and in the file's version, ""
#   for a deleted one), and answers a dict uid -> mine or theirs, or "" to
#   keep everything as shown. Without one, everything is kept as shown.
# Arguments:
#   cmd     the command prefix, or ""
# Results:
#   None.
proc ::vost::files::setAsker {cmd} {
    variable Priv
    set Priv(askerCmd) $cmd
    return
}

# vost::files::HeadLists --
#   The included calendars and hidden items of a version of the main file.
# Arguments:
#   records     the version, as vost::merge::records gives it
# Results:
#   The list of those records, in order.
proc ::vost::files::HeadLists {records} {
    return [lsearch -all -inline -regexp [dict get $records head] {^(Include|IncludeCalendar|Hide)\s*\[}]
}

# vost::files::MergeHead --
#   Takes the options of another program's version of the main file.
# Arguments:
#   old, new    the records of the version read here and of the file now
# Results:
#   None.
proc ::vost::files::MergeHead {old new} {
    variable Priv
    set cal $Priv(cal)
    set options [dict create old {} new {}]
    foreach which {old new} {
        foreach rec [dict get [set $which] head] {
            if {[regexp {^([A-Za-z_][A-Za-z0-9_]*)\s*\[((?:[^\\\]]|\\.)*)\]$} $rec -> kw value]
                    && $kw ni {Include IncludeCalendar Hide}} {
                dict set options $which $kw [vost::merge::Unescape $value]
            }
        }
    }
    set changed {}
    dict for {k v} [dict get $options new] {
        if {[dict exists $Priv(touchedOptions) $k]} {
            continue
        }
        if {![dict exists $options old $k] || [dict get $options old $k] ne $v} {
            if {![catch {$cal option $k [encoding convertfrom utf-8 $v]}]} {
                lappend changed $k
            }
        }
    }
    dict for {k v} [dict get $options old] {
        if {![dict exists $options new $k] && ![dict exists $Priv(touchedOptions) $k]} {
            if {![catch {$cal delete_option $k}]} {
                lappend changed $k
            }
        }
    }
    foreach k $changed {
        trigger fire option $k
    }
    return
}

# vost::files::TempName --
#   A name for a scratch file beside a file.
# Arguments:
#   path    the file
# Results:
#   A name in the same directory that does not exist yet.
proc ::vost::files::TempName {path} {
    set dir [file dirname $path]
    if {![file writable $dir]} {
        set dir [expr {[info exists ::env(TMPDIR)] && [file isdirectory $::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}]
    }
    set n 0
    while {[file exists [set name [file join $dir ".vost-merge-[pid]-[incr n]"]]]} {}
    return $name
}

# vost::files::include --
#   Adds an included calendar, whose items are shown read-only.
# Arguments:
#   path    the file; "" to ask the user for it
# Results:
#   1 when the calendar was included, 0 when not.
proc ::vost::files::include {{path {}}} {
    variable Priv
    set cal $Priv(cal)
    if {$cal eq ""} {
        Tell error "No calendar is open."
        return 0
    }
    if {[readonly]} {
        Refuse "Cannot include a calendar: [displayName [$cal main]] is read-only."
        return 0
    }
    if {$path eq ""} {
        set path [tk_getOpenFile -parent . -title "Include Calendar"]
        if {$path eq ""} {
            return 0
        }
    }
    set norm [file normalize $path]
    if {$norm eq [file normalize [$cal main]]} {
        Refuse "[displayName $path] is the main calendar itself."
        return 0
    }
    foreach f [includes] {
        if {[file normalize $f] eq $norm} {
            Refuse "[displayName $path] is already included."
            return 0
        }
    }
    set Priv(headTouched) 1
    if {[catch {$cal include $path} msg]} {
        Tell error "Could not include [displayName $path]: $msg"
        vost::dialog::message . "Could not include" \
            "Could not include [displayName $path]." $msg error
        return 0
    }
    Changed
    Tell info "Included [displayName $path]; its items are shown read-only."
    return 1
}

# vost::files::exclude --
#   Drops an included calendar.
# Arguments:
#   path    the included file; "" to let the user choose
# Results:
#   1 when the calendar was excluded, 0 when not.
proc ::vost::files::exclude {{path {}}} {
    variable Priv
    set cal $Priv(cal)
    if {$cal eq ""} {
        Tell error "No calendar is open."
        return 0
    }
    set incs [includes]
    if {[llength $incs] == 0} {
        Tell info "No calendar is included."
        return 0
    }
    if {[readonly]} {
        Refuse "Cannot exclude a calendar: [displayName [$cal main]] is read-only."
        return 0
    }
    if {$path eq ""} {
        set path [ChooseInclude $incs]
        if {$path eq ""} {
            return 0
        }
    }
    set Priv(headTouched) 1
    if {[catch {$cal exclude $path} msg]} {
        Tell error "Could not exclude [displayName $path]: $msg"
        vost::dialog::message . "Could not exclude" \
            "Could not exclude [displayName $path]." $msg error
        return 0
    }
    Changed
    Tell info "Excluded [displayName $path]."
    return 1
}

# vost::files::ChooseInclude --
#   Lets the user pick one of the included calendars.
# Arguments:
#   incs    the included files
# Results:
#   The chosen file, or "" when the user cancelled.
proc ::vost::files::ChooseInclude {incs} {
    set w .excludeChoice
    destroy $w
    toplevel $w
    wm title $w "Exclude Calendar"
    vost::dialog::transient $w .
    ttk::frame $w.f -padding 14 -style Panel.TFrame
    ttk::label $w.f.l -text "Stop including this calendar:" -style Panel.TLabel \
        -font VostBold
    listbox $w.f.list -height [expr {min([llength $incs], 8)}] -width 48 \
        -activestyle none -exportselection 0
    foreach f $incs {
        $w.f.list insert end $f
    }
    $w.f.list selection set 0
    pack $w.f.l -anchor w -pady {0 8}
    pack $w.f.list -fill both -expand 1
    ttk::frame $w.b -padding {14 8}
    ttk::button $w.b.cancel -text Cancel \
        -command [list set ::vost::files::Priv(choice) "\0"]
    ttk::button $w.b.ok -text Exclude -style Accent.TButton \
        -command [list ::vost::files::ChooseDone $w]
    pack $w.b.ok $w.b.cancel -side right -padx {8 0}
    pack $w.f -fill both -expand 1
    pack $w.b -fill x
    bind $w <Return> [list $w.b.ok invoke]
    bind $w <Escape> [list $w.b.cancel invoke]
    bind $w.f.list <Double-1> [list $w.b.ok invoke]
    wm protocol $w WM_DELETE_WINDOW [list $w.b.cancel invoke]
    set ::vost::files::Priv(choice) ""
    set ::vost::files::Priv(choosing) $w
    vost::dialog::Place $w
    set choice [vost::dialog::modal $w ::vost::files::Priv(choice) $w.f.list "\0"]
    set ::vost::files::Priv(choosing) ""
    destroy $w
    if {$choice eq "\0"} {
        return ""
    }
    return $choice
}

# vost::files::ChooseDone --
#   The Exclude button of the include chooser.
# Arguments:
#   w   the chooser
# Results:
#   None.
proc ::vost::files::ChooseDone {w} {
    set sel [$w.f.list curselection]
    if {$sel eq ""} {
        set ::vost::files::Priv(choice) "\0"
        return
    }
    set ::vost::files::Priv(choice) [$w.f.list get [lindex $sel 0]]
    return
}

# vost::files::choose --
#   Answers the open include chooser (for tests and scripts).
# Arguments:
#   file    the included file to pick, or "" to cancel
# Results:
#   1 when a chooser was open, else 0.
proc ::vost::files::choose {file} {
    variable Priv
    if {![info exists Priv(choosing)] || $Priv(choosing) eq ""} {
        return 0
    }
    set w $Priv(choosing)
    if {$file eq ""} {
        $w.b.cancel invoke
        return 1
    }
    set i [lsearch -exact [$w.f.list get 0 end] $file]
    if {$i < 0} {
        return 0
    }
    $w.f.list selection clear 0 end
    $w.f.list selection set $i
    $w.b.ok invoke
    return 1
}

# vost::files::hide --
#   Hides an item of an included calendar from this calendar's view.
# Arguments:
#   item    the item's handle
#   ask     1 to ask first
# Results:
#   1 when the item was hidden, 0 when not.
proc ::vost::files::hide {item {ask 1}} {
    variable Priv
    set cal $Priv(cal)
    if {$cal eq ""} {
        return 0
    }
    if {[catch {$item calendar} file] || $file eq [$cal main]} {
        Refuse "Only items of included calendars can be hidden; delete your own items instead."
        return 0
    }
    if {[readonly]} {
        Refuse "Cannot hide items: [displayName [$cal main]] is read-only."
        return 0
    }
    if {$ask} {
        set text [ShortText [$item text]]
        set answer [vost::dialog::ask . "Hide item" "Hide \u201c$text\u201d?" \
            "The item stays in [displayName $file] but is no longer shown in your calendar. This is saved with your calendar; Edit \u25b8 Undo or View \u25b8 Hidden Items shows it again." \
            {{cancel Cancel} {hide Hide}} hide cancel question]
        if {$answer ne "hide"} {
            return 0
        }
    }
    set msg [setHidden $item 1]
    if {$msg ne ""} {
        Tell error "Could not hide the item: $msg"
        return 0
    }
    Tell info "Hidden: [ShortText [$item text]]"
    return 1
}

# vost::files::setHidden --
#   Hides an item from this calendar's view or shows it again, without
#   asking or telling.
# Arguments:
#   item    the item's handle
#   hidden  1 to hide it, 0 to show it again
# Results:
#   "" on success, else the reason.
proc ::vost::files::setHidden {item hidden} {
    variable Priv
    set cal $Priv(cal)
    if {$cal eq ""} {
        return "no calendar is open"
    }
    if {[readonly]} {
        return "[displayName [$cal main]] is read-only"
    }
    set Priv(headTouched) 1
    if {[catch {$cal [expr {$hidden ? "hide" : "unhide"}] $item} msg]} {
        return $msg
    }
    Changed
    return ""
}

# vost::files::quit --
#   Ends the program, after offering to save unsaved changes.
# Arguments:
#   none
# Results:
#   0 when the user cancelled or saving failed; otherwise does not return
#   (unless the exit command is replaced).
proc ::vost::files::quit {} {
    variable Priv
    vost::current::finishEditing
    if {[dirty]} {
        set name [displayName [$Priv(cal) main]]
        set answer [vost::dialog::ask . "Quit" \
            "Save the changes to $name before quitting?" \
            "Your changes are lost if you don't save them." \
            {{discard "Don't Save"} {cancel Cancel} {save Save}} save cancel warning]
        switch -- $answer {
            save {
                if {![save]} {
                    return 0
                }
            }
            discard {}
            default {
                return 0
            }
        }
    }
    Close
    {*}$Priv(exitCmd)
    return 1
}

# vost::files::autosave --
#   Whether the calendar saves itself after a short quiet time following a
#   change (the calendar option AutoSave).
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::files::autosave {} {
    set v [option AutoSave 0]
    return [expr {[string is boolean -strict $v] && [string is true $v]}]
}

# vost::files::setAutosave --
#   Turns the automatic save on or off.
# Arguments:
#   on      1 or 0
# Results:
#   None.
proc ::vost::files::setAutosave {on} {
    set on [expr {$on ? 1 : 0}]
    set msg [setOption AutoSave $on]
    if {$msg ne ""} {
        Refuse "Cannot change the automatic save: $msg"
        return
    }
    if {$on} {
        Tell info "Changes are now saved automatically."
        ScheduleAutosave
    } else {
        CancelAutosave
        Tell info "Changes are no longer saved automatically."
    }
    return
}

# vost::files::Listen --
#   Registers the module's change listeners once.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::Listen {} {
    variable Priv
    if {$Priv(listening)} {
        return
    }
    set Priv(listening) 1
    foreach event {add change text delete} {
        trigger on $event ::vost::files::OnChange
    }
    return
}

# vost::files::OnChange --
#   Change listener: notes which item of the main calendar changed and
#   restarts the automatic save's quiet time.
# Arguments:
#   event   the change
#   args    the item's handle
# Results:
#   None.
proc ::vost::files::OnChange {event args} {
    variable Priv
    if {$Priv(merging)} {
        return
    }
    set h [lindex $args 0]
    if {$Priv(cal) ne "" && $h ne "" && ![catch {$h uid} uid]} {
        # A deleted item is in no calendar any more while this runs.
        if {$event eq "delete" || (![catch {$h calendar} file] && $file eq [$Priv(cal) main])} {
            dict set Priv(touched) $uid 1
        }
    }
    Changed
    return
}

# vost::files::Changed --
#   Something in the calendar changed: the title shows it and the automatic
#   save starts counting.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::Changed {} {
    ScheduleAutosave
    trigger fire state
    return
}

# vost::files::ScheduleAutosave --
#   Starts (or restarts) the quiet time before an automatic save.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::ScheduleAutosave {} {
    variable Priv
    CancelAutosave
    if {$Priv(cal) ne "" && $Priv(mode) eq "edit" && [autosave]} {
        set Priv(autosaveId) [after $Priv(autosaveDelay) ::vost::files::Autosave]
    }
    return
}

# vost::files::CancelAutosave --
#   Cancels a pending automatic save.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::CancelAutosave {} {
    variable Priv
    if {$Priv(autosaveId) ne ""} {
        after cancel $Priv(autosaveId)
        set Priv(autosaveId) ""
    }
    return
}

# vost::files::Autosave --
#   The automatic save, once the quiet time has passed. It waits while a
#   dialog is open or the text of an item is being edited.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::Autosave {} {
    variable Priv
    set Priv(autosaveId) ""
    if {$Priv(cal) eq "" || ![dirty]} {
        return
    }
    if {[vost::dialog::current] ne "" || [vost::current::editing]} {
        ScheduleAutosave
        return
    }
    save auto
    return
}

# vost::files::Watch --
#   Checks for changed files every little while.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::Watch {} {
    variable Priv
    if {$Priv(watchId) ne ""} {
        after cancel $Priv(watchId)
    }
    set Priv(watchId) [after $Priv(watchInterval) ::vost::files::WatchTick]
    return
}

# vost::files::WatchTick --
#   One periodic check for changed files.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::files::WatchTick {} {
    variable Priv
    set Priv(watchId) ""
    if {$Priv(cal) eq ""} {
        return
    }
    checkChanged
    Watch
    return
}

# vost::files::Tell --
#   Puts a message on the main window's status line.
# Arguments:
#   kind    info or error
#   text    the message
# Results:
#   None.
proc ::vost::files::Tell {kind text} {
    vost::current::status $text $kind
    return
}

# vost::files::Refuse --
#   Tells the user why an action cannot be done, on the status line and in
#   a box.
# Arguments:
#   text    the reason
# Results:
#   None.
proc ::vost::files::Refuse {text} {
    Tell error $text
    vost::dialog::message . "Not possible" $text "" warning
    return
}

# vost::files::ShortText --
#   An item text cut to one line for messages.
# Arguments:
#   text    the item's text
# Results:
#   The first line, at most 60 characters.
proc ::vost::files::ShortText {text} {
    set line [lindex [split [string trim $text] \n] 0]
    if {[string length $line] > 60} {
        set line "[string range $line 0 56]..."
    }
    if {$line eq ""} {
        set line "(no text)"
    }
    return $line
}
