# How items repeat: the Repeat menu's quick rules, the repetition dialog for
# every rule the calendar knows (each shows the rule's description and its
# next dates before it is applied, so that a rule read from a file can be
# seen and changed), start and end dates, and deleting a single day.

namespace eval ::vost::repeat {
    namespace export fillMenu quick dialog deleteOccurrence describe nextDates

    # Priv --
    #   w           the open repetition dialog, or ""
    #   item        the item it changes
    #   scratch     a copy of the item, in no calendar, that the preview
    #               applies the rule to
    #   day         the day the dialog was opened for (the anchor of new
    #               rules)
    #   kind, n, unit, from, weekday, wd1..wd7, start, end, hasEnd
    #               the dialog's fields; also mo1..mo12 (months), mdays
    #               (days of the month), pl1..pl6 (1st..5th, last weekday
    #               of the month), hasCount and times (ends after so many)
    #   pending     1 while a preview update is scheduled
    #   ok          1 when the rule in the dialog can be applied
    variable Priv
    array set Priv {
        w {}
        item {}
        scratch {}
        pending 0
        ok 0
    }
    variable Kinds {
        keep     "Keep the current rule"
        once     "Does not repeat"
        days     "Every n days"
        weeks    "Every n weeks"
        months   "Every n months, on the same day"
        years    "Every n years, on the same date"
        weekdays "On chosen weekdays"
        monthpos "On a chosen day of the month"
        monthdays "On chosen days of the month"
        places "On chosen weekdays of the month"
    }
}

# vost::repeat::fillMenu --
#   The Repeat menu.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::repeat::fillMenu {m} {
    foreach {kind label letter} {
        once "Does Not Repeat" 5
        daily "Daily" 0
        weekly "Weekly" 0
        biweekly "Every Two Weeks" 6
        monthly "Monthly on This Day" 0
        annually "Annually" 0
    } {
        $m add command -label $label -underline $letter \
            -command [list ::vost::repeat::quick $kind]
    }
    $m add separator
    $m add command -label "Every n Days..." -underline 0 \
        -command {::vost::repeat::dialogOfSelection days}
    $m add command -label "Every n Months..." -underline 12 \
        -command {::vost::repeat::dialogOfSelection months}
    $m add command -label "On Chosen Weekdays..." -underline 3 \
        -command {::vost::repeat::dialogOfSelection weekdays}
    $m add command -label "On a Day of the Month..." -underline 0 \
        -command {::vost::repeat::dialogOfSelection monthpos}
    $m add command -label "On Weekdays of the Month..." -underline 6 \
        -command {::vost::repeat::dialogOfSelection places}
    $m add command -label "Start and End Dates..." -underline 0 \
        -command {::vost::repeat::dialogOfSelection keep}
    $m add separator
    $m add command -label "Delete This Day Only" -underline 2 \
        -command ::vost::repeat::deleteSelectedDay
    $m add separator
    $m add command -label "" -state disabled
    $m configure -postcommand [list ::vost::repeat::PostMenu $m]
    return
}

# vost::repeat::PostMenu --
#   Before the Repeat menu opens: which entries apply, and the selected
#   item's rule in words as its last entry.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::repeat::PostMenu {m} {
    set item [vost::current::selection]
    set state normal
    set info "No item selected"
    if {$item eq ""} {
        set state disabled
    } else {
        set info [describe $item]
        if {![catch {$item calendar} file] && [vost::files::readonly $file]} {
            set state disabled
            append info "  (read-only)"
        }
    }
    set last [$m index end]
    for {set i 0} {$i < $last} {incr i} {
        if {[$m type $i] eq "command"} {
            $m entryconfigure $i -state $state
        }
    }
    if {$item ne "" && ![$item repeats]} {
        $m entryconfigure "Delete This Day Only" -state disabled
    }
    $m entryconfigure $last -label $info
    return
}

# vost::repeat::describe --
#   An item's repetition in words.
# Arguments:
#   item    the item's handle
# Results:
#   A text such as "Repeats every Monday, from 4 Mar 2024 until 30 Jun 2024"
#   or "Once, on Tue 12 Mar 2024".
proc ::vost::repeat::describe {item} {
    if {[catch {$item describe_repeat} text]} {
        return ""
    }
    if {![$item repeats]} {
        if {[$item empty]} {
            return "Never occurs"
        }
        if {[catch {$item first} d]} {
            return "Never occurs"
        }
        return "Once, on [vost::fmt::date $d medium]"
    }
    set result "Repeats: $text"
    if {[$item range s f]} {
        if {$s > [::date first]} {
            append result ", from [vost::fmt::date $s short]"
        }
        if {$f < [::date last]} {
            append result " until [vost::fmt::date $f short]"
        }
    }
    set times [$item count]
    if {$times > 0} {
        append result [expr {$times == 1 ? ", once" : ", $times times"}]
    }
    return $result
}

# vost::repeat::nextDates --
#   The next days on which an item occurs.
# Arguments:
#   item    the item's handle
#   from    the first day to consider
#   count   how many days at most
# Results:
#   A list of day numbers.
proc ::vost::repeat::nextDates {item from count} {
    set result {}
    set d [expr {$from - 1}]
    while {[llength $result] < $count} {
        if {[catch {$item next $d} d]} {
            break
        }
        lappend result $d
    }
    return $result
}

# vost::repeat::quick --
#   A quick rule of the Repeat menu for the selected item, counted from the
#   day shown. An item that repeated before keeps its start and end dates;
#   one that did not starts repeating on its own date.
# Arguments:
#   kind    once, daily, weekly, biweekly, monthly or annually
#   item    the item; "" for the selected one
#   d       the day the rule counts from; "" for the selected day
# Results:
#   1 when the rule was set, 0 when not.
proc ::vost::repeat::quick {kind {item {}} {d {}}} {
    if {$item eq ""} {
        set item [vost::current::selection]
    }
    if {$d eq ""} {
        set d [vost::current::date]
    }
    if {![vost::edit::writable $item]} {
        return 0
    }
    set bounds [Bounds $item]
    switch -- $kind {
        once {set script {$item date $d}}
        daily {set script {$item dayrepeat 1 $d}}
        weekly {set script {$item dayrepeat 7 $d}}
        biweekly {set script {$item dayrepeat 14 $d}}
        monthly {set script {$item monthrepeat 1 $d}}
        annually {set script {$item monthrepeat 12 $d}}
        default {
            return -code error "unknown repetition \"$kind\""
        }
    }
    if {$kind ne "once"} {
        append script "\n[list ::vost::repeat::SetBounds $item {*}$bounds]"
    }
    set label [dict get {once "Make One-Off" daily "Repeat Daily"
        weekly "Repeat Weekly" biweekly "Repeat Every Two Weeks"
        monthly "Repeat Monthly" annually "Repeat Annually"} $kind]
    if {![vost::edit::change $item $label $script 1]} {
        return 0
    }
    vost::current::status [describe [vost::edit::Resolve $item]]
    return 1
}

# vost::repeat::Bounds --
#   The start and end that a new rule for an item keeps: those of a
#   repeating item, or the day of an item that occurred once.
# Arguments:
#   item    the item's handle
# Results:
#   A list: start, end; "" for no bound.
proc ::vost::repeat::Bounds {item} {
    if {![$item range s f]} {
        return {{} {}}
    }
    if {![$item repeats]} {
        return [list $s {}]
    }
    set start [expr {$s > [::date first] ? $s : ""}]
    set end [expr {$f < [::date last] ? $f : ""}]
    return [list $start $end]
}

# vost::repeat::SetBounds --
#   Sets the start and end of an item's rule. No bound is a bound at the
#   first or last day the calendar holds, so that an empty field really
#   takes away a start or end the item had (with "Keep the current rule"
#   nothing else would clear it).
# Arguments:
#   item    the item's handle
#   start   the first day, or "" for none
#   end     the last day, or "" for none
# Results:
#   None.
proc ::vost::repeat::SetBounds {item start end} {
    $item start [expr {$start eq "" ? [::date first] : $start}]
    $item finish [expr {$end eq "" ? [::date last] : $end}]
    return
}

# vost::repeat::deleteOccurrence --
#   Deletes one day of a repeating item; the other days stay.
# Arguments:
#   item    the item; "" for the selected one
#   d       the day; "" for the selected day
# Results:
#   1 when the day was deleted, 0 when not.
proc ::vost::repeat::deleteOccurrence {item d} {
    return [vost::edit::deleteOccurrence $item $d]
}

# vost::repeat::deleteSelectedDay --
#   Repeat > Delete This Day Only: the day of the selected item's
#   occurrence that was clicked or reached with the keys in the view, else
#   the selected day.
# Arguments:
#   none
# Results:
#   1 when the day was deleted, 0 when not.
proc ::vost::repeat::deleteSelectedDay {} {
    set d ""
    set view [vost::current::view]
    if {$view ne ""} {
        set d [vost::keyboard::occurrence $view]
    }
    return [deleteOccurrence {} $d]
}

# vost::repeat::dialogOfSelection --
#   Opens the repetition dialog for the selected item.
# Arguments:
#   kind    the rule to start with
# Results:
#   The dialog's path, or "".
proc ::vost::repeat::dialogOfSelection {kind} {
    set item [vost::current::selection]
    if {![vost::edit::writable $item]} {
        return ""
    }
    return [dialog $item $kind]
}

# vost::repeat::dialog --
#   Opens the repetition dialog of an item. It shows the current rule, lets
#   the user pick and shape a new one, and shows that rule's description
#   and next dates before it is applied.
# Arguments:
#   item    the item's handle
#   kind    the rule to start with (keep, once, days, weeks, months,
#           years, weekdays or monthpos)
#   d       the day new rules count from; "" for the selected day
# Results:
#   The dialog's path.
proc ::vost::repeat::dialog {item {kind keep} {d {}}} {
    variable Priv
    variable Kinds
    if {$d eq ""} {
        set d [vost::current::date]
    }
    Close
    set w .repeat
    toplevel $w
    wm withdraw $w
    wm title $w "Repeat"
    vost::dialog::transient $w .
    set Priv(w) $w
    set Priv(item) $item
    set Priv(day) $d
    set Priv(scratch) [$item clone]

    lassign [::date split $d] mday wday month year
    lassign [Bounds $item] start end
    set Priv(kind) [dict get $Kinds $kind]
    set Priv(n) 1
    set Priv(unit) [vost::fmt::weekdayName $wday]
    set Priv(count) [expr {($mday - 1) / 7 + 1}]
    set Priv(from) "start of the month"
    for {set i 1} {$i <= 7} {incr i} {
        set Priv(wd$i) [expr {$i == $wday}]
    }
    set Priv(start) [expr {$start eq "" ? "" : [vost::fmt::date $start short]}]
    if {$start eq "" && ![$item repeats]} {
        set Priv(start) [vost::fmt::date $d short]
    }
    set Priv(times) [$item count]
    set Priv(hasCount) [expr {$Priv(times) > 0}]
    if {!$Priv(hasCount)} {
        set Priv(times) 10
    }
    set Priv(hasEnd) [expr {$end ne "" && !$Priv(hasCount)}]
    set Priv(end) [expr {$end eq "" ? "" : [vost::fmt::date $end short]}]
    for {set i 1} {$i <= 12} {incr i} {
        set Priv(mo$i) 1
    }
    set Priv(mdays) $mday
    for {set i 1} {$i <= 6} {incr i} {
        set Priv(pl$i) [expr {$i == ($mday - 1) / 7 + 1}]
    }

    set f $w.f
    ttk::frame $f -padding {18 14 18 6} -style Panel.TFrame
    ttk::label $f.title -text "Repeat \u201c[vost::files::ShortText [$item text]]\u201d" \
        -style Panel.TLabel -font VostBold
    ttk::label $f.current -text "Now: [describe $item]" -style Panel.TLabel \
        -foreground [vost::theme::color muted] -wraplength 440 -justify left
    grid $f.title -row 0 -column 0 -columnspan 2 -sticky w
    grid $f.current -row 1 -column 0 -columnspan 2 -sticky w -pady {2 12}

    ttk::label $f.kl -text "Rule" -style Panel.TLabel
    ttk::combobox $f.kind -state readonly -width 34 \
        -textvariable ::vost::repeat::Priv(kind) -values [dict values $Kinds]
    grid $f.kl -row 2 -column 0 -sticky w -padx {0 12}
    grid $f.kind -row 2 -column 1 -sticky w
    ttk::frame $f.p -style Panel.TFrame
    grid $f.p -row 3 -column 1 -sticky w -pady 8

    ttk::label $f.sl -text "Starts" -style Panel.TLabel
    ttk::frame $f.sf -style Panel.TFrame
    ttk::entry $f.sf.e -width 16 -textvariable ::vost::repeat::Priv(start)
    ttk::label $f.sf.v -text "" -style Panel.TLabel -foreground [vost::theme::color muted]
    pack $f.sf.e -side left
    pack $f.sf.v -side left -padx 8
    grid $f.sl -row 4 -column 0 -sticky w
    grid $f.sf -row 4 -column 1 -sticky w -pady 3
    ttk::checkbutton $f.el -text "Ends" -variable ::vost::repeat::Priv(hasEnd) \
        -style Panel.TCheckbutton
    ttk::frame $f.ef -style Panel.TFrame
    ttk::entry $f.ef.e -width 16 -textvariable ::vost::repeat::Priv(end)
    ttk::label $f.ef.v -text "" -style Panel.TLabel -foreground [vost::theme::color muted]
    pack $f.ef.e -side left
    pack $f.ef.v -side left -padx 8
    grid $f.el -row 5 -column 0 -sticky w
    grid $f.ef -row 5 -column 1 -sticky w -pady 3
    ttk::checkbutton $f.cl -text "Ends after" -variable ::vost::repeat::Priv(hasCount) \
        -style Panel.TCheckbutton
    ttk::frame $f.cf -style Panel.TFrame
    ttk::spinbox $f.cf.n -from 1 -to 9999 -width 6 -textvariable ::vost::repeat::Priv(times)
    ttk::label $f.cf.l -text "times" -style Panel.TLabel
    pack $f.cf.n $f.cf.l -side left -padx {0 6}
    grid $f.cl -row 6 -column 0 -sticky w
    grid $f.cf -row 6 -column 1 -sticky w -pady 3

    ttk::frame $f.preview -style Panel.TFrame -padding {12 10}
    ttk::label $f.preview.desc -text "" -style Panel.TLabel -font VostBold \
        -wraplength 420 -justify left
    ttk::label $f.preview.dates -text "" -style Panel.TLabel -wraplength 420 \
        -justify left
    pack $f.preview.desc $f.preview.dates -side top -anchor w
    grid $f.preview -row 7 -column 0 -columnspan 2 -sticky ew -pady {12 4}
    $f.preview configure -style Preview.TFrame
    ttk::style configure Preview.TFrame -background [vost::theme::color accentSoft]
    foreach child [winfo children $f.preview] {
        $child configure -background [vost::theme::color accentSoft]
    }

    ttk::frame $w.b -padding {18 8 18 14}
    ttk::button $w.b.cancel -text Cancel -command ::vost::repeat::Close
    ttk::button $w.b.ok -text "Apply" -style Accent.TButton -command ::vost::repeat::Apply
    pack $w.b.ok $w.b.cancel -side right -padx {8 0}
    pack $f -side top -fill both -expand 1
    pack $w.b -side top -fill x

    bind $w <Escape> ::vost::repeat::Close
    bind $w <Return> {
        if {[.repeat.b.ok instate !disabled]} {
            ::vost::repeat::Apply
        }
    }
    wm protocol $w WM_DELETE_WINDOW ::vost::repeat::Close
    foreach v [TracedFields] {
        trace add variable ::vost::repeat::Priv($v) write ::vost::repeat::Changed
    }
    trigger on delete ::vost::repeat::OnDelete
    trigger on flush ::vost::repeat::OnDelete
    Params
    Update
    vost::dialog::Place $w
    wm deiconify $w
    return $w
}

# vost::repeat::KindKey --
#   The rule key of the dialog's rule label.
# Arguments:
#   none
# Results:
#   keep, once, days, weeks, months, years, weekdays or monthpos.
proc ::vost::repeat::KindKey {} {
    variable Priv
    variable Kinds
    dict for {k label} $Kinds {
        if {$label eq $Priv(kind)} {
            return $k
        }
    }
    return keep
}

# vost::repeat::setKind --
#   Chooses the dialog's rule.
# Arguments:
#   kind    a rule key
# Results:
#   None.
proc ::vost::repeat::setKind {kind} {
    variable Priv
    variable Kinds
    set Priv(kind) [dict get $Kinds $kind]
    return
}

# vost::repeat::TracedFields --
#   The fields whose changes update the preview.
# Arguments:
#   none
# Results:
#   A list of Priv keys.
proc ::vost::repeat::TracedFields {} {
    set result {kind n unit count from start end hasEnd hasCount times mdays}
    for {set i 1} {$i <= 12} {incr i} {
        lappend result mo$i
        if {$i <= 7} {
            lappend result wd$i
        }
        if {$i <= 6} {
            lappend result pl$i
        }
    }
    return $result
}

# vost::repeat::Changed --
#   Variable trace of the dialog's fields: rebuilds the rule's fields when
#   the rule changes and schedules the preview.
# Arguments:
#   name1 name2 op  as for traces
# Results:
#   None.
proc ::vost::repeat::Changed {name1 name2 op} {
    variable Priv
    if {$name2 eq "kind"} {
        Params
    }
    # An end date and a number of times exclude each other.
    if {$name2 eq "hasEnd" && $Priv(hasEnd) && $Priv(hasCount)} {
        set Priv(hasCount) 0
    } elseif {$name2 eq "hasCount" && $Priv(hasCount) && $Priv(hasEnd)} {
        set Priv(hasEnd) 0
    }
    if {!$Priv(pending)} {
        set Priv(pending) 1
        after idle ::vost::repeat::Update
    }
    return
}

# vost::repeat::Params --
#   The fields of the chosen rule.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::repeat::Params {} {
    variable Priv
    set w $Priv(w)
    if {$w eq "" || ![winfo exists $w]} {
        return
    }
    set p $w.f.p
    foreach child [winfo children $p] {
        destroy $child
    }
    lassign [::date split $Priv(day)] mday wday month year
    set kind [KindKey]
    switch -- $kind {
        keep {
            ttk::label $p.l -text "The days stay as they are; only the start and end below change." \
                -style Panel.TLabel -foreground [vost::theme::color muted] -wraplength 320
            pack $p.l -side left
        }
        once {
            ttk::label $p.l -text "Only on [vost::fmt::date $Priv(day) medium]." -style Panel.TLabel
            pack $p.l -side left
        }
        days - weeks - months - years {
            set unit [dict get {days days weeks weeks months months years years} $kind]
            ttk::label $p.l1 -text "Every" -style Panel.TLabel
            ttk::spinbox $p.n -from 1 -to 999 -width 5 -textvariable ::vost::repeat::Priv(n)
            set tail $unit
            switch -- $kind {
                weeks {append tail " on"}
                months {append tail " on day $mday"}
                years {append tail " on $mday [vost::fmt::monthName $month]"}
                days {append tail ", counted from [vost::fmt::date $Priv(day) short]"}
            }
            ttk::label $p.l2 -text $tail -style Panel.TLabel
            grid $p.l1 $p.n $p.l2 -sticky w -padx {0 6}
            if {$kind eq "weeks"} {
                WeekdayBoxes $p.wd
                grid $p.wd -columnspan 3 -sticky w -pady {4 0}
            }
        }
        weekdays {
            WeekdayBoxes $p.wd
            MonthBoxes $p.mo
            grid $p.wd -sticky w
            grid $p.mo -sticky w -pady {6 0}
        }
        monthdays {
            ttk::label $p.l1 -text "Days" -style Panel.TLabel
            ttk::entry $p.days -width 20 -textvariable ::vost::repeat::Priv(mdays)
            ttk::label $p.l2 -text "for example 1 15, or 1-7" -style Panel.TLabel \
                -foreground [vost::theme::color muted]
            MonthBoxes $p.mo
            grid $p.l1 $p.days $p.l2 -sticky w -padx {0 6}
            grid $p.mo -columnspan 3 -sticky w -pady {6 0}
        }
        places {
            ttk::frame $p.pl -style Panel.TFrame
            ttk::label $p.pl.l -text "The" -style Panel.TLabel
            pack $p.pl.l -side left -padx {0 6}
            foreach i {1 2 3 4 5 6} label {1st 2nd 3rd 4th 5th last} {
                ttk::checkbutton $p.pl.b$i -text $label -style Panel.TCheckbutton \
                    -variable ::vost::repeat::Priv(pl$i)
                pack $p.pl.b$i -side left -padx {0 6}
            }
            WeekdayBoxes $p.wd
            ttk::frame $p.every -style Panel.TFrame
            ttk::label $p.every.l1 -text "of every" -style Panel.TLabel
            ttk::spinbox $p.every.n -from 1 -to 120 -width 4 -textvariable ::vost::repeat::Priv(n)
            ttk::label $p.every.l2 -text "months" -style Panel.TLabel
            pack $p.every.l1 $p.every.n $p.every.l2 -side left -padx {0 6}
            grid $p.pl -sticky w
            grid $p.wd -sticky w -pady {4 0}
            grid $p.every -sticky w -pady {4 0}
        }
        monthpos {
            set units [list day "working day"]
            for {set i 1} {$i <= 7} {incr i} {
                lappend units [vost::fmt::weekdayName $i]
            }
            ttk::label $p.l1 -text "The" -style Panel.TLabel
            ttk::spinbox $p.count -from 1 -to 31 -width 4 \
                -textvariable ::vost::repeat::Priv(count)
            ttk::label $p.l2 -text [Suffix $Priv(count)] -style Panel.TLabel
            ttk::combobox $p.unit -state readonly -width 12 -values $units \
                -textvariable ::vost::repeat::Priv(unit)
            ttk::label $p.l3 -text "from the" -style Panel.TLabel
            ttk::combobox $p.from -state readonly -width 17 \
                -values {"start of the month" "end of the month"} \
                -textvariable ::vost::repeat::Priv(from)
            ttk::label $p.l4 -text "every" -style Panel.TLabel
            ttk::spinbox $p.n -from 1 -to 120 -width 4 -textvariable ::vost::repeat::Priv(n)
            ttk::label $p.l5 -text "months" -style Panel.TLabel
            grid $p.l1 $p.count $p.l2 $p.unit -sticky w -padx {0 4}
            grid $p.l3 $p.from - - -sticky w -padx {0 4} -pady 3
            grid $p.l4 $p.n $p.l5 -sticky w -padx {0 4}
            grid configure $p.l2 -padx {0 6}
            grid configure $p.from -columnspan 3
        }
    }
    return
}

# vost::repeat::WeekdayBoxes, vost::repeat::MonthBoxes --
#   A row of check boxes for the weekdays (in the order the week is shown)
#   or two rows for the months, on the fields wd1..wd7 and mo1..mo12.
# Arguments:
#   w   the frame to make
# Results:
#   None.
proc ::vost::repeat::WeekdayBoxes {w} {
    ttk::frame $w -style Panel.TFrame
    set order {1 2 3 4 5 6 7}
    if {[vost::fmt::mondayFirst]} {
        set order {2 3 4 5 6 7 1}
    }
    foreach i $order {
        ttk::checkbutton $w.wd$i -text [vost::fmt::weekdayName $i 1] \
            -variable ::vost::repeat::Priv(wd$i) -style Panel.TCheckbutton
        pack $w.wd$i -side left -padx {0 6}
    }
    return
}

proc ::vost::repeat::MonthBoxes {w} {
    ttk::frame $w -style Panel.TFrame
    ttk::label $w.l -text "In" -style Panel.TLabel
    grid $w.l -row 0 -column 0 -sticky w -padx {0 6}
    for {set i 1} {$i <= 12} {incr i} {
        ttk::checkbutton $w.mo$i -text [string range [vost::fmt::monthName $i] 0 2] \
            -variable ::vost::repeat::Priv(mo$i) -style Panel.TCheckbutton
        grid $w.mo$i -row [expr {($i - 1) / 6}] -column [expr {($i - 1) % 6 + 1}] -sticky w \
            -padx {0 6}
    }
    return
}

# vost::repeat::Chosen --
#   The numbers whose check boxes are ticked.
# Arguments:
#   prefix  wd, mo or pl
#   n       how many boxes there are
# Results:
#   A list of numbers from 1 to n.
proc ::vost::repeat::Chosen {prefix n} {
    variable Priv
    set result {}
    for {set i 1} {$i <= $n} {incr i} {
        if {$Priv($prefix$i)} {
            lappend result $i
        }
    }
    return $result
}

# vost::repeat::MonthDays --
#   The days of the month typed, as "1 15" or "1-7, 20".
# Arguments:
#   text    the text typed
# Results:
#   A sorted list of numbers from 1 to 31; an error when the text holds
#   anything else.
proc ::vost::repeat::MonthDays {text} {
    set days {}
    foreach word [split [string map {, " "} $text]] {
        if {$word eq ""} {
            continue
        }
        if {[regexp {^([0-9]+)-([0-9]+)$} $word -> a b]} {
            scan $a %d a
            scan $b %d b
        } elseif {[string is digit -strict $word]} {
            scan $word %d a
            set b $a
        } else {
            return -code error "\u201c$word\u201d is no day of the month."
        }
        if {$a < 1 || $b > 31 || $a > $b} {
            return -code error "The days of the month go from 1 to 31."
        }
        for {set i $a} {$i <= $b} {incr i} {
            lappend days $i
        }
    }
    if {[llength $days] == 0} {
        return -code error "Type at least one day of the month."
    }
    return [lsort -integer -unique $days]
}

# vost::repeat::Suffix --
#   The English ordinal ending of a number: st, nd, rd or th.
# Arguments:
#   n   the number as typed
# Results:
#   The ending, or "" when n is no number.
proc ::vost::repeat::Suffix {n} {
    if {![string is integer -strict $n]} {
        return ""
    }
    if {$n / 10 % 10 == 1} {
        return th
    }
    switch -- [expr {$n % 10}] {
        1 {return st}
        2 {return nd}
        3 {return rd}
        default {return th}
    }
}

# vost::repeat::Gather --
#   Reads the dialog's fields into a rule.
# Arguments:
#   none
# Results:
#   A dict with kind, method (the item method and its arguments, or "" to
#   keep the rule), start and end (day numbers or ""); or an error whose
#   message says which field is wrong.
proc ::vost::repeat::Gather {} {
    variable Priv
    set kind [KindKey]
    set anchor $Priv(day)
    set start ""
    if {[string trim $Priv(start)] ne ""} {
        set start [vost::fmt::parseDate $Priv(start)]
        if {$start eq ""} {
            return -code error "The start date \u201c$Priv(start)\u201d is not a date."
        }
        if {$kind ne "keep"} {
            set anchor $start
        }
    }
    set end ""
    if {$Priv(hasEnd)} {
        set end [vost::fmt::parseDate $Priv(end)]
        if {$end eq ""} {
            return -code error "The end date \u201c$Priv(end)\u201d is not a date."
        }
        if {$start ne "" && $end < $start} {
            return -code error "The end date is before the start date."
        }
    }
    set times ""
    if {$Priv(hasCount) && $kind ni {once}} {
        set times [string trim $Priv(times)]
        if {![string is integer -strict $times] || $times < 1} {
            return -code error "The number of times must be a whole number of at least 1."
        }
        set end ""
    }
    set n [string trim $Priv(n)]
    if {$kind in {days weeks months years monthpos places}} {
        if {![string is integer -strict $n] || $n < 1} {
            return -code error "The interval must be a whole number of at least 1."
        }
    }
    switch -- $kind {
        keep {set method {}}
        once {set method [list date $Priv(day)]}
        days {set method [list dayrepeat $n $anchor]}
        weeks {
            set days [Chosen wd 7]
            if {[llength $days] == 0} {
                return -code error "Choose at least one weekday."
            }
            set method [list weekrepeat $n $anchor $days [expr {[vost::fmt::mondayFirst] ? 2 : 1}]]
        }
        months {set method [list monthrepeat $n $anchor]}
        years {set method [list monthrepeat [expr {12 * $n}] $anchor]}
        weekdays {
            set days {}
            for {set i 1} {$i <= 7} {incr i} {
                if {$Priv(wd$i)} {
                    lappend days $i
                }
            }
            if {[llength $days] == 0} {
                return -code error "Choose at least one weekday."
            }
            set months [Chosen mo 12]
            if {[llength $months] == 0} {
                return -code error "Choose at least one month."
            }
            if {[llength $months] == 12} {
                set method [concat weekdays $days]
            } else {
                set method [list weekset $days $months]
            }
        }
        monthdays {
            set days [MonthDays $Priv(mdays)]
            set months [Chosen mo 12]
            if {[llength $months] == 0} {
                return -code error "Choose at least one month."
            }
            set method [list monthset $days $months]
        }
        places {
            set which [Chosen pl 6]
            set days [Chosen wd 7]
            if {[llength $which] == 0} {
                return -code error "Choose which of the month's weekdays: 1st, 2nd, ..., last."
            }
            if {[llength $days] == 0} {
                return -code error "Choose at least one weekday."
            }
            set pairs {}
            foreach wd $days {
                foreach i $which {
                    lappend pairs [list $wd [expr {$i == 6 ? -1 : $i}]]
                }
            }
            set method [list month_week_days $pairs $anchor $n]
        }
        monthpos {
            set count [string trim $Priv(count)]
            if {![string is integer -strict $count] || $count < 1} {
                return -code error "The day's number must be a whole number of at least 1."
            }
            set back [expr {$Priv(from) eq "end of the month"}]
            switch -- $Priv(unit) {
                day {
                    set m [expr {$back ? "month_last_day" : "month_day"}]
                    set method [list $m $count $anchor $n]
                }
                "working day" {
                    set m [expr {$back ? "month_last_work_day" : "month_work_day"}]
                    set method [list $m $count $anchor $n]
                }
                default {
                    set wd -1
                    for {set i 1} {$i <= 7} {incr i} {
                        if {[vost::fmt::weekdayName $i] eq $Priv(unit)} {
                            set wd [expr {$i - 1}]
                        }
                    }
                    if {$wd < 0} {
                        return -code error "Choose a kind of day."
                    }
                    set m [expr {$back ? "month_last_week_day" : "month_week_day"}]
                    set method [list $m [expr {$wd + 1}] $count $anchor $n]
                }
            }
        }
    }
    if {$kind eq "once"} {
        set start ""
        set end ""
    }
    return [dict create kind $kind method $method start $start end $end times $times]
}

# vost::repeat::ApplyRule --
#   Gives an item a rule gathered from the dialog.
# Arguments:
#   item    the item's handle
#   rule    the dict of Gather
# Results:
#   None.
proc ::vost::repeat::ApplyRule {item rule} {
    set method [dict get $rule method]
    if {$method ne ""} {
        $item {*}$method
    }
    SetBounds $item [dict get $rule start] [dict get $rule end]
    if {[dict exists $rule times] && [dict get $rule times] ne "" && [$item repeats]} {
        $item count [dict get $rule times]
    }
    return
}

# vost::repeat::Update --
#   The preview: the rule's description and its next dates, computed on a
#   copy of the item.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::repeat::Update {} {
    variable Priv
    set Priv(pending) 0
    set w $Priv(w)
    if {$w eq "" || ![winfo exists $w]} {
        return
    }
    set f $w.f
    if {[winfo exists $f.p.l2] && [KindKey] eq "monthpos"} {
        $f.p.l2 configure -text [Suffix $Priv(count)]
    }
    foreach {field entry} {start sf end ef} {
        set text [string trim $Priv($field)]
        set d [vost::fmt::parseDate $text]
        if {$text eq ""} {
            set label [expr {$field eq "start" ? "no start" : ""}]
        } elseif {$d eq ""} {
            set label "not a date"
        } else {
            set label [vost::fmt::date $d medium]
        }
        $f.$entry.v configure -text $label
    }
    $f.ef.e state [expr {$Priv(hasEnd) ? "!disabled" : "disabled"}]
    $f.cf.n state [expr {$Priv(hasCount) ? "!disabled" : "disabled"}]
    set kind [KindKey]
    $f.sf.e state [expr {$kind eq "once" ? "disabled" : "!disabled"}]
    $f.el state [expr {$kind eq "once" ? "disabled" : "!disabled"}]
    $f.cl state [expr {$kind eq "once" ? "disabled" : "!disabled"}]

    set ok 0
    if {[catch {Gather} rule]} {
        set desc $rule
        set dates ""
        set colour [vost::theme::color error]
    } else {
        catch {$Priv(scratch) delete}
        set Priv(scratch) [$Priv(item) clone]
        if {[catch {ApplyRule $Priv(scratch) $rule} msg]} {
            set desc "This rule cannot be used: $msg"
            set dates ""
            set colour [vost::theme::color error]
        } else {
            set desc [describe $Priv(scratch)]
            set colour [vost::theme::color text]
            set today [::date today]
            set from [expr {min($today, $Priv(day))}]
            set next [nextDates $Priv(scratch) $from 6]
            if {[llength $next] == 0} {
                if {[$Priv(scratch) empty]} {
                    set desc "This rule gives no dates at all."
                    set colour [vost::theme::color error]
                    set dates "Applying it would leave the item on no day."
                } else {
                    set dates "No dates from [vost::fmt::date $from short] on."
                    set ok 1
                }
            } else {
                set texts {}
                foreach d $next {
                    lappend texts [vost::fmt::date $d medium]
                }
                set dates "Next: [join $texts {,  }]"
                set ok 1
            }
        }
    }
    $f.preview.desc configure -text $desc -foreground $colour
    $f.preview.dates configure -text $dates
    set Priv(ok) $ok
    $w.b.ok state [expr {$ok ? "!disabled" : "disabled"}]
    return
}

# vost::repeat::preview --
#   What the open dialog shows about its rule (for tests).
# Arguments:
#   none
# Results:
#   A list: description, dates line, whether the rule can be applied.
proc ::vost::repeat::preview {} {
    variable Priv
    if {$Priv(pending)} {
        Update
    }
    set f $Priv(w).f.preview
    return [list [$f.desc cget -text] [$f.dates cget -text] $Priv(ok)]
}

# vost::repeat::field --
#   Reads or sets a field of the open dialog (for tests and scripts).
# Arguments:
#   name    kind (a rule key), n, unit, count, from, start, end, hasEnd,
#           hasCount, times or wd1..wd7
#   args    a value, to set the field
# Results:
#   The field's value.
proc ::vost::repeat::field {name args} {
    variable Priv
    if {![llength $args]} {
        return $Priv($name)
    }
    set value [lindex $args 0]
    if {$name eq "kind"} {
        setKind $value
    } else {
        set Priv($name) $value
    }
    return $value
}

# vost::repeat::Apply --
#   The dialog's Apply button: gives the item the rule shown.
# Arguments:
#   none
# Results:
#   1 when applied, 0 when not.
proc ::vost::repeat::Apply {} {
    variable Priv
    Update
    if {!$Priv(ok)} {
        return 0
    }
    if {[catch {Gather} rule]} {
        return 0
    }
    set item $Priv(item)
    set label [expr {[dict get $rule kind] eq "keep" ? "Change Start and End" : "Change Repetition"}]
    if {![vost::edit::change $item $label {ApplyRule $item $rule} 1]} {
        return 0
    }
    Close
    vost::current::status [describe [vost::edit::Resolve $item]]
    return 1
}

# vost::repeat::OnDelete --
#   Change listener: the dialog closes when its item goes away.
# Arguments:
#   event   the change
#   args    the item's handle
# Results:
#   None.
proc ::vost::repeat::OnDelete {event args} {
    variable Priv
    if {$Priv(w) ne "" && ($event eq "flush" || [lindex $args 0] eq $Priv(item))} {
        after idle ::vost::repeat::Close
    }
    return
}

# vost::repeat::Close --
#   Closes the repetition dialog.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::repeat::Close {} {
    variable Priv
    if {$Priv(w) eq ""} {
        return
    }
    foreach v [TracedFields] {
        trace remove variable ::vost::repeat::Priv($v) write ::vost::repeat::Changed
    }
    trigger off delete ::vost::repeat::OnDelete
    trigger off flush ::vost::repeat::OnDelete
    catch {$Priv(scratch) delete}
    set Priv(scratch) ""
    destroy $Priv(w)
    set Priv(w) ""
    set Priv(item) ""
    return
}
