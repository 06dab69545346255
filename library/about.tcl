# The About box of the Help menu: the program's icon, name, version and
# maintainers, and the files it works with.

namespace eval ::vost::about {
    namespace export show
}

# vost::about::show --
#   Opens the About box (or brings it forward).
# Arguments:
#   none
# Results:
#   The box's path name.
proc ::vost::about::show {} {
    global vost
    set w .about
    if {[winfo exists $w]} {
        wm deiconify $w
        raise $w
        return $w
    }
    toplevel $w -class VostDialog
    wm withdraw $w
    wm title $w "About Vost"
    wm resizable $w 0 0
    if {[winfo ismapped .]} {
        vost::dialog::transient $w .
    }
    set version [expr {[info exists vost(version)] ? $vost(version) : "?"}]
    set author [expr {[info exists vost(author)] ? $vost(author) : ""}]
    ttk::frame $w.m -padding {24 20 24 10} -style Panel.TFrame
    label $w.m.icon -background [vost::theme::color panel] -foreground [vost::theme::color accent]
    if {[catch {$w.m.icon configure -bitmap [vost::theme::bitmap vost_icon]}]} {
        $w.m.icon configure -text "\U0001f4c5"
    }
    ttk::label $w.m.name -text "Vost $version" -style Title.TLabel
    ttk::label $w.m.what -style Panel.TLabel -justify left -wraplength 360 \
        -text "A calendar for notices and appointments that repeat, with todo items, alarms, listings, printing, and calendars shared by including them."
    ttk::label $w.m.authorL -text "Maintained by" -style Section.TLabel
    ttk::label $w.m.author -text $author -style Panel.TLabel -wraplength 360 -justify left
    set files {}
    if {[info exists vost(calendar)]} {
        lappend files "Calendar: [file nativename $vost(calendar)]"
    }
    if {[info exists vost(library)]} {
        lappend files "Library: [file nativename $vost(library)]"
    }
    lappend files "Tcl [info patchlevel], Tk [package provide Tk]"
    ttk::label $w.m.files -text [join $files \n] -style Small.TLabel -justify left \
        -background [vost::theme::color panel]
    grid $w.m.icon -row 0 -column 0 -rowspan 2 -sticky n -padx {0 18}
    grid $w.m.name -row 0 -column 1 -sticky w
    grid $w.m.what -row 1 -column 1 -sticky w -pady {6 0}
    grid $w.m.authorL -row 2 -column 1 -sticky w -pady {14 2}
    grid $w.m.author -row 3 -column 1 -sticky w
    grid $w.m.files -row 4 -column 1 -sticky w -pady {14 0}
    ttk::frame $w.b -padding {24 10 24 16}
    ttk::button $w.b.ok -text Close -style Accent.TButton -command [list destroy $w]
    pack $w.b.ok -side right
    pack $w.m -side top -fill both -expand 1
    pack $w.b -side top -fill x
    bind $w <Return> [list destroy $w]
    bind $w <Escape> [list destroy $w]
    vost::dialog::Place $w
    wm deiconify $w
    return $w
}
