# The keyboard in the views and in text fields: Tab and the arrow keys
# move the selection between the items a view shows, the selection is
# scrolled into view; in entries and text widgets Tab goes to the next
# field, Ctrl+Tab puts a tab into a text, Ctrl+A selects all.
#
#   vost::keyboard::bindView CANVAS NS PATH VIEW
#       Tab, Shift+Tab, Ctrl+Tab and the arrow keys on the canvas of a view
#       that takes the keyboard; NS is the view's namespace (its layoutOf,
#       selection and select), PATH the view, VIEW its kind (day, week,
#       workweek, multiweek, month, year or agenda).
#   vost::keyboard::arrow NS PATH DIR
#       What an arrow key does there (DIR up, down, left or right): 1 when
#       it moved the selection, 0 when the key is left to the main window
#       (which moves the selected day).
#   vost::keyboard::occurrence PATH
#       The day of the selected item's occurrence that the keys (or a
#       click) chose last in the view PATH.
#   vost::keyboard::clicked PATH ITEM DAY
#       A click selected the occurrence of ITEM on DAY in the view PATH.
#   vost::keyboard::fields
#       The bindings of text fields and buttons, once for the whole program.
#   vost::keyboard::mnemonics MENU
#       Gives every entry of a menu and of its submenus that has no
#       underlined letter one of its own, so that Alt and the letter (or,
#       with the menu open, the letter alone) choose it.

namespace eval ::vost::keyboard {
    namespace export bindView arrow occurrence clicked fields mnemonics

    # Priv --
    #   occ,PATH    {item day}: the occurrence the keys last selected in
    #               the view PATH
    #   view,PATH   the kind of the view PATH
    #   ns,PATH     its namespace
    #   fields      1 once the bindings of text fields are made
    variable Priv
    array set Priv {
        fields 0
    }
}

# vost::keyboard::bindView --
#   Binds the keys that move a view's selection on the canvas that takes
#   its keyboard. Tab moves through the view's items and wraps around;
#   where the view shows none, and always with Ctrl+Tab, it moves the focus
#   on to the next part of the window (the calendars, the small month).
# Arguments:
#   c       the canvas
#   ns      the view's namespace
#   path    the view
#   view    its kind
# Results:
#   None.
proc ::vost::keyboard::bindView {c ns path view} {
    variable Priv
    set Priv(view,$path) $view
    set Priv(ns,$path) $ns
    bind $path <Destroy> +[list ::vost::keyboard::Forget $path %W]
    bind $c <Tab> "if {\[[list ::vost::keyboard::Tab $ns $path 1]\]} break"
    foreach seq {<Shift-Tab> <ISO_Left_Tab>} {
        catch {bind $c $seq "if {\[[list ::vost::keyboard::Tab $ns $path -1]\]} break"}
    }
    bind $c <Control-Tab> "[list ::vost::keyboard::Leave $c 1]; break"
    foreach seq {<Control-Shift-Tab> <Control-ISO_Left_Tab>} {
        catch {bind $c $seq "[list ::vost::keyboard::Leave $c -1]; break"}
    }
    foreach {key dir} {Up up Down down Left left Right right} {
        bind $c <Key-$key> "if {\[[list ::vost::keyboard::arrow $ns $path $dir]\]} break"
    }
    return
}

# vost::keyboard::Forget --
#   Drops what is kept of a view that is destroyed.
# Arguments:
#   path    the view
#   w       the window destroyed
# Results:
#   None.
proc ::vost::keyboard::Forget {path w} {
    variable Priv
    if {$w eq $path} {
        array unset Priv *,$path
    }
    return
}

# vost::keyboard::SelectNext --
#   Moves a view's selection to the next (or previous) item it shows, in
#   the order of the days and, within a day, from the top: what Tab and
#   Shift+Tab do in the views. From no selection, the first (or last).
# Arguments:
#   ns      the view's namespace (its layoutOf, selection and select)
#   path    the view
#   dir     1 for the next item, -1 for the previous
# Results:
#   The item now selected, or "" when the view shows none.
proc ::vost::keyboard::SelectNext {ns path dir} {
    # lsort is stable: sort by the last key first, the first key last.
    set sorted [lsort -real -index 4 [Entries $ns $path]]
    set sorted [lsort -real -index 3 $sorted]
    set sorted [lsort -integer -index 2 $sorted]
    set sorted [lsort -integer -index 1 $sorted]
    set order {}
    foreach e $sorted {
        if {[lindex $e 0] ni $order} {
            lappend order [lindex $e 0]
        }
    }
    set n [llength $order]
    if {$n == 0} {
        return ""
    }
    set i [lsearch -exact $order [${ns}::selection $path]]
    if {$i < 0} {
        set i [expr {$dir > 0 ? 0 : $n - 1}]
    } else {
        set i [expr {($i + $dir + $n) % $n}]
    }
    set item [lindex $order $i]
    ${ns}::select $path $item
    return $item
}

# vost::keyboard::Tab --
#   Tab or Shift+Tab in a view.
# Arguments:
#   ns      the view's namespace
#   path    the view
#   dir     1 forward, -1 back
# Results:
#   1 when the selection moved, 0 when the view shows no item (the focus
#   then moves on as Tab does elsewhere).
proc ::vost::keyboard::Tab {ns path dir} {
    set item [SelectNext $ns $path $dir]
    if {$item eq ""} {
        return 0
    }
    set e [Entries $ns $path]
    set at [lsearch -exact -index 0 $e $item]
    if {$at >= 0} {
        Chosen $ns $path [lindex $e $at]
    }
    return 1
}

# vost::keyboard::Leave --
#   Ctrl+Tab: the focus goes to the next (or previous) part of the window.
# Arguments:
#   c       the canvas
#   dir     1 forward, -1 back
# Results:
#   None.
proc ::vost::keyboard::Leave {c dir} {
    set w [expr {$dir > 0 ? [tk_focusNext $c] : [tk_focusPrev $c]}]
    if {$w ne ""} {
        tk::TabToWindow $w
    }
    return
}

# vost::keyboard::Entries --
#   The occurrences a view shows, each once.
# Arguments:
#   ns      the view's namespace
#   path    the view
# Results:
#   A list of {item day rank y x y2 canvas}: rank 0 for the notices'
#   strip above a timeline, 1 below it; the box's top, left and bottom in
#   its canvas.
proc ::vost::keyboard::Entries {ns path} {
    set result {}
    set seen [dict create]
    foreach e [${ns}::layoutOf $path] {
        set h [dict get $e item]
        set d [dict get $e day]
        if {$h eq "" || [dict exists $seen $h,$d]} {
            continue
        }
        dict set seen $h,$d 1
        set c [dict get $e canvas]
        lassign [dict get $e box] x1 y1 x2 y2
        set rank [expr {[string match *strip $c] || [string match *notes $c] ? 0 : 1}]
        lappend result [list $h $d $rank $y1 $x1 $y2 $c]
    }
    return $result
}

# vost::keyboard::Shape --
#   How a view lays out its days.
# Arguments:
#   path    the view
# Results:
#   one (a single day), row (days side by side), grid (weeks of seven
#   days), list (days one below the other) or none (no items).
proc ::vost::keyboard::Shape {path} {
    variable Priv
    switch -- $Priv(view,$path) {
        day {return one}
        week - workweek {return row}
        multiweek - month {return grid}
        agenda {return list}
        default {return none}
    }
}

# vost::keyboard::occurrence --
#   The occurrence the keyboard (or a click) chose last in a view, while
#   that item is still the view's selection: the Delete key deletes that
#   day of a repeating item.
# Arguments:
#   path    the view
# Results:
#   Its day, or "".
proc ::vost::keyboard::occurrence {path} {
    variable Priv
    if {![info exists Priv(occ,$path)] || ![info exists Priv(ns,$path)]} {
        return ""
    }
    lassign $Priv(occ,$path) item d
    if {$item eq "" || [$Priv(ns,$path)::selection $path] ne $item} {
        return ""
    }
    return $d
}

# vost::keyboard::clicked --
#   Notes the occurrence that a click selected, for the keys that follow.
# Arguments:
#   path    the view
#   item    the item
#   d       the day of the occurrence clicked
# Results:
#   None.
proc ::vost::keyboard::clicked {path item d} {
    variable Priv
    set Priv(occ,$path) [list $item $d]
    return
}

# vost::keyboard::arrow --
#   An arrow key in a view with an item selected: Up and Down go to the
#   previous and next item of the day (in the agenda, of the list; in a
#   month, on past the day's first or last item to the day above or
#   below), Left and Right to the item nearest in time on the nearest day
#   beside it that has items. Without a selection, or with nowhere to go
#   sideways, the key is left to the main window, which moves the selected
#   day; at the top or bottom of a day the selection stays.
# Arguments:
#   ns      the view's namespace
#   path    the view
#   dir     up, down, left or right
# Results:
#   1 when the key was used here, 0 when it is left to the main window.
proc ::vost::keyboard::arrow {ns path dir} {
    variable Priv
    set sel [${ns}::selection $path]
    if {$sel eq ""} {
        return 0
    }
    set shape [Shape $path]
    set entries [Entries $ns $path]
    set cur [Current $path $sel $entries]
    if {$cur eq ""} {
        return 0
    }
    lassign $cur h d rank y
    set next ""
    switch -- $dir {
        up - down {
            set step [expr {$dir eq "down" ? 1 : -1}]
            set day [DaySorted $entries $d]
            set i [lsearch -exact $day $cur]
            set j [expr {$i + $step}]
            if {$j >= 0 && $j < [llength $day]} {
                set next [lindex $day $j]
            } elseif {$shape eq "list"} {
                set next [NearestDay $entries $d $step $rank $y [expr {$step > 0 ? "first" : "last"}]]
            } elseif {$shape eq "grid"} {
                set other [DaySorted $entries [expr {$d + 7 * $step}]]
                if {[llength $other]} {
                    set next [lindex $other [expr {$step > 0 ? 0 : "end"}]]
                }
            }
            if {$next eq ""} {
                # At the top or bottom the selection stays put.
                See [lindex $cur 6] [lindex $cur 3] [lindex $cur 5]
                return 1
            }
        }
        left - right {
            if {$shape ni {row grid}} {
                return 0
            }
            set step [expr {$dir eq "right" ? 1 : -1}]
            set next [NearestDay $entries $d $step $rank $y near]
            if {$next eq ""} {
                return 0
            }
        }
    }
    Chosen $ns $path $next
    return 1
}

# vost::keyboard::Current --
#   The occurrence of the selected item that the keys work from: the one
#   they moved to last, else the one on the selected day, else the first.
# Arguments:
#   path    the view
#   sel     the selected item
#   entries what Entries gives
# Results:
#   The entry, or "" when the view does not show the item.
proc ::vost::keyboard::Current {path sel entries} {
    variable Priv
    set want {}
    if {[info exists Priv(occ,$path)] && [lindex $Priv(occ,$path) 0] eq $sel} {
        lappend want [lindex $Priv(occ,$path) 1]
    }
    lappend want [vost::current::date]
    foreach d $want {
        foreach e $entries {
            if {[lindex $e 0] eq $sel && [lindex $e 1] == $d} {
                return $e
            }
        }
    }
    set at [lsearch -exact -index 0 $entries $sel]
    return [expr {$at < 0 ? "" : [lindex $entries $at]}]
}

# vost::keyboard::DaySorted --
#   The occurrences of one day, from the top.
# Arguments:
#   entries what Entries gives
#   d       the day
# Results:
#   The entries of that day in order.
proc ::vost::keyboard::DaySorted {entries d} {
    set day {}
    foreach e $entries {
        if {[lindex $e 1] == $d} {
            lappend day $e
        }
    }
    # lsort is stable: the last key first.
    set day [lsort -real -index 4 $day]
    set day [lsort -real -index 3 $day]
    return [lsort -integer -index 2 $day]
}

# vost::keyboard::NearestDay --
#   An occurrence on the nearest day in one direction that has any.
# Arguments:
#   entries what Entries gives
#   d       the day to start from (not itself taken)
#   step    1 for later days, -1 for earlier ones
#   rank y  where the occurrence left stood, for near
#   which   first, last, or near (the one nearest to rank and y)
# Results:
#   The entry, or "" when there is no such day.
proc ::vost::keyboard::NearestDay {entries d step rank y which} {
    set best ""
    foreach e $entries {
        set ed [lindex $e 1]
        if {($ed - $d) * $step <= 0} {
            continue
        }
        if {$best eq "" || ($ed - $d) * $step < ($best - $d) * $step} {
            set best $ed
        }
    }
    if {$best eq ""} {
        return ""
    }
    set day [DaySorted $entries $best]
    switch -- $which {
        first {return [lindex $day 0]}
        last {return [lindex $day end]}
    }
    set pick ""
    set dist ""
    foreach e $day {
        set dd [expr {abs([lindex $e 2] - $rank) * 1e6 + abs([lindex $e 3] - $y)}]
        if {$dist eq "" || $dd < $dist} {
            set pick $e
            set dist $dd
        }
    }
    return $pick
}

# vost::keyboard::Chosen --
#   Selects an occurrence found by a key: the item is selected, its day
#   becomes the selected day where the view then still shows the same
#   days (so that Delete and Paste work on it), and it is scrolled into
#   view.
# Arguments:
#   ns      the view's namespace
#   path    the view
#   e       the entry
# Results:
#   None.
proc ::vost::keyboard::Chosen {ns path e} {
    variable Priv
    lassign $e h d
    set view $Priv(view,$path)
    set now [vost::current::date]
    if {$d != $now} {
        set monday [vost::calview::mondayFirst]
        set weeks [vost::calview::host $path weeks]
        if {$weeks eq ""} {
            set weeks 4
        }
        if {[vost::layout::range $view $d $monday $weeks] eq
                [vost::layout::range $view $now $monday $weeks]} {
            vost::current::setDate $d
        }
    }
    ${ns}::select $path $h
    set Priv(occ,$path) [list $h $d]
    if {$view ne "day"} {
        # The day view says what is selected itself; the others' boxes may
        # be too small for the text.
        vost::current::status [Account $h $d]
    }
    # The drawing may have moved with the selection: look again.
    foreach f [Entries $ns $path] {
        if {[lindex $f 0] eq $h && [lindex $f 1] == $d} {
            See [lindex $f 6] [lindex $f 3] [lindex $f 5]
            break
        }
    }
    return
}

# vost::keyboard::Account --
#   A line on an occurrence for the status line: its text, day and time.
# Arguments:
#   item    the item
#   d       the day of the occurrence (the user's)
# Results:
#   The text, such as "Design review  ·  Tue 12 Mar 2024  ·  10:00am – 11:00am".
proc ::vost::keyboard::Account {item d} {
    set parts [list [vost::files::ShortText [$item text]] [vost::fmt::date $d medium]]
    if {[$item is note]} {
        lappend parts "All day"
    } else {
        set start [$item starttime]
        if {![catch {$item shown_on $d} shown] && [lindex $shown 1] ne ""} {
            set start [lindex $shown 1]
        }
        lappend parts [vost::fmt::timeRange $start [$item length]]
    }
    return [join $parts "  \u00b7  "]
}

# vost::keyboard::See --
#   Scrolls a canvas so that a stretch of it is in view.
# Arguments:
#   c       the canvas
#   y1 y2   the stretch, in canvas coordinates
# Results:
#   None.
proc ::vost::keyboard::See {c y1 y2} {
    if {![winfo exists $c]} {
        return
    }
    set region [$c cget -scrollregion]
    if {[llength $region] != 4} {
        return
    }
    lassign $region rx1 ry1 rx2 ry2
    set total [expr {double($ry2 - $ry1)}]
    if {$total <= 0} {
        return
    }
    set top [$c canvasy 0]
    set height [winfo height $c]
    set margin [vost::theme::px 8]
    if {$y1 - $margin < $top} {
        $c yview moveto [expr {max(0, $y1 - $margin - $ry1) / $total}]
    } elseif {$y2 + $margin > $top + $height} {
        $c yview moveto [expr {max(0, $y2 + $margin - $height - $ry1) / $total}]
    }
    return
}

# vost::keyboard::fields --
#   The keys of every entry and text widget of the program: Ctrl+A selects
#   all its text (Tk's own binding moves to the start of the line, which
#   Home does too); in a text widget Tab and Shift+Tab go to the next and
#   previous field like in an entry, and Ctrl+Tab types a tab.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::keyboard::fields {} {
    variable Priv
    if {$Priv(fields)} {
        return
    }
    set Priv(fields) 1
    foreach seq {<Control-Key-a> <Control-Lock-Key-A>} {
        catch {event delete <<LineStart>> $seq}
        catch {event add <<SelectAll>> $seq}
    }
    # The text widget's own Tab and Shift+Tab (and its binding of every
    # key, which would type the tab) give way to the traversal of fields.
    bind Text <Tab> {tk::TabToWindow [tk_focusNext %W]; break}
    foreach seq {<Shift-Tab> <ISO_Left_Tab>} {
        catch {bind Text $seq {tk::TabToWindow [tk_focusPrev %W]; break}}
    }
    bind Text <Control-Tab> {
        if {[%W cget -state] eq "normal"} {
            tk::TextInsert %W \t
        }
        break
    }
    # Return on a button with the keyboard focus presses that button, as
    # Space does, rather than the window's default one.
    foreach seq {<Key-Return> <Key-KP_Enter>} {
        bind TButton $seq {
            if {[%W instate !disabled]} {
                %W invoke
            }
            break
        }
        bind Button $seq {
            if {[%W cget -state] ne "disabled"} {
                %W invoke
            }
            break
        }
    }
    return
}

# vost::keyboard::mnemonics --
#   Underlines a letter of every menu entry that has none: the first
#   letter of a word not yet taken in its menu, else any letter or digit
#   not yet taken. Entries whose letters are all taken (long lists of
#   hours or numbers) are chosen with the arrow keys and Return.
# Arguments:
#   m       the menu; its cascades' menus get theirs too
# Results:
#   None.
proc ::vost::keyboard::mnemonics {m} {
    set last [$m index end]
    if {$last eq "none"} {
        return
    }
    set used {}
    set bare {}
    for {set i 0} {$i <= $last} {incr i} {
        if {[$m type $i] in {separator tearoff}} {
            continue
        }
        set label [$m entrycget $i -label]
        set u [$m entrycget $i -underline]
        if {$u >= 0 && $u < [string length $label]} {
            lappend used [string tolower [string index $label $u]]
        } elseif {$label ne ""} {
            lappend bare $i
        }
        if {[$m type $i] eq "cascade"} {
            set sub [$m entrycget $i -menu]
            if {$sub ne "" && [winfo exists $sub]} {
                mnemonics $sub
            }
        }
    }
    foreach i $bare {
        set label [$m entrycget $i -label]
        set places {}
        foreach pair [regexp -all -inline -indices {\m[[:alnum:]]} $label] {
            lappend places [lindex $pair 0]
        }
        foreach pair [regexp -all -inline -indices {[[:alnum:]]} $label] {
            lappend places [lindex $pair 0]
        }
        foreach at $places {
            set ch [string tolower [string index $label $at]]
            if {$ch ni $used} {
                lappend used $ch
                $m entryconfigure $i -underline $at
                break
            }
        }
    }
    return
}
