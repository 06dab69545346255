# The Hidden Items window: the items of included calendars that the user
# hid from this calendar, each of which can be shown again.

namespace eval ::vost::hidden {
    namespace export show

    # Priv --
    #   items       the handles listed, in list order
    #   listening   1 once the window follows the calendar's changes
    #   after       the pending refill, or ""
    variable Priv
    array set Priv {
        items {}
        listening 0
        after {}
    }
}

# vost::hidden::show --
#   Opens (or raises) the window and fills it.
# Arguments:
#   none
# Results:
#   The window's path.
proc ::vost::hidden::show {} {
    set w .hidden
    if {![winfo exists $w]} {
        toplevel $w
        wm title $w "Hidden Items"
        vost::dialog::transient $w .
        ttk::frame $w.f -padding 12
        ttk::label $w.f.msg -wraplength [vost::theme::px 380] -justify left \
            -text "These items of included calendars are hidden from your calendar. Select one or more and choose Show Again."
        listbox $w.f.list -selectmode extended -height 10 -width 50 \
            -activestyle none -yscrollcommand [list $w.f.sb set]
        ttk::scrollbar $w.f.sb -orient vertical -command [list $w.f.list yview]
        ttk::frame $w.f.buttons
        ttk::button $w.f.buttons.show -text "Show Again" \
            -command ::vost::hidden::Unhide
        ttk::button $w.f.buttons.close -text Close -command [list destroy $w]
        pack $w.f.buttons.close $w.f.buttons.show -side right -padx {6 0}
        grid $w.f.msg -row 0 -column 0 -columnspan 2 -sticky w -pady {0 8}
        grid $w.f.list -row 1 -column 0 -sticky nsew
        grid $w.f.sb -row 1 -column 1 -sticky ns
        grid $w.f.buttons -row 2 -column 0 -columnspan 2 -sticky e -pady {10 0}
        grid columnconfigure $w.f 0 -weight 1
        grid rowconfigure $w.f 1 -weight 1
        pack $w.f -fill both -expand 1
        bind $w <Escape> [list destroy $w]
        bind $w <Return> ::vost::hidden::Unhide
        bind $w.f.list <Double-ButtonPress-1> ::vost::hidden::Unhide
    }
    variable Priv
    if {!$Priv(listening)} {
        # Hiding and showing again announce delete and add: the list
        # follows them, undo and redo included.
        set Priv(listening) 1
        foreach event {flush add delete} {
            trigger on $event ::vost::hidden::OnChange
        }
    }
    Fill
    wm deiconify $w
    raise $w
    focus $w.f.list
    return $w
}

# vost::hidden::OnChange --
#   Change listener: refills an open window once things settle.
# Arguments:
#   args    the event
# Results:
#   None.
proc ::vost::hidden::OnChange {args} {
    variable Priv
    if {[winfo exists .hidden] && $Priv(after) eq ""} {
        set Priv(after) [after idle ::vost::hidden::Refill]
    }
    return
}

proc ::vost::hidden::Refill {} {
    variable Priv
    set Priv(after) ""
    if {[winfo exists .hidden]} {
        Fill
    }
    return
}

# vost::hidden::Fill --
#   Lists the hidden items: their text, first date and calendar.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::hidden::Fill {} {
    variable Priv
    set l .hidden.f.list
    $l delete 0 end
    set Priv(items) {}
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        return
    }
    foreach item [$cal hidden] {
        set text [lindex [split [$item text] \n] 0]
        set file ""
        catch {set file [vost::files::displayName [$item calendar]]}
        set when ""
        if {![catch {$item first} d]} {
            set when [vost::fmt::date $d medium]
        }
        $l insert end "$text  \u2014  $when  ($file)"
        lappend Priv(items) $item
    }
    .hidden.f.buttons.show configure \
        -state [expr {[llength $Priv(items)] ? "normal" : "disabled"}]
    return
}

# vost::hidden::Unhide --
#   Shows the selected items again.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::hidden::Unhide {} {
    variable Priv
    set cal [vost::files::calendar]
    set l .hidden.f.list
    if {$cal eq ""} {
        return
    }
    set items {}
    foreach i [$l curselection] {
        lappend items [lindex $Priv(items) $i]
    }
    if {[catch {vost::edit::unhide $items} n]} {
        vost::current::status "Could not show the item again: $n" error
    } elseif {$n > 0} {
        vost::current::status [expr {$n == 1 ? "1 item shown again." : "$n items shown again."}]
    }
    Fill
    return
}
