# The item properties dialog: text, location, notes, day, start and length,
# alarms, early warning, highlight mode and the todo flags of one item, and
# turning a notice into an appointment and back; applied together
# as one change that undo takes back. Items of read-only calendars are
# shown with every field locked. An appointment's own alarm list cannot be
# taken away again (the item has no method for it), so once it has one the
# dialog offers only to change the list, an empty list being no alarms.

namespace eval ::vost::itemedit {
    namespace export properties propertiesOfSelection

    # Priv --
    #   w           the open dialog, or ""
    #   item        the item it shows
    #   readonly    1 when the item cannot be changed
    #   hasOwn      1 when the appointment has an alarm list of its own
    #   date, start, length, ownAlarms, alarms, warn, hilite, todo, done,
    #   location    the dialog's fields (the notes are in a text widget)
    #   error       the message of the last refused OK
    variable Priv
    array set Priv {
        w {}
        item {}
        error {}
    }
    variable Modes {
        always  "Always"
        never   "Never"
        expire  "Until the day is past"
        holiday "As a holiday"
    }
}

# vost::itemedit::field --
#   The Properties dialog's fields, for tests and scripts: reads one, or sets it as
#   typing into it would. The fields: alarms date days done hilite length location ownAlarms start todo warn zone.
# Arguments:
#   name    the field
#   args    a new value, to set it
# Results:
#   The field's value.
proc ::vost::itemedit::field {name args} {
    return [vost::dialog::Field ::vost::itemedit::Priv {alarms date days done hilite length location ownAlarms start todo warn zone} $name {*}$args]
}

# vost::itemedit::propertiesOfSelection --
#   Opens the properties of the selected item.
# Arguments:
#   none
# Results:
#   The dialog's path, or "".
proc ::vost::itemedit::propertiesOfSelection {} {
    set item [vost::current::selection]
    if {$item eq ""} {
        vost::current::status "Select an item first."
        return ""
    }
    return [properties $item]
}

# vost::itemedit::properties --
#   Opens the properties dialog of an item (closing one already open).
# Arguments:
#   item    the item's handle
# Results:
#   The dialog's path.
proc ::vost::itemedit::properties {item} {
    variable Priv
    variable Modes
    Close
    set w .props
    toplevel $w
    wm withdraw $w
    vost::dialog::transient $w .
    set Priv(w) $w
    set Priv(item) $item
    set Priv(error) ""
    set Priv(hasOwn) 0
    set appt [$item is appt]
    set file ""
    catch {set file [$item calendar]}
    set ro [expr {$file ne "" && [vost::files::readonly $file]}]
    set Priv(readonly) $ro
    wm title $w [expr {$appt ? "Appointment" : "Notice"}]

    set Priv(date) ""
    set repeats [$item repeats]
    if {!$repeats && [OwnDate $item] ne ""} {
        set Priv(date) [vost::fmt::date [OwnDate $item] short]
    }
    if {$appt} {
        set Priv(start) [vost::fmt::time [$item starttime]]
        set Priv(zone) [$item timezone]
        set Priv(length) [vost::fmt::duration [$item length]]
        set Priv(ownAlarms) [expr {![catch {$item alarms} alarms]}]
        set Priv(hasOwn) $Priv(ownAlarms)
        if {!$Priv(ownAlarms)} {
            set alarms [vost::files::option DefaultAlarms "0 5 10 15"]
        }
        set Priv(alarms) $alarms
    }
    set Priv(warn) [$item earlywarning]
    set mode [$item hilite]
    set Priv(hilite) [expr {[dict exists $Modes $mode] ? [dict get $Modes $mode] : $mode}]
    set Priv(todo) [$item todo]
    set Priv(done) [$item is_done]
    set Priv(location) [$item location]
    set Priv(days) [$item days]

    set f $w.f
    ttk::frame $f -padding {18 14 18 6} -style Panel.TFrame
    set row 0
    ttk::label $f.kind -text [expr {$appt ? "Appointment" : "Notice (all day)"}] \
        -style Panel.TLabel -font VostBold
    ttk::button $f.convert -text [expr {$appt ? "Make All-Day Notice" : "Make Appointment"}] \
        -command ::vost::itemedit::Convert
    grid $f.kind -row $row -column 0 -columnspan 2 -sticky w -pady {0 8}
    grid $f.convert -row $row -column 2 -sticky e -pady {0 8}
    incr row

    Label $f.tl "Text" $row
    text $f.text -width 44 -height 3 -wrap word -relief solid -borderwidth 1 \
        -highlightthickness 1 -highlightcolor [vost::theme::color accent] \
        -highlightbackground [vost::theme::color lineStrong] -padx 6 -pady 4 \
        -font VostBase -undo 1
    $f.text insert end [$item text]
    grid $f.text -row $row -column 1 -columnspan 2 -sticky ew -pady 3
    incr row

    Label $f.locl "Location" $row
    ttk::entry $f.location -width 44 -textvariable ::vost::itemedit::Priv(location)
    grid $f.location -row $row -column 1 -columnspan 2 -sticky ew -pady 3
    incr row

    Label $f.dl "Day" $row
    if {$repeats} {
        ttk::frame $f.df -style Panel.TFrame
        ttk::label $f.df.l -text [vost::repeat::describe $item] -style Panel.TLabel \
            -wraplength 300 -justify left
        ttk::button $f.df.b -text "Change..." \
            -command [list ::vost::itemedit::OpenRepeat $item]
        pack $f.df.l -side left
        pack $f.df.b -side left -padx {10 0}
        grid $f.df -row $row -column 1 -columnspan 2 -sticky w -pady 3
    } else {
        ttk::entry $f.date -width 18 -textvariable ::vost::itemedit::Priv(date)
        ttk::button $f.rep -text "Repeat..." \
            -command [list ::vost::itemedit::OpenRepeat $item]
        grid $f.date -row $row -column 1 -sticky w -pady 3
        grid $f.rep -row $row -column 2 -sticky w -padx {10 0}
    }
    incr row

    if {$appt} {
        Label $f.sl "Starts" $row
        set times {}
        for {set m 0} {$m < 1440} {incr m 30} {
            lappend times [vost::fmt::time $m]
        }
        ttk::combobox $f.start -width 10 -textvariable ::vost::itemedit::Priv(start) \
            -values $times -height 12
        grid $f.start -row $row -column 1 -sticky w -pady 3
        incr row
        # The day and the start are those of the time zone; empty is
        # floating, the same clock time wherever the user is.
        Label $f.zl "Time zone" $row
        ttk::frame $f.zf -style Panel.TFrame
        ttk::combobox $f.zf.zone -width 28 -textvariable ::vost::itemedit::Priv(zone) \
            -height 16 -postcommand ::vost::itemedit::ZoneChoices
        ttk::label $f.zf.hint -style Panel.TLabel -foreground [vost::theme::color muted] \
            -text "empty: floating, as on the user's clock"
        pack $f.zf.zone $f.zf.hint -side left -padx {0 6}
        grid $f.zf -row $row -column 1 -columnspan 2 -sticky w -pady 3
        incr row
        Label $f.ll "Length" $row
        ttk::combobox $f.length -width 10 -textvariable ::vost::itemedit::Priv(length) \
            -values {"15 min" "30 min" "45 min" "1 h" "1 h 30 min" "2 h" "3 h" "4 h" "8 h"}
        ttk::label $f.end -text "" -style Panel.TLabel -foreground [vost::theme::color muted]
        grid $f.length -row $row -column 1 -sticky w -pady 3
        grid $f.end -row $row -column 2 -sticky w -padx {10 0}
        incr row
        Label $f.al "Alarms" $row
        ttk::frame $f.af -style Panel.TFrame
        ttk::checkbutton $f.af.own -text "Own alarms" -style Panel.TCheckbutton \
            -variable ::vost::itemedit::Priv(ownAlarms) -command ::vost::itemedit::Update
        ttk::entry $f.af.e -width 12 -textvariable ::vost::itemedit::Priv(alarms)
        ttk::label $f.af.hint -style Panel.TLabel -foreground [vost::theme::color muted] \
            -wraplength 260 -justify left -text [AlarmHint]
        pack $f.af.own $f.af.e $f.af.hint -side left -padx {0 6}
        grid $f.af -row $row -column 1 -columnspan 2 -sticky w -pady 3
        incr row
    }

    Label $f.nl "Notes" $row
    text $f.notes -width 44 -height 4 -wrap word -relief solid -borderwidth 1 \
        -highlightthickness 1 -highlightcolor [vost::theme::color accent] \
        -highlightbackground [vost::theme::color lineStrong] -padx 6 -pady 4 \
        -font VostBase -undo 1
    $f.notes insert end [$item notes]
    grid $f.notes -row $row -column 1 -columnspan 2 -sticky ew -pady 3
    incr row

    if {!$appt} {
        Label $f.dsl "Lasts" $row
        ttk::frame $f.ds -style Panel.TFrame
        ttk::spinbox $f.ds.s -from 1 -to 999 -width 5 -textvariable ::vost::itemedit::Priv(days)
        ttk::label $f.ds.l -text "days, from each day it occurs on" -style Panel.TLabel \
            -foreground [vost::theme::color muted]
        pack $f.ds.s $f.ds.l -side left -padx {0 6}
        grid $f.ds -row $row -column 1 -columnspan 2 -sticky w -pady 3
        incr row
    }

    Label $f.wl "Early warning" $row
    ttk::frame $f.wf -style Panel.TFrame
    ttk::spinbox $f.wf.s -from 0 -to 365 -width 5 -textvariable ::vost::itemedit::Priv(warn)
    ttk::label $f.wf.l -text "days before, in listings" -style Panel.TLabel \
        -foreground [vost::theme::color muted]
    pack $f.wf.s $f.wf.l -side left -padx {0 6}
    grid $f.wf -row $row -column 1 -columnspan 2 -sticky w -pady 3
    incr row

    Label $f.hl "Highlight" $row
    set values [dict values $Modes]
    if {$Priv(hilite) ni $values} {
        lappend values $Priv(hilite)
    }
    ttk::combobox $f.hilite -state readonly -width 22 -values $values \
        -textvariable ::vost::itemedit::Priv(hilite)
    grid $f.hilite -row $row -column 1 -columnspan 2 -sticky w -pady 3
    incr row

    ttk::frame $f.tf -style Panel.TFrame
    ttk::checkbutton $f.tf.todo -text "Todo item" -style Panel.TCheckbutton \
        -variable ::vost::itemedit::Priv(todo) -command ::vost::itemedit::Update
    ttk::checkbutton $f.tf.done -text "Done" -style Panel.TCheckbutton \
        -variable ::vost::itemedit::Priv(done)
    pack $f.tf.todo $f.tf.done -side left -padx {0 16}
    grid $f.tf -row $row -column 1 -columnspan 2 -sticky w -pady {6 3}
    incr row

    set where [expr {$file eq "" ? "not in a calendar" : [vost::files::displayName $file]}]
    set owner [$item owner]
    set info "Calendar: $where"
    if {$owner ne ""} {
        append info "   \u00b7   Owner: $owner"
    }
    ttk::label $f.info -text $info -style Panel.TLabel -foreground [vost::theme::color muted]
    grid $f.info -row $row -column 0 -columnspan 3 -sticky w -pady {10 0}
    incr row
    if {$ro} {
        ttk::label $f.ro -style Panel.TLabel -foreground [vost::theme::color readonly] \
            -wraplength 420 -justify left -text [expr {[vost::files::fileIndex $file] > 0
                ? "This item belongs to the included calendar [vost::files::displayName $file] and is shown read-only."
                : "The calendar is read-only: this item cannot be changed."}]
        grid $f.ro -row $row -column 0 -columnspan 3 -sticky w -pady {4 0}
        incr row
    }
    ttk::label $f.err -text "" -style Panel.TLabel -foreground [vost::theme::color error] \
        -wraplength 420 -justify left
    grid $f.err -row $row -column 0 -columnspan 3 -sticky w -pady {6 0}
    grid columnconfigure $f 2 -weight 1

    ttk::frame $w.b -padding {18 8 18 14}
    if {$ro} {
        ttk::button $w.b.ok -text Close -style Accent.TButton -command ::vost::itemedit::Close
        pack $w.b.ok -side right
    } else {
        ttk::button $w.b.cancel -text Cancel -command ::vost::itemedit::Close
        ttk::button $w.b.ok -text OK -style Accent.TButton -command ::vost::itemedit::Apply
        pack $w.b.ok $w.b.cancel -side right -padx {8 0}
    }
    pack $f -side top -fill both -expand 1
    pack $w.b -side top -fill x
    if {$ro} {
        $f.text configure -state disabled -foreground [vost::theme::color muted]
        $f.notes configure -state disabled -foreground [vost::theme::color muted]
        foreach child [FieldWidgets $f] {
            catch {$child state disabled}
        }
    }
    bind $w <Escape> ::vost::itemedit::Close
    bind $w <Return> {
        if {[focus] ni {.props.f.text .props.f.notes}} {
            .props.b.ok invoke
        }
    }
    wm protocol $w WM_DELETE_WINDOW ::vost::itemedit::Close
    if {$appt} {
        trace add variable ::vost::itemedit::Priv(start) write ::vost::itemedit::Traced
        trace add variable ::vost::itemedit::Priv(length) write ::vost::itemedit::Traced
    }
    trigger on delete ::vost::itemedit::OnDelete
    trigger on flush ::vost::itemedit::OnDelete
    Update
    vost::dialog::Place $w
    wm deiconify $w
    if {!$ro} {
        focus $f.text
    }
    return $w
}

# vost::itemedit::Label --
#   A field label in the first column.
# Arguments:
#   w       the label's path
#   text    its text
#   row     the grid row
# Results:
#   None.
proc ::vost::itemedit::Label {w text row} {
    ttk::label $w -text $text -style Panel.TLabel
    grid $w -row $row -column 0 -sticky nw -padx {0 14} -pady {6 3}
    return
}

# vost::itemedit::FieldWidgets --
#   The input widgets of the dialog.
# Arguments:
#   f   the dialog's field frame
# Results:
#   A list of widget paths.
proc ::vost::itemedit::FieldWidgets {f} {
    set result {}
    foreach w [winfo children $f] {
        lappend result $w
        foreach c [winfo children $w] {
            lappend result $c
        }
    }
    return $result
}

# vost::itemedit::Traced --
#   Variable trace of start and length: keeps the end time shown.
# Arguments:
#   args    as for traces
# Results:
#   None.
proc ::vost::itemedit::Traced {args} {
    after idle ::vost::itemedit::Update
    return
}

# vost::itemedit::Update --
#   Keeps the dependent fields in line: the end time, the alarm entry and
#   the Done box.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::itemedit::Update {} {
    variable Priv
    set w $Priv(w)
    if {$w eq "" || ![winfo exists $w]} {
        return
    }
    set f $w.f
    if {[winfo exists $f.end]} {
        set s [vost::fmt::parseTime $Priv(start)]
        set l [vost::fmt::parseDuration $Priv(length)]
        if {$s ne "" && $l ne "" && $l > 0} {
            set end [expr {$s + $l}]
            set later [expr {($end - 1) / 1440}]
            if {$later == 0} {
                $f.end configure -text "ends [vost::fmt::endTime $end]"
            } else {
                # Past midnight: the time on the day it ends.
                set at [vost::fmt::endTime [expr {$end - 1440 * $later}]]
                $f.end configure -text [expr {$later == 1 ? "ends $at the next day"
                                              : "ends $at, $later days later"}]
            }
        } else {
            $f.end configure -text ""
        }
        if {!$Priv(readonly)} {
            $f.af.e state [expr {$Priv(ownAlarms) ? "!disabled" : "disabled"}]
            $f.af.own state [expr {$Priv(hasOwn) ? "disabled" : "!disabled"}]
        }
    }
    if {!$Priv(readonly)} {
        $f.tf.done state [expr {$Priv(todo) ? "!disabled" : "disabled"}]
    }
    if {!$Priv(todo)} {
        set Priv(done) 0
    }
    return
}

# vost::itemedit::AlarmHint --
#   The text beside the alarm field.
# Arguments:
#   none
# Results:
#   The text.
proc ::vost::itemedit::AlarmHint {} {
    variable Priv
    set default [vost::files::option DefaultAlarms {0 5 10 15}]
    if {$Priv(hasOwn)} {
        return "minutes before; empty for no alarms. Own alarms stay once set (calendar: $default)"
    }
    return "minutes before; empty for no alarms (calendar: $default)"
}

# vost::itemedit::OpenRepeat --
#   The dialog's Repeat and Change buttons: makes the changes typed in the
#   dialog, as OK does, then opens the repetition dialog of the item, so
#   that nothing typed is lost. A field that is wrong keeps the dialog open
#   with its message instead.
# Arguments:
#   item    the item's handle
# Results:
#   The repetition dialog's path, or "" when it was not opened.
proc ::vost::itemedit::OpenRepeat {item} {
    variable Priv
    if {$Priv(readonly)} {
        vost::edit::refuseReadonly $item
        return ""
    }
    set kind [expr {[$item repeats] ? "keep" : "weeks"}]
    # The repetition is the whole item's: so are the changes made with it.
    if {![Apply all]} {
        return ""
    }
    return [vost::repeat::dialog $item $kind]
}

# vost::itemedit::Convert --
#   The dialog's Make Appointment and Make All-Day Notice buttons: makes
#   the changes typed in the dialog, as OK does, then turns the item into
#   the other kind (an appointment from 9:00 for an hour) as one change of
#   its own, and shows the dialog again for the new kind. The item keeps
#   its identity, dates and options.
# Arguments:
#   none
# Results:
#   The dialog's path, or "" when nothing was changed.
proc ::vost::itemedit::Convert {} {
    variable Priv
    set item $Priv(item)
    if {$Priv(readonly)} {
        vost::edit::refuseReadonly $item
        return ""
    }
    # The whole item changes kind: so do the changes made with it.
    if {![Apply all]} {
        return ""
    }
    set kind [expr {[$item is appt] ? "note" : "appt"}]
    set label [expr {$kind eq "appt" ? "Make Appointment" : "Make All-Day Notice"}]
    if {![vost::edit::change $item $label [list $item convert $kind] 1]} {
        return ""
    }
    vost::current::status [expr {$kind eq "appt"
        ? "Now an appointment: [vost::files::ShortText [$item text]]"
        : "Now an all-day notice: [vost::files::ShortText [$item text]]"}]
    return [properties $item]
}

# vost::itemedit::ZoneChoices --
#   Fills the time-zone list as it opens: the zone names that hold what is
#   typed (all of them when nothing is), so that typing "berl" offers
#   Europe/Berlin.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::itemedit::ZoneChoices {} {
    variable Priv
    set typed [string trim $Priv(zone)]
    set all [vost_time zones]
    set values [list ""]
    foreach z $all {
        if {$typed eq "" || [string first [string tolower $typed] [string tolower $z]] >= 0} {
            lappend values $z
        }
    }
    if {[llength $values] == 1} {
        set values [concat [list ""] $all]
    }
    $Priv(w).f.zf.zone configure -values $values
    return
}

# vost::itemedit::Check --
#   Reads and checks the dialog's fields.
# Arguments:
#   none
# Results:
#   A dict of the new values; or an error naming the wrong field.
proc ::vost::itemedit::Check {} {
    variable Priv
    variable Modes
    set item $Priv(item)
    set f $Priv(w).f
    set v [dict create text [$f.text get 1.0 end-1c] notes [$f.notes get 1.0 end-1c] \
               location [string trim $Priv(location)]]
    if {[winfo exists $f.date]} {
        set d [vost::fmt::parseDate $Priv(date)]
        if {$d eq ""} {
            return -code error [list $f.date "The day \u201c$Priv(date)\u201d is not a date."]
        }
        dict set v date $d
    }
    if {[$item is appt]} {
        set s [vost::fmt::parseTime $Priv(start)]
        if {$s eq ""} {
            return -code error [list $f.start "The start \u201c$Priv(start)\u201d is not a time of day."]
        }
        set l [vost::fmt::parseDuration $Priv(length)]
        if {$l eq "" || $l < 1 || $l > 366 * 1440} {
            return -code error [list $f.length "The length must be from 1 minute to 366 days (for example 45, 1:30, 2 h or 30 h)."]
        }
        dict set v start $s
        dict set v length $l
        set zone [string trim $Priv(zone)]
        if {$zone ne "" && $zone ni [vost_time zones]} {
            return -code error [list $f.zf.zone "The time zone \u201c$zone\u201d is unknown: choose one from the list, such as Europe/Berlin, or leave it empty."]
        }
        dict set v zone $zone
        if {!$Priv(ownAlarms) && ![catch {$item alarms}]} {
            return -code error [list $f.af.e "This appointment has alarms of its own, which cannot be taken away: leave the list empty for no alarms."]
        }
        if {$Priv(ownAlarms)} {
            set alarms {}
            if {[catch {llength $Priv(alarms)}]} {
                return -code error [list $f.af.e "The alarms must be minute counts separated by blanks."]
            }
            foreach a $Priv(alarms) {
                if {![string is integer -strict $a] || $a < 0 || $a > 60} {
                    return -code error [list $f.af.e "Each alarm must be a number of minutes from 0 to 60."]
                }
                lappend alarms [expr {$a}]
            }
            dict set v alarms $alarms
        }
    }
    if {![$item is appt]} {
        set days [string trim $Priv(days)]
        if {![string is integer -strict $days] || $days < 1 || $days > 182987} {
            return -code error [list $f.ds.s "The days must be a whole number of at least 1."]
        }
        dict set v days $days
    }
    set warn [string trim $Priv(warn)]
    if {![string is integer -strict $warn]} {
        return -code error [list $f.wf.s "The early warning must be a whole number of days."]
    }
    dict set v warn $warn
    set mode $Priv(hilite)
    dict for {k label} $Modes {
        if {$label eq $mode} {
            set mode $k
        }
    }
    dict set v hilite $mode
    dict set v todo $Priv(todo)
    dict set v done [expr {$Priv(todo) && $Priv(done)}]
    return $v
}

# vost::itemedit::Apply --
#   The OK button: makes every changed field part of one change.
# Arguments:
#   choice  for a repeating item: one, later or all (see
#           vost::occurrence::change); "" to ask the user
# Results:
#   1 when the item was changed (or nothing needed to change), 0 when a
#   field is wrong or the change was refused.
proc ::vost::itemedit::Apply {{choice {}}} {
    variable Priv
    set item $Priv(item)
    set f $Priv(w).f
    if {[catch {Check} v]} {
        lassign $v widget msg
        set Priv(error) $msg
        $f.err configure -text $msg
        catch {focus $widget}
        return 0
    }
    set script [Script $v $item]
    if {$script ne ""} {
        if {[$item repeats]} {
            # One occurrence, the later ones or all of them, as the user
            # chooses: the same change is made to the item chosen.
            set changed [vost::occurrence::change $item [vost::current::date] \
                "Edit Properties" [list ::vost::itemedit::Script $v] change 0 $choice]
            if {$changed eq ""} {
                return 0
            }
        } elseif {![vost::edit::change $item "Edit Properties" $script 1]} {
            return 0
        }
        vost::current::status "Changed: [vost::files::ShortText [dict get $v text]]"
        if {[dict exists $v date] && [dict get $v date] != [vost::current::date]} {
            vost::current::setDate [dict get $v date]
        }
    }
    Close
    return 1
}

# vost::itemedit::Script --
#   The change the dialog's fields make to an item: a script of its methods.
# Arguments:
#   v       the checked fields (see Check)
#   item    the item's handle (the one the dialog shows, or one of its days
#           taken out of it, which has the same fields)
# Results:
#   The script, "" when no field changed.
proc ::vost::itemedit::Script {v item} {
    set script {}
    if {[dict get $v text] ne [$item text]} {
        append script [list $item text [dict get $v text]] \n
    }
    if {[dict exists $v date]} {
        if {[OwnDate $item] != [dict get $v date]} {
            append script [list $item date [dict get $v date]] \n
        }
    }
    if {[$item is appt]} {
        if {[dict get $v start] != [$item starttime]} {
            append script [list $item starttime [dict get $v start]] \n
        }
        if {[dict get $v length] != [$item length]} {
            append script [list $item length [dict get $v length]] \n
        }
        if {[dict get $v zone] ne [$item timezone]} {
            append script [list $item timezone [dict get $v zone]] \n
        }
        if {[dict exists $v alarms]} {
            if {[catch {$item alarms} old] || $old ne [dict get $v alarms]} {
                append script [list $item alarms [dict get $v alarms]] \n
            }
        }
    }
    foreach m {location notes} {
        if {[dict get $v $m] ne [$item $m]} {
            append script [list $item $m [dict get $v $m]] \n
        }
    }
    if {[dict exists $v days] && [dict get $v days] != [$item days]} {
        append script [list $item days [dict get $v days]] \n
    }
    if {[dict get $v warn] != [$item earlywarning]} {
        append script [list $item earlywarning [dict get $v warn]] \n
    }
    if {[dict get $v hilite] ne [$item hilite]} {
        append script [list $item hilite [dict get $v hilite]] \n
    }
    if {[dict get $v todo] != [$item todo]} {
        append script [list $item todo [dict get $v todo]] \n
    }
    if {[dict get $v done] != [$item is_done]} {
        append script [list $item done [dict get $v done]] \n
    }
    return $script
}

# vost::itemedit::OwnDate --
#   The day of an item that occurs once: its own date, not the day an open
#   todo has moved to.
# Arguments:
#   item    the item's handle
# Results:
#   A day number, or "" when the item occurs on no day.
proc ::vost::itemedit::OwnDate {item} {
    if {![$item range s f]} {
        return ""
    }
    return $f
}

# vost::itemedit::lastError --
#   The message of the last refused OK (for tests).
# Arguments:
#   none
# Results:
#   The message, or "".
proc ::vost::itemedit::lastError {} {
    variable Priv
    return $Priv(error)
}

# vost::itemedit::OnDelete --
#   Change listener: the dialog closes when its item goes away.
# Arguments:
#   event   the change
#   args    the item's handle
# Results:
#   None.
proc ::vost::itemedit::OnDelete {event args} {
    variable Priv
    if {$Priv(w) ne "" && ($event eq "flush" || [lindex $args 0] eq $Priv(item))} {
        after idle ::vost::itemedit::Close
    }
    return
}

# vost::itemedit::Close --
#   Closes the dialog without changing anything.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::itemedit::Close {} {
    variable Priv
    if {$Priv(w) eq ""} {
        return
    }
    trace remove variable ::vost::itemedit::Priv(start) write ::vost::itemedit::Traced
    trace remove variable ::vost::itemedit::Priv(length) write ::vost::itemedit::Traced
    trigger off delete ::vost::itemedit::OnDelete
    trigger off flush ::vost::itemedit::OnDelete
    destroy $Priv(w)
    set Priv(w) ""
    set Priv(item) ""
    return
}
