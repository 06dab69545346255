# The names under which earlier versions offered the user's Tcl file its
# hooks and the main window; each passes its arguments on to the command
# under ::vost that does the work.

namespace eval ::hooks {}
namespace eval ::mainwin {}

# hooks::add --
#   See vost::hooks::add.
# Arguments:
#   event   the hook
#   cmd     the command to add
# Results:
#   None.
proc ::hooks::add {event cmd} {
    tailcall ::vost::hooks::add $event $cmd
}

# hooks::remove --
#   See vost::hooks::remove.
# Arguments:
#   event   the hook
#   cmd     the command to take away
# Results:
#   None.
proc ::hooks::remove {event cmd} {
    tailcall ::vost::hooks::remove $event $cmd
}

# mainwin::setDate --
#   See vost::mainwin::setDate.
# Arguments:
#   d       a day number
# Results:
#   None.
proc ::mainwin::setDate {d} {
    tailcall ::vost::mainwin::setDate $d
}

# mainwin::status --
#   See vost::mainwin::status.
# Arguments:
#   text    the message
#   kind    info or error
# Results:
#   None.
proc ::mainwin::status {text {kind info}} {
    tailcall ::vost::mainwin::status $text $kind
}

# mainwin::menu --
#   See vost::mainwin::menu.
# Arguments:
#   name    the menu's name
#   label   its label
# Results:
#   The menu's path.
proc ::mainwin::menu {name {label {}}} {
    tailcall ::vost::mainwin::menu $name $label
}
