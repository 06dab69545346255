# The search window of the List menu: finds the items whose text holds all
# the words typed (letter case aside), and lists each hit at its next
# occurrence from today on, or under "Past" at its last one. A click on a
# hit shows that day in the main window.

namespace eval ::vost::search {
    namespace export open find

    # Priv --
    #   query       the text typed
    #   hits        the hits shown, as vost::search::find makes them
    #   pending     the scheduled search, or ""
    #   delay       milliseconds of quiet after typing before searching
    variable Priv
    array set Priv {
        query {}
        hits {}
        pending {}
        delay 250
    }
}

# vost::search::find --
#   Finds the items of a calendar whose text holds every word of a query.
#   Words are matched literally, letter case aside; hidden items are left
#   out.
# Arguments:
#   cal     a calendar object
#   query   the words to look for
#   today   the day that divides coming from past occurrences
# Results:
#   A list of dicts with the keys item, text, date (the next occurrence on
#   or after today, else the last one before it) and past (1 when the item
#   no longer occurs from today on): first the coming hits by date, then
#   the past ones, latest first.
proc ::vost::search::find {cal query today} {
    set words [Words $query]
    if {[llength $words] == 0} {
        return {}
    }
    set coming {}
    set past {}
    $cal loop item {
        set text [$item text]
        if {![Matches [join [list $text [$item location] [$item notes]] \n] $words]} {
            continue
        }
        if {![catch {$item next [expr {$today - 1}]} d]} {
            # The day it shows on for the user (another time zone's
            # appointment may show a day off its own).
            set d [lindex [$item local_time $d] 0]
            lappend coming [dict create item $item text $text date $d past 0]
            continue
        }
        set last ""
        $cal loop_backward -local -items [list $item] "" $today i day {
            set last $day
            break
        }
        if {$last ne ""} {
            lappend past [dict create item $item text $text date $last past 1]
        }
    }
    set coming [lsort -command ::vost::search::CompareComing $coming]
    set past [lsort -command ::vost::search::ComparePast $past]
    return [concat $coming $past]
}

# vost::search::Words --
#   The words of a query, lower case.
# Arguments:
#   query   the text typed
# Results:
#   A list of words.
proc ::vost::search::Words {query} {
    set words {}
    foreach w [split [string tolower [string trim $query]]] {
        if {$w ne ""} {
            lappend words $w
        }
    }
    return $words
}

# vost::search::Matches --
#   Whether a text holds every word.
# Arguments:
#   text    an item text
#   words   lower-case words
# Results:
#   1 or 0.
proc ::vost::search::Matches {text words} {
    set text [string tolower $text]
    foreach w $words {
        if {[string first $w $text] < 0} {
            return 0
        }
    }
    return 1
}

# vost::search::CompareComing, vost::search::ComparePast --
#   Orders of the hits: coming ones by date, past ones latest first; the
#   text decides between hits of one date.
# Arguments:
#   a, b    two hits
# Results:
#   -1, 0 or 1.
proc ::vost::search::CompareComing {a b} {
    set c [expr {[dict get $a date] - [dict get $b date]}]
    if {$c != 0} {
        return [expr {$c < 0 ? -1 : 1}]
    }
    return [string compare [dict get $a text] [dict get $b text]]
}

proc ::vost::search::ComparePast {a b} {
    set c [expr {[dict get $b date] - [dict get $a date]}]
    if {$c != 0} {
        return [expr {$c < 0 ? -1 : 1}]
    }
    return [string compare [dict get $a text] [dict get $b text]]
}

# vost::search::open --
#   Opens the search window (or brings it forward) with the focus in its
#   field.
# Arguments:
#   query   a text to search for at once; "" keeps the last one
# Results:
#   The window's path name.
proc ::vost::search::open {{query {}}} {
    variable Priv
    set w .search
    if {![winfo exists $w]} {
        Make $w
    }
    if {$query ne ""} {
        set Priv(query) $query
    }
    wm deiconify $w
    raise $w
    catch {focus -force $w.head.e}
    $w.head.e selection range 0 end
    run
    return $w
}

# vost::search::query --
#   The text of the search field, for tests and scripts.
# Arguments:
#   args    a new text, to put in the field
# Results:
#   The text.
proc ::vost::search::query {args} {
    variable Priv
    if {[llength $args]} {
        set Priv(query) [lindex $args 0]
    }
    return $Priv(query)
}

# vost::search::Make --
#   Builds the search window.
# Arguments:
#   w   its path name
# Results:
#   None.
proc ::vost::search::Make {w} {
    variable Priv
    toplevel $w -class VostSearch
    wm withdraw $w
    wm title $w "Search Items"
    wm iconname $w Search
    catch {wm iconbitmap $w [vost::theme::bitmap vost_icon]}
    ttk::frame $w.head -padding {16 12 16 8} -style Panel.TFrame
    ttk::label $w.head.l -text "Find items containing" -style Panel.TLabel \
        -font VostBold
    ttk::entry $w.head.e -textvariable ::vost::search::Priv(query) -font VostBase
    ttk::button $w.head.go -text Search -style Accent.TButton -command ::vost::search::run
    grid $w.head.l - -sticky w -pady {0 6}
    grid $w.head.e $w.head.go -sticky ew
    grid configure $w.head.go -padx {8 0}
    grid columnconfigure $w.head 0 -weight 1

    ttk::frame $w.body -style Panel.TFrame
    text $w.body.t -wrap word -width 64 -height 20 -borderwidth 0 \
        -highlightthickness 0 -padx 16 -pady 8 -cursor arrow \
        -yscrollcommand [list $w.body.sb set] -takefocus 0
    ttk::scrollbar $w.body.sb -orient vertical -command [list $w.body.t yview]
    pack $w.body.sb -side right -fill y
    pack $w.body.t -side left -fill both -expand 1
    set t $w.body.t
    set base [$t cget -font]
    set bold [list [font actual $base -family] [font actual $base -size] bold]
    $t configure -tabs {14 150}
    $t tag configure head -font [vost::xres::font $w headingFont $bold] \
        -foreground [vost::xres::color $w headingForeground [vost::theme::color muted]] \
        -spacing1 12 -spacing3 4
    $t tag configure when -foreground [vost::xres::color $w dateForeground [vost::theme::color muted]]
    $t tag configure hit -lmargin2 150 -spacing3 3
    $t tag configure match -background [vost::xres::color $w matchBackground #fff3b0]
    $t tag configure hover -background [vost::xres::color $w hoverBackground [vost::theme::color hover]]
    $t tag configure empty -foreground [vost::theme::color muted] -spacing1 20

    ttk::frame $w.foot -padding {16 8}
    ttk::label $w.foot.count -style Muted.TLabel
    ttk::button $w.foot.close -text Close -command [list destroy $w]
    pack $w.foot.close -side right
    pack $w.foot.count -side left
    pack $w.head -side top -fill x
    pack $w.foot -side bottom -fill x
    pack $w.body -side top -fill both -expand 1
    bind $w.head.e <Return> ::vost::search::run
    bind $w.head.e <KP_Enter> ::vost::search::run
    bind $w.head.e <KeyRelease> ::vost::search::Typed
    bind $w <Escape> [list destroy $w]
    wm geometry $w 600x480
    # The hits hold item handles, which a reread renews: search again.
    vost::view::watch $w ::vost::search::run -events {flush add change text delete}
    return
}

# vost::search::Typed --
#   A key in the field: searches once typing pauses.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::search::Typed {} {
    variable Priv
    if {$Priv(pending) ne ""} {
        after cancel $Priv(pending)
    }
    set Priv(pending) [after $Priv(delay) ::vost::search::run]
    return
}

# vost::search::run --
#   Searches for the text in the field and lists the hits.
# Arguments:
#   none
# Results:
#   The number of hits.
proc ::vost::search::run {} {
    variable Priv
    if {$Priv(pending) ne ""} {
        after cancel $Priv(pending)
        set Priv(pending) ""
    }
    set w .search
    if {![winfo exists $w]} {
        return 0
    }
    set cal [vost::files::calendar]
    set hits {}
    if {$cal ne ""} {
        set hits [find $cal $Priv(query) [::date today]]
    }
    set Priv(hits) $hits
    set t $w.body.t
    $t configure -state normal
    $t delete 1.0 end
    foreach tag [$t tag names] {
        if {[regexp {^h[0-9]+$} $tag]} {
            $t tag delete $tag
        }
    }
    set words [Words $Priv(query)]
    set section ""
    set n 0
    foreach h $hits {
        set s [expr {[dict get $h past] ? "Past" : "Coming"}]
        if {$s ne $section} {
            $t insert end "$s\n" head
            set section $s
        }
        set tag h$n
        $t insert end "\t[vost::fmt::date [dict get $h date] medium]\t" [list hit when $tag]
        set start [$t index "end - 1 char"]
        $t insert end [join [vost::listfmt::textLines [dict get $h text]] "\n\t\t"] [list hit $tag]
        Highlight $t $start [$t index "end - 1 char"] $words
        $t insert end \n [list hit $tag]
        $t tag bind $tag <Enter> [list $t tag add hover $tag.first $tag.last]
        $t tag bind $tag <Leave> [list $t tag remove hover 1.0 end]
        $t tag bind $tag <ButtonRelease-1> [list ::vost::search::Choose $n]
        incr n
    }
    if {$n == 0} {
        if {[llength $words] == 0} {
            $t insert end "Type words to look for in the items' texts." empty
        } else {
            $t insert end "No item contains \u201c[string trim $Priv(query)]\u201d." empty
        }
    }
    $t configure -state disabled
    if {[llength $words] == 0} {
        $w.foot.count configure -text ""
    } else {
        $w.foot.count configure -text [expr {$n == 1 ? "1 item found" : "$n items found"}]
    }
    return $n
}

# vost::search::Highlight --
#   Marks the words found in a range of the text.
# Arguments:
#   t           the text widget
#   from, to    the range
#   words       lower-case words
# Results:
#   None.
proc ::vost::search::Highlight {t from to words} {
    foreach word $words {
        set i $from
        while {[set i [$t search -nocase -exact -count len -- $word $i $to]] ne ""} {
            if {$len == 0} {
                break
            }
            $t tag add match $i "$i + $len chars"
            set i [$t index "$i + $len chars"]
        }
    }
    return
}

# vost::search::Choose --
#   A click on a hit: the main window shows the day of that occurrence.
# Arguments:
#   n   the hit's number
# Results:
#   None.
proc ::vost::search::Choose {n} {
    variable Priv
    set h [lindex $Priv(hits) $n]
    if {$h ne ""} {
        vost::current::show [dict get $h item] [dict get $h date]
    }
    return
}

# vost::search::hitsShown --
#   What the search window lists.
# Arguments:
#   none
# Results:
#   A list of triples: day number, text and past flag, in the order shown.
proc ::vost::search::hitsShown {} {
    variable Priv
    set result {}
    foreach h $Priv(hits) {
        lappend result [list [dict get $h date] [dict get $h text] [dict get $h past]]
    }
    return $result
}

