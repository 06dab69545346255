# The names under which earlier versions offered the user's Tcl file its
# hooks and the main window; each passes its arguments on to the command
# under ::vost that does the work.

namespace eval ::hooks {}
namespace eval ::mainwin {}

# hooks::add, hooks::remove --
#   See vost::hooks::add and vost::hooks::remove.
proc ::hooks::add {event cmd} {
    tailcall ::vost::hooks::add $event $cmd
}
proc ::hooks::remove {event cmd} {
    tailcall ::vost::hooks::remove $event $cmd
}

# mainwin::setDate, mainwin::status, mainwin::menu --
#   See the commands of the same names under vost::mainwin.
proc ::mainwin::setDate {d} {
    tailcall ::vost::mainwin::setDate $d
}
proc ::mainwin::status {text {kind info}} {
    tailcall ::vost::mainwin::status $text $kind
}
proc ::mainwin::menu {name {label {}}} {
    tailcall ::vost::mainwin::menu $name $label
}
