# Changing one occurrence of a repeating item: the question "only this day,
# this and the following days, or all days?" and the change that answers
# it, a day of its own taken out of the series, the series split at the day,
# or the whole series changed. Undo puts back the state before, as one step.

namespace eval ::vost::occurrence {
    namespace export scope change setTimes
}

# vost::occurrence::scope --
#   Asks which occurrences of a repeating item a change is for.
# Arguments:
#   item    the item's handle
#   d       the user's day the change was asked on
#   what    what is changed, for the question ("change", "move")
# Results:
#   one, later, all, or "" when the user cancelled. An item that does not
#   repeat, or does not occur on d, is changed whole: all, without asking.
proc ::vost::occurrence::scope {item d {what change}} {
    if {![$item repeats] || [lindex [$item shown_on $d] 0] eq ""} {
        return all
    }
    set answer [vost::dialog::ask . "Change repeating item" \
        "[string totitle $what] \u201c[vost::files::ShortText [$item text]]\u201d only on [vost::fmt::date $d medium], on this and the following days, or on all days?" \
        "It repeats: [$item describe_repeat]." \
        {{cancel Cancel} {all "All Days"} {later "This and the Following Days"} {one "Only This Day"}} \
        one cancel question]
    if {$answer eq "cancel"} {
        return ""
    }
    return $answer
}

# vost::occurrence::change --
#   Makes a change to an item, or to its occurrence on a day only, or to
#   that occurrence and the later ones, as the user chooses (see scope).
#   Only this day takes the occurrence out of the series as an item of its
#   own and changes that; this and the following days splits the series at
#   the day (the old part ends the day before) and changes the new part;
#   the first day of a series means all days.
# Arguments:
#   item        the item's handle
#   d           the user's day the change is for
#   label       what the change is, for the Undo entry
#   scriptCmd   command prefix: called with the handle of the item to
#               change, it returns the script that changes it
#   what        "change" or "move", for the question
#   quiet       1 to report refusals on the status line only
#   choice      one, later or all to skip the question; "" to ask
# Results:
#   The handle of the item that was changed, or "" when nothing was (the
#   user cancelled, or the change was refused and the reason shown).
proc ::vost::occurrence::change {item d label scriptCmd {what change} {quiet 0} {choice {}}} {
    if {$choice eq ""} {
        set choice [scope $item $d $what]
    }
    if {$choice eq ""} {
        return ""
    }
    set own [lindex [$item shown_on $d] 0]
    if {$choice eq "later" && ($own eq "" || [$item first] >= $own)} {
        set choice all
    }
    switch -- $choice {
        one {
            set done [vost::edit::changeItems "$label (One Day)" [list $item] {
                Detached $item $own $scriptCmd
            } $quiet]
        }
        later {
            set done [vost::edit::changeItems "$label (Following Days)" \
                [concat [list $item] [$item overrides]] {
                Split $item $own $scriptCmd
            } $quiet]
        }
        default {
            set script [{*}$scriptCmd $item]
            if {![vost::edit::change $item $label $script 1 $quiet]} {
                return ""
            }
            return $item
        }
    }
    if {$done eq "-1"} {
        return ""
    }
    return [lindex $done 0]
}

# vost::occurrence::Detached --
#   Takes the occurrence on a day out of a series and changes it; on a
#   failure the new item goes again.
# Arguments:
#   item        the series
#   own         the series' own date of the occurrence
#   scriptCmd   as for change
# Results:
#   A list of the new item.
proc ::vost::occurrence::Detached {item own scriptCmd} {
    set one [$item detach $own]
    if {[catch {uplevel #0 [{*}$scriptCmd $one]} msg]} {
        catch {$one delete}
        return -code error $msg
    }
    return [list $one]
}

# vost::occurrence::Split --
#   Splits a series at a day and changes the part from that day on; on a
#   failure the new part goes again.
# Arguments:
#   item        the series
#   own         the series' own date of the first day of the new part
#   scriptCmd   as for change
# Results:
#   A list of the new part.
proc ::vost::occurrence::Split {item own scriptCmd} {
    set rest [$item split $own]
    if {[catch {uplevel #0 [{*}$scriptCmd $rest]} msg]} {
        catch {$rest delete}
        return -code error $msg
    }
    return [list $rest]
}

# vost::occurrence::setTimes --
#   Moves an appointment or changes its length, as a drag in the day view
#   does; for a repeating one on the selected day only, on the following
#   days too or on all days, as the user chooses.
# Arguments:
#   item    the item's handle
#   start   the new start in minutes (in the item's own zone)
#   length  the new length in minutes
# Results:
#   1 when changed, 0 when not.
proc ::vost::occurrence::setTimes {item start length} {
    if {![$item repeats]} {
        return [vost::edit::setTimes $item $start $length]
    }
    set label [expr {[$item starttime] != $start ? "Move Appointment" : "Change Length"}]
    set changed [change $item [vost::current::date] $label \
        [list ::vost::occurrence::TimesScript $start $length] move 1]
    if {$changed eq ""} {
        return 0
    }
    vost::current::status "[vost::fmt::timeRange $start $length]  ([vost::fmt::duration $length])"
    return 1
}

# vost::occurrence::TimesScript --
#   The change that gives an appointment a start and a length.
# Arguments:
#   start   the start in minutes
#   length  the length in minutes
#   item    the appointment
# Results:
#   The script.
proc ::vost::occurrence::TimesScript {start length item} {
    return "[list $item starttime $start]\n[list $item length $length]\n"
}
