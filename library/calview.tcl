# What the week, month, multi-week, year and agenda views share: reading the
# items of a run of days from the calendar (leaving out calendars the user
# switched off), the colours of an item, the heading with its previous,
# today and next buttons, and moving an item to another day and time.

namespace eval ::vost::calview {
    namespace export collect colors heading visible setVisible moveItem \
        drawLock drawOverdueTag itemLabel

    # Priv --
    #   off     the calendar files whose items are not shown
    #   context     the change and the files the kept item info is of
    #   read        {first last off} -> what collect answered, for the
    #               last few runs of days read in that context
    variable Priv
    array set Priv {
        off {}
        context {}
        read {}
    }
    # Info --
    #   handle -> what collect tells of the item, until the next change
    variable Info
    array set Info {}
    # Ghosts --
    #   "canvas,name" -> {coords text} of each part of a drag's outline
    variable Ghosts
    array set Ghosts {}
    # Colors --
    #   colors' answers: {index kind hilite done} -> {fill stripe text}
    variable Colors
    array set Colors {}
}

# vost::calview::collect --
#   Reads the occurrences of a run of days from the open calendar, in the
#   calendar's display order, leaving out items of calendars switched off.
# Arguments:
#   first last  the days, both included
# Results:
#   A dict with:
#     info  handle -> dict of the item: kind (note or appt), text, todo,
#           done, overdue (the day an open todo carried over to today was
#           due, or ""), file, index (0 the main calendar, then the included ones
#           in order), readonly, hilite, repeats, and for appointments
#           start (on the user's clock), length and zone (the item's time
#           zone, "" for a floating one), for notices days (how many days
#           each occurrence covers)
#     days  day -> list of handles in display order (days with items only)
#     multi handle -> 1 for the items whose info above holds for the first
#           day they show on only: notices of several days and appointments
#           in a time zone of their own
#     error the reason the calendar could not be read, or ""
proc ::vost::calview::collect {first last} {
    variable Priv
    variable Info
    set days [dict create]
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        return [dict create info [dict create] days $days multi [dict create] error ""]
    }
    set main [$cal main]
    set mainRo [vost::files::readonly]
    set incs [vost::files::includes]
    # What is kept of the items holds until the next change or the next
    # day (an open todo is overdue from then on), and tells of their
    # calendars as the files open say.
    set tz [expr {[info exists ::env(TZ)] ? $::env(TZ) : ""}]
    set context [list [vost::view::generation] [::date today] $tz $cal $main $mainRo $incs]
    if {$Priv(context) ne $context} {
        array unset Info
        set Priv(read) {}
        set Priv(context) $context
    }
    set off $Priv(off)
    # The last runs of days read are kept too, for a step back and forth.
    set key [list $first $last $off]
    if {[dict exists $Priv(read) $key]} {
        return [dict get $Priv(read) $key]
    }
    set info [dict create]
    set multi [dict create]
    set error ""
    # The days are the user's: an appointment in another time zone shows
    # where its moment falls on the user's clock, from its first day shown.
    set code [catch {$cal query_days -local $first $last day items {
        if {[llength $off]} {
            set kept {}
            foreach item $items {
                if {![info exists Info($item)]} {
                    set Info($item) [ItemInfo $item $main $mainRo $incs]
                }
                if {[dict get $Info($item) file] ni $off} {
                    lappend kept $item
                }
            }
            set items $kept
            if {![llength $items]} {
                continue
            }
        }
        foreach item $items {
            if {![info exists Info($item)]} {
                set Info($item) [ItemInfo $item $main $mainRo $incs]
            }
            set i $Info($item)
            if {[dict get $i multi]} {
                if {[dict exists $info $item]} {
                    continue
                }
                dict set multi $item 1
                if {[dict get $i kind] eq "appt"} {
                    dict set i start [lindex [$item shown_on $day] 1]
                }
            }
            dict set info $item $i
        }
        dict set days $day $items
    }} msg]
    if {$code == 1} {
        set error $msg
    }
    set result [dict create info $info days $days multi $multi error $error]
    if {$error eq ""} {
        if {[dict size $Priv(read)] >= 6} {
            set Priv(read) [dict remove $Priv(read) [lindex [dict keys $Priv(read)] 0]]
        }
        dict set Priv(read) $key $result
    }
    return $result
}

# vost::calview::ItemInfo --
#   What collect tells of an item, read from it (collect keeps it until
#   the calendar changes).
# Arguments:
#   item            the item's handle
#   main            the main calendar file
#   mainRo          1 when the main calendar cannot be changed
#   incs            the included files in order
# Results:
#   The info dict of collect, with multi: 1 for a notice of several days
#   and for an appointment in a time zone of its own, whose start on the
#   user's clock follows the day.
proc ::vost::calview::ItemInfo {item main mainRo incs} {
    set file ""
    catch {set file [$item calendar]}
    set index 0
    if {$file ne $main} {
        set index [expr {[lsearch -exact $incs $file] + 1}]
    }
    set i [dict create text [$item text] todo [$item todo] \
        done [$item is_done] overdue [Overdue $item] file $file index $index \
        readonly [expr {$index > 0 || $mainRo}] \
        hilite [$item hilite] repeats [$item repeats]]
    if {[$item is note]} {
        dict set i kind note
        set n 1
        catch {set n [$item days]}
        dict set i days $n
        dict set i multi [expr {$n > 1}]
    } else {
        dict set i kind appt
        dict set i length [$item length]
        set tz ""
        catch {set tz [$item timezone]}
        dict set i zone $tz
        dict set i start [$item starttime]
        dict set i multi [expr {$tz ne ""}]
    }
    return $i
}

# vost::calview::watch --
#   Makes a view hear of the calendar's changes as the views do. The view's
#   namespace NS has refresh PATH and an array Priv keyed by "path,field"
#   with at least date, and sel where the view selects items. Each change
#   forgets a selection that was deleted (or every selection, when the
#   calendar was read again), sets stale to 1, goes to the view's own
#   listener if it has one, and asks for one redraw at idle time, or for
#   a view behind another, once it is shown again. When the view is
#   destroyed, its state goes.
# Arguments:
#   ns      the view's namespace
#   path    the view
#   hear    command prefix called with the event and its words, or ""
# Results:
#   None.
proc ::vost::calview::watch {ns path {hear {}}} {
    vost::view::watch $path [list ${ns}::refresh $path] \
        -events {flush add change text delete option visibility} \
        -hear [list ::vost::calview::Heard $ns $path $hear] \
        -forget [list ::vost::calview::Forget $ns $path] -whenshown 1
    return
}

# vost::calview::Heard --
#   Change listener of a view (see watch).
# Arguments:
#   ns path hear    as watch
#   event           the change
#   args            its words
# Results:
#   None.
proc ::vost::calview::Heard {ns path hear event args} {
    upvar #0 ${ns}::Priv Priv
    if {![info exists Priv($path,date)]} {
        return
    }
    if {[info exists Priv($path,sel)] && ($event eq "flush" ||
            ($event eq "delete" && [lindex $args 0] eq $Priv($path,sel)))} {
        set Priv($path,sel) ""
    }
    set Priv($path,stale) 1
    if {$hear ne ""} {
        uplevel #0 $hear [list $event] $args
    }
    return
}

# vost::calview::Forget --
#   Drops the state of a destroyed view.
# Arguments:
#   ns      the view's namespace
#   path    the view
# Results:
#   None.
proc ::vost::calview::Forget {ns path} {
    variable Priv
    upvar #0 ${ns}::Priv State
    array unset State $path,*
    array unset Priv host,$path
    array unset Priv size,$path.*
    array unset Priv follow,$path.*
    return
}

# vost::calview::blockLayout --
#   What a view shows, for its layoutOf: its hit areas as dicts.
# Arguments:
#   blocks      list of {handle day kind x1 y1 x2 y2 ?count?}, count the N
#               of "+N more"
#   canvases    dict: kind -> the canvas its blocks are on; the key ""
#               for the other kinds
# Results:
#   A list of dicts: item, day, kind, canvas, box; for "+N more" also
#   count.
proc ::vost::calview::blockLayout {blocks canvases} {
    set result {}
    foreach b $blocks {
        lassign $b h d kind x1 y1 x2 y2 count
        set c [expr {[dict exists $canvases $kind] ? [dict get $canvases $kind]
                     : [dict get $canvases ""]}]
        set e [dict create item $h day $d kind $kind canvas $c box [list $x1 $y1 $x2 $y2]]
        if {$kind eq "more"} {
            dict set e count $count
        }
        lappend result $e
    }
    return $result
}

# vost::calview::ghost --
#   A part of the outline that follows the pointer during a drag, on a
#   canvas: made the first time, afterwards only moved or given its new
#   text, and only when these change, so that a motion of the pointer
#   makes no canvas items and redraws no more than it must. The parts
#   carry the tag "ghost"; deleting that tag ends them.
# Arguments:
#   c       the canvas
#   name    the part's name, one per part of the outline
#   type    its canvas item type (rectangle, text)
#   coords  its coordinates
#   args    its options when it is made; of them -text is set again
#           when it changed
# Results:
#   None.
proc ::vost::calview::ghost {c name type coords args} {
    variable Ghosts
    set tag ghost:$name
    set id [$c find withtag $tag]
    set text [expr {[dict exists $args -text] ? [dict get $args -text] : ""}]
    if {$id eq ""} {
        $c create $type {*}$coords {*}$args -tags [list ghost $tag]
        set Ghosts($c,$name) [list $coords $text]
        return
    }
    if {[$c itemcget $id -state] ne "normal"} {
        $c itemconfigure $id -state normal
    }
    lassign $Ghosts($c,$name) was wasText
    if {$was ne $coords} {
        $c coords $id {*}$coords
    }
    if {$wasText ne $text} {
        $c itemconfigure $id -text $text
    }
    set Ghosts($c,$name) [list $coords $text]
    return
}

# vost::calview::hideGhost --
#   Hides the outline of a drag while the pointer is where nothing can be
#   dropped.
# Arguments:
#   c       the canvas
# Results:
#   None.
proc ::vost::calview::hideGhost {c} {
    $c itemconfigure ghost -state hidden
    return
}

# vost::calview::visible --
#   Whether the items of a calendar file are shown.
# Arguments:
#   file    the calendar file
# Results:
#   1 or 0.
proc ::vost::calview::visible {file} {
    variable Priv
    return [expr {$file ni $Priv(off)}]
}

# vost::calview::setVisible --
#   Shows or leaves out the items of a calendar file in every view.
# Arguments:
#   file    the calendar file
#   on      1 to show, 0 to leave out
# Results:
#   None.
# Side effects:
#   Fires "trigger fire visibility FILE" so that the views redraw.
proc ::vost::calview::setVisible {file on} {
    variable Priv
    set i [lsearch -exact $Priv(off) $file]
    if {$on && $i >= 0} {
        set Priv(off) [lreplace $Priv(off) $i $i]
    } elseif {!$on && $i < 0} {
        lappend Priv(off) $file
    } else {
        return
    }
    trigger fire visibility $file
    return
}

# vost::calview::colors --
#   The fill, stripe and text colours of an item: its calendar's colours;
#   notices of the main calendar in the notice colour (holidays in theirs);
#   done items muted.
# Arguments:
#   info    the item's info dict (as collect gives it)
# Results:
#   A list: fill, stripe, text colour.
proc ::vost::calview::colors {info} {
    variable Colors
    set key [list [dict get $info index] [dict get $info kind] [dict get $info hilite] \
                 [dict get $info done] [IsOverdue $info]]
    if {[info exists Colors($key)]} {
        return $Colors($key)
    }
    set Colors($key) [Colors $info]
    return $Colors($key)
}

# vost::calview::Colors --
#   What colors answers, worked out (colors keeps the answers).
# Arguments:
#   info    the item's info dict
# Results:
#   A list: fill, stripe, text colour.
proc ::vost::calview::Colors {info} {
    lassign [vost::theme::calendarColors [dict get $info index]] fill stripe
    set fg [vost::theme::color apptText]
    if {[dict get $info kind] eq "note" && [dict get $info index] == 0} {
        set fill [vost::theme::color noteFill]
        set stripe [vost::theme::color dot]
        if {[dict get $info hilite] eq "holiday"} {
            set fill [vost::theme::color holidaySoft]
            set stripe [vost::theme::color holiday]
        }
    }
    if {[dict get $info done]} {
        set fg [vost::theme::color muted]
    } elseif {[IsOverdue $info]} {
        set fg [vost::theme::color overdue]
    }
    return [list $fill $stripe $fg]
}

# vost::calview::Overdue --
#   The day an open todo carried over to today was due.
# Arguments:
#   item    the item's handle
# Results:
#   A day number, or "" when the item is not overdue.
proc ::vost::calview::Overdue {item} {
    set since ""
    catch {set since [$item overdue]}
    return $since
}

# vost::calview::drawOverdueTag --
#   The note "overdue since" and the day an overdue todo was due, at the
#   right of its block, in red: beside the red text, a mark that does not
#   rest on colour alone. Left out where the text would get too little room.
# Arguments:
#   c       the canvas
#   info    the item's info dict
#   tx      where the item's text begins
#   right   the right edge of the room left
#   y       the vertical centre of the first line
#   tags    the item's canvas tags
# Results:
#   The right edge of the room left for the text.
proc ::vost::calview::drawOverdueTag {c info tx right y tags} {
    if {[dict get $info done] || ![vost::calview::IsOverdue $info]} {
        return $right
    }
    set tag "overdue since [vost::fmt::date [dict get $info overdue] short]"
    set tagW [font measure VostSmall $tag]
    if {$right - $tx < $tagW + 160} {
        return $right
    }
    $c create text $right $y -text $tag -anchor e -font VostSmall \
        -fill [vost::theme::color overdue] -tags $tags
    return [expr {$right - $tagW - 12}]
}

# vost::calview::IsOverdue --
#   Whether an info dict is that of an overdue todo.
# Arguments:
#   info    the item's info dict
# Results:
#   1 or 0.
proc ::vost::calview::IsOverdue {info} {
    return [expr {[dict exists $info overdue] && [dict get $info overdue] ne ""}]
}

# vost::calview::itemLabel --
#   The one-line text of an item in a box or list: its start time for an
#   appointment, a box for a todo, and its first line.
# Arguments:
#   info    the item's info dict
#   times   1 to put the start time first
#   ampm    the clock of the time (see vost::fmt::time), "" for the option's
# Results:
#   The text.
proc ::vost::calview::itemLabel {info {times 1} {ampm {}}} {
    set text [lindex [split [dict get $info text] \n] 0]
    if {$text eq ""} {
        set text "(no text)"
    }
    if {[dict get $info todo]} {
        set text "[expr {[dict get $info done] ? "\u2611" : "\u2610"}] $text"
    }
    if {$times && [dict get $info kind] eq "appt"} {
        set text "[vost::fmt::time [dict get $info start] $ampm] $text"
    }
    return $text
}

# vost::calview::drawLock --
#   A small padlock, the mark of an item that cannot be changed.
# Arguments:
#   c       the canvas
#   x y     its centre
#   color   its colour
#   tags    canvas tags
# Results:
#   None.
proc ::vost::calview::drawLock {c x y color tags} {
    set s [vost::theme::px 1]
    $c create rectangle [expr {$x - 3 * $s}] [expr {$y - $s}] [expr {$x + 3 * $s}] \
        [expr {$y + 4 * $s}] -fill $color -outline $color -tags $tags
    $c create arc [expr {$x - 2 * $s}] [expr {$y - 5 * $s}] [expr {$x + 2 * $s}] \
        [expr {$y + $s}] -start 0 -extent 180 -style arc -outline $color \
        -width [expr {max(1, $s)}] -tags $tags
    return
}

# vost::calview::heading --
#   The heading of a view: a title, a line below it, and the previous,
#   today and next buttons, which ask the view's host to move.
# Arguments:
#   h       the frame to make, a child of the view
# Results:
#   The frame; its labels are h.title and h.sub.
proc ::vost::calview::heading {h} {
    set panel [vost::theme::color panel]
    ttk::frame $h -style Panel.TFrame -padding {18 14 18 8}
    ttk::label $h.title -style Title.TLabel -text ""
    ttk::label $h.sub -style Subtitle.TLabel -text ""
    frame $h.nav -background [vost::theme::color lineStrong] -padx 1 -pady 1
    foreach {name bitmap step} {prev left_arrow -1 next right_arrow 1} {
        button $h.$name -bitmap [vost::theme::bitmap $bitmap] -relief flat \
            -overrelief flat -borderwidth 0 -highlightthickness 0 -takefocus 0 \
            -background $panel -activebackground [vost::theme::color hover] \
            -foreground [vost::theme::color muted] \
            -activeforeground [vost::theme::color text] -padx 8 -pady 5 \
            -cursor hand2 -command [list ::vost::calview::host [winfo parent $h] move $step]
    }
    button $h.today -text Today -relief flat -overrelief flat -borderwidth 0 \
        -highlightthickness 0 -takefocus 0 -background $panel \
        -activebackground [vost::theme::color hover] -foreground [vost::theme::color text] \
        -font VostBase -padx 12 -pady 4 -cursor hand2 \
        -command [list ::vost::calview::host [winfo parent $h] today]
    frame $h.nav.s1 -width 1 -background [vost::theme::color lineStrong]
    frame $h.nav.s2 -width 1 -background [vost::theme::color lineStrong]
    pack $h.prev $h.nav.s1 $h.today $h.nav.s2 $h.next -in $h.nav -side left -fill y
    raise $h.prev
    raise $h.today
    raise $h.next
    grid $h.title -row 0 -column 0 -sticky w
    grid $h.sub -row 1 -column 0 -sticky w
    grid $h.nav -row 0 -column 2 -rowspan 2
    grid columnconfigure $h 1 -weight 1
    return $h
}

# vost::calview::moveItem --
#   Moves an item to another day and, for an appointment, another start.
#   An item on one date gets the new date; a repeating item keeps its
#   dates (they follow its rule, changed in the repetition dialog) and
#   only its start moves, which the status line says. The days and times
#   are the user's: an appointment in a time zone of its own keeps that
#   zone's date and time, moved by as much, and is not moved past its
#   zone's midnight.
# Arguments:
#   item    the item's handle
#   from    the day it was dragged from (the user's)
#   to      the day it was dropped on
#   start   the new start in minutes on the user's clock, or "" to keep it
# Results:
#   1 when the item changed, 0 when not.
proc ::vost::calview::moveItem {item from to {start {}}} {
    set appt [expr {![$item is note]}]
    # The view shows the user's days and clock; an appointment in another
    # time zone keeps its zone's date and time, moved by as much.
    set own $from
    set shown [expr {$appt ? [$item starttime] : ""}]
    if {$appt} {
        lassign [$item shown_on $from] own shown
        if {$own eq ""} {
            set own $from
            set shown [$item starttime]
        }
    }
    if {$start eq "" || !$appt} {
        set start $shown
    }
    set wall ""
    if {$appt} {
        set wall [expr {[$item starttime] + $start - $shown}]
        if {$wall < 0 || $wall > 1439} {
            vost::current::status "The appointment cannot move past midnight in its time zone ([$item timezone])." error
            return 0
        }
    }
    set timeChanged [expr {$appt && $wall != [$item starttime]}]
    set dayChanged [expr {$from != $to}]
    if {!$dayChanged && !$timeChanged} {
        return 0
    }
    set newDate [expr {$own + $to - $from}]
    set label [expr {$appt ? "Move Appointment" : "Move Notice"}]
    set note ""
    if {[$item repeats] && [$item contains $own]} {
        # Only this day moves to another day; the following days or all
        # of them keep their days and move to the new time.
        set choice [vost::occurrence::scope $item $from move]
        if {$choice eq ""} {
            return 0
        }
        if {$choice ne "one" && $dayChanged} {
            if {!$timeChanged} {
                vost::current::status "A repeating item keeps its days: move only this day, or change them with Repeat." error
                return 0
            }
            set note "  (a repeating item keeps its days)"
        }
        set moveDay [expr {$choice eq "one" && $dayChanged}]
        set changed [vost::occurrence::change $item $from $label \
            [list ::vost::calview::MoveScript $moveDay $newDate $timeChanged $wall] \
            move 1 $choice]
        set ok [expr {$changed ne ""}]
    } elseif {$dayChanged && [$item repeats]} {
        if {!$timeChanged} {
            vost::current::status "A repeating item keeps its days: change them with Repeat." error
            return 0
        }
        set note "  (a repeating item keeps its days)"
        set ok [vost::edit::change $item $label \
            [MoveScript 0 $newDate $timeChanged $wall $item] 1 1]
    } else {
        set ok [vost::edit::change $item $label \
            [MoveScript $dayChanged $newDate $timeChanged $wall $item] 1 1]
    }
    if {$ok} {
        set what [vost::fmt::date $to medium]
        if {$appt} {
            append what ", " [vost::fmt::timeRange $start [$item length]]
        }
        vost::current::status "Moved to $what$note"
    }
    return $ok
}

# vost::calview::MoveScript --
#   The change that moves an item.
# Arguments:
#   dayChanged  1 to give the item the date newDate
#   newDate     its new date (its own, in its time zone)
#   timeChanged 1 to give an appointment the start wall
#   wall        the new start in its own zone's minutes
#   item        the item to move
# Results:
#   The script.
proc ::vost::calview::MoveScript {dayChanged newDate timeChanged wall item} {
    set script ""
    if {$dayChanged} {
        append script [list $item date $newDate] \n
    }
    if {$timeChanged} {
        append script [list $item starttime $wall] \n
    }
    return $script
}

# vost::calview::mondayFirst --
#   Whether weeks start on Monday: the calendar option MondayFirst is
#   exactly "1", the rule the small month follows too.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::calview::mondayFirst {} {
    return [expr {[vost::files::option MondayFirst 0] eq "1"}]
}

# vost::calview::dayAtScreen --
#   The day of a small month under a point of the screen, where a dragged
#   item may be dropped.
# Arguments:
#   X Y     screen coordinates
# Results:
#   A day number, or "" when no day of a small month is there.
proc ::vost::calview::dayAtScreen {X Y} {
    set w [winfo containing $X $Y]
    if {$w eq "" || [winfo class $w] ne "Canvas" || [winfo name $w] ne "c"} {
        return ""
    }
    set grid [winfo parent $w]
    if {[catch {vost::monthgrid::dateOf $grid 1}]} {
        return ""
    }
    set s [vost::monthgrid::SlotAt [$w canvasx [expr {$X - [winfo rootx $w]}]] \
               [$w canvasy [expr {$Y - [winfo rooty $w]}]]]
    if {$s == 0} {
        return ""
    }
    return [vost::monthgrid::dateOf $grid $s]
}

# vost::calview::offFiles --
#   The calendar files whose items are not shown.
# Arguments:
#   none
# Results:
#   A list of files.
proc ::vost::calview::offFiles {} {
    variable Priv
    return $Priv(off)
}

# vost::calview::editInPlace --
#   Opens a one-line editor on the first line of an item's text over its
#   place in a view: Return (or leaving the field) keeps the text, Escape
#   drops the change.
#   A new item whose text is dropped or left empty is taken back.
# Arguments:
#   c       the canvas
#   box     {x1 y1 x2 y2}: where, in canvas coordinates
#   item    the item's handle
#   isNew   1 for an item just made
#   doneCmd command prefix run when the editor has closed
# Results:
#   1 (the editor opened).
proc ::vost::calview::editInPlace {c box item isNew doneCmd} {
    variable Priv
    finishEditing
    lassign $box x1 y1 x2 y2
    set e $c.edit
    destroy $e
    ttk::entry $e -font VostSmall
    $e insert 0 [lindex [split [$item text] \n] 0]
    $e selection range 0 end
    $c create window $x1 $y1 -anchor nw -window $e \
        -width [expr {max([vost::theme::px 120], $x2 - $x1)}] -tags edit
    set Priv(edit) [dict create entry $e item $item isNew $isNew done $doneCmd \
        text [$item text]]
    bind $e <Return> "[list ::vost::calview::EndEdit keep]; break"
    bind $e <KP_Enter> "[list ::vost::calview::EndEdit keep]; break"
    bind $e <Escape> "[list ::vost::calview::EndEdit drop]; break"
    bind $e <FocusOut> [list ::vost::calview::EndEdit keep]
    focus $e
    return 1
}

# vost::calview::editor --
#   The field of the editor in place (for tests and scripts).
# Arguments:
#   none
# Results:
#   Its path, or "" when none is open.
proc ::vost::calview::editor {} {
    variable Priv
    if {![info exists Priv(edit)] || $Priv(edit) eq ""} {
        return ""
    }
    return [dict get $Priv(edit) entry]
}

# vost::calview::editing --
#   Whether an editor in place is open.
# Arguments:
#   none
# Results:
#   1 or 0.
proc ::vost::calview::editing {} {
    return [expr {[editor] ne ""}]
}

# vost::calview::finishEditing --
#   Keeps what the open editor holds (before a save, a reread or another
#   view).
# Arguments:
#   none
# Results:
#   None.
proc ::vost::calview::finishEditing {} {
    if {[editing]} {
        EndEdit keep
    }
    return
}

# vost::calview::EndEdit --
#   Closes the editor in place.
# Arguments:
#   how     keep or drop
# Results:
#   None.
proc ::vost::calview::EndEdit {how} {
    variable Priv
    if {![editing]} {
        return
    }
    set ed $Priv(edit)
    set Priv(edit) ""
    set e [dict get $ed entry]
    set text [string trim [$e get]]
    set item [dict get $ed item]
    set c [winfo parent $e]
    if {[focus] eq $e} {
        focus $c
    }
    destroy $e
    if {![llength [info commands $item]]} {
        # The item went away while its text was typed.
    } elseif {[dict get $ed isNew]} {
        if {$how eq "drop" || $text eq ""} {
            vost::edit::abandon $item
        } else {
            vost::edit::fillNew $item $text
        }
    } elseif {$how eq "keep" && $text ne ""} {
        # The field holds the first line: the other lines stay as they were.
        set lines [split [dict get $ed text] \n]
        set text [join [lreplace $lines 0 0 $text] \n]
        if {$text ne [dict get $ed text]} {
            vost::edit::setText $item $text
        }
    }
    uplevel #0 [dict get $ed done]
    return
}

# vost::calview::setHost --
#   Names what a view asks to change what is shown: a command prefix
#   called with an action and its words:
#     openDay DAY            show DAY in the day view
#     move N                 step N times by the view's own step
#     today                  show today
#     weeks                  answers the weeks of the multi-week view
#     editInDay ITEM ISNEW   edit an item's text in the day view
#   A view knows its host only through this, so that the host can make
#   and switch the views without a circle between them.
# Arguments:
#   path    the view
#   cmd     the command prefix
# Results:
#   None.
proc ::vost::calview::setHost {path cmd} {
    variable Priv
    set Priv(host,$path) $cmd
    return
}

# vost::calview::host --
#   Asks a view's host for an action (see setHost).
# Arguments:
#   path    the view
#   action  the action
#   args    its words
# Results:
#   The host's answer; "" for a view without a host.
proc ::vost::calview::host {path action args} {
    variable Priv
    if {![info exists Priv(host,$path)]} {
        return ""
    }
    return [uplevel #0 [list {*}$Priv(host,$path) $action {*}$args]]
}

# vost::calview::DoneFont --
#   The small font struck through, for done items, made once.
# Arguments:
#   none
# Results:
#   The font's name.
proc ::vost::calview::DoneFont {} {
    if {"VostSmallDone" ni [font names]} {
        font create VostSmallDone {*}[font actual VostSmall] -overstrike 1
    }
    return VostSmallDone
}

# vost::calview::followSize --
#   Makes a view redraw when a canvas of it changes the size it is drawn
#   for: a timeline or a list follows only its width (a strip above it
#   growing or shrinking costs no second redraw), a grid of boxes its
#   width and height.
# Arguments:
#   path    the view
#   c       the canvas
#   what    width, or both
# Results:
#   None.
proc ::vost::calview::followSize {path c what} {
    variable Priv
    set Priv(follow,$c) $what
    bind $c <Configure> [list ::vost::calview::resized $path %W %w \
        [expr {$what eq "both" ? "%h" : ""}]]
    return
}

# vost::calview::resized --
#   A canvas of a view changed its size (see followSize): the view is
#   redrawn when the size it is drawn for changed.
# Arguments:
#   path    the view
#   c       the canvas
#   w h     its new width and height ("" for a size that does not count)
# Results:
#   None.
proc ::vost::calview::resized {path c w h} {
    variable Priv
    if {[info exists Priv(size,$c)] && $Priv(size,$c) eq [list $w $h]} {
        return
    }
    set Priv(size,$c) [list $w $h]
    vost::view::schedule $path
    return
}

# vost::calview::sized --
#   Takes the sizes the canvases of a view have now as those it is drawn
#   for, before its first drawing: the news of them that comes after it
#   then asks for no second one.
# Arguments:
#   path    the view
# Results:
#   None.
proc ::vost::calview::sized {path} {
    variable Priv
    foreach key [array names Priv follow,$path.*] {
        set c [string range $key 7 end]
        if {[winfo exists $c]} {
            set h [expr {$Priv($key) eq "both" ? [winfo height $c] : ""}]
            set Priv(size,$c) [list [winfo width $c] $h]
        }
    }
    return
}

# vost::calview::spans --
#   The entries of a run of days for lanes and boxes: each item of the
#   days once per occurrence, a notice of several days as one entry from
#   the day its occurrence begins to its last day.
# Arguments:
#   data    what collect read
#   kinds   the kinds of items to take (note, appt)
# Results:
#   A list of {handle first last} in the order of the days and, within a
#   day, the display order.
proc ::vost::calview::spans {data kinds} {
    set info [dict get $data info]
    set days [dict get $data days]
    set multi [dict get $data multi]
    set both [expr {"note" in $kinds && "appt" in $kinds}]
    set result {}
    foreach d [lsort -integer [dict keys $days]] {
        foreach h [dict get $days $d] {
            if {!$both && [dict get $info $h kind] ni $kinds} {
                continue
            }
            # An item shows once a day: only a notice of several days is
            # met again on the days after its first.
            if {[dict exists $multi $h] && [dict get $info $h kind] eq "note"} {
                set first $d
                catch {set first [$h span_start $d]}
                if {[info exists seen($h,$first)]} {
                    continue
                }
                set seen($h,$first) 1
                lappend result [list $h $first [expr {$first + [dict get $info $h days] - 1}]]
            } else {
                lappend result [list $h $d $d]
            }
        }
    }
    return $result
}
