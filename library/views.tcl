# The views of the main window and the switching between them: Day, Week,
# Work Week, Multi-Week, Month, Year and Agenda share one place in the
# window, one selected day and one way of stepping (each by its own step).
# The choice of view and the weeks of the multi-week view are the user's
# own preferences, not the calendar's: they are remembered in the file
# vost/views under $XDG_STATE_HOME (by default ~/.local/state), so that
# switching views never marks a calendar as changed.
#
# The view shown is the one in front for vost::current, and each view is a
# namespace ::vost::NAMEview with what vost::current asks of a view
# (selection, select, editText, refresh, editing, finishEditing) and
#   create PATH ?ARGS?   builds the view
#   show PATH DAY        shows the days around DAY
#   focusWidget PATH     the widget that takes the keyboard
#   layoutOf PATH        what the view shows, for tests and scripts: a list
#                        of dicts with at least item (handle or ""), day,
#                        kind (appt, note, item, more or day), canvas (a
#                        canvas widget) and box {x1 y1 x2 y2} in its canvas
#                        coordinates; "+N more" has count, the N
# vost::views::layoutOf gives that of the view shown.

namespace eval ::vost::views {
    namespace export init setView show move today current path labels weeks \
        setWeeks openDay layoutOf choiceFile

    # Priv --
    #   parent      the frame the views sit in, and where in its grid
    #   grid        the -row and -column of that place
    #   view        the view shown
    #   date        the selected day
    #   paths       view name -> its widget path, once made
    #   weeks       weeks of the multi-week view
    variable Priv
    array set Priv {
        parent {}
        grid {}
        view day
        date {}
        paths {}
        weeks 4
    }
    variable Labels {
        day {Day Ctrl+1} week {Week Ctrl+2} workweek {"Work Week" Ctrl+3}
        multiweek {"Multi-Week" Ctrl+4} month {Month Ctrl+5}
        year {Year Ctrl+6} agenda {Agenda Ctrl+7}
    }
}

# vost::views::init --
#   Puts the views in their place: the day view already made, the others
#   made when first shown, and the view last chosen.
# Arguments:
#   parent  the frame they share
#   dayPath the day view's path (a child of parent)
#   args    -row and -column of the place in parent's grid
# Results:
#   None.
proc ::vost::views::init {parent dayPath args} {
    variable Priv
    set Priv(parent) $parent
    set Priv(grid) $args
    dict set Priv(paths) day $dayPath
    set Priv(view) day
    foreach event {flush visibility} {
        trigger on $event ::vost::views::OnChange
    }
    return
}

# vost::views::OnChange --
#   A calendar opened or read again brings the remembered view back.
# Arguments:
#   event   the change
#   args    its words
# Results:
#   None.
proc ::vost::views::OnChange {event args} {
    if {$event eq "flush"} {
        after idle ::vost::views::Restore
    }
    return
}

# vost::views::Restore --
#   Shows the view that the calendar's options remember.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::views::Restore {} {
    variable Priv
    set saved [LoadChoice]
    set w [expr {[dict exists $saved weeks] ? [dict get $saved weeks] : 4}]
    if {[string is integer -strict $w] && $w >= 2 && $w <= 6} {
        set Priv(weeks) $w
    }
    set v [expr {[dict exists $saved view] ? [dict get $saved view] : "day"}]
    if {$v ni [vost::layout::views]} {
        set v day
    }
    if {$v ne $Priv(view)} {
        setView $v 0
    }
    return
}

# vost::views::labels --
#   The menu labels and key names of the views.
# Arguments:
#   none
# Results:
#   A dict: view -> {label key}.
proc ::vost::views::labels {} {
    variable Labels
    return $Labels
}

# vost::views::current --
#   The view shown.
# Arguments:
#   none
# Results:
#   Its name.
proc ::vost::views::current {} {
    variable Priv
    return $Priv(view)
}

# vost::views::path --
#   The widget of a view.
# Arguments:
#   name    a view name; "" for the one shown
# Results:
#   The path, or "" when it was not made yet.
proc ::vost::views::path {{name {}}} {
    variable Priv
    if {$name eq ""} {
        set name $Priv(view)
    }
    if {[dict exists $Priv(paths) $name]} {
        return [dict get $Priv(paths) $name]
    }
    return ""
}

# vost::views::Make --
#   Makes a view's widget.
# Arguments:
#   name    the view
# Results:
#   Its path.
proc ::vost::views::Make {name} {
    variable Priv
    set p $Priv(parent).v$name
    switch -- $name {
        week {::vost::weekview::create $p -days 7}
        workweek {::vost::weekview::create $p -days 5}
        multiweek {::vost::monthview::create $p -mode multiweek}
        month {::vost::monthview::create $p -mode month}
        year {::vost::yearview::create $p}
        agenda {::vost::agendaview::create $p}
    }
    vost::calview::setHost $p ::vost::views::Host
    dict set Priv(paths) $name $p
    return $p
}

# vost::views::Host --
#   What the views ask of their host (see vost::calview::setHost).
# Arguments:
#   action  openDay, move, today, weeks or editInDay
#   args    its words
# Results:
#   The weeks for weeks, 1 or 0 for editInDay, else "".
proc ::vost::views::Host {action args} {
    switch -- $action {
        openDay {openDay {*}$args}
        move {move {*}$args}
        today {today}
        weeks {return [weeks]}
        editInDay {return [editInDay {*}$args]}
        default {return -code error "unknown action \"$action\""}
    }
    return
}

# vost::views::Ns --
#   The namespace of a view's procedures.
# Arguments:
#   name    the view
# Results:
#   The namespace.
proc ::vost::views::Ns {name} {
    switch -- $name {
        day {return ::vost::dayview}
        week - workweek {return ::vost::weekview}
        multiweek - month {return ::vost::monthview}
        default {return ::vost::${name}view}
    }
}

# vost::views::setView --
#   Shows another view, on the same selected day.
# Arguments:
#   name        the view
#   remember    1 to remember the choice for the next start
# Results:
#   None.
proc ::vost::views::setView {name {remember 1}} {
    variable Priv
    if {$name ni [vost::layout::views]} {
        return -code error "unknown view \"$name\": must be [join [vost::layout::views] {, }]"
    }
    set old [path]
    set p [path $name]
    set made 0
    if {$p eq ""} {
        set p [Make $name]
        set made 1
    }
    if {$old ne $p} {
        if {$old ne ""} {
            vost::current::finishEditing
        }
        if {$old ne ""} {
            grid remove $old
        }
        grid $p -in $Priv(parent) {*}$Priv(grid) -sticky nsew
    }
    if {$made} {
        # A view just made learns its size before it first draws, so that
        # it draws once, not once for a guessed size and again for its own.
        update idletasks
        vost::calview::sized $p
    }
    set Priv(view) $name
    vost::current::setView [Ns $name] $p
    if {$remember} {
        SaveChoice
    }
    show [vost::current::date]
    vost::view::drawn $p
    if {$name eq "day"} {
        focus $p.time
    } else {
        catch {focus [[Ns $name]::focusWidget $p]}
    }
    return
}

# vost::views::show --
#   Shows the selected day in the view shown.
# Arguments:
#   d   the day
# Results:
#   None.
proc ::vost::views::show {d} {
    variable Priv
    set Priv(date) $d
    set p [path]
    if {$p eq ""} {
        return
    }
    [Ns $Priv(view)]::show $p $d
    return
}

# vost::views::move --
#   Moves the selected day by the view's own step.
# Arguments:
#   n   steps forward (negative: back)
# Results:
#   None.
proc ::vost::views::move {n} {
    variable Priv
    vost::current::setDate [vost::layout::step $Priv(view) [vost::current::date] $n]
    return
}

# vost::views::today --
#   Selects today.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::views::today {} {
    vost::current::today
    return
}

# vost::views::openDay --
#   Shows one day in the day view (from "+N more" or a day's heading).
# Arguments:
#   d   the day
# Results:
#   None.
proc ::vost::views::openDay {d} {
    vost::current::setDate $d
    setView day
    return
}

# vost::views::weeks --
#   The weeks the multi-week view shows.
# Arguments:
#   none
# Results:
#   2 to 6.
proc ::vost::views::weeks {} {
    variable Priv
    return $Priv(weeks)
}

# vost::views::setWeeks --
#   Changes the weeks of the multi-week view and remembers them.
# Arguments:
#   n   2 to 6
# Results:
#   None.
proc ::vost::views::setWeeks {n} {
    variable Priv
    if {![string is integer -strict $n] || $n < 2 || $n > 6} {
        return -code error "the multi-week view shows 2 to 6 weeks"
    }
    set Priv(weeks) $n
    SaveChoice
    if {$Priv(view) eq "multiweek"} {
        show [vost::current::date]
    }
    return
}

# vost::views::layoutOf --
#   What the view shown draws (see the views' layoutOf above).
# Arguments:
#   none
# Results:
#   The list of dicts.
proc ::vost::views::layoutOf {} {
    variable Priv
    return [[Ns $Priv(view)]::layoutOf [path]]
}

# vost::views::choiceFile --
#   The file that remembers the view and the weeks of the multi-week view,
#   beside the other state the program keeps between runs.
# Arguments:
#   none
# Results:
#   $XDG_STATE_HOME/vost/views, or ~/.local/state/vost/views when the
#   variable is unset, empty or not an absolute path; "" when there is no
#   home directory either.
proc ::vost::views::choiceFile {} {
    global env
    if {[info exists env(XDG_STATE_HOME)] &&
        [file pathtype $env(XDG_STATE_HOME)] eq "absolute"} {
        return [file join $env(XDG_STATE_HOME) vost views]
    }
    if {[catch {file normalize ~/.local/state} base]} {
        return ""
    }
    return [file join $base vost views]
}

# vost::views::LoadChoice --
#   Reads the remembered choice. A missing or unreadable file, and lines
#   it does not know, are passed over: the views then start as new.
# Arguments:
#   none
# Results:
#   A dict with view and weeks where the file gave them.
proc ::vost::views::LoadChoice {} {
    set result [dict create]
    set file [choiceFile]
    if {$file eq "" || [catch {open $file r} f]} {
        return $result
    }
    catch {
        foreach line [split [read $f 4096] \n] {
            if {[regexp {^(view|weeks) ([a-z0-9]+)$} $line -> key value]} {
                dict set result $key $value
            }
        }
    }
    close $f
    return $result
}

# vost::views::SaveChoice --
#   Writes the choice: the file is replaced whole (vost_write_file), so
#   that a failed write or a crash leaves the old choice intact. Failures
#   are passed over: the choice is a convenience.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::views::SaveChoice {} {
    variable Priv
    set file [choiceFile]
    if {$file eq ""} {
        return
    }
    catch {
        file mkdir [file dirname $file]
        vost_write_file $file "view $Priv(view)\nweeks $Priv(weeks)\n"
    }
    return
}

# vost::views::editInDay --
#   Opens the day view's editor in place on an item, for a view that does
#   not show the item's text (the year view, or a day box that is full).
# Arguments:
#   item    the item's handle, on the selected day
#   isNew   1 for an item just made
# Results:
#   1 when the editor opened, else 0.
proc ::vost::views::editInDay {item {isNew 0}} {
    setView day
    vost::dayview::refresh [path day]
    vost::dayview::select [path day] $item
    return [vost::dayview::editText [path day] $item $isNew]
}
