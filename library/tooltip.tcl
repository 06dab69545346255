# Tooltips over the views: after a short rest of the pointer on an item
# whose text the view had to cut, a small window shows the whole text with
# its times, place and todo state; over a day of the year view, the day's
# items. A tooltip never takes the focus, and goes on leave, click, scroll
# or key.

namespace eval ::vost::tooltip {
    namespace export attach itemText shown hide setDelay

    # Priv --
    #   delay       milliseconds the pointer rests before a tooltip shows
    #   after       the pending "after" id, or ""
    #   win         the tooltip's toplevel
    #   canvas      the canvas the tooltip shown belongs to, or ""
    #   box         the canvas area it is about {x1 y1 x2 y2}
    #   layout,C    the command prefix that lists what canvas C shows
    variable Priv
    array set Priv {
        delay 500
        after {}
        win .vostTooltip
        canvas {}
        box {}
    }
    bind VostTooltip <Motion> {::vost::tooltip::Motion %W %x %y %X %Y %s}
    bind VostTooltip <Leave> {::vost::tooltip::hide}
    foreach seq {<ButtonPress> <MouseWheel> <KeyPress>} {
        bind VostTooltip $seq {::vost::tooltip::hide}
    }
    bind VostTooltip <Destroy> {::vost::tooltip::Forget %W}
}

# vost::tooltip::attach --
#   Gives a view's canvas tooltips.
# Arguments:
#   c           the canvas
#   layoutCmd   command prefix that answers what the view shows, as the
#               views' layoutOf does: a list of dicts with item, day, kind,
#               canvas and box (canvas coordinates), for days also count
# Results:
#   None.
proc ::vost::tooltip::attach {c layoutCmd} {
    variable Priv
    set Priv(layout,$c) $layoutCmd
    set tags [bindtags $c]
    if {"VostTooltip" ni $tags} {
        # After the canvas's own bindings, so that the view sees every
        # event first; none of them breaks off the rest.
        bindtags $c [linsert $tags 1 VostTooltip]
    }
    return
}

# vost::tooltip::setDelay --
#   How long the pointer rests before a tooltip shows; for tests.
# Arguments:
#   ms  milliseconds
# Results:
#   None.
proc ::vost::tooltip::setDelay {ms} {
    variable Priv
    set Priv(delay) $ms
    return
}

# vost::tooltip::shown --
#   The text of the tooltip on the screen.
# Arguments:
#   none
# Results:
#   The text, or "" when none is shown.
proc ::vost::tooltip::shown {} {
    variable Priv
    if {$Priv(canvas) eq "" || ![winfo exists $Priv(win)] ||
            ![winfo ismapped $Priv(win)]} {
        return ""
    }
    return [$Priv(win).l cget -text]
}

# vost::tooltip::hide --
#   Takes the tooltip away and forgets a pending one.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::tooltip::hide {} {
    variable Priv
    if {$Priv(after) ne ""} {
        after cancel $Priv(after)
        set Priv(after) ""
    }
    set Priv(canvas) ""
    set Priv(box) ""
    if {[winfo exists $Priv(win)]} {
        wm withdraw $Priv(win)
    }
    return
}

# vost::tooltip::Forget --
#   A canvas with tooltips is destroyed.
# Arguments:
#   c   the canvas
# Results:
#   None.
proc ::vost::tooltip::Forget {c} {
    variable Priv
    if {$Priv(canvas) eq $c} {
        hide
    }
    unset -nocomplain Priv(layout,$c)
    return
}

# vost::tooltip::Motion --
#   The pointer moved over a canvas: a tooltip shown stays while it is over
#   the same thing; otherwise the wait starts again.
# Arguments:
#   c       the canvas
#   x y     window coordinates
#   rx ry   screen coordinates
#   state   the event's state: while a button is held (a drag) no
#           tooltip comes
# Results:
#   None.
proc ::vost::tooltip::Motion {c x y rx ry {state 0}} {
    variable Priv
    if {$Priv(canvas) eq $c && [Inside $Priv(box) [$c canvasx $x] [$c canvasy $y]]} {
        return
    }
    hide
    if {$state & 0x1f00} {
        return
    }
    set Priv(after) [after $Priv(delay) [list ::vost::tooltip::Show $c $x $y $rx $ry]]
    return
}

# vost::tooltip::Inside --
#   Whether a point lies in a box.
# Arguments:
#   box     {x1 y1 x2 y2}, or ""
#   x y     the point
# Results:
#   1 or 0.
proc ::vost::tooltip::Inside {box x y} {
    if {[llength $box] != 4} {
        return 0
    }
    lassign $box x1 y1 x2 y2
    return [expr {$x >= $x1 && $x <= $x2 && $y >= $y1 && $y <= $y2}]
}

# vost::tooltip::Show --
#   The pointer has rested: shows the tooltip of what is under it, if that
#   has one.
# Arguments:
#   c       the canvas
#   x y     window coordinates
#   rx ry   screen coordinates
# Results:
#   None.
proc ::vost::tooltip::Show {c x y rx ry} {
    variable Priv
    set Priv(after) ""
    if {![winfo exists $c] || ![info exists Priv(layout,$c)]} {
        return
    }
    set cx [$c canvasx $x]
    set cy [$c canvasy $y]
    set entry ""
    if {[catch {uplevel #0 $Priv(layout,$c)} layout]} {
        return
    }
    # The last one drawn lies on top.
    foreach e $layout {
        if {[dict get $e canvas] eq $c && [Inside [dict get $e box] $cx $cy]} {
            set entry $e
        }
    }
    if {$entry eq ""} {
        return
    }
    set text [EntryText $c $entry]
    if {$text eq ""} {
        return
    }
    Place $text $rx $ry
    set Priv(canvas) $c
    set Priv(box) [dict get $entry box]
    return
}

# vost::tooltip::EntryText --
#   What the tooltip of one thing a view shows says.
# Arguments:
#   c       the canvas
#   entry   the thing's layout dict
# Results:
#   The text, or "" when it needs no tooltip: an item shown whole.
proc ::vost::tooltip::EntryText {c entry} {
    set kind [dict get $entry kind]
    set day [dict get $entry day]
    if {$kind eq "more" || ($kind eq "day" && [dict exists $entry count] &&
                            [dict get $entry count] > 0)} {
        return [DayText $day]
    }
    set item [dict get $entry item]
    if {$item eq "" || [info commands $item] eq ""} {
        return ""
    }
    set overdue ""
    catch {set overdue [$item overdue]}
    if {$overdue eq "" && ![Truncated $c [dict get $entry box] [$item text]]} {
        return ""
    }
    return [itemText $item $day]
}

# vost::tooltip::Truncated --
#   Whether a view shows less of a text than there is: some of its words
#   are missing from the texts drawn in the item's box, or one was cut with
#   an ellipsis.
# Arguments:
#   c       the canvas
#   box     the item's box
#   text    the item's whole text
# Results:
#   1 or 0.
proc ::vost::tooltip::Truncated {c box text} {
    lassign $box x1 y1 x2 y2
    set shown ""
    foreach id [$c find overlapping $x1 $y1 $x2 $y2] {
        if {[$c type $id] ne "text"} {
            continue
        }
        lassign [$c coords $id] tx ty
        if {![Inside $box $tx $ty]} {
            continue
        }
        set t [$c itemcget $id -text]
        if {[string first \u2026 $t] >= 0} {
            return 1
        }
        append shown $t
    }
    set bare [regsub -all {\s+} $text ""]
    return [expr {[string first $bare [regsub -all {\s+} $shown ""]] < 0}]
}

# vost::tooltip::itemText --
#   The whole account of an item for a tooltip: its text, then its times or
#   "All day", its place, its todo state (since when an overdue one was
#   due) and the calendar it comes from.
# Arguments:
#   item    the item's handle
#   day     the day it shows on, "" when none is known
# Results:
#   The text, lines joined by newlines.
proc ::vost::tooltip::itemText {item {day {}}} {
    set text [string trim [$item text]]
    if {$text eq ""} {
        set text "(no text)"
    }
    set lines [split $text \n]
    if {[llength $lines] > 20} {
        set lines [concat [lrange $lines 0 18] \u2026]
    }
    if {[$item is appt]} {
        set start [$item starttime]
        if {$day ne ""} {
            catch {
                if {[$item timezone] ne ""} {
                    set start [lindex [$item shown_on $day] 1]
                }
            }
        }
        set when [vost::fmt::timeRange $start [$item length]]
    } else {
        set when "All day"
    }
    lappend lines $when
    set place ""
    catch {set place [$item location]}
    if {$place ne ""} {
        lappend lines "Location: $place"
    }
    if {[$item todo]} {
        set overdue ""
        catch {set overdue [$item overdue]}
        set today 0
        catch {set today [$item done_today]}
        if {[$item is_done]} {
            lappend lines [expr {$today ? "Done today" : "Done"}]
        } elseif {$overdue ne ""} {
            lappend lines "Overdue: due [vost::fmt::date $overdue medium]"
        } else {
            lappend lines "To do"
        }
    }
    set file ""
    catch {set file [$item calendar]}
    if {$file ne "" && [catch {vost::files::calendar} cal] == 0 && $cal ne "" &&
            $file ne [$cal main]} {
        catch {lappend lines "From [vost::files::displayName $file]"}
    }
    return [join $lines \n]
}

# vost::tooltip::DayText --
#   A day's items for a tooltip: the date, then a line for each item, at
#   most twelve.
# Arguments:
#   day     the day
# Results:
#   The text, or "" when the day has no items.
proc ::vost::tooltip::DayText {day} {
    set data [vost::calview::collect $day $day]
    if {![dict exists $data days $day]} {
        return ""
    }
    set handles [dict get $data days $day]
    set lines [list [vost::fmt::date $day]]
    foreach h [lrange $handles 0 11] {
        lappend lines [vost::calview::itemLabel [dict get $data info $h]]
    }
    if {[llength $handles] > 12} {
        lappend lines "and [expr {[llength $handles] - 12}] more"
    }
    return [join $lines \n]
}

# vost::tooltip::Place --
#   Shows the tooltip window with a text near the pointer, on the screen.
# Arguments:
#   text    the text
#   rx ry   the pointer on the screen
# Results:
#   None.
proc ::vost::tooltip::Place {text rx ry} {
    variable Priv
    set w $Priv(win)
    if {![winfo exists $w]} {
        toplevel $w -class VostTooltip -background [vost::theme::color lineStrong] \
            -highlightthickness 0 -borderwidth 1 -relief solid -takefocus 0
        wm withdraw $w
        wm overrideredirect $w 1
        catch {wm attributes $w -type tooltip}
        label $w.l -justify left -anchor w -font TkTooltipFont \
            -background #fffef2 -foreground [vost::theme::color text] \
            -padx [vost::theme::px 6] -pady [vost::theme::px 4] -takefocus 0
        pack $w.l
    }
    $w.l configure -text $text -wraplength [vost::theme::px 360]
    update idletasks
    set width [winfo reqwidth $w]
    set height [winfo reqheight $w]
    set x [expr {$rx + [vost::theme::px 12]}]
    set y [expr {$ry + [vost::theme::px 18]}]
    set sw [winfo screenwidth $w]
    set sh [winfo screenheight $w]
    if {$x + $width > $sw} {
        set x [expr {max(0, $sw - $width)}]
    }
    if {$y + $height > $sh} {
        set y [expr {max(0, $ry - $height - [vost::theme::px 6])}]
    }
    wm geometry $w +$x+$y
    wm deiconify $w
    raise $w
    return
}
