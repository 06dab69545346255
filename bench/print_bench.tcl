# How fast printouts are made: a calendar of many items (10,000 unless the
# first argument says otherwise, spread over 2016 to 2030 with a few
# repeating ones) is opened, and a month, a week and a range of 31 days
# are made as PostScript documents, each five times; prints the median
# time of each in milliseconds with the number of boxes and of item lines
# on its pages. The layout measures every text with the printer font's
# widths, so this is the cost of the wrapping. Run it with a display:
#
#   VOST_BUILD=build sh tests/with_xvfb.sh tclsh bench/print_bench.tcl 10000
#
# A day with far more items than its box holds costs no more than a full
# box: the wrapping stops where the box does.
source [file join [file dirname [info script]] .. tests gui extlib.tcl]

set count [expr {[llength $argv] > 0 ? [lindex $argv 0] : 10000}]

source [file join [file dirname [info script]] calmix.tcl]
set records [MixRecords $count 4711 1]
# One crowded day: 300 items on 15 March 2023.
for {set i 0} {$i < 300} {incr i} {
    lappend records [Appt [date make 15 3 2023] [expr {480 + $i}] 30 "Crowded [MixWord] $i"]
}
OpenCal [WriteCal bench.cal [join $records ""]] [date make 1 3 2023]
set cal [vost::files::calendar]
set d [date make 15 3 2023]
foreach {kind from to} [list month $d {} week $d {} range [date make 1 3 2023] [date make 31 3 2023]] {
    set times {}
    for {set run 0} {$run < 5} {incr run} {
        set t0 [clock microseconds]
        set doc [vost::print::document $cal $kind $from $to {paper a4 orient landscape}]
        lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
    }
    set lines [regexp -all {\) [0-9.]+ [0-9.]+ T\n} $doc]
    set boxes [regexp -all {Frame\n} $doc]
    puts [format "%-6s %3d boxes %5d text lines  median %7.1f ms" $kind $boxes $lines \
        [lindex [lsort -real $times] 2]]
}
exit 0
