# Screenshots of every view on the demo week, for looking at the windows:
#
#   VOST_BUILD=build sh tests/with_xvfb.sh tclsh tests/gui/screenshots.tcl DIR
#
# writes DIR/demo-VIEW.png for the day, week, work week, multi-week, month,
# year and agenda views (needs ImageMagick's import). The same views on a
# calendar of many items: bench/views_bench.tcl COUNT DIR.
source [file join [file dirname [info script]] winlib.tcl]
source [file join [file dirname [info script]] democal.tcl]
after 60000 {puts stderr watchdog; exit 3}

set dir [file normalize [lindex $argv 0]]
if {$dir eq ""} {
    puts stderr "usage: screenshots.tcl DIR"
    exit 2
}
file mkdir $dir
UseProgramBitmaps
OpenCal $demo $today
wm geometry . 1200x800+0+0
update
foreach view [vost::layout::views] {
    vost::views::setView $view
    update
    exec import -window [winfo id .] [file join $dir demo-$view.png]
    puts [file join $dir demo-$view.png]
}
exit 0
