# The question after another program changed the main calendar file while
# items were changed here too: for each item changed on both sides, the
# version shown and the version in the file side by side, and which one to
# keep. Every item starts on the version shown, so that Return keeps the
# user's edits; Cancel brings nothing in and keeps the calendar as shown.

namespace eval ::vost::mergedlg {
    namespace export ask current shown choose answer

    # Priv --
    #   w           the open window, or ""
    #   pairs       the items asked about: {uid mine theirs} (handles)
    #   choice,UID  mine or theirs
    #   done        the answer: merge or cancel, "" while open
    variable Priv
    array set Priv {
        w {}
        pairs {}
        done {}
    }
}

# vost::mergedlg::ask --
#   Asks which version to keep of each item changed on both sides.
# Arguments:
#   parent  the window it belongs to
#   name    the calendar's name
#   pairs   list of {uid mine theirs}: the item's uid, its handle here and
#           in the file's version ("" where that side deleted it)
# Results:
#   A dict uid -> mine or theirs; "" when the user cancelled.
proc ::vost::mergedlg::ask {parent name pairs} {
    variable Priv
    set w .mergeDialog
    destroy $w
    toplevel $w -class VostDialog
    wm withdraw $w
    wm title $w "Calendar changed"
    vost::dialog::transient $w $parent
    set Priv(w) $w
    set Priv(pairs) $pairs
    set Priv(done) ""
    array unset Priv choice,*

    ttk::frame $w.m -padding {18 16 18 8} -style Panel.TFrame
    ttk::label $w.m.msg -style Panel.TLabel -font VostBold -wraplength 560 \
        -justify left -text "$name was changed by another program, and so were some of the same items here."
    ttk::label $w.m.detail -style Panel.TLabel -wraplength 560 -justify left \
        -text "Changes made to other items, here or in the file, are all kept. For each item below, choose the version to keep."
    grid $w.m.msg - - -sticky w
    grid $w.m.detail - - -sticky w -pady {6 12}
    ttk::label $w.m.h1 -text "Here" -style Panel.TLabel -font VostBold
    ttk::label $w.m.h2 -text "In the file" -style Panel.TLabel -font VostBold
    grid x $w.m.h1 $w.m.h2 -sticky w
    set row 0
    foreach pair $pairs {
        lassign $pair uid mine theirs
        set Priv(choice,$uid) mine
        incr row
        ttk::separator $w.m.sep$row -orient horizontal
        grid $w.m.sep$row - - -sticky ew -pady 4
        ttk::radiobutton $w.m.mine$row -text [Describe $mine] -style Panel.TRadiobutton \
            -variable ::vost::mergedlg::Priv(choice,$uid) -value mine
        ttk::radiobutton $w.m.theirs$row -text [Describe $theirs] -style Panel.TRadiobutton \
            -variable ::vost::mergedlg::Priv(choice,$uid) -value theirs
        grid x $w.m.mine$row $w.m.theirs$row -sticky nw -padx {0 18}
    }
    grid columnconfigure $w.m {1 2} -weight 1 -uniform side
    ttk::frame $w.b -padding {18 10 18 14}
    ttk::button $w.b.cancel -text "Keep Mine, Bring In Nothing" \
        -command {set ::vost::mergedlg::Priv(done) cancel}
    ttk::button $w.b.merge -text "Keep as Chosen" -style Accent.TButton \
        -command {set ::vost::mergedlg::Priv(done) merge}
    pack $w.b.merge $w.b.cancel -side right -padx {8 0}
    pack $w.m -side top -fill both -expand 1
    pack $w.b -side top -fill x
    bind $w <Return> [list $w.b.merge invoke]
    bind $w <Escape> [list $w.b.cancel invoke]
    wm protocol $w WM_DELETE_WINDOW [list $w.b.cancel invoke]
    vost::dialog::Place $w
    wm deiconify $w
    set answer [vost::dialog::modal $w ::vost::mergedlg::Priv(done) $w.b.merge cancel]
    set result ""
    if {$answer eq "merge"} {
        set result [dict create]
        foreach pair $pairs {
            set uid [lindex $pair 0]
            dict set result $uid $Priv(choice,$uid)
        }
    }
    set Priv(w) ""
    destroy $w
    return $result
}

# vost::mergedlg::Describe --
#   What a version of an item says, in a few lines.
# Arguments:
#   item    its handle, or "" for a deleted item
# Results:
#   The text.
proc ::vost::mergedlg::Describe {item} {
    if {$item eq ""} {
        return "(deleted)"
    }
    set lines [list [ShortText [$item text]]]
    set when ""
    if {![catch {$item first} d]} {
        set when [vost::fmt::date $d medium]
    }
    if {[$item is appt]} {
        append when ", " [vost::fmt::timeRange [$item starttime] [$item length]]
    }
    if {$when ne ""} {
        lappend lines $when
    }
    if {[$item repeats]} {
        lappend lines [$item describe_repeat]
    }
    if {[$item todo]} {
        lappend lines [expr {[$item is_done] ? "Todo, done" : "Todo"}]
    }
    return [join $lines \n]
}

# vost::mergedlg::ShortText --
#   The first line of a text, cut to a length that fits a column.
# Arguments:
#   text    the text
# Results:
#   The short text.
proc ::vost::mergedlg::ShortText {text} {
    set line [lindex [split [string trim $text] \n] 0]
    if {$line eq ""} {
        return "(no text)"
    }
    if {[string length $line] > 60} {
        set line "[string range $line 0 58]\u2026"
    }
    return $line
}

# vost::mergedlg::current --
#   The open window.
# Arguments:
#   none
# Results:
#   Its path, or "".
proc ::vost::mergedlg::current {} {
    variable Priv
    return $Priv(w)
}

# vost::mergedlg::shown --
#   What the open window shows.
# Arguments:
#   none
# Results:
#   A list of {uid here file choice}: the two versions as described and
#   the version chosen (mine or theirs).
proc ::vost::mergedlg::shown {} {
    variable Priv
    set result {}
    foreach pair $Priv(pairs) {
        lassign $pair uid mine theirs
        lappend result [list $uid [Describe $mine] [Describe $theirs] $Priv(choice,$uid)]
    }
    return $result
}

# vost::mergedlg::choose --
#   Chooses the version of an item, as its radio button does.
# Arguments:
#   uid     the item's uid
#   side    mine or theirs
# Results:
#   None.
proc ::vost::mergedlg::choose {uid side} {
    variable Priv
    set Priv(choice,$uid) $side
    return
}

# vost::mergedlg::answer --
#   Answers the open window as its buttons do.
# Arguments:
#   how     merge or cancel
# Results:
#   1 when a window was open, else 0.
proc ::vost::mergedlg::answer {how} {
    variable Priv
    if {$Priv(w) eq ""} {
        return 0
    }
    set Priv(done) $how
    return 1
}
