# The sizes of what is clicked against the text it stands beside, on the
# screen the test is given (run at 96 and at 192 dpi through VOST_XVFB_DPI,
# see CMakeLists.txt): check boxes and radio indicators, scroll bars and
# the arrows of spin boxes and combo boxes, the bitmaps of the buttons and
# the mini-month's arrows, the todo boxes of the views.
source [file join [file dirname [info script]] winlib.tcl]
after 60000 {puts stderr watchdog; exit 3}

set today [date today]
set dpi [expr {[info exists env(VOST_XVFB_DPI)] ? $env(VOST_XVFB_DPI) : 100}]
set line [font metrics TkDefaultFont -linespace]

# BitmapSide --
#   The width and height Tk draws a bitmap at.
proc BitmapSide {bitmap} {
    label .probeBitmap -bitmap $bitmap -bd 0 -padx 0 -pady 0 -highlightthickness 0
    set r [list [winfo reqwidth .probeBitmap] [winfo reqheight .probeBitmap]]
    destroy .probeBitmap
    return $r
}

# Ratio --
#   A size against the line height of the text, two decimals.
proc Ratio {n} {
    return [format %.2f [expr {double($n) / $::line}]]
}

# Small --
#   The names and ratios of the sizes under a limit.
proc Small {sizes limit} {
    set r {}
    foreach {name n} $sizes {
        if {[Ratio $n] < $limit} {
            lappend r $name [Ratio $n]
        }
    }
    return $r
}

# Walk --
#   Every window under w.
proc Walk {w} {
    set r [list $w]
    foreach c [winfo children $w] {
        lappend r {*}[Walk $c]
    }
    return $r
}

test hidpi-1.1 "the screen is the one asked for: $dpi dpi, text scaled with it" -body {
    list [expr {round([winfo fpixels . 1i])}] [expr {abs([tk scaling] - $dpi / 72.0) < 0.05}] \
        [expr {$line >= 14 * $dpi / 96.0}]
} -result [list $dpi 1 1]

test hidpi-1.2 "every bitmap of the main window's buttons is as large as the text at $dpi dpi" -setup {
    OpenCal [WriteCal hidpi.cal [Note $today "Pay the rent" -todo]] $today
    vost::about::show
    update
} -body {
    set sizes {}
    foreach w [Walk .] {
        if {[winfo class $w] in {Button Label} && [$w cget -bitmap] ne ""} {
            lassign [BitmapSide [$w cget -bitmap]] bw bh
            lappend sizes $w [expr {min($bw, $bh)}]
        }
    }
    list [expr {[llength $sizes] >= 9}] [Small $sizes 0.8]
} -cleanup {
    destroy .about
} -result {1 {}}

test hidpi-1.3 "the todo box of the day view and the agenda, and its click target, at $dpi dpi" -setup {
    OpenCal [WriteCal hidpi.cal [Note $today "Pay the rent" -todo]] $today
} -body {
    set r {}
    foreach view {day agenda} c {.body.day.notes .body.vagenda.c} {
        vost::views::setView $view
        update
        set id ""
        foreach i [$c find all] {
            if {[$c type $i] eq "bitmap"} {
                set id $i
            }
        }
        lassign [$c bbox $id] x1 y1 x2 y2
        lappend r $view [expr {[Ratio [expr {min($x2 - $x1, $y2 - $y1)}]] >= 0.8}]
    }
    # A click on the middle of the box ticks it.
    vost::views::setView day
    update
    set c .body.day.notes
    set id [lindex [$c find withtag todo] 0]
    lassign [$c bbox $id] x1 y1 x2 y2
    Click $c [expr {($x1 + $x2) / 2}] [expr {($y1 + $y2) / 2}]
    lappend r [[ItemByText "Pay the rent"] is_done]
} -cleanup {
    vost::views::setView day
} -result {day 1 agenda 1 1}

test hidpi-1.4 "check boxes, radio indicators, scroll bars and arrows grow with the text at $dpi dpi" -setup {
    toplevel .probe
    foreach st {TCheckbutton Panel.TCheckbutton} i {1 2} {
        ttk::checkbutton .probe.c$i -style $st
    }
    foreach st {TRadiobutton Panel.TRadiobutton} i {1 2} {
        ttk::radiobutton .probe.r$i -style $st
    }
    ttk::scrollbar .probe.sb -orient vertical
    ttk::scrollbar .probe.hsb -orient horizontal
    ttk::combobox .probe.cb -width 4
    ttk::spinbox .probe.sp -width 4
    pack {*}[winfo children .probe]
    update
} -body {
    set indicators {}
    foreach w {c1 c2 r1 r2} {
        # Without a text the button is its indicator with its margins.
        lappend indicators $w [winfo reqwidth .probe.$w]
    }
    set sizes {}
    lappend sizes sb [winfo reqwidth .probe.sb] hsb [winfo reqheight .probe.hsb]
    # A combo box and a spin box are as high as their text with its
    # padding, and their arrows take a share of it.
    foreach w {cb sp} {
        lappend sizes $w [expr {[winfo reqheight .probe.$w] * 0.8}] \
            $w-arrow [ttk::style lookup T[string totitle [string map {cb combobox sp spinbox} $w]] -arrowsize]
    }
    list [Small $indicators 0.8] [Small $sizes 0.6]
} -cleanup {
    destroy .probe
} -result {{} {}}

test hidpi-1.5 "the check and radio marks of the menus grow with their text at $dpi dpi, the labels in one column" -setup {
    OpenCal [WriteCal hidpi.cal ""] $today
    update
} -body {
    set small {}
    set widths {}
    set marks 0
    foreach m [Walk .] {
        # The menu bar's own clones follow the menus they copy.
        if {[winfo class $m] ne "Menu" || [string match .#* $m] || [$m index end] eq "none"} {
            continue
        }
        $m post 0 0
        $m unpost
        set line [font metrics [$m cget -font] -linespace]
        for {set i 0} {$i <= [$m index end]} {incr i} {
            set type [$m type $i]
            if {$type ni {command cascade checkbutton radiobutton} || $m eq [. cget -menu]} {
                continue
            }
            set image [$m entrycget $i -image]
            lappend widths [expr {$image eq "" ? 0 : [image width $image]}]
            if {$type in {checkbutton radiobutton}} {
                incr marks
                set mark [$m entrycget $i -selectimage]
                # Tk's own mark is 9 pixels whatever the screen.
                set side [expr {$mark eq "" ? 9 : [image height $mark]}]
                if {$side < 0.5 * $line} {
                    lappend small $m/$i
                }
            }
        }
    }
    list [expr {$marks > 5}] $small [llength [lsort -unique $widths]]
} -result [list 1 {} 1]

test hidpi-1.6 "the marks drawn in the day view, repeat arrow and padlock, grow with the text at $dpi dpi" -setup {
    set team [WriteCal hidpi-team.cal [Appt $today 780 60 "Team lunch"]]
    OpenCal [WriteCal hidpi.cal "IncludeCalendar \[[Esc $team]\]\n[Appt $today 540 30 "Stand-up" -dates "Days [D $today] 1"]"] $today
    vost::views::setView day
    update
} -body {
    set base [font metrics VostBase -linespace]
    set r {}
    set c .body.day.time
    foreach {what extent} {repeat 290.0 lock 180.0} {
        set side 0
        foreach id [$c find all] {
            if {[$c type $id] eq "arc" && [$c itemcget $id -extent] == $extent} {
                lassign [$c bbox $id] x1 y1 x2 y2
                set side [expr {max($side, $x2 - $x1)}]
            }
        }
        lappend r $what [expr {$side >= 0.45 * $base}]
    }
    set r
} -result {repeat 1 lock 1}

vostTestDone
