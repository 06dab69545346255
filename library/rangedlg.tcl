# A small modal dialog that asks for a range of days: a first and a last
# date, typed in any form the date parser reads (12 Mar 2025, 3/12/2025,
# tomorrow, next friday).

namespace eval ::vost::rangedlg {
    namespace export ask

    # Priv --
    #   from, to    the texts of the two fields
    #   result      the answer: a pair of day numbers, or "" for cancel
    #   error       the message under the fields
    variable Priv
    array set Priv {
        from {}
        to {}
        result {}
        error {}
        done 0
    }
}

# vost::rangedlg::field --
#   The range dialog's fields, for tests and scripts: reads one, or sets it as
#   typing into it would. The fields: from to error.
# Arguments:
#   name    the field
#   args    a new value, to set it
# Results:
#   The field's value.
proc ::vost::rangedlg::field {name args} {
    return [vost::dialog::Field ::vost::rangedlg::Priv {from to error} $name {*}$args]
}

# vost::rangedlg::ask --
#   Asks for a range of days.
# Arguments:
#   parent      the window the dialog belongs to
#   title       the dialog's title
#   message     the line above the fields
#   start       the first day proposed
#   finish      the last day proposed
# Results:
#   A list of two day numbers, the first not after the second, or "" when
#   the user cancelled.
proc ::vost::rangedlg::ask {parent title message start finish} {
    variable Priv
    set w .rangeDialog
    destroy $w
    toplevel $w -class VostDialog
    wm withdraw $w
    wm title $w $title
    vost::dialog::transient $w $parent
    wm resizable $w 0 0
    set Priv(from) [vost::fmt::date $start short]
    set Priv(to) [vost::fmt::date $finish short]
    set Priv(error) ""
    set Priv(result) ""
    set Priv(done) 0

    ttk::frame $w.m -padding {18 16 18 8} -style Panel.TFrame
    ttk::label $w.m.msg -text $message -style Panel.TLabel -font VostBold
    ttk::label $w.m.fromL -text "From" -style Panel.TLabel
    ttk::entry $w.m.from -textvariable ::vost::rangedlg::Priv(from) -width 22
    ttk::label $w.m.toL -text "To" -style Panel.TLabel
    ttk::entry $w.m.to -textvariable ::vost::rangedlg::Priv(to) -width 22
    ttk::label $w.m.err -textvariable ::vost::rangedlg::Priv(error) -style Panel.TLabel \
        -foreground [vost::theme::color error] -wraplength 300
    grid $w.m.msg - -sticky w -pady {0 10}
    grid $w.m.fromL $w.m.from -sticky w -pady 2
    grid $w.m.toL $w.m.to -sticky w -pady 2
    grid $w.m.err - -sticky w -pady {6 0}
    grid configure $w.m.fromL $w.m.toL -padx {0 10}
    ttk::frame $w.b -padding {18 10 18 14}
    ttk::button $w.b.cancel -text Cancel -command {set ::vost::rangedlg::Priv(done) 1}
    ttk::button $w.b.ok -text OK -style Accent.TButton -command ::vost::rangedlg::Ok
    pack $w.b.ok $w.b.cancel -side right -padx {8 0}
    pack $w.m -side top -fill both -expand 1
    pack $w.b -side top -fill x
    bind $w <Return> ::vost::rangedlg::Ok
    bind $w <Escape> {set ::vost::rangedlg::Priv(done) 1}
    wm protocol $w WM_DELETE_WINDOW {set ::vost::rangedlg::Priv(done) 1}
    vost::dialog::Place $w
    wm deiconify $w
    $w.m.from selection range 0 end
    set Priv(done) ""
    vost::dialog::modal $w ::vost::rangedlg::Priv(done) $w.m.from 1
    destroy $w
    return $Priv(result)
}

# vost::rangedlg::Ok --
#   The OK button: reads both fields; a field that holds no date keeps the
#   dialog open with a message.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::rangedlg::Ok {} {
    variable Priv
    set from [vost::fmt::parseDate $Priv(from)]
    if {$from eq ""} {
        set Priv(error) "\"$Priv(from)\" is no date."
        return
    }
    set to [vost::fmt::parseDate $Priv(to)]
    if {$to eq ""} {
        set Priv(error) "\"$Priv(to)\" is no date."
        return
    }
    if {$to < $from} {
        lassign [list $to $from] from to
    }
    if {$to - $from > 3660} {
        set Priv(error) "Choose at most ten years."
        return
    }
    set Priv(result) [list $from $to]
    set Priv(done) 1
    return
}
