# Start-up of the windows around the main window: the command line and the
# user's Tcl file before the main window is built, then the List, Option
# and Help menus with their keys, the alarms and the user's hooks once it
# is up. The library's entry (vost_tk_script) calls the two steps.

namespace eval ::vost::extras {
    namespace export beforeWindows afterWindows
}

# vost::extras::beforeWindows --
#   Reads the command line (which may print and end the program, for -help
#   and -list, or name another main calendar with -calendar) and loads the
#   user's Tcl file, so that the X resources it sets reach every window.
# Arguments:
#   argList     the program's arguments, as in argv
# Results:
#   The options, as vost::cmdline::parse returns them.
proc ::vost::extras::beforeWindows {argList} {
    set opts [vost::cmdline::handle $argList]
    vost::hooks::loadUserFile
    return $opts
}

# vost::extras::afterWindows --
#   Fills the List, Option and Help menus, binds their keys, starts the
#   alarms and runs the user's "started" hooks.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::extras::afterWindows {} {
    if {[winfo exists .menubar]} {
        set m [vost::mainwin::menu list]
        if {[$m index end] eq "none"} {
            vost::listing::fillMenu $m
        }
        set m [vost::mainwin::menu option]
        if {[$m index end] eq "none"} {
            vost::prefs::fillMenu $m
        }
        set m [vost::mainwin::menu help]
        if {[$m index end] eq "none"} {
            vost::help::fillMenu $m
        }
        vost::keyboard::mnemonics .menubar
        foreach {seq action} {
            <Control-f> search
            <Control-p> print
            <Key-F1> help
        } {
            bind . $seq [list ::vost::extras::Key $action %W]
        }
    }
    vost::alarms::start
    vost::hooks::start
    return
}

# vost::extras::Key --
#   The keys of the List and Help menus in the main window. Control keys
#   are left to a text field that has the focus.
# Arguments:
#   action  search, print or help
#   w       the window the key was pressed in
# Results:
#   None.
proc ::vost::extras::Key {action w} {
    if {[winfo toplevel $w] ne "."} {
        return
    }
    set focus [focus]
    if {$action ne "help" && $focus ne "" && [winfo class $focus] in
            {Entry TEntry Text TCombobox Spinbox TSpinbox}} {
        return
    }
    switch -- $action {
        search {vost::search::open}
        print {vost::printdlg::open}
        help {vost::help::show user}
    }
    return
}
