# Looks of the listing, help and reminder windows taken from Tk's option
# database, so that colours and fonts can be set as X resources (in
# ~/.Xdefaults, with xrdb, or with "option add" in the user's Tcl file).

namespace eval ::vost::xres {
    namespace export get font
}

# vost::xres::get --
#   A resource of a window, or a default when the database has none.
# Arguments:
#   w           the window whose name and class path the lookup follows
#   name        the resource name, such as dateForeground
#   default     the value when no resource is set
# Results:
#   The value.
proc ::vost::xres::get {w name default} {
    set class [string toupper [string index $name 0]][string range $name 1 end]
    set value ""
    catch {set value [option get $w $name $class]}
    if {$value eq ""} {
        return $default
    }
    return $value
}

# vost::xres::font --
#   A font resource of a window, checked: a description Tk cannot use is
#   ignored so that a mistyped resource never keeps a window from opening.
# Arguments:
#   w           the window
#   name        the resource name, such as headerFont
#   default     the font to use otherwise
# Results:
#   A font Tk accepts.
proc ::vost::xres::font {w name default} {
    set value [get $w $name ""]
    if {$value ne "" && ![catch {::font actual $value}]} {
        return $value
    }
    return $default
}

# vost::xres::color --
#   A colour resource of a window, checked like vost::xres::font.
# Arguments:
#   w           the window
#   name        the resource name, such as linkForeground
#   default     the colour to use otherwise
# Results:
#   A colour Tk accepts.
proc ::vost::xres::color {w name default} {
    set value [get $w $name ""]
    if {$value ne "" && ![catch {winfo rgb $w $value}]} {
        return $value
    }
    return $default
}
