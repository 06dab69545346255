# Start-up script of the calendar, built into the executable. It defines
# vost_init, which fills the settings array vost, finds the script library
# and starts it, and vost_tk_init, which does the same for the windows.
# The build fills in the words between "@" signs (the version, the
# library's folder below the prefix, the prefix built for).

proc vost_init {} {
    global vost env auto_path tcl_platform

    if {[package vcompare [info tclversion] 7.5] < 0} {
        puts stderr "Vost requires at least Tcl version 7.5"
        exit 1
    }

    # Tilde expansion in file names needs a home directory.
    if {![info exists env(HOME)]} {
        set env(HOME) /
    }

    set vost(author)       "the Vost calendar maintainers <vost-maintainers@users.invalid>"
    set vost(version)      @PROJECT_VERSION@
    set vost(mailer)       /usr/bin/Mail
    if {$tcl_platform(platform) eq "unix"} {
        # The library is installed below the same prefix as the executable
        # (PREFIX/bin/vost, PREFIX/@VOST_LIBDIR@), wherever that prefix is;
        # a program that is not installed (run from its build tree) looks in
        # the prefix it was built for.
        set prefix [file dirname [file dirname [info nameofexecutable]]]
        if {![file isdirectory [file join $prefix @VOST_LIBDIR@]]} {
            set prefix {@CMAKE_INSTALL_PREFIX@}
        }
        set vost(libparent) [file dirname [file join $prefix @VOST_LIBDIR@]]
        set vost(library)   [file join $prefix @VOST_LIBDIR@]
    } else {
        set vost(libparent) [file dirname [info nameofexecutable]]
        set vost(library)   $vost(libparent)
    }
    set vost(startdate)    [date today]
    set vost(iconic)       0
    set vost(prefs)        {}
    set vost(geometry)     {}
    set vost(iconposition) {}

    if {[info exists env(VOST_LIBRARY)]} {
        set vost(library) $env(VOST_LIBRARY)
    }

    if {[info exists env(CALENDAR)]} {
        set vost(calendar) $env(CALENDAR)
    } elseif {$tcl_platform(platform) eq "unix"} {
        set vost(calendar) [file nativename ~/.calendar]
    } else {
        set vost(calendar) [file nativename ~/vostendar.vtn]
    }

    set auto_path [concat [list $vost(library) [file join $vost(library) tcllib]] \
                       $auto_path]

    set have_tk [llength [info commands tk]]

    support_init
    if {$have_tk} {
        vost_tk_init
    }
    return
}

proc vost_tk_init {} {
    global vost tk_version tcl_interactive geometry

    # Keeps Tk's console window hidden when it is created.
    set tcl_interactive 0

    if {[package vcompare $tk_version 4.1] < 0} {
        puts stderr "Vost requires at least Tk version 4.1"
        exit 1
    }

    if {[info exists geometry]} {
        set vost(geometry) $geometry
    }

    tk_support_init
    return
}
