# Preferences: the Option menu and the Preferences dialog. Every preference
# is an option of the main calendar, so it is saved with the calendar file
# and travels with it. A change is checked, stored, and applied at once:
# vost::files::setOption stores it and fires "trigger fire option NAME",
# on which the windows redraw.

namespace eval ::vost::prefs {
    namespace export get change check fillMenu edit

    # Priv --
    #   defs        name -> {default kind low high label}, kind being
    #               boolean, integer, alarms, weekdays, command or paper
    #               (a4, letter or locale); the limits are
    #               those the windows use (the day view shows as many
    #               notice rows as NoticeHeight allows, never more)
    #   order       the names in the order the dialog shows them
    #   NAME        the value the menu shows for option NAME
    #   edit,NAME   the value in the dialog's field for NAME
    #   error       the dialog's message
    variable Priv
    array set Priv {
        error {}
    }
    set Priv(defs) {
        AmPm                {1 boolean 0 1 "Show times on the 12-hour clock"}
        MondayFirst         {0 boolean 0 1 "Begin weeks on Monday"}
        DayviewTimeStart    {8 integer 0 23 "First hour of the day view"}
        DayviewTimeFinish   {18 integer 1 24 "Last hour of the day view"}
        AllowOverflow       {1 boolean 0 1 "Widen the day view for appointments outside its hours"}
        ItemWidth           {9 integer 1 40 "Width of items"}
        NoticeHeight        {6 integer 1 6 "Notices shown above the timeline"}
        DefaultEarlyWarning {1 integer 0 365 "Days of early warning of new items"}
        DefaultAlarms       {{0 5 10 15} alarms 0 60 "Alarms of appointments without their own (minutes before)"}
        WorkWeek            {{2 3 4 5 6} weekdays 1 7 "Working week (weekday numbers, 1 = Sunday)"}
        WorkDaysSkipHolidays {0 boolean 0 1 "Working days skip holidays"}
        PrintCmd            {lpr command 0 0 "Printer command (reads the document on its input)"}
        PrintPaper          {locale paper 0 0 "Paper of printouts (locale: that of your locale)"}
    }
    set Priv(order) [dict keys $Priv(defs)]
}

# vost::prefs::get --
#   The value of a preference: the main calendar's option, or the built-in
#   default when it has none or holds a value that is not valid.
# Arguments:
#   name    the option's name
# Results:
#   The value, in its normal form.
proc ::vost::prefs::get {name} {
    variable Priv
    set default [lindex [dict get $Priv(defs) $name] 0]
    set value [vost::files::option $name $default]
    if {[catch {check $name $value} norm]} {
        return $default
    }
    return $norm
}

# vost::prefs::check --
#   Checks a value for a preference.
# Arguments:
#   name    the option's name
#   value   the value
# Results:
#   The value in its normal form ("1"/"0" for booleans, a decimal number,
#   alarms as distinct minutes in ascending order). An error that says
#   what is wrong.
proc ::vost::prefs::check {name value} {
    variable Priv
    if {![dict exists $Priv(defs) $name]} {
        return -code error "unknown preference \"$name\""
    }
    lassign [dict get $Priv(defs) $name] default kind low high label
    set value [string trim $value]
    switch -- $kind {
        boolean {
            if {![string is boolean -strict $value]} {
                return -code error "$label: \"$value\" is neither yes nor no"
            }
            return [expr {[string is true $value] ? 1 : 0}]
        }
        integer {
            if {![regexp {^[0-9]+$} $value]} {
                return -code error "$label: \"$value\" is no whole number"
            }
            scan $value %d n
            if {$n < $low || $n > $high} {
                return -code error "$label: must lie between $low and $high"
            }
            return $n
        }
        alarms {
            if {[catch {llength $value}]} {
                return -code error "$label: \"$value\" is not a list of minutes"
            }
            set result {}
            foreach m $value {
                if {![regexp {^[0-9]+$} $m]} {
                    return -code error "$label: \"$m\" is no number of minutes"
                }
                scan $m %d m
                if {$m < $low || $m > $high} {
                    return -code error "$label: each must lie between $low and $high minutes"
                }
                lappend result $m
            }
            return [lsort -integer -unique $result]
        }
        weekdays {
            if {[catch {llength $value} n] || $n == 0} {
                return -code error "$label: name at least one day"
            }
            set result {}
            foreach w $value {
                if {![regexp {^[1-7]$} $w]} {
                    return -code error "$label: \"$w\" is no weekday number (1 to 7)"
                }
                lappend result $w
            }
            return [lsort -integer -unique $result]
        }
        command {
            if {[catch {llength $value} n] || $n == 0} {
                return -code error "$label: give a program and its arguments"
            }
            return $value
        }
        paper {
            set norm [string tolower $value]
            if {$norm in {"" default}} {
                set norm locale
            }
            if {$norm ni {locale a4 letter}} {
                return -code error "$label: \"$value\" is none of locale, a4 and letter"
            }
            return $norm
        }
    }
}

# vost::prefs::change --
#   Changes a preference: checks it, stores it in the main calendar and
#   tells the open windows.
# Arguments:
#   name    the option's name
#   value   the new value
# Results:
#   "" on success, else why the preference was not changed.
# Side effects:
#   Marks the main calendar dirty and fires "trigger fire option NAME".
proc ::vost::prefs::change {name value} {
    if {[catch {check $name $value} norm]} {
        return $norm
    }
    if {$name eq "DayviewTimeStart" && $norm >= [get DayviewTimeFinish]} {
        return "The day view must begin before its last hour ([get DayviewTimeFinish])."
    }
    if {$name eq "DayviewTimeFinish" && $norm <= [get DayviewTimeStart]} {
        return "The day view must end after its first hour ([get DayviewTimeStart])."
    }
    if {[vost::files::calendar] ne "" && ![catch {[vost::files::calendar] option $name} old] \
            && $old eq $norm} {
        return ""
    }
    set msg [vost::files::setOption $name $norm]
    if {$msg ne ""} {
        if {$msg eq "permission denied"} {
            set msg "the calendar is read-only"
        }
        return "Could not change the preference: $msg"
    }
    return ""
}

# vost::prefs::field --
#   A field of the Preferences dialog, for tests and scripts: the value
#   shown for a preference (by its option name), or "error", the message
#   under the fields. With a value, sets it as typing into it would.
# Arguments:
#   name    an option name, or error
#   args    a new value, to set it
# Results:
#   The field's value.
proc ::vost::prefs::field {name args} {
    variable Priv
    set key [expr {$name eq "error" ? "error" : "edit,$name"}]
    if {![info exists Priv($key)]} {
        return -code error "unknown field \"$name\""
    }
    if {[llength $args]} {
        set Priv($key) [lindex $args 0]
    }
    return $Priv($key)
}

# vost::prefs::fillMenu --
#   Fills the Option menu.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::prefs::fillMenu {m} {
    variable Priv
    foreach {name label} {
        AmPm "12-Hour Clock"
        MondayFirst "Weeks Begin on Monday"
        AllowOverflow "Widen Day for Early and Late Items"
        WorkDaysSkipHolidays "Working Days Skip Holidays"
    } {
        $m add checkbutton -label $label -variable ::vost::prefs::Priv($name) \
            -onvalue 1 -offvalue 0 -command [list ::vost::prefs::FromMenu $name]
    }
    $m add separator
    foreach {name label values} {
        DayviewTimeStart "Day Starts At" {0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23}
        DayviewTimeFinish "Day Ends At" {1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24}
        DefaultEarlyWarning "Early Warning of New Items" {0 1 2 3 5 7 14 30}
        DefaultAlarms "Default Alarms" {{} 0 5 15 {0 15} {0 5 10 15} {0 10 30} {0 15 30 60}}
        ItemWidth "Item Width" {6 7 8 9 10 11 12 14 16}
        NoticeHeight "Notices Shown" {}
        WorkWeek "Working Week" {{2 3 4 5 6} {1 2 3 4 5} {2 3 4 5 6 7} {1 2 3 4 7} {1 2 3 4 5 6}}
    } {
        if {$values eq ""} {
            lassign [dict get $Priv(defs) $name] default kind low high
            for {set v $low} {$v <= $high} {incr v} {
                lappend values $v
            }
        }
        set sub $m.[string tolower $name]
        ::menu $sub -tearoff 0
        foreach v $values {
            $sub add radiobutton -label [ValueLabel $name $v] -value $v \
                -variable ::vost::prefs::Priv($name) -command [list ::vost::prefs::FromMenu $name]
        }
        $m add cascade -label $label -menu $sub
    }
    $m add separator
    $m add command -label "Preferences..." -underline 0 -command ::vost::prefs::edit
    $m configure -postcommand [list ::vost::prefs::PostMenu $m]
    return
}

# vost::prefs::ValueLabel --
#   How the Option menu shows a value.
# Arguments:
#   name    the option's name
#   v       the value
# Results:
#   The label.
proc ::vost::prefs::ValueLabel {name v} {
    switch -- $name {
        DayviewTimeStart - DayviewTimeFinish {
            return [format %02d:00 $v]
        }
        DefaultEarlyWarning {
            return [expr {$v == 0 ? "None" : ($v == 1 ? "1 day" : "$v days")}]
        }
        WorkWeek {
            # Runs of days, from the week's first working day round.
            set names {}
            foreach w $v {
                lappend names [vost::fmt::weekdayName $w]
            }
            set runs [dict create {2 3 4 5 6} "Monday to Friday" {1 2 3 4 5} "Sunday to Thursday" \
                          {2 3 4 5 6 7} "Monday to Saturday" {1 2 3 4 7} "Saturday to Wednesday" \
                          {1 2 3 4 5 6} "Sunday to Friday"]
            if {[dict exists $runs $v]} {
                return [dict get $runs $v]
            }
            return [join $names ", "]
        }
        DefaultAlarms {
            if {[llength $v] == 0} {
                return "None"
            }
            set parts {}
            foreach a $v {
                lappend parts [expr {$a == 0 ? "at the start" : "$a min"}]
            }
            return [join $parts ", "]
        }
        default {
            return $v
        }
    }
}

# vost::prefs::PostMenu --
#   Brings the Option menu's marks up to date before it opens; hours that
#   would end the day view before it starts are greyed out.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::prefs::PostMenu {m} {
    variable Priv
    foreach name [dict keys $Priv(defs)] {
        set Priv($name) [get $name]
    }
    set ok [expr {[vost::files::calendar] ne "" && ![vost::files::readonly]}]
    set last [$m index end]
    for {set i 0} {$i <= $last} {incr i} {
        if {[$m type $i] in {checkbutton cascade}} {
            $m entryconfigure $i -state [expr {$ok ? "normal" : "disabled"}]
        }
    }
    set start $Priv(DayviewTimeStart)
    set finish $Priv(DayviewTimeFinish)
    set sub $m.dayviewtimestart
    for {set i 0} {$i <= [$sub index end]} {incr i} {
        set v [$sub entrycget $i -value]
        $sub entryconfigure $i -state [expr {$v < $finish ? "normal" : "disabled"}]
    }
    set sub $m.dayviewtimefinish
    for {set i 0} {$i <= [$sub index end]} {incr i} {
        set v [$sub entrycget $i -value]
        $sub entryconfigure $i -state [expr {$v > $start ? "normal" : "disabled"}]
    }
    return
}

# vost::prefs::FromMenu --
#   An Option menu entry was chosen.
# Arguments:
#   name    the option it changes
# Results:
#   None.
proc ::vost::prefs::FromMenu {name} {
    variable Priv
    set msg [vost::edit::changeOptions "Change Preference" [list $name] \
                 [list ::vost::prefs::change $name $Priv($name)]]
    if {$msg ne ""} {
        set Priv($name) [get $name]
        vost::current::status $msg error
        return
    }
    vost::current::status "Changed: [string trimright [lindex [dict get $Priv(defs) $name] 4] .] ([ValueLabel $name [get $name]])."
    return
}

# vost::prefs::edit --
#   Opens the Preferences dialog, which shows every preference and changes
#   them together.
# Arguments:
#   none
# Results:
#   The dialog's path name.
proc ::vost::prefs::edit {} {
    variable Priv
    set w .prefs
    foreach name $Priv(order) {
        set Priv(edit,$name) [get $name]
    }
    if {![info exists Priv(listening)]} {
        # A preference changed elsewhere (the Option menu, undo, redo)
        # shows in the open dialog at once.
        set Priv(listening) 1
        trigger on option ::vost::prefs::OnOption
    }
    set Priv(error) ""
    if {[winfo exists $w]} {
        wm deiconify $w
        raise $w
        return $w
    }
    toplevel $w -class VostDialog
    wm withdraw $w
    wm title $w "Preferences"
    wm resizable $w 0 0
    if {[winfo ismapped .]} {
        vost::dialog::transient $w .
    }
    set f $w.m
    ttk::frame $f -padding {18 14 18 6} -style Panel.TFrame
    set row 0
    foreach name $Priv(order) {
        lassign [dict get $Priv(defs) $name] default kind low high label
        set var ::vost::prefs::Priv(edit,$name)
        set key [string tolower $name]
        switch -- $kind {
            boolean {
                ttk::checkbutton $f.$key -text $label -variable $var \
                    -onvalue 1 -offvalue 0 -style Panel.TCheckbutton
                grid $f.$key -row $row -column 0 -columnspan 2 -sticky w -pady 3
            }
            integer {
                ttk::label $f.${key}L -text $label -style Panel.TLabel
                ttk::spinbox $f.$key -from $low -to $high -increment 1 \
                    -textvariable $var -width 6
                grid $f.${key}L -row $row -column 0 -sticky w -pady 3 -padx {0 12}
                grid $f.$key -row $row -column 1 -sticky w
            }
            paper {
                ttk::label $f.${key}L -text $label -style Panel.TLabel
                ttk::combobox $f.$key -textvariable $var -values {locale a4 letter} \
                    -state readonly -width 10
                grid $f.${key}L -row $row -column 0 -sticky w -pady 3 -padx {0 12}
                grid $f.$key -row $row -column 1 -sticky w
            }
            alarms - weekdays - command {
                ttk::label $f.${key}L -text $label -style Panel.TLabel
                ttk::entry $f.$key -textvariable $var -width 22
                grid $f.${key}L -row $row -column 0 -sticky w -pady 3 -padx {0 12}
                grid $f.$key -row $row -column 1 -sticky we
            }
        }
        incr row
    }
    ttk::label $f.err -textvariable ::vost::prefs::Priv(error) -style Panel.TLabel \
        -foreground [vost::theme::color error] -wraplength 460 -justify left
    grid $f.err -row $row -column 0 -columnspan 2 -sticky w -pady {8 0}
    ttk::label $f.note -style Small.TLabel -background [vost::theme::color panel] \
        -wraplength 460 -justify left \
        -text "Preferences are kept in your calendar file and saved with it."
    grid $f.note -row [incr row] -column 0 -columnspan 2 -sticky w -pady {4 0}
    ttk::frame $w.b -padding {18 10 18 14}
    ttk::button $w.b.cancel -text Cancel -command [list destroy $w]
    ttk::button $w.b.apply -text Apply -command ::vost::prefs::Apply
    ttk::button $w.b.ok -text OK -style Accent.TButton \
        -command "if {\[::vost::prefs::Apply\]} {destroy $w}"
    pack $w.b.ok $w.b.apply $w.b.cancel -side right -padx {8 0}
    pack $f -side top -fill both -expand 1
    pack $w.b -side top -fill x
    bind $w <Escape> [list destroy $w]
    bind $w <Return> [list $w.b.ok invoke]
    vost::dialog::Place $w
    wm deiconify $w
    return $w
}

# vost::prefs::OnOption --
#   Change listener: the open dialog's field of a changed preference shows
#   its stored value.
# Arguments:
#   event   option
#   name    the option's name
# Results:
#   None.
proc ::vost::prefs::OnOption {event {name {}}} {
    variable Priv
    if {[winfo exists .prefs] && [info exists Priv(edit,$name)]} {
        set Priv(edit,$name) [get $name]
    }
    return
}

# vost::prefs::Apply --
#   The dialog's Apply and OK buttons: checks every field first and changes
#   nothing unless all are valid, then stores those that changed.
# Arguments:
#   none
# Results:
#   1 when everything was stored, 0 when not (the reason is shown).
proc ::vost::prefs::Apply {} {
    variable Priv
    set Priv(error) ""
    set values {}
    foreach name $Priv(order) {
        if {[catch {check $name $Priv(edit,$name)} norm]} {
            set Priv(error) $norm
            return 0
        }
        dict set values $name $norm
    }
    if {[dict get $values DayviewTimeStart] >= [dict get $values DayviewTimeFinish]} {
        set Priv(error) "The day view must begin before its last hour."
        return 0
    }
    # The two hours are stored in an order in which each step is valid.
    set order $Priv(order)
    if {[dict get $values DayviewTimeStart] >= [get DayviewTimeFinish]} {
        set i [lsearch -exact $order DayviewTimeStart]
        set order [linsert [lreplace $order $i $i] end DayviewTimeStart]
    }
    # Everything Apply stores is one change for undo.
    set msg [vost::edit::changeOptions "Change Preferences" $order {
        set msg ""
        foreach name $order {
            set v [dict get $values $name]
            if {$v eq [get $name]} {
                continue
            }
            set msg [change $name $v]
            if {$msg ne ""} {
                break
            }
        }
        set msg
    }]
    if {$msg ne ""} {
        set Priv(error) $msg
        return 0
    }
    foreach name $Priv(order) {
        set Priv(edit,$name) [get $name]
    }
    vost::current::status "Preferences changed."
    return 1
}
