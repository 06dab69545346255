# The Help menu and the manual windows: the user manual and the Tcl
# interface manual, each filled by the display script the program carries
# (vost(doc), vost(tcl_interface_doc)), with a list of its headings to jump
# to and a field to find a text.

namespace eval ::vost::help {
    namespace export fillMenu show

    # Priv --
    #   manuals     manual name -> the element of vost holding its script
    #   find,W      the text of the find field of window W
    variable Priv
    array set Priv {
        manuals {user doc tcl tcl_interface_doc}
    }
}

# vost::help::findText --
#   The text of a manual window's find field, for tests and scripts.
# Arguments:
#   w       the window
#   args    a new text, to put in the field
# Results:
#   The text.
proc ::vost::help::findText {w args} {
    variable Priv
    if {[llength $args]} {
        set Priv(find,$w) [lindex $args 0]
    }
    return $Priv(find,$w)
}

# vost::help::fillMenu --
#   Fills the Help menu.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::help::fillMenu {m} {
    $m add command -label "User Manual" -accelerator F1 -underline 0 \
        -command {::vost::help::show user}
    $m add command -label "Tcl Interface Manual" -underline 0 \
        -command {::vost::help::show tcl}
    $m add separator
    $m add command -label "About Vost" -underline 0 -command ::vost::about::show
    return
}

# vost::help::show --
#   Opens a manual's window, or brings it forward.
# Arguments:
#   which   user or tcl
#   target  a link target to scroll to, such as alarms; "" for the top
# Results:
#   The window's path name. An error when the program carries no such
#   manual.
proc ::vost::help::show {which {target {}}} {
    variable Priv
    global vost
    if {![dict exists $Priv(manuals) $which]} {
        return -code error "unknown manual \"$which\": must be user or tcl"
    }
    set element [dict get $Priv(manuals) $which]
    if {![info exists vost($element)]} {
        return -code error "this program carries no such manual"
    }
    set w .help_$which
    if {![winfo exists $w]} {
        Make $w
        Fill $w.body.t $vost($element)
        Contents $w
    }
    if {$target ne ""} {
        catch {$w.body.t yview label_$target}
    }
    wm deiconify $w
    raise $w
    return $w
}

# vost::help::Make --
#   Builds a manual window.
# Arguments:
#   w   its path name
# Results:
#   None.
proc ::vost::help::Make {w} {
    variable Priv
    toplevel $w -class VostHelp
    wm withdraw $w
    wm iconname $w Help
    catch {wm iconbitmap $w [vost::theme::bitmap vost_icon]}
    set Priv(find,$w) ""

    ttk::frame $w.top -padding {10 8}
    ttk::label $w.top.l -text "Find"
    ttk::entry $w.top.e -textvariable ::vost::help::Priv(find,$w) -width 24
    ttk::button $w.top.next -text "Next" -command [list ::vost::help::Find $w]
    ttk::button $w.top.close -text Close -command [list destroy $w]
    pack $w.top.l -side left
    pack $w.top.e -side left -padx {6 4}
    pack $w.top.next -side left
    pack $w.top.close -side right

    ttk::panedwindow $w.pane -orient horizontal
    ttk::frame $w.side -padding {8 6 0 6}
    listbox $w.side.list -width 30 -activestyle none -exportselection 0 \
        -yscrollcommand [list $w.side.sb set]
    ttk::scrollbar $w.side.sb -orient vertical -command [list $w.side.list yview]
    pack $w.side.sb -side right -fill y
    pack $w.side.list -side left -fill both -expand 1
    ttk::frame $w.body
    text $w.body.t -wrap word -width 80 -height 36 -padx 18 -pady 12 \
        -borderwidth 0 -highlightthickness 0 \
        -yscrollcommand [list $w.body.sb set]
    ttk::scrollbar $w.body.sb -orient vertical -command [list $w.body.t yview]
    pack $w.body.sb -side right -fill y
    pack $w.body.t -side left -fill both -expand 1
    $w.pane add $w.side -weight 0
    $w.pane add $w.body -weight 1
    pack $w.top -side top -fill x
    pack $w.pane -side top -fill both -expand 1
    Tags $w $w.body.t

    bind $w.side.list <<ListboxSelect>> [list ::vost::help::Jump $w]
    bind $w.top.e <Return> [list ::vost::help::Find $w]
    bind $w <Escape> [list destroy $w]
    bind $w <Control-f> [list focus $w.top.e]
    bind $w <Key-Next> [list $w.body.t yview scroll 1 pages]
    bind $w <Key-Prior> [list $w.body.t yview scroll -1 pages]
    wm geometry $w 960x700
    return
}

# vost::help::Tags --
#   The looks of the manuals' tags, from the option database; the text's
#   own font (resource *VostHelp*Text.font) is the base of the others.
# Arguments:
#   w   the window
#   t   its text widget
# Results:
#   None.
proc ::vost::help::Tags {w t} {
    set base [$t cget -font]
    set family [font actual $base -family]
    set size [font actual $base -size]
    set bigger [expr {$size < 0 ? -1 : 1}]
    set fixedFamily [font actual TkFixedFont -family]
    set heading [vost::xres::color $w headerForeground [vost::theme::color text]]
    $t tag configure norm -font [vost::xres::font $w normalFont $base]
    $t tag configure bold -font [vost::xres::font $w boldFont [list $family $size bold]]
    $t tag configure italic -font [vost::xres::font $w italicFont [list $family $size italic]]
    $t tag configure fixed -font [vost::xres::font $w fixedFont [list $fixedFamily $size]] \
        -foreground [vost::xres::color $w fixedForeground #7c2d12]
    $t tag configure pre -font [vost::xres::font $w fixedFont [list $fixedFamily $size]] \
        -background [vost::xres::color $w preBackground #f3f4f6] -wrap none
    $t tag configure header1 -foreground $heading -spacing1 18 -spacing3 6 \
        -font [vost::xres::font $w header1Font [list $family [expr {$size + 8 * $bigger}] bold]]
    $t tag configure header2 -foreground $heading -spacing1 14 -spacing3 4 \
        -font [vost::xres::font $w header2Font [list $family [expr {$size + 4 * $bigger}] bold]]
    $t tag configure header3 -foreground $heading -spacing1 10 -spacing3 2 \
        -font [vost::xres::font $w header3Font [list $family [expr {$size + 2 * $bigger}] bold]]
    $t tag configure indent0 -lmargin1 0 -lmargin2 0
    $t tag configure indent1 -lmargin1 36 -lmargin2 36
    $t tag configure indent1h -lmargin1 14 -lmargin2 36
    $t tag configure ref -foreground [vost::xres::color $w linkForeground [vost::theme::color accent]] \
        -underline 1
    $t tag configure found -background [vost::xres::color $w foundBackground #fff3b0]
    $t tag raise ref
    $t tag raise found
    $t tag bind ref <Enter> [list $t configure -cursor hand2]
    $t tag bind ref <Leave> [list $t configure -cursor xterm]
    return
}

# vost::help::Fill --
#   Runs a manual's display script on a text widget, which is read-only
#   afterwards.
# Arguments:
#   text    the text widget; the display script uses this variable name
#   script  the display script
# Results:
#   None.
proc ::vost::help::Fill {text script} {
    $text configure -state normal
    $text delete 1.0 end
    $text mark set insert 1.0
    eval $script
    $text configure -state disabled
    $text mark set insert 1.0
    return
}

# vost::help::Contents --
#   Lists a manual's headings beside it, indented by level.
# Arguments:
#   w   the window
# Results:
#   None.
proc ::vost::help::Contents {w} {
    variable Priv
    set t $w.body.t
    set heads {}
    foreach level {1 2 3} {
        foreach {from to} [$t tag ranges header$level] {
            set title [string trim [$t get $from $to]]
            if {$title ne ""} {
                lappend heads [list [$t index $from] $level $title]
            }
        }
    }
    set heads [lsort -command ::vost::help::CompareIndex $heads]
    set Priv(heads,$w) $heads
    $w.side.list delete 0 end
    foreach h $heads {
        lassign $h index level title
        $w.side.list insert end "[string repeat {   } [expr {$level - 1}]]$title"
    }
    return
}

# vost::help::CompareIndex --
#   Orders headings by their place in the text.
# Arguments:
#   a, b    two {index level title} triples
# Results:
#   -1, 0 or 1.
proc ::vost::help::CompareIndex {a b} {
    lassign [split [lindex $a 0] .] la ca
    lassign [split [lindex $b 0] .] lb cb
    if {$la != $lb} {
        return [expr {$la < $lb ? -1 : 1}]
    }
    return [expr {$ca < $cb ? -1 : ($ca > $cb ? 1 : 0)}]
}

# vost::help::headings --
#   The headings a manual window lists.
# Arguments:
#   w   the window
# Results:
#   A list of {level title} pairs in the manual's order.
proc ::vost::help::headings {w} {
    variable Priv
    set result {}
    foreach h $Priv(heads,$w) {
        lappend result [lrange $h 1 2]
    }
    return $result
}

# vost::help::Jump --
#   A heading chosen in the list: the manual scrolls to it.
# Arguments:
#   w   the window
# Results:
#   None.
proc ::vost::help::Jump {w} {
    variable Priv
    set sel [$w.side.list curselection]
    if {$sel eq ""} {
        return
    }
    set index [lindex $Priv(heads,$w) [lindex $sel 0] 0]
    $w.body.t yview $index
    return
}

# vost::help::Find --
#   Finds the next place of the find field's text, letter case aside, from
#   the last place found on, and wraps around at the end.
# Arguments:
#   w   the window
# Results:
#   The index found, or "".
proc ::vost::help::Find {w} {
    variable Priv
    set t $w.body.t
    set what $Priv(find,$w)
    if {$what eq ""} {
        return ""
    }
    set from 1.0
    set last [$t tag ranges found]
    if {[llength $last]} {
        set from [lindex $last 1]
    }
    $t tag remove found 1.0 end
    set at [$t search -nocase -exact -count len -- $what $from end]
    if {$at eq ""} {
        set at [$t search -nocase -exact -count len -- $what 1.0 end]
    }
    if {$at eq ""} {
        bell
        return ""
    }
    $t tag add found $at "$at + $len chars"
    $t see $at
    return $at
}
