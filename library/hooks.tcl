# The user's own Tcl code: a file loaded at start-up (~/.vost.tcl, on
# Windows ~/vost.tcl), and the hooks through which such code hears of what
# the calendar does. An error in the file is reported and the calendar
# starts all the same; an error in a hook is reported and the others still
# run.
#
# Hooks, each called at global level with its arguments appended:
#   started                 the windows are open and the calendar is read
#   item-created ITEM       an item was added to a calendar (new, pasted or
#                           restored by undo)
#   item-changed ITEM       an item's text or another property changed
#   item-deleted ITEM       an item was deleted, removed or hidden
#   dayview-drawn PATH DAY  the day view PATH has drawn the day DAY
#   alarm ITEM DAY MINUTES  a reminder came up for ITEM on DAY, MINUTES
#                           before its start ("" for a snoozed one)

namespace eval ::vost::hooks {
    namespace export add remove run userFile loadUserFile

    # Priv --
    #   hooks       dict: event -> list of command prefixes
    #   events      the events there are
    #   loadError   the message of a failed user file, or ""
    #   started     1 once vost::hooks::start has run
    variable Priv
    array set Priv {
        hooks {}
        loadError {}
        started 0
    }
    set Priv(events) {started item-created item-changed item-deleted
                      dayview-drawn alarm}
}

# vost::hooks::add --
#   Adds a command to a hook.
# Arguments:
#   event   one of the events above
#   cmd     a command prefix; the event's arguments are appended
# Results:
#   None. An error for an unknown event.
proc ::vost::hooks::add {event cmd} {
    variable Priv
    if {$event ni $Priv(events)} {
        return -code error "unknown hook \"$event\": must be one of [join $Priv(events) {, }]"
    }
    dict lappend Priv(hooks) $event $cmd
    return
}

# vost::hooks::remove --
#   Removes a command from a hook (the first one equal to it).
# Arguments:
#   event   the event
#   cmd     the command prefix as it was added
# Results:
#   None.
proc ::vost::hooks::remove {event cmd} {
    variable Priv
    if {![dict exists $Priv(hooks) $event]} {
        return
    }
    set list [dict get $Priv(hooks) $event]
    set i [lsearch -exact $list $cmd]
    if {$i >= 0} {
        dict set Priv(hooks) $event [lreplace $list $i $i]
    }
    return
}

# vost::hooks::run --
#   Calls the commands of a hook. An error in one is reported on standard
#   error and the status line, and the others still run.
# Arguments:
#   event   the event
#   args    its arguments
# Results:
#   None.
proc ::vost::hooks::run {event args} {
    variable Priv
    if {![dict exists $Priv(hooks) $event]} {
        return
    }
    foreach cmd [dict get $Priv(hooks) $event] {
        if {[catch {uplevel #0 $cmd $args} msg]} {
            puts stderr "vost: error in the $event hook \"$cmd\": $msg"
            catch {vost::current::status "Error in your $event hook: $msg" error}
        }
    }
    return
}

# vost::hooks::userFile --
#   The user's file of Tcl code: vost/vost.tcl in the user's configuration
#   directory ($XDG_CONFIG_HOME, by default ~/.config) when it exists, else
#   the older ~/.vost.tcl (on Windows ~/vost.tcl) when that exists, so that
#   nobody's file is lost; the first when neither exists, as the place to
#   make one.
# Arguments:
#   none
# Results:
#   Its name.
proc ::vost::hooks::userFile {} {
    set name [expr {$::tcl_platform(platform) eq "windows" ? "vost.tcl" : ".vost.tcl"}]
    if {[catch {file normalize [file join ~ $name]} old]} {
        # No home directory to expand "~" to.
        set old [file join [pwd] $name]
    }
    if {$::tcl_platform(platform) eq "windows"} {
        return $old
    }
    set new [file join [vost::hooks::configDir] vost.tcl]
    if {![file exists $new] && [file exists $old]} {
        return $old
    }
    return $new
}

# vost::hooks::configDir --
#   The program's folder in the user's configuration directory.
# Arguments:
#   none
# Results:
#   $XDG_CONFIG_HOME/vost, or ~/.config/vost when the variable is unset,
#   empty or not an absolute path.
proc ::vost::hooks::configDir {} {
    global env
    if {[info exists env(XDG_CONFIG_HOME)] &&
        [file pathtype $env(XDG_CONFIG_HOME)] eq "absolute"} {
        return [file join $env(XDG_CONFIG_HOME) vost]
    }
    if {[catch {file normalize ~/.config} base]} {
        set base [file join [pwd] .config]
    }
    return [file join $base vost]
}

# vost::hooks::loadUserFile --
#   Loads the user's file of Tcl code, when there is one, at global level.
# Arguments:
#   path    the file; the user's file by default
# Results:
#   "" when the file was loaded or there is none, else the error message
#   (also printed on standard error; vost::hooks::start shows it in a window).
proc ::vost::hooks::loadUserFile {{path {}}} {
    variable Priv
    if {$path eq ""} {
        set path [userFile]
    }
    set Priv(loadError) ""
    if {[catch {file exists $path} exists] || !$exists} {
        return ""
    }
    if {[catch {uplevel #0 [list source $path]} msg]} {
        set Priv(loadError) [list $path $msg $::errorInfo]
        puts stderr "vost: error in [file nativename $path]: $msg"
        puts stderr $::errorInfo
        return $msg
    }
    return ""
}

# vost::hooks::start --
#   Connects the hooks to the calendar's change notifications and the day
#   view, reports a failed user file, and runs the "started" hook. Called
#   once the windows are open.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::hooks::start {} {
    variable Priv
    if {!$Priv(started)} {
        set Priv(started) 1
        trigger on add [list ::vost::hooks::FromTrigger item-created]
        trigger on change [list ::vost::hooks::FromTrigger item-changed]
        trigger on text [list ::vost::hooks::FromTrigger item-changed]
        trigger on delete [list ::vost::hooks::FromTrigger item-deleted]
    }
    if {$Priv(loadError) ne ""} {
        ReportLoadError
    }
    run started
    return
}

# vost::hooks::FromTrigger --
#   Change listener: runs the hook of a change.
# Arguments:
#   hook    the hook
#   event   the change event
#   args    the item's handle
# Results:
#   None.
proc ::vost::hooks::FromTrigger {hook event args} {
    run $hook {*}$args
    return
}

# vost::hooks::ReportLoadError --
#   Shows why the user's file failed, in a window of its own that does not
#   hold up the calendar.
# Arguments:
#   none
# Results:
#   The window's path.
proc ::vost::hooks::ReportLoadError {} {
    variable Priv
    lassign $Priv(loadError) path msg trace
    set name [file nativename $path]
    catch {vost::current::status "Error in $name: $msg" error}
    set w .userFileError
    destroy $w
    toplevel $w -class VostDialog
    wm title $w "Error in your Tcl file"
    ttk::frame $w.m -padding {18 14 18 8} -style Panel.TFrame
    ttk::label $w.m.msg -style Panel.TLabel -font VostBold -wraplength 520 \
        -justify left -text "Your file $name could not be loaded: $msg"
    ttk::label $w.m.detail -style Panel.TLabel -wraplength 520 -justify left \
        -text "The calendar works without it. Fix the file and start the program again."
    text $w.m.trace -height 10 -width 72 -wrap none -font TkFixedFont
    $w.m.trace insert end $trace
    $w.m.trace configure -state disabled
    pack $w.m.msg -anchor w
    pack $w.m.detail -anchor w -pady {6 8}
    pack $w.m.trace -fill both -expand 1
    ttk::frame $w.b -padding {18 8 18 14}
    ttk::button $w.b.ok -text Close -style Accent.TButton -command [list destroy $w]
    pack $w.b.ok -side right
    pack $w.m -fill both -expand 1
    pack $w.b -fill x
    bind $w <Escape> [list destroy $w]
    return $w
}

# vost::hooks::loadError --
#   Why the user's file failed.
# Arguments:
#   none
# Results:
#   A list of file, message and error trace; {} when it did not fail.
proc ::vost::hooks::loadError {} {
    variable Priv
    return $Priv(loadError)
}
