# Shared set-up of the window tests: Tk, the vost package and the script
# library in one tclsh, stand-ins for the executable's bitmaps, calendar
# files written from short descriptions, and helpers that click, drag and
# type in the windows with event generate.
source [file join [file dirname [info script]] .. testlib.tcl]
package require Tk
# With Tk loaded, tcltest's cleanupTests ends the process itself, with
# status 0 whatever failed, before vostTestDone can exit with the count;
# the constraint "interactive" is what keeps it from doing so.
testConstraint interactive 1

# Reminders go to the program's own windows unless a test starts a
# notification service of its own (notifylib.tcl): no desktop around the
# tests may take them.
set env(DBUS_SESSION_BUS_ADDRESS) unix:path=/nonexistent/vost-test-bus
unset -nocomplain env(XDG_RUNTIME_DIR)

set libDir [file join $env(VOST_SOURCE) library]
set auto_path [linsert $auto_path 0 $libDir]
package require vost

set workDir [file normalize [makeDirectory [file rootname [file tail $argv0]]-work]]
# Today stays the day the tests started on, also across midnight, for
# this process and the programs it starts.
if {![info exists env(VOST_TODAY)]} {
    set env(VOST_TODAY) [date today]
}
# State the program keeps between runs (the alarms given, the view
# chosen) stays in the work directory.
set env(XDG_STATE_HOME) [file join $workDir state]

set vost(version) [package require vost]
set vost(library) $libDir
set vost(startdate) [date today]
set vost(calendar) [file join $workDir main.cal]
set vost(geometry) 1000x680+0+0
set vost(iconic) 0

# The executable registers its bitmaps with Tk; plain tclsh cannot, so the
# windows are pointed at bitmap files of the same shape.
proc WriteBitmap {name {side 16}} {
    set path [file join $::workDir $name.xbm]
    set f [open $path w]
    puts $f "#define ${name}_width $side\n#define ${name}_height $side"
    puts $f "static unsigned char ${name}_bits\[\] = \{"
    puts $f "   [join [lrepeat [expr {$side * $side / 8 - 1}] 0xff,] { }] 0xff"
    puts $f "\};"
    close $f
    return $path
}
foreach name {single_left double_left single_right double_right todo_box
              done_box vost_icon left_arrow right_arrow} {
    vost::theme::setBitmap $name @[WriteBitmap $name]
    vost::theme::setBitmap ${name}_2x @[WriteBitmap ${name}_2x 32]
}

# UseProgramBitmaps --
#   The program's own bitmaps in place of the plain squares, for pictures
#   of the windows: read from the source that builds them into the
#   executable.
proc UseProgramBitmaps {} {
    set f [open [file join $::env(VOST_SOURCE) src app bitmaps.cc]]
    set source [read $f]
    close $f
    foreach {- name bits} [regexp -all -inline {unsigned char (\w+)_bits\[32\] = \{([^\}]*)\}} $source] {
        set xbm [file join $::workDir $name.xbm]
        set f [open $xbm w]
        puts $f "#define ${name}_width 16\n#define ${name}_height 16"
        puts $f "static unsigned char ${name}_bits\[\] = \{\n   [string trim $bits]\n\};"
        close $f
        vost::theme::setBitmap $name @$xbm
        # Twice the size, as the program makes it for dense screens.
        set wide {}
        foreach {lo hi} [regexp -all -inline {0x[0-9a-fA-F]+} $bits] {
            set row [expr {$lo | ($hi << 8)}]
            set out 0
            for {set x 0} {$x < 16} {incr x} {
                if {($row >> $x) & 1} {
                    set out [expr {$out | (3 << (2 * $x))}]
                }
            }
            set bytes [lmap k {0 1 2 3} {format 0x%02x [expr {($out >> (8 * $k)) & 0xff}]}]
            lappend wide {*}$bytes {*}$bytes
        }
        set xbm [file join $::workDir ${name}_2x.xbm]
        set f [open $xbm w]
        puts $f "#define ${name}_2x_width 32\n#define ${name}_2x_height 32"
        puts $f "static unsigned char ${name}_2x_bits\[\] = \{\n   [join $wide {, }]\n\};"
        close $f
        vost::theme::setBitmap ${name}_2x @$xbm
    }
    return
}

proc bgerror {msg} {
    puts stderr "background error: $msg\n$::errorInfo"
}

# Quitting must not end the test run.
vost::files::calendar
vost::files::setExitCommand {set ::quitCalled 1}
set ::quitCalled 0

# D --
#   A day number as the calendar file writes dates.
proc D {d} {
    lassign [date split $d] mday wday month year
    return "$mday/$month/$year"
}

# Esc --
#   A string in the escaped form of calendar files.
proc Esc {s} {
    return [string map {\\ \\\\ [ \\[ ] \\]} $s]
}

# Appt --
#   An appointment record. Options: -dates TEXT (a date-set text without
#   End), -todo, -done, -hilite MODE, -alarms LIST, -uid UID.
proc Appt {day start len text args} {
    return [Record Appt $day $text [concat [list -start $start -length $len] $args]]
}

# Note --
#   A notice record; options as for Appt.
proc Note {day text args} {
    return [Record Note $day $text $args]
}

proc Record {kind day text opts} {
    global recordUid
    incr recordUid
    set dates "Single [D $day]"
    set uid "test_$recordUid"
    set props ""
    set hilite always
    set i 0
    while {$i < [llength $opts]} {
        set opt [lindex $opts $i]
        switch -- $opt {
            -start {append props "Start \[[lindex $opts [incr i]]\]\n"}
            -length {append props "Length \[[lindex $opts [incr i]]\]\n"}
            -alarms {append props "Alarms \[ [lindex $opts [incr i]]\]\n"}
            -dates {set dates [lindex $opts [incr i]]}
            -hilite {set hilite [lindex $opts [incr i]]}
            -uid {set uid [lindex $opts [incr i]]}
            -todo {append props "Todo \[\]\n"}
            -done {append props "Done \[\]\n"}
            -timezone {append props "Timezone \[[lindex $opts [incr i]]\]\n"}
            default {error "bad record option $opt"}
        }
        incr i
    }
    if {$kind eq "Note" && ![string match *Length* $props]} {
        append props "Length \[30\]\n"
    }
    append props "Uid \[$uid\]\nContents \[[Esc $text]\]\nRemind \[1\]\n"
    append props "Hilite \[[Esc $hilite]\]\nDates \[$dates End\n\]\n"
    return "$kind \[\n$props\]\n"
}
set recordUid 0

# WriteCal --
#   Writes a calendar file.
# Arguments:
#   name      file name under the work directory
#   records   the records (and option lines) after the header
# Results:
#   The file's path.
proc WriteCal {name records} {
    set path [file join $::workDir $name]
    set f [open $path w]
    fconfigure $f -translation binary
    puts -nonewline $f "Calendar \[v2.0\]\n$records"
    close $f
    return $path
}

# OpenCal --
#   Opens a main calendar in the windows (building them first) and shows a
#   day.
# Arguments:
#   path    the main file
#   day     the day to show; today by default
# Results:
#   "" or the reason the calendar could not be opened.
proc OpenCal {path {day {}}} {
    if {![winfo exists .body]} {
        vost::mainwin::create
        wm geometry . 1000x680+0+0
    }
    vost::edit::clearUndo
    set msg [vost::files::openMain $path]
    if {$day eq ""} {
        set day [date today]
    }
    vost::mainwin::setDate $day
    vost::mainwin::refresh
    update
    return $msg
}

# Shown --
#   What the day view shows: the notices' texts and the appointments as
#   {text start length column columns}.
proc Shown {} {
    update
    set s [vost::dayview::itemsShown .body.day]
    set notes {}
    foreach h [dict get $s notes] {
        lappend notes [$h text]
    }
    set appts {}
    foreach a [dict get $s appts] {
        lassign $a h start len col cols
        lappend appts [list [$h text] $start $len $col $cols]
    }
    return [list $notes $appts]
}

# ItemByText --
#   The handle of the shown item with a text.
proc ItemByText {text} {
    update
    set s [vost::dayview::itemsShown .body.day]
    foreach h [dict get $s notes] {
        if {[$h text] eq $text} {
            return $h
        }
    }
    foreach a [dict get $s appts] {
        if {[[lindex $a 0] text] eq $text} {
            return [lindex $a 0]
        }
    }
    return ""
}

# ItemPoint --
#   A point of an item's block in window coordinates of its canvas.
# Arguments:
#   item    the handle
#   part    body (the middle), top, edge (the lower edge) or box (todo box)
# Results:
#   A list: canvas path, x, y.
proc ItemPoint {item {part body}} {
    update
    lassign [vost::dayview::blockOf .body.day $item] which x1 y1 x2 y2 box
    set c .body.day.$which
    switch -- $part {
        body {
            set x [expr {($x1 + $x2) / 2}]
            set y [expr {($y1 + $y2) / 2}]
        }
        top {
            set x [expr {($x1 + $x2) / 2}]
            set y [expr {$y1 + 5}]
        }
        edge {
            set x [expr {($x1 + $x2) / 2}]
            set y [expr {$y2 - 2}]
        }
        box {
            lassign $box bx1 by1 bx2 by2
            set x [expr {($bx1 + $bx2) / 2}]
            set y [expr {($by1 + $by2) / 2}]
        }
    }
    set x [expr {int($x - [$c canvasx 0])}]
    set y [expr {int($y - [$c canvasy 0])}]
    return [list $c $x $y]
}

# Click --
#   A click of button 1 at a point of a window. Each click gets an event
#   time far from the last one, so that two tests' clicks never make a
#   double click; a double click is two clicks close in time.
proc Click {w x y {double 0}} {
    set t [NextTime]
    event generate $w <Motion> -x $x -y $y
    event generate $w <ButtonPress-1> -x $x -y $y -time $t
    event generate $w <ButtonRelease-1> -x $x -y $y -time [incr t 20]
    if {$double} {
        event generate $w <ButtonPress-1> -x $x -y $y -time [incr t 60]
        event generate $w <ButtonRelease-1> -x $x -y $y -time [incr t 20]
    }
    update
    return
}

proc NextTime {} {
    global eventTime
    if {![info exists eventTime]} {
        set eventTime 100000
    }
    incr eventTime 5000
    return $eventTime
}

# ClickItem --
#   Clicks an item in the day view.
proc ClickItem {item {part body} {double 0}} {
    lassign [ItemPoint $item $part] c x y
    Click $c $x $y $double
    return
}

# DragItem --
#   Drags an item of the timeline by a number of minutes.
# Arguments:
#   item    the handle
#   part    body to move it, edge to change its length
#   minutes how far down (negative: up)
proc DragItem {item part minutes} {
    lassign [ItemPoint $item $part] c x y
    set dy [expr {int(round($minutes * [vost::dayview::metric rowH .body.day] / 60.0))}]
    set t [NextTime]
    event generate $c <Motion> -x $x -y $y
    event generate $c <ButtonPress-1> -x $x -y $y -time $t
    set steps 4
    for {set i 1} {$i <= $steps} {incr i} {
        event generate $c <B1-Motion> -x $x -y [expr {$y + $dy * $i / $steps}] \
            -state 256 -time [incr t 30]
    }
    event generate $c <ButtonRelease-1> -x $x -y [expr {$y + $dy}] -time [incr t 30]
    update
    return
}

# Key --
#   A key press in the main window (the focus on the timeline).
proc Key {keysym {state {}}} {
    focus -force .body.day.time
    update
    if {$state eq ""} {
        event generate .body.day.time <KeyPress> -keysym $keysym
    } else {
        event generate .body.day.time <KeyPress> -keysym $keysym -state $state
    }
    update
    return
}

# TypeText --
#   Types a text into the in-place editor that is open and presses Return.
proc TypeText {text} {
    update
    set t [vost::daypointer::editor .body.day]
    focus -force $t
    update
    $t delete 1.0 end
    $t insert end $text
    event generate $t <KeyPress> -keysym Return
    update
    return
}

# WithAnswer --
#   Runs a script that opens a question box and answers the box with the
#   given answers, in order, as the boxes come up.
# Results:
#   A list: the script's result, and the texts of the boxes answered.
proc WithAnswer {answers script} {
    set ::answeredBoxes {}
    set ::pendingAnswers $answers
    after 20 AnswerNext
    set result [uplevel 1 $script]
    after cancel AnswerNext
    set left $::pendingAnswers
    set ::pendingAnswers {}
    update
    if {[llength $left]} {
        return [list $result $::answeredBoxes [list unused $left]]
    }
    return [list $result $::answeredBoxes]
}

proc AnswerNext {} {
    if {[llength $::pendingAnswers] == 0} {
        return
    }
    set w [vost::dialog::current]
    if {$w ne ""} {
        lappend ::answeredBoxes [lindex [vost::dialog::text $w] 0]
        set a [lindex $::pendingAnswers 0]
        set ::pendingAnswers [lrange $::pendingAnswers 1 end]
        if {![vost::dialog::answer $a]} {
            lappend ::answeredBoxes "no button $a"
            vost::dialog::answer cancel
            vost::dialog::answer ok
        }
    }
    if {[llength $::pendingAnswers]} {
        after 20 AnswerNext
    }
    return
}

# NoBoxes --
#   Fails the calling test when a question box would wait: answers any box
#   that opens with its cancel or ok button and records its text.
proc NoBoxes {script} {
    set ::unexpectedBoxes {}
    set id [after 50 WatchBoxes]
    set result [uplevel 1 $script]
    after cancel WatchBoxes
    return $result
}

proc WatchBoxes {} {
    set w [vost::dialog::current]
    if {$w ne ""} {
        lappend ::unexpectedBoxes [lindex [vost::dialog::text $w] 0]
        foreach a {ok cancel keep} {
            if {[vost::dialog::answer $a]} {
                break
            }
        }
    }
    after 50 WatchBoxes
    return
}

# Has --
#   Whether a text contains another, literally.
proc Has {text part} {
    return [expr {[string first $part $text] >= 0}]
}

# FileText --
#   The contents of a file.
proc FileText {path} {
    set f [open $path]
    fconfigure $f -translation binary
    set text [read $f]
    close $f
    return $text
}

# Touch --
#   Rewrites a file so that its modification time differs by seconds.
proc Rewrite {path text} {
    set f [open $path w]
    fconfigure $f -translation binary
    puts -nonewline $f $text
    close $f
    file mtime $path [expr {[clock seconds] + 5}]
    return
}

# HaveRepetition, HaveQueries --
#   Whether the calendar commands the windows need are present: the item
#   repetition methods, and the calendar's queries.
proc HaveRepetition {} {
    if {[info commands calendar] eq "" || [info commands notice] eq ""} {
        return 0
    }
    set n [notice]
    set ok [expr {![catch {$n date [date today]}] && ![catch {$n describe_repeat}]}]
    $n delete
    return $ok
}
proc HaveQueries {} {
    if {![HaveRepetition]} {
        return 0
    }
    set path [file join $::workDir probe.cal]
    catch {file delete $path}
    if {[catch {calendar probe_cal $path}]} {
        return 0
    }
    set ok [expr {![catch {probe_cal query 0 0 i d {}}]}]
    probe_cal delete
    return $ok
}
testConstraint repetition [HaveRepetition]
testConstraint queries [HaveQueries]
testConstraint hilite [expr {[info commands hilite_loop] ne ""}]
testConstraint monthdays [expr {[info commands de_monthdays] ne ""}]
testConstraint extract [expr {![catch {date extract "x today" d p q}]}]

proc Watchdog {} {
    after 20000 {puts stderr watchdog; exit 3}
}
