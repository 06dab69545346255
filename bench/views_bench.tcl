# How fast the views redraw: a calendar of many items (10,000 unless the
# first argument says otherwise) is opened in the main window, and each
# view steps through a year with its Next button; each step is timed from
# the press to the end of the redraw (the small month included). A second
# run selects each day of a month in every view, and a third switches to
# each view. Prints a table with the median and the 90th percentile of each
# in milliseconds, with the processor time of this process per step (the
# mean), and how long one motion event of a drag in the week and month
# views takes with its redraw. Run it with a display, e.g. under Xvfb:
#
#   VOST_BUILD=build sh tests/with_xvfb.sh tclsh bench/views_bench.tcl 10000
#
# Optional second argument: a directory to write a screenshot of every
# view into (needs ImageMagick's import). Each view steps through the
# year three times and the pass with the lowest median is shown, so that
# other work on the machine disturbs the figures less.
#
# The calendar is what years of use leave behind: 85% appointments and
# notices on one date each, spread over 2016 to 2030; 10% yearly notices
# (birthdays); 4% weekly or fortnightly appointments for one to six
# months; and 1% weekly meetings without an end.
source [file join [file dirname [info script]] .. tests gui winlib.tcl]

set count [expr {[llength $argv] > 0 ? [lindex $argv 0] : 10000}]
set shots [expr {[llength $argv] > 1 ? [file normalize [lindex $argv 1]] : ""}]
if {$shots ne ""} {
    UseProgramBitmaps
}

source [file join [file dirname [info script]] calmix.tcl]
set records [MixRecords $count 12345]
set file [WriteCal bench.cal "MondayFirst \[1\]\n[join $records ""]"]

set from [date make 1 1 2025]
set t0 [clock milliseconds]
OpenCal $file $from
wm geometry . 1200x800+0+0
update
puts "calendar of $count items opened in [expr {[clock milliseconds] - $t0}] ms"

# Stats --
#   The median and the 90th percentile of a list of microseconds, in ms.
proc Stats {times} {
    set s [lsort -integer $times]
    set n [llength $s]
    set median [lindex $s [expr {$n / 2}]]
    set p90 [lindex $s [expr {min($n - 1, int($n * 0.9))}]]
    return [format "%6.2f %6.2f" [expr {$median / 1000.0}] [expr {$p90 / 1000.0}]]
}

# CpuMs --
#   The processor time this process has used, in milliseconds (Linux), or
#   0 where /proc cannot tell. It leaves out the X server's drawing, but
#   not the waiting for other work on a busy machine that wall time holds.
proc CpuMs {} {
    if {[catch {open /proc/self/stat} f]} {
        return 0
    }
    set fields [split [lindex [split [read $f] ")"] end]]
    close $f
    # After the command name: state is field 3, utime 14 and stime 15.
    return [expr {([lindex $fields 12] + [lindex $fields 13]) * 10}]
}

# Median --
#   The median of a list of numbers.
proc Median {times} {
    set s [lsort -integer $times]
    return [lindex $s [expr {[llength $s] / 2}]]
}

# Timed --
#   Microseconds a script takes, with the redraws it causes.
proc Timed {script} {
    set t [clock microseconds]
    uplevel #0 $script
    update
    return [expr {[clock microseconds] - $t}]
}

# Drag --
#   Times the motion events of a drag in a view: an item in the middle of
#   the view is pressed, followed by 80 motion events that go two days to
#   the right and back and a little up and down, each timed with the
#   redraw it causes; the release is where the drag began, so that the
#   item stays where it was. Microseconds per event.
proc Drag {view} {
    vost::current::setDate $::from
    vost::views::setView $view
    update
    set kind [expr {$view eq "week" ? "appt" : "item"}]
    set pick ""
    foreach e [vost::views::layoutOf] {
        if {[dict get $e kind] ne $kind} {
            continue
        }
        set c [dict get $e canvas]
        lassign [dict get $e box] x1 y1 x2 y2
        set x [expr {int(($x1 + $x2) / 2 - [$c canvasx 0])}]
        set y [expr {int(($y1 + $y2) / 2 - [$c canvasy 0])}]
        if {$x > 40 && $x < [winfo width $c] / 2 && $y > 60 && $y < [winfo height $c] - 60} {
            set pick [list $c $x $y]
            break
        }
    }
    if {$pick eq ""} {
        return {}
    }
    lassign $pick c x0 y0
    set colW [expr {[winfo width $c] / 8}]
    event generate $c <Motion> -x $x0 -y $y0
    event generate $c <ButtonPress-1> -x $x0 -y $y0
    update
    set times {}
    for {set i 1} {$i <= 80} {incr i} {
        set f [expr {$i <= 40 ? $i / 40.0 : (80 - $i) / 40.0}]
        set x [expr {int($x0 + 2 * $colW * $f)}]
        set y [expr {int($y0 + 30 * sin($i / 6.0))}]
        lappend times [Timed [list event generate $c <B1-Motion> -x $x -y $y -state 256]]
    }
    event generate $c <B1-Motion> -x $x0 -y $y0 -state 256
    event generate $c <ButtonRelease-1> -x $x0 -y $y0 \
        -rootx [expr {[winfo rootx $c] + $x0}] -rooty [expr {[winfo rooty $c] + $y0}]
    update
    if {[vost::files::dirty]} {
        puts stderr "the drag in the $view view moved an item"
    }
    return $times
}

# The figures of each view: a step with Next (the day view's own button
# for the day view), selecting each day of a month, switching to the view
# the first time (which makes it).
set steps {day 365 week 52 workweek 52 multiweek 52 month 12 year 10 agenda 26}
set rows {}
foreach {view n} $steps {
    vost::current::setDate $from
    set switch [Timed [list vost::views::setView $view]]
    # The machine may be busy with other work: of three passes through
    # the year, the one with the lowest median counts.
    set best {}
    foreach pass {1 2 3} {
        vost::current::setDate $from
        update
        set times {}
        set cpu0 [CpuMs]
        for {set i 0} {$i < $n} {incr i} {
            if {$view eq "day"} {
                lappend times [Timed {.body.day.head.next invoke}]
            } else {
                lappend times [Timed [list [vost::views::path].head.next invoke]]
            }
        }
        set cpu [expr {([CpuMs] - $cpu0) / double($n)}]
        if {$best eq "" || [Median $times] < [Median $best]} {
            set best $times
            set bestCpu $cpu
        }
    }
    set times $best
    # Selecting each day of a month, as a click on the small month does.
    set select {}
    for {set d [date make 1 3 2025]} {$d <= [date make 31 3 2025]} {incr d} {
        lappend select [Timed [list vost::current::setDate $d]]
    }
    lappend rows [format "%-10s %6d  %s %6.2f   %s   %6.2f" $view $n [Stats $times] $bestCpu \
        [Stats $select] [expr {$switch / 1000.0}]]
    if {$shots ne ""} {
        vost::current::setDate [date today]
        update
        exec import -window [winfo id .] [file join $shots $count-$view.png]
    }
}
puts "\nRedraw of each view at $count items, in milliseconds (median, 90th percentile):"
puts [format "%-10s %6s  %6s %6s %6s   %6s %6s   %6s" view steps next p90 cpu select p90 switch]
foreach row $rows {
    puts $row
}
# Switching between views already made, three times round.
set switches {}
foreach round {1 2 3} {
    foreach {view n} $steps {
        lappend switches [Timed [list vost::views::setView $view]]
    }
}
puts [format "%-10s %6d  %s   (switching between views already shown; \"switch\" above is the first)" \
    switching [llength $switches] [Stats $switches]]
puts "\nOne motion event of a drag, with its redraw, in milliseconds:"
puts [format "%-10s %6s  %6s %6s" view events median p90]
foreach view {week month} {
    set times [Drag $view]
    if {[llength $times]} {
        puts [format "%-10s %6d  %s" $view [llength $times] [Stats $times]]
    }
}
exit 0
