# Exchange with other calendars: the File menu's Import... and Export... of
# iCalendar files, on top of the ical_import and ical_export commands.

namespace eval ::vost::exchange {
    namespace export importFile exportFile

    # Priv --
    #   dir     the directory last used, offered again
    variable Priv
    array set Priv {
        dir {}
    }
}

# vost::exchange::importFile --
#   Adds the entries of an iCalendar file to the main calendar. What could
#   not be carried over exactly is listed for the user; a file that cannot be
#   read adds nothing.
# Arguments:
#   path    the file; "" to ask the user for it
# Results:
#   The number of items added, or -1 when nothing was imported.
proc ::vost::exchange::importFile {{path {}}} {
    variable Priv
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        vost::current::status "No calendar is open." error
        return -1
    }
    if {[vost::files::readonly]} {
        vost::dialog::message . "Import" \
            "Cannot import into [vost::files::displayName [$cal main]]: it is read-only." {} error
        return -1
    }
    if {$path eq ""} {
        set path [tk_getOpenFile -parent . -title "Import iCalendar File" \
                      -initialdir [InitialDir] \
                      -filetypes {{{iCalendar files} {.ics .ical .ifb}} {{All files} *}}]
        if {$path eq ""} {
            return -1
        }
    }
    set Priv(dir) [file dirname $path]
    if {[catch {ical_import $cal $path} report]} {
        vost::current::status "Could not import [file tail $path]: $report" error
        vost::dialog::message . "Import" "Could not import [file tail $path]." $report error
        return -1
    }
    set added [llength [dict get $report added]]
    set notes [dict get $report notes]
    vost::edit::recordImport "Import [file tail $path]" [dict get $report added]
    vost::files::Changed
    set text "Imported $added [expr {$added == 1 ? {entry} : {entries}}] from [file tail $path]"
    if {[llength $notes]} {
        vost::current::status "$text; [llength $notes] could not be carried over exactly." info
        vost::dialog::message . "Import" "$text." \
            "Not carried over exactly:\n[FormatNotes $notes]" warning
    } else {
        vost::current::status "$text." info
    }
    return $added
}

# vost::exchange::exportFile --
#   Writes the items the main window shows (included calendars too, hidden
#   items left out) to an iCalendar file.
# Arguments:
#   path    the file; "" to ask the user for it
# Results:
#   The number of items written, or -1 when nothing was written.
proc ::vost::exchange::exportFile {{path {}}} {
    variable Priv
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        vost::current::status "No calendar is open." error
        return -1
    }
    if {$path eq ""} {
        set name [file rootname [file tail [$cal main]]].ics
        set path [tk_getSaveFile -parent . -title "Export iCalendar File" \
                      -initialdir [InitialDir] -initialfile $name \
                      -defaultextension .ics \
                      -filetypes {{{iCalendar files} {.ics}} {{All files} *}}]
        if {$path eq ""} {
            return -1
        }
    }
    set Priv(dir) [file dirname $path]
    if {[catch {ical_export $cal $path} report]} {
        vost::current::status "Could not export to [file tail $path]: $report" error
        vost::dialog::message . "Export" "Could not export to [file tail $path]." $report error
        return -1
    }
    set count [dict get $report exported]
    set notes [dict get $report notes]
    set text "Exported $count [expr {$count == 1 ? {item} : {items}}] to [file tail $path]"
    if {[llength $notes]} {
        vost::current::status "$text; see the notes." info
        vost::dialog::message . "Export" "$text." "Notes:\n[FormatNotes $notes]" warning
    } else {
        vost::current::status "$text." info
    }
    return $count
}

# vost::exchange::InitialDir --
#   The directory the file choosers start in.
# Arguments:
#   none
# Results:
#   The last directory used, else the main calendar's.
proc ::vost::exchange::InitialDir {} {
    variable Priv
    if {$Priv(dir) ne "" && [file isdirectory $Priv(dir)]} {
        return $Priv(dir)
    }
    return [file dirname [file normalize [[vost::files::calendar] main]]]
}

# vost::exchange::FormatNotes --
#   The report's notes as lines, at most 20 of them.
# Arguments:
#   notes   a list of {summary message} pairs
# Results:
#   The text.
proc ::vost::exchange::FormatNotes {notes} {
    set lines {}
    foreach note [lrange $notes 0 19] {
        lassign $note summary message
        if {$summary eq ""} {
            set summary "(no title)"
        }
        lappend lines "\u2022 $summary: $message"
    }
    if {[llength $notes] > 20} {
        lappend lines "\u2022 and [expr {[llength $notes] - 20}] more"
    }
    return [join $lines \n]
}
