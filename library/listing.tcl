# The listing windows of the List menu: the items of today, the next seven
# days, a month, a year or a chosen range, with early warnings, grouped by
# the date on which each occurs. A click on an entry shows its day in the
# main window. The windows follow every change of the calendar.

namespace eval ::vost::listing {
    namespace export open openRange fillMenu refreshAll

    # Priv --
    #   count           serial number of the last window made
    #   windows         the open listing windows
    # Per window W:
    #   W,kind          today, week, month, year or range
    #   W,start         the first day shown
    #   W,finish        the last day shown
    #   W,entries       the entries shown, each a list: item handle, date,
    #                   text
    variable Priv
    array set Priv {
        count 0
        windows {}
    }
}

# vost::listing::fillMenu --
#   Fills the List menu: the listings, the search and printing.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::listing::fillMenu {m} {
    $m add command -label "Today" -underline 0 \
        -command {::vost::listing::open today}
    $m add command -label "Next 7 Days" -underline 0 \
        -command {::vost::listing::open week}
    $m add command -label "This Month" -underline 5 \
        -command {::vost::listing::open month}
    $m add command -label "This Year" -underline 5 \
        -command {::vost::listing::open year}
    $m add command -label "Range..." -underline 0 \
        -command ::vost::listing::chooseRange
    $m add separator
    $m add command -label "Search..." -accelerator Ctrl+F -underline 1 \
        -command ::vost::search::open
    $m add separator
    $m add command -label "Print..." -accelerator Ctrl+P -underline 0 \
        -command ::vost::printdlg::open
    $m configure -postcommand [list ::vost::listing::PostMenu $m]
    return
}

# vost::listing::PostMenu --
#   Greys out what needs an open calendar.
# Arguments:
#   m   the List menu
# Results:
#   None.
proc ::vost::listing::PostMenu {m} {
    set state [expr {[vost::files::calendar] ne "" ? "normal" : "disabled"}]
    foreach e {"Today" "Next 7 Days" "This Month" "This Year" "Range..."
               "Search..." "Print..."} {
        $m entryconfigure $e -state $state
    }
    return
}

# vost::listing::open --
#   Opens a listing window, or raises the one that already lists the same
#   kind of range.
# Arguments:
#   kind    today, week, month or year
#   d       the day the listing is for; today by default
# Results:
#   The window's path name.
proc ::vost::listing::open {kind {d {}}} {
    variable Priv
    if {$d eq ""} {
        set d [::date today]
    }
    lassign [vost::listfmt::range $kind $d] start finish
    foreach w $Priv(windows) {
        if {$Priv($w,kind) eq $kind} {
            Show $w $start $finish
            wm deiconify $w
            raise $w
            return $w
        }
    }
    return [Make $kind $start $finish]
}

# vost::listing::openRange --
#   Opens a listing window for a range of days.
# Arguments:
#   start   the first day
#   finish  the last day (the two are swapped when finish is earlier)
# Results:
#   The window's path name.
proc ::vost::listing::openRange {start finish} {
    if {$finish < $start} {
        lassign [list $finish $start] start finish
    }
    return [Make range $start $finish]
}

# vost::listing::chooseRange --
#   Asks for a range of days and lists it.
# Arguments:
#   none
# Results:
#   The listing window, or "" when the user cancelled.
proc ::vost::listing::chooseRange {} {
    set d [vost::current::date]
    set answer [vost::rangedlg::ask . "List Range" "List the items from" $d \
        [expr {min($d + 30, [::date last])}]]
    if {$answer eq ""} {
        return ""
    }
    return [openRange {*}$answer]
}

# vost::listing::Make --
#   Builds a listing window.
# Arguments:
#   kind    today, week, month, year or range
#   start   the first day
#   finish  the last day
# Results:
#   The window's path name.
proc ::vost::listing::Make {kind start finish} {
    variable Priv
    set w .listing[incr Priv(count)]
    toplevel $w -class VostListing
    wm withdraw $w
    wm iconname $w Listing
    catch {wm iconbitmap $w [vost::theme::bitmap vost_icon]}
    set Priv($w,kind) $kind
    set Priv($w,entries) {}
    lappend Priv(windows) $w

    set panel [vost::theme::color panel]
    ttk::frame $w.head -padding {16 12 16 8} -style Panel.TFrame
    ttk::label $w.head.title -style Title.TLabel
    ttk::label $w.head.sub -style Subtitle.TLabel
    ttk::button $w.head.prev -text "\u2039" -width 3 \
        -command [list ::vost::listing::Step $w -1]
    ttk::button $w.head.next -text "\u203a" -width 3 \
        -command [list ::vost::listing::Step $w 1]
    ttk::button $w.head.print -text "Print..." \
        -command [list ::vost::listing::Print $w]
    grid $w.head.title -row 0 -column 0 -sticky w
    grid $w.head.sub -row 1 -column 0 -sticky w
    grid $w.head.prev -row 0 -column 2 -rowspan 2 -padx {0 2}
    grid $w.head.next -row 0 -column 3 -rowspan 2 -padx {0 10}
    grid $w.head.print -row 0 -column 4 -rowspan 2
    grid columnconfigure $w.head 1 -weight 1

    ttk::frame $w.body -style Panel.TFrame
    text $w.body.t -wrap word -width 64 -height 24 -borderwidth 0 \
        -highlightthickness 0 -padx 16 -pady 8 -cursor arrow \
        -yscrollcommand [list $w.body.sb set] -takefocus 0
    ttk::scrollbar $w.body.sb -orient vertical -command [list $w.body.t yview]
    pack $w.body.sb -side right -fill y
    pack $w.body.t -side left -fill both -expand 1
    ConfigureTags $w $w.body.t

    ttk::frame $w.foot -padding {16 8}
    ttk::label $w.foot.count -style Muted.TLabel
    ttk::button $w.foot.close -text Close -command [list destroy $w]
    pack $w.foot.close -side right
    pack $w.foot.count -side left
    pack $w.head -side top -fill x
    pack $w.foot -side bottom -fill x
    pack $w.body -side top -fill both -expand 1

    bind $w <Escape> [list destroy $w]
    bind $w <Key-Prior> [list ::vost::listing::Step $w -1]
    bind $w <Key-Next> [list ::vost::listing::Step $w 1]
    bind $w <Key-Up> [list $w.body.t yview scroll -1 units]
    bind $w <Key-Down> [list $w.body.t yview scroll 1 units]
    vost::view::watch $w [list ::vost::listing::refresh $w] \
        -forget [list ::vost::listing::Forget $w]
    Show $w $start $finish
    wm geometry $w 620x560
    wm deiconify $w
    return $w
}

# vost::listing::ConfigureTags --
#   The looks of a listing's text, from the option database.
# Arguments:
#   w   the window
#   t   its text widget
# Results:
#   None.
proc ::vost::listing::ConfigureTags {w t} {
    set base [$t cget -font]
    set size [font actual $base -size]
    set family [font actual $base -family]
    set bold [list $family $size bold]
    set indent [vost::xres::get $w textIndent 170]
    if {![string is integer -strict $indent] || $indent < 20} {
        set indent 170
    }
    $t configure -tabs [list 14 $indent]
    $t tag configure date -font [vost::xres::font $w dateFont $bold] \
        -foreground [vost::xres::color $w dateForeground [vost::theme::color text]] \
        -spacing1 14 -spacing3 4
    $t tag configure first -spacing1 2
    $t tag configure when -foreground \
        [vost::xres::color $w timeForeground [vost::theme::color muted]]
    $t tag configure note -foreground [vost::xres::color $w mutedForeground [vost::theme::color muted]]
    $t tag configure early -foreground \
        [vost::xres::color $w earlyForeground [vost::theme::color dirty]]
    $t tag configure rel -foreground \
        [vost::xres::color $w todayForeground [vost::theme::color accent]]
    $t tag configure done -foreground [vost::xres::color $w doneForeground [vost::theme::color faint]] \
        -overstrike 1
    $t tag configure from -foreground [vost::xres::color $w mutedForeground [vost::theme::color muted]]
    $t tag configure entry -lmargin2 $indent -spacing3 3
    $t tag configure hover -background \
        [vost::xres::color $w hoverBackground [vost::theme::color hover]]
    $t tag configure empty -foreground [vost::theme::color muted] -spacing1 20
    return
}

# vost::listing::Show --
#   Lists a range in a window.
# Arguments:
#   w       the window
#   start   the first day
#   finish  the last day
# Results:
#   None.
proc ::vost::listing::Show {w start finish} {
    variable Priv
    set Priv($w,start) $start
    set Priv($w,finish) $finish
    refresh $w
    return
}

# vost::listing::Step --
#   Moves a window's range back or forward by its own length: a day, a
#   week, a month, a year, or as many days as a chosen range holds.
# Arguments:
#   w       the window
#   n       -1 back, 1 forward
# Results:
#   None.
proc ::vost::listing::Step {w n} {
    variable Priv
    set start $Priv($w,start)
    set finish $Priv($w,finish)
    switch -- $Priv($w,kind) {
        today - week - range {
            set len [expr {$finish - $start + 1}]
            set start [expr {$start + $n * $len}]
            set finish [expr {$finish + $n * $len}]
        }
        month {
            set first [vost::fmt::addMonths $start $n]
            if {$first eq ""} {
                return
            }
            lassign [vost::listfmt::range month $first] start finish
        }
        year {
            set first [vost::fmt::addMonths $start [expr {12 * $n}]]
            if {$first eq ""} {
                return
            }
            lassign [vost::listfmt::range year $first] start finish
        }
    }
    if {$start < [::date first] || $finish > [::date last]} {
        return
    }
    Show $w $start $finish
    return
}

# vost::listing::Title --
#   A window's heading and the dates under it.
# Arguments:
#   w       the window
# Results:
#   A list: title, subtitle.
proc ::vost::listing::Title {w} {
    variable Priv
    set start $Priv($w,start)
    set finish $Priv($w,finish)
    set today [::date today]
    set span "[vost::fmt::date $start medium] \u2013 [vost::fmt::date $finish medium]"
    switch -- $Priv($w,kind) {
        today {
            set title [expr {$start == $today ? "Today" : [vost::fmt::date $start daymonth]}]
            return [list $title [vost::fmt::date $start long]]
        }
        week {
            set title [expr {$start == $today ? "Next 7 Days" : "7 Days"}]
            return [list $title $span]
        }
        month {
            return [list [vost::fmt::date $start month] $span]
        }
        year {
            return [list [::date year $start] $span]
        }
        default {
            return [list "[expr {$finish - $start + 1}] Days" $span]
        }
    }
}

# vost::listing::refresh --
#   Lists a window's range anew from the calendar, keeping the scroll
#   position.
# Arguments:
#   w       the window
# Results:
#   None.
proc ::vost::listing::refresh {w} {
    variable Priv
    if {![winfo exists $w] || ![info exists Priv($w,kind)]} {
        return
    }
    lassign [Title $w] title sub
    $w.head.title configure -text $title
    $w.head.sub configure -text $sub
    wm title $w "Listing: $title"
    set cal [vost::files::calendar]
    set t $w.body.t
    set top [lindex [$t yview] 0]
    $t configure -state normal
    $t delete 1.0 end
    foreach tag [$t tag names] {
        if {[string match e* $tag] && [string is integer [string range $tag 1 end]]} {
            $t tag delete $tag
        }
    }
    set ampm [vost::fmt::useAmPm]
    set today [::date today]
    set entries {}
    set n 0
    if {$cal ne ""} {
        # The dates come one at a time, each with its items in display
        # order, and go into the text at once.
        set main [$cal main]
        set finish $Priv($w,finish)
        $cal listing_days -local $Priv($w,start) $finish d items {
            InsertDate $t $d [expr {$d > $finish}] $today
            set firstOfDay 1
            foreach item $items {
                set e [vost::listfmt::entry $item $d $finish $main]
                set tag e$n
                InsertEntry $t $e $tag $ampm $firstOfDay
                set firstOfDay 0
                $t tag bind $tag <Enter> [list $t tag add hover $tag.first $tag.last]
                $t tag bind $tag <Leave> [list $t tag remove hover 1.0 end]
                $t tag bind $tag <ButtonRelease-1> [list ::vost::listing::Choose $w $n]
                lappend entries [list $item $d [dict get $e text]]
                incr n
            }
        }
    }
    set Priv($w,entries) $entries
    if {$n == 0} {
        $t insert end "Nothing to list for these days." empty
    }
    $t configure -state disabled
    $t yview moveto $top
    set count $n
    $w.foot.count configure -text [expr {$count == 1 ? "1 entry" : "$count entries"}]
    return
}

# vost::listing::InsertDate --
#   The heading of a date in a listing: the date, and how near it is or
#   that it comes by an early warning.
# Arguments:
#   t           the text widget
#   d           the date
#   early       1 when the date lies after the listing's last day
#   today       today's date
# Results:
#   None.
proc ::vost::listing::InsertDate {t d early today} {
    $t insert end [vost::fmt::date $d long] date
    set note ""
    if {$d == $today} {
        set note "today"
    } elseif {$d == $today + 1} {
        set note "tomorrow"
    } elseif {$early && $d > $today && $d - $today <= 60} {
        set note "in [expr {$d - $today}] days"
    }
    if {$early} {
        set note [expr {$note eq "" ? "early warning" : "early warning \u00b7 $note"}]
    }
    if {$note ne ""} {
        $t insert end "   $note" [list date [expr {$early ? "early" : "rel"}]]
    }
    $t insert end \n date
    return
}

# vost::listing::InsertEntry --
#   One entry of a listing: the time (or "all day"), the todo mark, the
#   text, and the calendar it comes from when that is an included one.
# Arguments:
#   t           the text widget
#   e           the entry dict
#   tag         the tag that marks the whole entry
#   ampm        the clock to show times on
#   firstOfDay  1 for the first entry under a date heading
# Results:
#   None.
proc ::vost::listing::InsertEntry {t e tag ampm firstOfDay} {
    set tags [list entry $tag]
    if {$firstOfDay} {
        lappend tags first
    }
    set when [vost::listfmt::when $e $ampm]
    if {$when eq ""} {
        $t insert end "\tall day\t" [concat $tags note]
    } else {
        $t insert end "\t[string map {- " \u2013 "} $when]\t" [concat $tags when]
    }
    if {[dict get $e todo]} {
        $t insert end [expr {[dict get $e done] ? "\u2611 " : "\u2610 "}] $tags
    }
    set textTags $tags
    if {[dict get $e done]} {
        lappend textTags done
    }
    $t insert end [join [vost::listfmt::textLines [dict get $e text]] "\n\t\t"] $textTags
    if {[dict get $e included]} {
        $t insert end "   [vost::files::displayName [dict get $e file]]" [concat $tags from]
    }
    set details [vost::listfmt::detailLines [dict get $e location] [dict get $e notes]]
    if {[llength $details]} {
        $t insert end "\n\t\t[join $details "\n\t\t"]" [concat $tags from]
    }
    $t insert end \n $tags
    return
}

# vost::listing::Choose --
#   A click on an entry: the main window shows its day with the item
#   selected.
# Arguments:
#   w       the listing window
#   n       the entry's number
# Results:
#   None.
proc ::vost::listing::Choose {w n} {
    variable Priv
    set e [lindex $Priv($w,entries) $n]
    if {$e eq ""} {
        return
    }
    showOccurrence [lindex $e 0] [lindex $e 1]
    return
}

# vost::listing::showOccurrence --
#   Shows a day in the main window and selects an item on it.
# Arguments:
#   item    the item's handle ("" for none)
#   d       the day
# Results:
#   None.
proc ::vost::listing::showOccurrence {item d} {
    vost::current::show $item $d
    return
}

# vost::listing::Print --
#   Opens the print dialog for the window's days.
# Arguments:
#   w       the window
# Results:
#   None.
proc ::vost::listing::Print {w} {
    variable Priv
    vost::printdlg::open range $Priv($w,start) $Priv($w,finish)
    return
}

# vost::listing::refreshAll --
#   Redraws every listing window (for changes that fire no notification).
# Arguments:
#   none
# Results:
#   None.
proc ::vost::listing::refreshAll {} {
    variable Priv
    foreach w $Priv(windows) {
        vost::view::schedule $w
    }
    return
}

# vost::listing::windows --
#   The open listing windows.
# Arguments:
#   none
# Results:
#   A list of path names.
proc ::vost::listing::windows {} {
    variable Priv
    return $Priv(windows)
}

# vost::listing::entriesShown --
#   What a listing window shows.
# Arguments:
#   w       the window
# Results:
#   A list of pairs: day number and item text, in the order shown.
proc ::vost::listing::entriesShown {w} {
    variable Priv
    set result {}
    foreach e $Priv($w,entries) {
        lappend result [lrange $e 1 2]
    }
    return $result
}

# vost::listing::Forget --
#   Drops the state of a closed window.
# Arguments:
#   w       the window
# Results:
#   None.
proc ::vost::listing::Forget {w} {
    variable Priv
    array unset Priv $w,*
    set i [lsearch -exact $Priv(windows) $w]
    if {$i >= 0} {
        set Priv(windows) [lreplace $Priv(windows) $i $i]
    }
    return
}
