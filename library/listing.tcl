# The listing windows of the List menu: the items of today, the next seven
# days, a month, a year or a chosen range, with early warnings, grouped by
# the date on which each occurs. A click on an entry shows its day in the
# main window. The windows follow every change of the calendar.

namespace eval ::listing {
    namespace export open openRange fillMenu refreshAll

    # Priv --
    #   count           serial number of the last window made
    #   windows         the open listing windows
    #   listening       1 once the change listeners are registered
    # Per window W:
    #   W,kind          today, week, month, year or range
    #   W,start         the first day shown
    #   W,finish        the last day shown
    #   W,entries       the entries shown, as listfmt::entries makes them
    #   W,pending       1 while a redraw is scheduled
    variable Priv
    array set Priv {
        count 0
        windows {}
        listening 0
    }
}

# listing::fillMenu --
#   Fills the List menu: the listings, the search and printing.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::listing::fillMenu {m} {
    $m add command -label "Today" -underline 0 \
        -command {::listing::open today}
    $m add command -label "Next 7 Days" -underline 0 \
        -command {::listing::open week}
    $m add command -label "This Month" -underline 5 \
        -command {::listing::open month}
    $m add command -label "This Year" -underline 5 \
        -command {::listing::open year}
    $m add command -label "Range..." -underline 0 \
        -command ::listing::chooseRange
    $m add separator
    $m add command -label "Search..." -accelerator Ctrl+F -underline 1 \
        -command ::search::open
    $m add separator
    $m add command -label "Print..." -accelerator Ctrl+P -underline 0 \
        -command ::printdlg::open
    $m configure -postcommand [list ::listing::PostMenu $m]
    return
}

# listing::PostMenu --
#   Greys out what needs an open calendar.
# Arguments:
#   m   the List menu
# Results:
#   None.
proc ::listing::PostMenu {m} {
    set state [expr {[files::calendar] ne "" ? "normal" : "disabled"}]
    foreach e {"Today" "Next 7 Days" "This Month" "This Year" "Range..."
               "Search..." "Print..."} {
        $m entryconfigure $e -state $state
    }
    return
}

# listing::open --
#   Opens a listing window, or raises the one that already lists the same
#   kind of range.
# Arguments:
#   kind    today, week, month or year
#   d       the day the listing is for; today by default
# Results:
#   The window's path name.
proc ::listing::open {kind {d {}}} {
    variable Priv
    if {$d eq ""} {
        set d [::date today]
    }
    lassign [listfmt::range $kind $d] start finish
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

# listing::openRange --
#   Opens a listing window for a range of days.
# Arguments:
#   start   the first day
#   finish  the last day (the two are swapped when finish is earlier)
# Results:
#   The window's path name.
proc ::listing::openRange {start finish} {
    if {$finish < $start} {
        lassign [list $finish $start] start finish
    }
    return [Make range $start $finish]
}

# listing::chooseRange --
#   Asks for a range of days and lists it.
# Arguments:
#   none
# Results:
#   The listing window, or "" when the user cancelled.
proc ::listing::chooseRange {} {
    set d [mainwin::date]
    set answer [rangedlg::ask . "List Range" "List the items from" $d \
        [expr {min($d + 30, [::date last])}]]
    if {$answer eq ""} {
        return ""
    }
    return [openRange {*}$answer]
}

# listing::Make --
#   Builds a listing window.
# Arguments:
#   kind    today, week, month, year or range
#   start   the first day
#   finish  the last day
# Results:
#   The window's path name.
proc ::listing::Make {kind start finish} {
    variable Priv
    Listen
    set w .listing[incr Priv(count)]
    toplevel $w -class VostListing
    wm withdraw $w
    wm iconname $w Listing
    catch {wm iconbitmap $w [theme::bitmap vost_icon]}
    set Priv($w,kind) $kind
    set Priv($w,entries) {}
    set Priv($w,pending) 0
    lappend Priv(windows) $w

    set panel [theme::color panel]
    ttk::frame $w.head -padding {16 12 16 8} -style Panel.TFrame
    ttk::label $w.head.title -style Title.TLabel
    ttk::label $w.head.sub -style Subtitle.TLabel
    ttk::button $w.head.prev -text "\u2039" -width 3 \
        -command [list ::listing::Step $w -1]
    ttk::button $w.head.next -text "\u203a" -width 3 \
        -command [list ::listing::Step $w 1]
    ttk::button $w.head.print -text "Print..." \
        -command [list ::listing::Print $w]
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
    bind $w <Key-Prior> [list ::listing::Step $w -1]
    bind $w <Key-Next> [list ::listing::Step $w 1]
    bind $w <Key-Up> [list $w.body.t yview scroll -1 units]
    bind $w <Key-Down> [list $w.body.t yview scroll 1 units]
    bind $w <Destroy> [list ::listing::Forget $w %W]
    Show $w $start $finish
    wm geometry $w 620x560
    wm deiconify $w
    return $w
}

# listing::ConfigureTags --
#   The looks of a listing's text, from the option database.
# Arguments:
#   w   the window
#   t   its text widget
# Results:
#   None.
proc ::listing::ConfigureTags {w t} {
    set base [$t cget -font]
    set size [font actual $base -size]
    set family [font actual $base -family]
    set bold [list $family $size bold]
    set indent [xres::get $w textIndent 170]
    if {![string is integer -strict $indent] || $indent < 20} {
        set indent 170
    }
    $t configure -tabs [list 14 $indent]
    $t tag configure date -font [xres::font $w dateFont $bold] \
        -foreground [xres::color $w dateForeground [theme::color text]] \
        -spacing1 14 -spacing3 4
    $t tag configure first -spacing1 2
    $t tag configure when -foreground \
        [xres::color $w timeForeground [theme::color muted]]
    $t tag configure note -foreground [xres::color $w mutedForeground [theme::color muted]]
    $t tag configure early -foreground \
        [xres::color $w earlyForeground [theme::color dirty]]
    $t tag configure rel -foreground \
        [xres::color $w todayForeground [theme::color accent]]
    $t tag configure done -foreground [xres::color $w doneForeground [theme::color faint]] \
        -overstrike 1
    $t tag configure from -foreground [xres::color $w mutedForeground [theme::color muted]]
    $t tag configure entry -lmargin2 $indent -spacing3 3
    $t tag configure hover -background \
        [xres::color $w hoverBackground [theme::color hover]]
    $t tag configure empty -foreground [theme::color muted] -spacing1 20
    return
}

# listing::Show --
#   Lists a range in a window.
# Arguments:
#   w       the window
#   start   the first day
#   finish  the last day
# Results:
#   None.
proc ::listing::Show {w start finish} {
    variable Priv
    set Priv($w,start) $start
    set Priv($w,finish) $finish
    refresh $w
    return
}

# listing::Step --
#   Moves a window's range back or forward by its own length: a day, a
#   week, a month, a year, or as many days as a chosen range holds.
# Arguments:
#   w       the window
#   n       -1 back, 1 forward
# Results:
#   None.
proc ::listing::Step {w n} {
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
            set first [fmt::addMonths $start $n]
            if {$first eq ""} {
                return
            }
            lassign [listfmt::range month $first] start finish
        }
        year {
            set first [fmt::addMonths $start [expr {12 * $n}]]
            if {$first eq ""} {
                return
            }
            lassign [listfmt::range year $first] start finish
        }
    }
    if {$start < [::date first] || $finish > [::date last]} {
        return
    }
    Show $w $start $finish
    return
}

# listing::Title --
#   A window's heading and the dates under it.
# Arguments:
#   w       the window
# Results:
#   A list: title, subtitle.
proc ::listing::Title {w} {
    variable Priv
    set start $Priv($w,start)
    set finish $Priv($w,finish)
    set today [::date today]
    set span "[fmt::date $start medium] \u2013 [fmt::date $finish medium]"
    switch -- $Priv($w,kind) {
        today {
            set title [expr {$start == $today ? "Today" : [fmt::date $start daymonth]}]
            return [list $title [fmt::date $start long]]
        }
        week {
            set title [expr {$start == $today ? "Next 7 Days" : "7 Days"}]
            return [list $title $span]
        }
        month {
            return [list [fmt::date $start month] $span]
        }
        year {
            return [list [::date year $start] $span]
        }
        default {
            return [list "[expr {$finish - $start + 1}] Days" $span]
        }
    }
}

# listing::refresh --
#   Lists a window's range anew from the calendar, keeping the scroll
#   position.
# Arguments:
#   w       the window
# Results:
#   None.
proc ::listing::refresh {w} {
    variable Priv
    if {![winfo exists $w] || ![info exists Priv($w,kind)]} {
        return
    }
    set Priv($w,pending) 0
    lassign [Title $w] title sub
    $w.head.title configure -text $title
    $w.head.sub configure -text $sub
    wm title $w "Listing: $title"
    set cal [files::calendar]
    set entries {}
    if {$cal ne ""} {
        set entries [listfmt::entries $cal $Priv($w,start) $Priv($w,finish) 1]
    }
    set Priv($w,entries) $entries
    set t $w.body.t
    set top [lindex [$t yview] 0]
    $t configure -state normal
    $t delete 1.0 end
    foreach tag [$t tag names] {
        if {[string match e* $tag] && [string is integer [string range $tag 1 end]]} {
            $t tag delete $tag
        }
    }
    set ampm [fmt::useAmPm]
    set today [::date today]
    set n 0
    foreach g [listfmt::groups $entries] {
        lassign $g d list
        $t insert end [fmt::date $d long] date
        set note ""
        if {$d == $today} {
            set note "today"
        } elseif {$d == $today + 1} {
            set note "tomorrow"
        } elseif {[dict get [lindex $list 0] early] && $d > $today && $d - $today <= 60} {
            set note "in [expr {$d - $today}] days"
        }
        if {[dict get [lindex $list 0] early]} {
            set note [expr {$note eq "" ? "early warning" : "early warning \u00b7 $note"}]
        }
        if {$note ne ""} {
            set look [expr {[dict get [lindex $list 0] early] ? "early" : "rel"}]
            $t insert end "   $note" [list date $look]
        }
        $t insert end \n date
        set firstOfDay 1
        foreach e $list {
            set tag e$n
            InsertEntry $t $e $tag $ampm $firstOfDay
            set firstOfDay 0
            $t tag bind $tag <Enter> [list $t tag add hover $tag.first $tag.last]
            $t tag bind $tag <Leave> [list $t tag remove hover 1.0 end]
            $t tag bind $tag <ButtonRelease-1> [list ::listing::Choose $w $n]
            incr n
        }
    }
    if {$n == 0} {
        $t insert end "Nothing to list for these days." empty
    }
    $t configure -state disabled
    $t yview moveto $top
    set count [llength $entries]
    $w.foot.count configure -text [expr {$count == 1 ? "1 entry" : "$count entries"}]
    return
}

# listing::InsertEntry --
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
proc ::listing::InsertEntry {t e tag ampm firstOfDay} {
    set tags [list entry $tag]
    if {$firstOfDay} {
        lappend tags first
    }
    set when [listfmt::when $e $ampm]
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
    $t insert end [join [listfmt::textLines [dict get $e text]] "\n\t\t"] $textTags
    if {[dict get $e included]} {
        $t insert end "   [files::displayName [dict get $e file]]" [concat $tags from]
    }
    $t insert end \n $tags
    return
}

# listing::Choose --
#   A click on an entry: the main window shows its day with the item
#   selected.
# Arguments:
#   w       the listing window
#   n       the entry's number
# Results:
#   None.
proc ::listing::Choose {w n} {
    variable Priv
    set e [lindex $Priv($w,entries) $n]
    if {$e eq ""} {
        return
    }
    showOccurrence [dict get $e item] [dict get $e date]
    return
}

# listing::showOccurrence --
#   Shows a day in the main window and selects an item on it.
# Arguments:
#   item    the item's handle ("" for none)
#   d       the day
# Results:
#   None.
proc ::listing::showOccurrence {item d} {
    mainwin::setDate $d
    if {[winfo exists .body.day]} {
        update idletasks
        if {$item ne "" && [llength [info commands $item]]} {
            catch {dayview::refresh .body.day}
            catch {dayview::select .body.day $item}
        }
    }
    if {[winfo exists .]} {
        wm deiconify .
        raise .
    }
    return
}

# listing::Print --
#   Opens the print dialog for the window's days.
# Arguments:
#   w       the window
# Results:
#   None.
proc ::listing::Print {w} {
    variable Priv
    printdlg::open range $Priv($w,start) $Priv($w,finish)
    return
}

# listing::refreshAll --
#   Redraws every listing window (for changes that fire no notification).
# Arguments:
#   none
# Results:
#   None.
proc ::listing::refreshAll {} {
    variable Priv
    foreach w $Priv(windows) {
        Schedule $w
    }
    return
}

# listing::windows --
#   The open listing windows.
# Arguments:
#   none
# Results:
#   A list of path names.
proc ::listing::windows {} {
    variable Priv
    return $Priv(windows)
}

# listing::entriesShown --
#   What a listing window shows.
# Arguments:
#   w       the window
# Results:
#   A list of pairs: day number and item text, in the order shown.
proc ::listing::entriesShown {w} {
    variable Priv
    set result {}
    foreach e $Priv($w,entries) {
        lappend result [list [dict get $e date] [dict get $e text]]
    }
    return $result
}

# listing::Listen --
#   Registers the change listeners once.
# Arguments:
#   none
# Results:
#   None.
proc ::listing::Listen {} {
    variable Priv
    if {$Priv(listening)} {
        return
    }
    set Priv(listening) 1
    foreach event {flush add change text delete option} {
        trigger on $event ::listing::OnChange
    }
    return
}

# listing::OnChange --
#   Change listener: every listing is redrawn once the change is done.
# Arguments:
#   args    the event and the item's handle
# Results:
#   None.
proc ::listing::OnChange {args} {
    refreshAll
    return
}

# listing::Schedule --
#   Redraws a window when the event loop is idle.
# Arguments:
#   w       the window
# Results:
#   None.
proc ::listing::Schedule {w} {
    variable Priv
    if {[info exists Priv($w,pending)] && !$Priv($w,pending)} {
        set Priv($w,pending) 1
        after idle [list ::listing::refresh $w]
    }
    return
}

# listing::Forget --
#   Drops the state of a closed window.
# Arguments:
#   w       the window
#   what    the window being destroyed (the binding also sees children)
# Results:
#   None.
proc ::listing::Forget {w what} {
    variable Priv
    if {$what ne $w} {
        return
    }
    array unset Priv $w,*
    set i [lsearch -exact $Priv(windows) $w]
    if {$i >= 0} {
        set Priv(windows) [lreplace $Priv(windows) $i $i]
    }
    return
}
