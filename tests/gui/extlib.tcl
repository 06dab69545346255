# Shared set-up of the tests of the listing, printing, alarm, preference and
# help windows: the window test set-up, the built-in texts the executable
# would carry (from the build's generated scripts), a clock for the alarms
# that no test item reaches, and small helpers.
source [file join [file dirname [info script]] winlib.tcl]

# The executable evaluates the prolog and the manuals at start-up; a plain
# tclsh reads the same generated scripts from the build directory.
foreach name {psheader userdoc tcldoc} {
    set path [file join $env(VOST_BUILD) gen $name.tcl]
    if {[file exists $path]} {
        source $path
    }
}
if {![info exists vost(author)]} {
    set vost(author) "the Vost calendar maintainers <vost-maintainers@users.invalid>"
}
testConstraint prolog [info exists vost(psheader)]
testConstraint manuals [expr {[info exists vost(doc)] && [info exists vost(tcl_interface_doc)]}]
testConstraint gs [expr {[auto_execok gs] ne ""}]
testConstraint ps2pdf [expr {[auto_execok ps2pdf] ne ""}]

# Alarms read a clock of their own; until a test sets it, it stands at
# night on a day that no test calendar uses, so no reminder pops up.
vost::alarms::setClock {clock scan "1991-01-01 03:00" -format "%Y-%m-%d %H:%M"}

# Warn --
#   A record of winlib's Note or Appt with another early warning.
proc Warn {n record} {
    return [string map [list "Remind \[1\]" "Remind \[$n\]"] $record]
}

# Menus --
#   Builds the windows with the List, Option and Help menus once.
proc Menus {} {
    if {![winfo exists .body]} {
        vost::mainwin::create
        wm geometry . 1000x680+0+0
    }
    vost::extras::afterWindows
    update
    return
}

# MenuLabels --
#   The labels of a menu's entries (separators left out).
proc MenuLabels {m} {
    set result {}
    for {set i 0} {$i <= [$m index end]} {incr i} {
        if {[$m type $i] ne "separator"} {
            lappend result [$m entrycget $i -label]
        }
    }
    return $result
}

# TagClick --
#   Clicks the first character of a text widget's tag.
proc TagClick {t tag} {
    update
    $t see $tag.first
    update
    lassign [$t bbox $tag.first] x y w h
    incr x 2
    incr y [expr {$h / 2}]
    event generate $t <Motion> -x $x -y $y
    event generate $t <ButtonPress-1> -x $x -y $y
    event generate $t <ButtonRelease-1> -x $x -y $y
    update
    return
}

# ReadText --
#   A file's contents as text in an encoding.
proc ReadText {path {encoding utf-8}} {
    set f [open $path]
    fconfigure $f -encoding $encoding
    set data [read $f]
    close $f
    return $data
}
