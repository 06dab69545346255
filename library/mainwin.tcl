# The main window: the menu bar, the month grid and the calendars beside
# the views (day, week, month and the others), the status line, the title,
# and the keyboard. Other parts of
# the library add their own menus with vost::mainwin::menu.

namespace eval ::vost::mainwin {
    namespace export create menu status updateTitle date setDate refresh deleteSelected

    # Priv --
    #   built       1 once the window exists
    #   menus       the menu bar's menus in their fixed order: name -> label
    #   statusKind  info or error: the look of the last status message
    #   today       the day the windows last took for today
    variable Priv
    array set Priv {
        built 0
        statusKind info
        today {}
        tickId {}
    }
    set Priv(menus) {
        file File edit Edit view View item Item repeat Repeat
        list List option Option help Help
    }
}

# vost::mainwin::create --
#   Builds the main window on ".".
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::create {} {
    variable Priv
    global vost
    if {$Priv(built)} {
        return
    }
    set Priv(built) 1
    vost::theme::init
    vost::keyboard::fields
    wm title . "Vost"
    catch {wm iconbitmap . [vost::theme::bitmap vost_icon]}
    catch {wm iconname . Vost}
    wm minsize . [vost::theme::px 720] [vost::theme::px 520]
    set size [vost::theme::px 1000]x[vost::theme::px 680]
    if {[info exists vost(geometry)] && $vost(geometry) ne ""} {
        # A position alone (-geometry +X+Y) keeps the usual size.
        set geometry $vost(geometry)
        if {[regexp {^[-+]-?[0-9]+[-+]-?[0-9]+$} $geometry]} {
            set geometry $size$geometry
        }
        catch {wm geometry . $geometry}
    } else {
        wm geometry . $size
    }
    wm protocol . WM_DELETE_WINDOW ::vost::files::quit

    MenuBar
    foreach name {file edit view item repeat} {
        menu $name
    }
    FillFileMenu [menu file]
    FillEditMenu [menu edit]
    FillViewMenu [menu view]
    FillItemMenu [menu item]
    vost::repeat::fillMenu [menu repeat]

    ttk::frame .body
    ttk::frame .body.side -padding {14 12 10 12}
    vost::monthgrid::create .body.side.month -command ::vost::mainwin::setDate
    pack .body.side.month -side top -anchor n
    ttk::label .body.side.calhead -text CALENDARS -style Small.TLabel \
        -font VostSmallBold
    pack .body.side.calhead -side top -anchor w -pady {18 4}
    ttk::frame .body.side.cals
    pack .body.side.cals -side top -fill x -anchor w
    ttk::separator .body.sep -orient vertical
    vost::dayview::create .body.day
    vost::daypointer::attach .body.day
    vost::dayquick::attach .body.day
    grid .body.side -row 0 -column 0 -sticky ns
    grid .body.sep -row 0 -column 1 -sticky ns
    grid .body.day -row 0 -column 2 -sticky nsew
    vost::views::init .body .body.day -row 0 -column 2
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
    # The menus made by then, and those the library adds at start-up.
    after idle {::vost::theme::scaleMenus .}
    vost::current::setView ::vost::dayview .body.day
    foreach event {flush add change text delete state} {
        trigger on $event ::vost::mainwin::OnChange
    }
    trigger on option ::vost::mainwin::OnOption
    vost::reminder::listen
    vost::files::setAsker ::vost::mergedlg::ask
    trigger on date ::vost::mainwin::ShowDate
    trigger on status ::vost::mainwin::ShowStatus
    bind . <FocusIn> {
        if {"%W" eq "."} {
            after idle ::vost::files::checkChanged
        }
    }
    set Priv(today) [::date today]
    Tick
    return
}

# vost::mainwin::menu --
#   The menu of the menu bar with a given name, made on first request and
#   put in its place among File, Edit, Item, Repeat, List, Option and Help.
#   Other parts of the library fill List, Option and Help this way, or add
#   menus of their own (placed before Help).
# Arguments:
#   name    a lower-case name such as list; the menu is .menubar.NAME
#   label   the label in the menu bar; defaults to the name capitalised
# Results:
#   The menu's path name.
proc ::vost::mainwin::menu {name {label {}}} {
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

# vost::mainwin::MenuBar --
#   Makes the menu bar of the main window, once.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::MenuBar {} {
    if {[winfo exists .menubar]} {
        return
    }
    vost::theme::init
    ::menu .menubar -relief flat -borderwidth 0 -background [vost::theme::color panel] \
        -activeborderwidth 0
    . configure -menu .menubar
    return
}

# vost::mainwin::FillFileMenu --
#   The File menu.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::mainwin::FillFileMenu {m} {
    $m add command -label Save -accelerator Ctrl+S -underline 0 \
        -command ::vost::files::save
    $m add command -label Reread -accelerator Ctrl+R -underline 0 \
        -command ::vost::files::reread
    $m add separator
    $m add command -label "Include Calendar..." -underline 0 \
        -command ::vost::files::include
    $m add command -label "Exclude Calendar..." -underline 1 \
        -command ::vost::files::exclude
    $m add separator
    $m add command -label "Sync Now" -accelerator F5 -underline 1 \
        -command ::vost::syncui::syncNow
    $m add command -label "Sync Account..." -underline 5 \
        -command ::vost::syncui::account
    $m add command -label "Subscribe..." -underline 2 \
        -command ::vost::syncui::subscribe
    $m add command -label "Sync Conflicts..." -underline 5 \
        -command ::vost::syncui::conflicts
    $m add separator
    $m add command -label "Import..." -underline 1 \
        -command ::vost::exchange::importFile
    $m add command -label "Export..." -underline 2 \
        -command ::vost::exchange::exportFile
    $m add separator
    $m add checkbutton -label "Save Automatically" -underline 6 \
        -variable ::vost::mainwin::Priv(autosave) \
        -command {::vost::files::setAutosave $::vost::mainwin::Priv(autosave)}
    $m add separator
    $m add command -label Quit -accelerator Ctrl+Q -underline 0 \
        -command ::vost::files::quit
    $m configure -postcommand [list ::vost::mainwin::PostFileMenu $m]
    return
}

# vost::mainwin::PostFileMenu --
#   Brings the File menu's states up to date before it opens.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::mainwin::PostFileMenu {m} {
    variable Priv
    set Priv(autosave) [vost::files::autosave]
    set open [expr {[vost::files::calendar] ne ""}]
    set writable [expr {$open && ![vost::files::readonly]}]
    $m entryconfigure Save -state [expr {$open ? "normal" : "disabled"}]
    $m entryconfigure "Include Calendar..." \
        -state [expr {$writable ? "normal" : "disabled"}]
    $m entryconfigure "Exclude Calendar..." \
        -state [expr {$writable && [llength [vost::files::includes]] ? "normal" : "disabled"}]
    $m entryconfigure "Import..." \
        -state [expr {$writable ? "normal" : "disabled"}]
    $m entryconfigure "Export..." -state [expr {$open ? "normal" : "disabled"}]
    $m entryconfigure "Sync Now" -state [expr {$open ? "normal" : "disabled"}]
    foreach label {"Sync Account..." "Subscribe..." "Sync Conflicts..."} {
        $m entryconfigure $label -state [expr {$writable ? "normal" : "disabled"}]
    }
    $m entryconfigure "Save Automatically" \
        -state [expr {$writable ? "normal" : "disabled"}]
    return
}

# vost::mainwin::FillEditMenu --
#   The Edit menu: undo, the clipboard, quick entry and moving between days.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::mainwin::FillEditMenu {m} {
    $m add command -label Undo -accelerator Ctrl+Z -underline 0 \
        -command ::vost::edit::undo
    $m add command -label Redo -accelerator Ctrl+Shift+Z -underline 0 \
        -command ::vost::edit::redo
    $m add separator
    $m add command -label Cut -accelerator Ctrl+X -underline 2 \
        -command ::vost::edit::cut
    $m add command -label Copy -accelerator Ctrl+C -underline 0 \
        -command ::vost::edit::copy
    $m add command -label Paste -accelerator Ctrl+V -underline 0 \
        -command ::vost::quickentry::paste
    $m add command -label Delete -accelerator Delete -underline 0 \
        -command ::vost::mainwin::deleteSelected
    $m add separator
    $m add command -label "Quick Entry" -accelerator Ctrl+L -underline 0 \
        -command ::vost::mainwin::FocusQuickEntry
    $m add separator
    $m add command -label "Today" -accelerator Ctrl+T -underline 3 \
        -command ::vost::mainwin::today
    $m add command -label "Previous Day" -accelerator Left -underline 3 \
        -command {::vost::mainwin::moveDays -1}
    $m add command -label "Next Day" -accelerator Right -underline 0 \
        -command {::vost::mainwin::moveDays 1}
    $m add command -label "Previous Week" -accelerator Up -underline 9 \
        -command {::vost::mainwin::moveDays -7}
    $m add command -label "Next Week" -accelerator Down -underline 8 \
        -command {::vost::mainwin::moveDays 7}
    $m add command -label "Previous Month" -accelerator "Page Up" -underline 9 \
        -command {::vost::mainwin::moveMonths -1}
    $m add command -label "Next Month" -accelerator "Page Down" -underline 6 \
        -command {::vost::mainwin::moveMonths 1}
    $m add command -label "Previous Year" -accelerator "Shift+Page Up" -underline 9 \
        -command {::vost::mainwin::moveMonths -12}
    $m add command -label "Next Year" -accelerator "Shift+Page Down" -underline 2 \
        -command {::vost::mainwin::moveMonths 12}
    $m configure -postcommand [list ::vost::mainwin::PostEditMenu $m]
    return
}

# vost::mainwin::FillViewMenu --
#   The View menu: the views, each with its key, the previous and next
#   period of the view shown, and the weeks of the multi-week view.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::mainwin::FillViewMenu {m} {
    variable Priv
    set letters {day 0 week 0 workweek 3 multiweek 1 month 0 year 0 agenda 0}
    dict for {name lk} [vost::views::labels] {
        lassign $lk label key
        $m add radiobutton -label $label -accelerator $key -value $name \
            -underline [expr {[dict exists $letters $name] ? [dict get $letters $name] : -1}] \
            -variable ::vost::mainwin::Priv(view) \
            -command [list ::vost::views::setView $name]
    }
    $m add separator
    $m add command -label "Previous" -accelerator Ctrl+Left -underline 0 \
        -command {::vost::views::move -1}
    $m add command -label "Next" -accelerator Ctrl+Right -underline 0 \
        -command {::vost::views::move 1}
    $m add command -label "Today" -accelerator Ctrl+T -underline 0 \
        -command ::vost::mainwin::today
    $m add separator
    ::menu $m.weeks -tearoff 0
    foreach n {2 3 4 5 6} {
        $m.weeks add radiobutton -label "$n Weeks" -value $n -underline 0 \
            -variable ::vost::mainwin::Priv(weeks) \
            -command [list ::vost::views::setWeeks $n]
    }
    $m add cascade -label "Multi-Week View Shows" -menu $m.weeks -underline 16
    $m add separator
    $m add command -label "Hidden Items..." -underline 0 -command ::vost::hidden::show
    $m configure -postcommand [list ::vost::mainwin::PostViewMenu $m]
    return
}

# vost::mainwin::PostViewMenu --
#   Brings the View menu up to date before it opens: the view shown and
#   the names of its previous and next periods.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::mainwin::PostViewMenu {m} {
    variable Priv
    set Priv(view) [vost::views::current]
    set Priv(weeks) [vost::views::weeks]
    set unit [dict get {day Day week Week workweek Week multiweek Week
        month Month year Year agenda "Two Weeks"} $Priv(view)]
    $m entryconfigure 8 -label "Previous $unit"
    $m entryconfigure 9 -label "Next $unit"
    set cal [vost::files::calendar]
    $m entryconfigure "Hidden Items..." \
        -state [expr {$cal ne "" && [llength [$cal hidden]] ? "normal" : "disabled"}]
    return
}

# vost::mainwin::FocusQuickEntry --
#   Quick entry lives in the day view: other views give way to it.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::FocusQuickEntry {} {
    if {[vost::views::current] ne "day"} {
        vost::views::setView day
    }
    vost::dayquick::focusEntry .body.day
    return
}

# vost::mainwin::PostEditMenu --
#   Brings the Edit menu's labels and states up to date before it opens.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::mainwin::PostEditMenu {m} {
    set label [vost::edit::undoLabel]
    if {$label eq ""} {
        $m entryconfigure 0 -label Undo -state disabled
    } else {
        $m entryconfigure 0 -label "Undo $label" -state normal
    }
    set label [vost::edit::redoLabel]
    if {$label eq ""} {
        $m entryconfigure 1 -label Redo -state disabled
    } else {
        $m entryconfigure 1 -label "Redo $label" -state normal
    }
    set item [vost::current::selection]
    set has [expr {$item ne "" ? "normal" : "disabled"}]
    $m entryconfigure Cut -state $has
    $m entryconfigure Copy -state $has
    $m entryconfigure Delete -state $has
    $m entryconfigure Paste -state [expr {[vost::quickentry::canPaste] ? "normal" : "disabled"}]
    return
}

# vost::mainwin::FillItemMenu --
#   The Item menu: making, editing and marking items.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::mainwin::FillItemMenu {m} {
    $m add command -label "New Notice" -accelerator Ctrl+N -underline 4 \
        -command ::vost::edit::newNotice
    $m add command -label "New Appointment" -accelerator Ctrl+A -underline 4 \
        -command ::vost::edit::newAppointment
    $m add separator
    $m add command -label "Edit Text" -accelerator F2 -underline 0 \
        -command {::vost::mainwin::Key editText .}
    $m add command -label "Properties..." -accelerator Return -underline 0 \
        -command ::vost::itemedit::propertiesOfSelection
    $m add separator
    $m add checkbutton -label "Todo" -underline 0 \
        -variable ::vost::mainwin::Priv(todo) \
        -command {::vost::edit::setTodo [::vost::current::selection] $::vost::mainwin::Priv(todo)}
    $m add checkbutton -label "Done" -accelerator Space -underline 1 \
        -variable ::vost::mainwin::Priv(done) \
        -command {::vost::edit::setDone [::vost::current::selection] $::vost::mainwin::Priv(done)}
    ::menu $m.hilite -tearoff 0
    foreach mode {always never expire holiday} label {
        "Always" "Never" "Until It Is Past" "As Holiday"
    } letter {0 0 0 3} {
        $m.hilite add radiobutton -label $label -value $mode -underline $letter \
            -variable ::vost::mainwin::Priv(hilite) \
            -command [list ::vost::mainwin::SetHilite $mode]
    }
    $m add cascade -label "Highlight in Month" -underline 0 -menu $m.hilite
    $m add separator
    $m add command -label "Delete" -accelerator Delete -underline 0 \
        -command ::vost::mainwin::deleteSelected
    $m add command -label "Hide" -underline 1 \
        -command {::vost::edit::hide [::vost::current::selection]}
    $m configure -postcommand [list ::vost::mainwin::PostItemMenu $m]
    return
}

# vost::mainwin::PostItemMenu --
#   Brings the Item menu's states up to date before it opens.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::mainwin::PostItemMenu {m} {
    variable Priv
    set item [vost::current::selection]
    set canNew [expr {[vost::files::calendar] ne "" && ![vost::files::readonly]}]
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
            set included [expr {[vost::files::fileIndex $file] > 0}]
        }
    }
    $m entryconfigure Done \
        -state [expr {$item ne "" && [$item todo] ? "normal" : "disabled"}]
    $m entryconfigure Hide -state [expr {$included ? "normal" : "disabled"}]
    return
}

# vost::mainwin::SetHilite --
#   The Highlight in Month entries.
# Arguments:
#   mode    the highlight mode
# Results:
#   None.
proc ::vost::mainwin::SetHilite {mode} {
    set item [vost::current::selection]
    if {$item ne ""} {
        vost::edit::setHilite $item $mode
    }
    return
}

# vost::mainwin::Bindings --
#   The keyboard of the main window. Keys that also move or edit inside an
#   entry are left to the entry while it has the focus.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::Bindings {} {
    foreach {seq action} {
        <Control-s> save
        <Control-q> quit
        <Control-r> reread
        <Key-F5> sync
        <Control-z> undo
        <Control-Shift-Key-Z> redo
        <Control-Key-Z> undo
        <Control-y> redo
        <Control-x> cut
        <Control-c> copy
        <Control-v> paste
        <Control-n> newNotice
        <Control-a> newAppointment
        <Control-e> properties
        <Control-t> today
        <Control-l> quickEntry
        <Key-Delete> delete
        <Key-KP_Delete> delete
        <Key-Return> open
        <Key-KP_Enter> open
        <Key-F2> editText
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
        <Control-Key-1> view1
        <Control-Key-2> view2
        <Control-Key-3> view3
        <Control-Key-4> view4
        <Control-Key-5> view5
        <Control-Key-6> view6
        <Control-Key-7> view7
        <Control-Key-Left> prevStep
        <Control-Key-Right> nextStep
    } {
        bind . $seq [list ::vost::mainwin::Key $action %W]
    }
    return
}

# vost::mainwin::Key --
#   Carries out a key of the main window.
# Arguments:
#   action  what the key does
#   w       the window the key was pressed in
# Results:
#   None.
proc ::vost::mainwin::Key {action w} {
    # A window that its own binding destroyed takes no further keys.
    if {![winfo exists $w] || [winfo toplevel $w] ne "."} {
        return
    }
    set focus [focus]
    set class [expr {$focus eq "" ? "" : [winfo class $focus]}]
    set inEntry [expr {$class in
        {Entry TEntry Text TCombobox Spinbox TSpinbox Listbox}}]
    if {$inEntry && $action ni {save quit sync}} {
        return
    }
    # A button or check box with the focus takes Space and Return itself,
    # and Delete there deletes nothing.
    if {$class in {Button TButton Checkbutton TCheckbutton Radiobutton
            TRadiobutton Menubutton TMenubutton Scale TScale}
            && $action in {open toggleDone delete editText}} {
        return
    }
    set item [vost::current::selection]
    switch -- $action {
        save {vost::files::save}
        quit {vost::files::quit}
        reread {vost::files::reread}
        sync {vost::syncui::syncNow}
        undo {vost::edit::undo}
        redo {vost::edit::redo}
        cut {vost::edit::cut}
        copy {vost::edit::copy}
        paste {vost::quickentry::paste}
        newNotice {vost::edit::newNotice}
        newAppointment {vost::edit::newAppointment}
        properties {vost::itemedit::propertiesOfSelection}
        today {today}
        quickEntry {FocusQuickEntry}
        delete {deleteSelected}
        open {
            # Return: the selected item's properties; without one, a view
            # of many days opens the selected day in the day view.
            if {$item ne ""} {
                vost::itemedit::properties $item
            } elseif {[vost::views::current] ne "day"} {
                vost::views::openDay [date]
            }
        }
        editText {
            if {[vost::views::current] eq "day"} {
                vost::dayview::editSelected .body.day
            } elseif {$item ne ""} {
                vost::itemedit::properties $item
            }
        }
        toggleDone {
            if {$item ne "" && [$item todo]} {
                vost::edit::setDone $item [expr {![$item is_done]}]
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
        unselect {vost::current::select ""}
        view1 - view2 - view3 - view4 - view5 - view6 - view7 {
            vost::views::setView [lindex [vost::layout::views] [expr {[string index $action end] - 1}]]
        }
        prevStep {vost::views::move -1}
        nextStep {vost::views::move 1}
        default {}
    }
    return
}

# vost::mainwin::deleteSelected --
#   The Delete key and the Delete entries: deletes the selected item, and
#   of a repeating one (when the user chooses so) the occurrence that was
#   clicked or reached with the keys, else the one on the selected day.
# Arguments:
#   none
# Results:
#   1 when something was deleted, 0 when not.
proc ::vost::mainwin::deleteSelected {} {
    set d ""
    set view [vost::current::view]
    if {$view ne ""} {
        set d [vost::keyboard::occurrence $view]
    }
    return [vost::edit::delete "" $d]
}

# vost::mainwin::date --
#   The selected day.
# Arguments:
#   none
# Results:
#   A day number.
proc ::vost::mainwin::date {} {
    return [vost::current::date]
}

# vost::mainwin::setDate --
#   Selects a day: the month grid and the day view follow.
# Arguments:
#   d   a day number; it is kept within the dates the calendar knows
# Results:
#   None.
proc ::vost::mainwin::setDate {d} {
    vost::current::setDate $d
    return
}

# vost::mainwin::ShowDate --
#   Listener of the selected day: the month grid and the day view follow.
# Arguments:
#   event   date
#   d       the day number
# Results:
#   None.
proc ::vost::mainwin::ShowDate {event d} {
    variable Priv
    if {!$Priv(built)} {
        return
    }
    vost::monthgrid::show .body.side.month $d
    vost::views::show $d
    return
}

# vost::mainwin::today --
#   Selects today.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::today {} {
    vost::current::today
    return
}

# vost::mainwin::moveDays --
#   Moves the selected day.
# Arguments:
#   n   days forward (negative: back)
# Results:
#   None.
proc ::vost::mainwin::moveDays {n} {
    vost::current::moveDays $n
    return
}

# vost::mainwin::moveMonths --
#   Moves the selected day by whole months, keeping the day of the month
#   where the new month has it and taking the month's last day otherwise.
# Arguments:
#   n   months forward (negative: back)
# Results:
#   None.
proc ::vost::mainwin::moveMonths {n} {
    set d [vost::fmt::addMonths [date] $n]
    if {$d ne ""} {
        setDate $d
    }
    return
}

# vost::mainwin::status --
#   Shows a message on the status line.
# Arguments:
#   text    the message
#   kind    info or error
# Results:
#   None.
proc ::vost::mainwin::status {text {kind info}} {
    vost::current::status $text $kind
    return
}

# vost::mainwin::ShowStatus --
#   Listener of the status messages.
# Arguments:
#   event   status
#   text    the message
#   kind    info or error
# Results:
#   None.
proc ::vost::mainwin::ShowStatus {event text kind} {
    variable Priv
    if {![winfo exists .status.msg]} {
        return
    }
    set Priv(statusKind) $kind
    .status.msg configure -text $text \
        -style [expr {$kind eq "error" ? "StatusError.TLabel" : "Status.TLabel"}]
    return
}

# vost::mainwin::statusText --
#   The message on the status line.
# Arguments:
#   none
# Results:
#   The text.
proc ::vost::mainwin::statusText {} {
    if {![winfo exists .status.msg]} {
        return ""
    }
    return [.status.msg cget -text]
}

# vost::mainwin::updateTitle --
#   The title names the calendar file and says whether it has unsaved
#   changes or cannot be changed; the status line's right end repeats it.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::updateTitle {} {
    variable Priv
    if {!$Priv(built)} {
        return
    }
    set file [vost::files::mainFile]
    set name ""
    if {$file ne ""} {
        set name [vost::files::displayName $file]
        set dir [file dirname $file]
        if {$dir ne "."} {
            append name " ([file nativename $dir])"
        }
    }
    set open [expr {[vost::files::calendar] ne ""}]
    set dirty [expr {$open && [vost::files::dirty]}]
    set ro [expr {$open && [vost::files::readonly]}]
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

# vost::mainwin::refresh --
#   Redraws the month grid, the day view and the list of calendars, for
#   changes that fire no notification (options).
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::refresh {} {
    variable Priv
    if {!$Priv(built)} {
        return
    }
    RefreshCalendars
    ShowDate date [date]
    updateTitle
    return
}

# vost::mainwin::OnChange --
#   Change listener: keeps the title and the list of calendars current.
# Arguments:
#   event   the change
#   args    the item's handle, for item changes
# Results:
#   None.
proc ::vost::mainwin::OnChange {event args} {
    if {$event in {flush state}} {
        after idle ::vost::mainwin::RefreshCalendars
    }
    after idle ::vost::mainwin::updateTitle
    return
}

# vost::mainwin::OnOption --
#   Listener of changed options: everything is drawn again at once.
# Arguments:
#   event   option
#   name    the option's name
# Results:
#   None.
proc ::vost::mainwin::OnOption {event name} {
    refresh
    return
}

# vost::mainwin::RefreshCalendars --
#   The list of open calendars beside the month grid, each with the colour
#   of its items.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::RefreshCalendars {} {
    variable Priv
    if {!$Priv(built)} {
        return
    }
    set f .body.side.cals
    foreach w [winfo children $f] {
        destroy $w
    }
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        set msg [vost::files::openError]
        if {$msg eq ""} {
            set msg "No calendar open"
        }
        ttk::label $f.none -text $msg -style Muted.TLabel -wraplength 240 \
            -justify left
        grid $f.none -row 0 -column 0 -columnspan 2 -sticky w
        return
    }
    set files [linsert [vost::files::includes] 0 [$cal main]]
    set row 0
    foreach file $files {
        set stripe [lindex [vost::theme::calendarColors $row] 1]
        set side [vost::theme::px 12]
        canvas $f.sw$row -width $side -height $side -background [vost::theme::color window]
        $f.sw$row create oval 1 1 [expr {$side - 1}] [expr {$side - 1}] -fill $stripe -outline $stripe
        set label [vost::files::displayName $file]
        set note ""
        if {$row == 0} {
            if {[vost::files::readonly]} {
                set note "read-only"
            }
        } else {
            set note "included, read-only"
        }
        set sync [vost::syncui::stateNote $file]
        if {$sync ne ""} {
            set note [expr {$note eq "" ? $sync : "$note, $sync"}]
        }
        set Priv(visible,$row) [vost::calview::visible $file]
        ttk::checkbutton $f.name$row -text $label \
            -variable ::vost::mainwin::Priv(visible,$row) \
            -command [list ::vost::mainwin::SetVisible $row $file]
        ttk::label $f.note$row -text $note -style Small.TLabel
        grid $f.sw$row -row $row -column 0 -padx {0 8} -pady 3
        grid $f.name$row -row $row -column 1 -sticky w
        grid $f.note$row -row $row -column 2 -sticky w -padx {6 0}
        incr row
    }
    return
}

# vost::mainwin::SetVisible --
#   A calendar's check box in the list of calendars: shows or leaves out
#   its items in every view.
# Arguments:
#   row     the row of the list
#   file    the calendar file
# Results:
#   None.
proc ::vost::mainwin::SetVisible {row file} {
    variable Priv
    vost::calview::setVisible $file $Priv(visible,$row)
    return
}

# vost::mainwin::Tick --
#   Once a minute: moves the windows on when the day changes at midnight and
#   keeps the time marker of today's timeline current.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::mainwin::Tick {} {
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
        vost::dayview::tick .body.day
        foreach name {week workweek} {
            set p [vost::views::path $name]
            if {$p ne ""} {
                vost::weekview::tick $p
            }
        }
    }
    set Priv(tickId) [after 60000 ::vost::mainwin::Tick]
    return
}
