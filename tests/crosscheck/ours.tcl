# Lists the occurrences of an iCalendar file as this program imports and
# shows it: imported into an empty calendar, then one query -local over the
# years given, on the clock of the user's zone (TZ). The lines are those of
# ical_expand.
#
#   tclsh ours.tcl FILE FIRST_YEAR LAST_YEAR
lappend auto_path $env(VOST_BUILD)
package require vost
proc trigger args {}
lassign $argv file firstYear lastYear
set cal [file join $env(VOST_WORK) crosscheck.cal]
file delete $cal
calendar c $cal
if {[catch {ical_import c $file} result]} {
    puts stderr "not imported: $result"
    exit 3
}
foreach note [dict get $result notes] {
    puts stderr "note: [join $note {: }]"
}
c query -local [date make 1 1 $firstYear] [date make 31 12 $lastYear] item day {
    set summary [lindex [split [$item text] \n] 0]
    lassign [date split $day] mday wday month year
    # Only the days occurrences begin on: the expanders list an event once.
    set shown [$item shown_on $day]
    if {$shown eq ""} {
        continue
    }
    if {[$item is note]} {
        set at all-day
    } else {
        set minute [lindex $shown 1]
        set at [format %02d:%02d [expr {$minute / 60}] [expr {$minute % 60}]]
    }
    puts [format "%s\t%04d-%02d-%02d\t%s" $summary $year $month $mday $at]
}
c delete
file delete $cal
