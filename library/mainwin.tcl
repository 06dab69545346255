# The main window: the menu bar, the month grid and the calendars beside
# the day view, the status line, the title, and the keyboard. Other parts of
# the library add their own menus with mainwin::menu.

namespace eval ::mainwin {
    namespace export create menu status updateTitle date setDate refresh

    # Priv --
    #   date        the selected day
    #   built       1 once the window exists
    #   menus       the menu bar's menus in their fixed order: name -> label
    #   statusKind  info or error: the look of the last status message
    #   today       the day the windows last took for today
    variable Priv
    array set Priv {
        date {}
        built 0
        statusKind info
        today {}
        tickId {}
    }
    set Priv(menus) {
        file File edit Edit item Item repeat Repeat
        list List option Option help Help
    }
}

# mainwin::create --
#   Builds the main window on ".".
# Arguments:
#   none
# Results:
#   None.
proc ::mainwin::create {} {
    variable Priv
    global vost
    if {$Priv(built)} {
        return
    }
    set Priv(built) 1
    theme::init
    wm title . "Vost"
    catch {wm iconbitmap . [theme::bitmap vost_icon]}
    catch {wm iconname . Vost}
    wm minsize . [theme::px 720] [theme::px 520]
    if {[info exists vost(geometry)] && $vost(geometry) ne ""} {
        catch {wm geometry . $vost(geometry)}
    } else {
        wm geometry . [theme::px 1000]x[theme::px 680]
    }
    wm protocol . WM_DELETE_WINDOW ::files::quit

    MenuBar
    foreach name {file edit item repeat} {
        menu $name
    }
    FillFileMenu [menu file]
    FillEditMenu [menu edit]
    FillItemMenu [menu item]
    repeat::fillMenu [menu repeat]

    ttk::frame .body
    ttk::frame .body.side -padding {14 12 10 12}
    monthgrid::create .body.side.month -command ::mainwin::setDate
    pack .body.side.month -side top -anchor n
    ttk::label .body.side.calhead -text CALENDARS -style Small.TLabel \
        -font VostSmallBold
    pack .body.side.calhead -side top -anchor w -pady {18 4}
    ttk::frame .body.side.cals
    pack .body.side.cals -side top -fill x -anchor w
    ttk::separator .body.sep -orient vertical
    dayview::create .body.day
    grid .body.side -row 0 -column 0 -sticky ns
    grid .body.sep -row 0 -column 1 -sticky ns
    grid .body.day -row 0 -column 2 -sticky nsew
    grid columnconfigure .body 2 -weight 1
    grid rowconfigure .body 0 -weight 1

    ttk::frame .status -style Status.TFrame
    ttk::label .status.msg -style Status.TLabel -text "" -anchor w
    ttk::label .status.state -style Status.TLabel -text "" -anchor e
    pack .status.state -side right
    pack .status.msg -side left -fill x -expand 1
    pack .status -side bottom -fill x
    pack .body -side top -fill both -expand 1

    Bindings
    foreach event {flush add change text delete} {
        trigger on $event ::mainwin::OnChange
    }
    bind . <FocusIn> {
        if {"%W" eq "."} {
            after idle ::files::checkChanged
        }
    }
    set Priv(today) [::date today]
    if {$Priv(date) eq ""} {
        set Priv(date) $vost(startdate)
    }
    Tick
    return
}

# mainwin::menu --
#   The menu of the menu bar with a given name, made on first request and
#   put in its place among File, Edit, Item, Repeat, List, Option and Help.
#   Other parts of the library fill List, Option and Help this way, or add
#   menus of their own (placed before Help).
# Arguments:
#   name    a lower-case name such as list; the menu is .menubar.NAME
#   label   the label in the menu bar; defaults to the name capitalised
# Results:
#   The menu's path name.
proc ::mainwin::menu {name {label {}}} {
    variable Priv
    set m .menubar.$name
    if {[winfo exists $m]} {
        return $m
    }
    MenuBar
    if {$label eq ""} {
        if {[dict exists $Priv(menus) $name]} {
            set label [dict get $Priv(menus) $name]
        } else {
            set label [string totitle $name]
        }
    }
    ::menu $m -tearoff 0
    set order [dict keys $Priv(menus)]
    set rank [lsearch -exact $order $name]
    if {$rank < 0} {
        set rank [expr {[llength $order] - 1}]
        set after 0
    } else {
        set after 1
    }
    # Insert before the first existing cascade that ranks later.
    set index end
    set last [.menubar index end]
    if {$last ne "none"} {
        for {set i 0} {$i <= $last} {incr i} {
            if {[.menubar type $i] ne "cascade"} {
                continue
            }
            set other [winfo name [.menubar entrycget $i -menu]]
            set r [lsearch -exact $order $other]
            if {$r < 0} {
                set r [expr {[llength $order] - 1.5}]
            }
            if {($after && $r > $rank) || (!$after && $r >= $rank)} {
                set index $i
                break
            }
        }
    }
    set underline 0
    if {$index eq "end"} {
        .menubar add cascade -label $label -menu $m -underline $underline
    } else {
        .menubar insert $index cascade -label $label -menu $m -underline $underline
    }
    return $m
}

# mainwin::MenuBar --
#   Makes the menu bar of the main window, once.
# Arguments:
#   none
# Results:
#   None.
proc ::mainwin::MenuBar {} {
    if {[winfo exists .menubar]} {
        return
    }
    theme::init
    ::menu .menubar -relief flat -borderwidth 0 -background [theme::color panel] \
        -activeborderwidth 0
    . configure -menu .menubar
    return
}

# mainwin::FillFileMenu --
#   The File menu.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::mainwin::FillFileMenu {m} {
    $m add command -label Save -accelerator Ctrl+S -underline 0 \
        -command ::files::save
    $m add command -label Reread -accelerator Ctrl+R -underline 0 \
        -command ::files::reread
    $m add separator
    $m add command -label "Include Calendar..." -underline 0 \
        -command ::files::include
    $m add command -label "Exclude Calendar..." -underline 1 \
        -command ::files::exclude
    $m add separator
    $m add command -label "Import..." -underline 1 \
        -command ::exchange::importFile
    $m add command -label "Export..." -underline 2 \
        -command ::exchange::exportFile
    $m add separator
    $m add checkbutton -label "Save Automatically" -underline 5 \
        -variable ::mainwin::Priv(autosave) \
        -command {::files::setAutosave $::mainwin::Priv(autosave)}
    $m add separator
    $m add command -label Quit -accelerator Ctrl+Q -underline 0 \
        -command ::files::quit
    $m configure -postcommand [list ::mainwin::PostFileMenu $m]
    return
}

# mainwin::PostFileMenu --
#   Brings the File menu's states up to date before it opens.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::mainwin::PostFileMenu {m} {
    variable Priv
    set Priv(autosave) [files::autosave]
    set open [expr {[files::calendar] ne ""}]
    set writable [expr {$open && ![files::readonly]}]
    $m entryconfigure Save -state [expr {$open ? "normal" : "disabled"}]
    $m entryconfigure "Include Calendar..." \
        -state [expr {$writable ? "normal" : "disabled"}]
    $m entryconfigure "Exclude Calendar..." \
        -state [expr {$writable && [llength [files::includes]] ? "normal" : "disabled"}]
    $m entryconfigure "Import..." \
        -state [expr {$writable ? "normal" : "disabled"}]
    $m entryconfigure "Export..." -state [expr {$open ? "normal" : "disabled"}]
    $m entryconfigure "Save Automatically" \
        -state [expr {$writable ? "normal" : "disabled"}]
    return
}

# mainwin::FillEditMenu --
#   The Edit menu: undo, the clipboard, quick entry and moving between days.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::mainwin::FillEditMenu {m} {
    $m add command -label Undo -accelerator Ctrl+Z -underline 0 \
        -command ::edit::undo
    $m add separator
    $m add command -label Cut -accelerator Ctrl+X -underline 2 \
        -command ::edit::cut
    $m add command -label Copy -accelerator Ctrl+C -underline 0 \
        -command ::edit::copy
    $m add command -label Paste -accelerator Ctrl+V -underline 0 \
        -command ::edit::paste
    $m add command -label Delete -accelerator Delete -underline 0 \
        -command ::edit::delete
    $m add separator
    $m add command -label "Quick Entry" -accelerator Ctrl+L -underline 0 \
        -command {::dayview::focusQuickEntry .body.day}
    $m add separator
    $m add command -label "Today" -accelerator Ctrl+T -underline 0 \
        -command ::mainwin::today
    $m add command -label "Previous Day" -accelerator Left \
        -command {::mainwin::moveDays -1}
    $m add command -label "Next Day" -accelerator Right \
        -command {::mainwin::moveDays 1}
    $m add command -label "Previous Week" -accelerator Up \
        -command {::mainwin::moveDays -7}
    $m add command -label "Next Week" -accelerator Down \
        -command {::mainwin::moveDays 7}
    $m add command -label "Previous Month" -accelerator "Page Up" \
        -command {::mainwin::moveMonths -1}
    $m add command -label "Next Month" -accelerator "Page Down" \
        -command {::mainwin::moveMonths 1}
    $m add command -label "Previous Year" -accelerator "Shift+Page Up" \
        -command {::mainwin::moveMonths -12}
    $m add command -label "Next Year" -accelerator "Shift+Page Down" \
        -command {::mainwin::moveMonths 12}
    $m configure -postcommand [list ::mainwin::PostEditMenu $m]
    return
}

# mainwin::PostEditMenu --
#   Brings the Edit menu's labels and states up to date before it opens.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::mainwin::PostEditMenu {m} {
    set label [edit::undoLabel]
    if {$label eq ""} {
        $m entryconfigure 0 -label Undo -state disabled
    } else {
        $m entryconfigure 0 -label "Undo $label" -state normal
    }
    set item [dayview::selection .body.day]
    set has [expr {$item ne "" ? "normal" : "disabled"}]
    $m entryconfigure Cut -state $has
    $m entryconfigure Copy -state $has
    $m entryconfigure Delete -state $has
    $m entryconfigure Paste -state [expr {[edit::canPaste] ? "normal" : "disabled"}]
    return
}

# mainwin::FillItemMenu --
#   The Item menu: making, editing and marking items.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::mainwin::FillItemMenu {m} {
    $m add command -label "New Notice" -accelerator Ctrl+N -underline 4 \
        -command ::edit::newNotice
    $m add command -label "New Appointment" -accelerator Ctrl+A -underline 4 \
        -command ::edit::newAppointment
    $m add separator
    $m add command -label "Edit Text" -accelerator Return -underline 0 \
        -command {::dayview::editSelected .body.day}
    $m add command -label "Properties..." -accelerator Ctrl+E -underline 0 \
        -command ::itemedit::propertiesOfSelection
    $m add separator
    $m add checkbutton -label "Todo" -underline 0 \
        -variable ::mainwin::Priv(todo) \
        -command {::edit::setTodo [::dayview::selection .body.day] $::mainwin::Priv(todo)}
    $m add checkbutton -label "Done" -accelerator Space -underline 1 \
        -variable ::mainwin::Priv(done) \
        -command {::edit::setDone [::dayview::selection .body.day] $::mainwin::Priv(done)}
    ::menu $m.hilite -tearoff 0
    foreach mode {always never expire holiday} label {
        "Always" "Never" "Until It Is Past" "As Holiday"
    } {
        $m.hilite add radiobutton -label $label -value $mode \
            -variable ::mainwin::Priv(hilite) \
            -command [list ::mainwin::SetHilite $mode]
    }
    $m add cascade -label "Highlight in Month" -underline 0 -menu $m.hilite
    $m add separator
    $m add command -label "Delete" -accelerator Delete -underline 0 \
        -command ::edit::delete
    $m add command -label "Hide" -underline 0 \
        -command {::files::hide [::dayview::selection .body.day]}
    $m configure -postcommand [list ::mainwin::PostItemMenu $m]
    return
}

# mainwin::PostItemMenu --
#   Brings the Item menu's states up to date before it opens.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::mainwin::PostItemMenu {m} {
    variable Priv
    set item [dayview::selection .body.day]
    set canNew [expr {[files::calendar] ne "" && ![files::readonly]}]
    $m entryconfigure "New Notice" -state [expr {$canNew ? "normal" : "disabled"}]
    $m entryconfigure "New Appointment" -state [expr {$canNew ? "normal" : "disabled"}]
    set has [expr {$item ne "" ? "normal" : "disabled"}]
    foreach e {"Edit Text" "Properties..." Todo Delete "Highlight in Month"} {
        $m entryconfigure $e -state $has
    }
    set included 0
    if {$item ne ""} {
        set Priv(todo) [$item todo]
        set Priv(done) [$item is_done]
        set Priv(hilite) [$item hilite]
        if {![catch {$item calendar} file]} {
            set included [expr {[files::fileIndex $file] > 0}]
        }
    }
    $m entryconfigure Done \
        -state [expr {$item ne "" && [$item todo] ? "normal" : "disabled"}]
    $m entryconfigure Hide -state [expr {$included ? "normal" : "disabled"}]
    return
}

# mainwin::SetHilite --
#   The Highlight in Month entries.
# Arguments:
#   mode    the highlight mode
# Results:
#   None.
proc ::mainwin::SetHilite {mode} {
    set item [dayview::selection .body.day]
    if {$item ne ""} {
        edit::setHilite $item $mode
    }
    return
}

# mainwin::Bindings --
#   The keyboard of the main window. Keys that also move or edit inside an
#   entry are left to the entry while it has the focus.
# Arguments:
#   none
# Results:
#   None.
proc ::mainwin::Bindings {} {
    foreach {seq action} {
        <Control-s> save
        <Control-q> quit
        <Control-r> reread
        <Control-z> undo
        <Control-x> cut
        <Control-c> copy
        <Control-v> paste
        <Control-n> newNotice
        <Control-a> newAppointment
        <Control-e> properties
        <Control-t> today
        <Control-l> quickEntry
        <Key-Delete> delete
        <Key-Return> editText
        <Key-KP_Enter> editText
        <Key-space> toggleDone
        <Key-Left> prevDay
        <Key-Right> nextDay
        <Key-Up> prevWeek
        <Key-Down> nextWeek
        <Key-Prior> prevMonth
        <Key-Next> nextMonth
        <Shift-Key-Prior> prevYear
        <Shift-Key-Next> nextYear
        <Key-Home> today
        <Key-Escape> unselect
    } {
        bind . $seq [list ::mainwin::Key $action %W]
    }
    return
}

# mainwin::Key --
#   Carries out a key of the main window.
# Arguments:
#   action  what the key does
#   w       the window the key was pressed in
# Results:
#   None.
proc ::mainwin::Key {action w} {
    if {[winfo toplevel $w] ne "."} {
        return
    }
    set focus [focus]
    set inEntry [expr {$focus ne "" && [winfo class $focus] in
        {Entry TEntry Text TCombobox Spinbox TSpinbox Listbox}}]
    if {$inEntry && $action ni {save quit}} {
        return
    }
    set item [dayview::selection .body.day]
    switch -- $action {
        save {files::save}
        quit {files::quit}
        reread {files::reread}
        undo {edit::undo}
        cut {edit::cut}
        copy {edit::copy}
        paste {edit::paste}
        newNotice {edit::newNotice}
        newAppointment {edit::newAppointment}
        properties {itemedit::propertiesOfSelection}
        today {today}
        quickEntry {dayview::focusQuickEntry .body.day}
        delete {edit::delete}
        editText {dayview::editSelected .body.day}
        toggleDone {
            if {$item ne "" && [$item todo]} {
                edit::setDone $item [expr {![$item is_done]}]
            }
        }
        prevDay {moveDays -1}
        nextDay {moveDays 1}
        prevWeek {moveDays -7}
        nextWeek {moveDays 7}
        prevMonth {moveMonths -1}
        nextMonth {moveMonths 1}
        prevYear {moveMonths -12}
        nextYear {moveMonths 12}
        unselect {dayview::select .body.day ""}
        default {}
    }
    return
}

# mainwin::date --
#   The selected day.
# Arguments:
#   none
# Results:
#   A day number.
proc ::mainwin::date {} {
    variable Priv
    if {$Priv(date) eq ""} {
        set Priv(date) [::date today]
    }
    return $Priv(date)
}

# mainwin::setDate --
#   Selects a day: the month grid and the day view follow.
# Arguments:
#   d   a day number; it is kept within the dates the calendar knows
# Results:
#   None.
proc ::mainwin::setDate {d} {
    variable Priv
    set d [expr {max([::date first], min([::date last], $d))}]
    set Priv(date) $d
    if {!$Priv(built)} {
        return
    }
    monthgrid::show .body.side.month $d
    dayview::show .body.day $d
    return
}

# mainwin::today --
#   Selects today.
# Arguments:
#   none
# Results:
#   None.
proc ::mainwin::today {} {
    setDate [::date today]
    return
}

# mainwin::moveDays --
#   Moves the selected day.
# Arguments:
#   n   days forward (negative: back)
# Results:
#   None.
proc ::mainwin::moveDays {n} {
    setDate [expr {[date] + $n}]
    return
}

# mainwin::moveMonths --
#   Moves the selected day by whole months, keeping the day of the month
#   where the new month has it and taking the month's last day otherwise.
# Arguments:
#   n   months forward (negative: back)
# Results:
#   None.
proc ::mainwin::moveMonths {n} {
    set d [fmt::addMonths [date] $n]
    if {$d ne ""} {
        setDate $d
    }
    return
}

# mainwin::status --
#   Shows a message on the status line.
# Arguments:
#   text    the message
#   kind    info or error
# Results:
#   None.
proc ::mainwin::status {text {kind info}} {
    variable Priv
    if {![winfo exists .status.msg]} {
        return
    }
    set Priv(statusKind) $kind
    .status.msg configure -text $text \
        -style [expr {$kind eq "error" ? "StatusError.TLabel" : "Status.TLabel"}]
    return
}

# mainwin::statusText --
#   The message on the status line.
# Arguments:
#   none
# Results:
#   The text.
proc ::mainwin::statusText {} {
    if {![winfo exists .status.msg]} {
        return ""
    }
    return [.status.msg cget -text]
}

# mainwin::updateTitle --
#   The title names the calendar file and says whether it has unsaved
#   changes or cannot be changed; the status line's right end repeats it.
# Arguments:
#   none
# Results:
#   None.
proc ::mainwin::updateTitle {} {
    variable Priv
    if {!$Priv(built)} {
        return
    }
    set file [files::mainFile]
    set name ""
    if {$file ne ""} {
        set name [files::displayName $file]
        set dir [file dirname $file]
        if {$dir ne "."} {
            append name " ([file nativename $dir])"
        }
    }
    set open [expr {[files::calendar] ne ""}]
    set dirty [expr {$open && [files::dirty]}]
    set ro [expr {$open && [files::readonly]}]
    # Unsaved changes are marked with a star before the file name.
    set title Vost
    if {$name ne ""} {
        append title " - " [expr {$dirty ? "*" : ""}] $name
    }
    if {!$open} {
        if {$file ne ""} {
            append title " - not loaded"
        }
        set state "Not loaded"
        set style StatusError.TLabel
    } elseif {$dirty} {
        set state "Unsaved changes"
        set style StatusDirty.TLabel
    } elseif {$ro} {
        set state "Read-only"
        set style Status.TLabel
    } else {
        set state "All changes saved"
        set style Status.TLabel
    }
    if {$ro} {
        append title " - read-only"
    }
    if {[wm title .] ne $title} {
        wm title . $title
    }
    .status.state configure -text $state -style $style
    return
}

# mainwin::refresh --
#   Redraws the month grid, the day view and the list of calendars, for
#   changes that fire no notification (options).
# Arguments:
#   none
# Results:
#   None.
proc ::mainwin::refresh {} {
    variable Priv
    if {!$Priv(built)} {
        return
    }
    RefreshCalendars
    setDate [date]
    updateTitle
    return
}

# mainwin::OnChange --
#   Change listener: keeps the title and the list of calendars current.
# Arguments:
#   event   the change
#   args    the item's handle, for item changes
# Results:
#   None.
proc ::mainwin::OnChange {event args} {
    if {$event eq "flush"} {
        after idle ::mainwin::RefreshCalendars
    }
    after idle ::mainwin::updateTitle
    return
}

# mainwin::RefreshCalendars --
#   The list of open calendars beside the month grid, each with the colour
#   of its items.
# Arguments:
#   none
# Results:
#   None.
proc ::mainwin::RefreshCalendars {} {
    variable Priv
    if {!$Priv(built)} {
        return
    }
    set f .body.side.cals
    foreach w [winfo children $f] {
        destroy $w
    }
    set cal [files::calendar]
    if {$cal eq ""} {
        set msg [files::openError]
        if {$msg eq ""} {
            set msg "No calendar open"
        }
        ttk::label $f.none -text $msg -style Muted.TLabel -wraplength 240 \
            -justify left
        grid $f.none -row 0 -column 0 -columnspan 2 -sticky w
        return
    }
    set files [linsert [files::includes] 0 [$cal main]]
    set row 0
    foreach file $files {
        set stripe [lindex [theme::calendarColors $row] 1]
        canvas $f.sw$row -width 12 -height 12 -background [theme::color window]
        $f.sw$row create oval 1 1 11 11 -fill $stripe -outline $stripe
        set label [files::displayName $file]
        set note ""
        if {$row == 0} {
            if {[files::readonly]} {
                set note "read-only"
            }
        } else {
            set note "included, read-only"
        }
        ttk::label $f.name$row -text $label
        ttk::label $f.note$row -text $note -style Small.TLabel
        grid $f.sw$row -row $row -column 0 -padx {0 8} -pady 3
        grid $f.name$row -row $row -column 1 -sticky w
        grid $f.note$row -row $row -column 2 -sticky w -padx {6 0}
        incr row
    }
    return
}

# mainwin::Tick --
#   Once a minute: moves the windows on when the day changes at midnight and
#   keeps the time marker of today's timeline current.
# Arguments:
#   none
# Results:
#   None.
proc ::mainwin::Tick {} {
    variable Priv
    set today [::date today]
    if {$today != $Priv(today)} {
        set old $Priv(today)
        set Priv(today) $today
        if {[date] == $old} {
            setDate $today
        } else {
            setDate [date]
        }
    } else {
        dayview::tick .body.day
    }
    set Priv(tickId) [after 60000 ::mainwin::Tick]
    return
}
