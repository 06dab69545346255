# The entry of the script library: opens the main calendar and its window.

# vost_tk_script --
#   Called last at start-up: reads the calendar's command-line options
#   (-help and -list end the program here) and the user's Tcl file, builds
#   the main window, opens the main calendar named by vost(calendar), shows
#   the start day, then adds the List, Option and Help menus, the alarms
#   and the user's hooks, and imports the iCalendar files the command line
#   names. A calendar that cannot be read is reported; the window then
#   shows no items and nothing is ever written to that file (nor imported
#   into it).
# Arguments:
#   none
# Results:
#   None.
proc vost_tk_script {} {
    global vost argv
    set opts [vost::extras::beforeWindows $argv]
    vost::mainwin::create
    set msg [vost::files::openMain $vost(calendar)]
    vost::mainwin::refresh
    if {[info exists vost(iconic)] && $vost(iconic)} {
        wm iconify .
    }
    if {$msg eq ""} {
        after idle ::vost::syncui::start
        foreach path [dict get $opts import] {
            after idle [list vost::exchange::importFile [file normalize $path]]
        }
    } else {
        set name [vost::files::displayName $vost(calendar)]
        vost::mainwin::status "Could not read the calendar: [lindex [split $msg \n] 0]" error
        # Unattended runs (VOST_NO_DIALOGS) get the status line only.
        if {[info exists ::env(VOST_NO_DIALOGS)]} {
            return
        }
        after idle [list vost::dialog::message . "Could not read calendar" \
            "Could not read the calendar $name." \
            "$msg\n\nNothing is shown and nothing will be written to the file. Fix the file, then choose File \u25b8 Reread." \
            error]
    }
    vost::extras::afterWindows
    return
}
