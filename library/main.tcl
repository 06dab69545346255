# The calendar's main window.

# vost_tk_script --
#   Entry of the script library, called last at start-up: opens the main
#   window.
# Arguments:
#   none
# Results:
#   None.
proc vost_tk_script {} {
    global vost
    wm title . "Vost $vost(version)"
    catch {wm iconbitmap . vost_icon}
    lassign [date split $vost(startdate)] mday wday month year
    set names {January February March April May June July August
               September October November December}
    label .today -text "[lindex $names [expr {$month - 1}]] $mday, $year" \
        -padx 20 -pady 20
    label .file -text $vost(calendar) -padx 20
    pack .today .file -side top
    return
}
