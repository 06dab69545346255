# The print preview: a printout's pages rendered by Ghostscript to PNG
# images and shown in a window, a page at a time, fitted to the window or
# at their printed size, with Print and Close. Ghostscript runs in the
# background with an argument list, never through a shell, and its files
# live in a directory of their own that goes when the preview closes.

namespace eval ::vost::printpreview {
    namespace export available show close shown

    # Priv --
    #   doc         the document shown (PostScript, pages upright)
    #   page        width and height of its pages in points, as read
    #   count       its number of pages
    #   current     the page shown, from 1
    #   zoom        fit (the whole page in the window) or actual (its
    #               printed size on the screen)
    #   dir         the directory of the rendered files, "" when none
    #   chan        the running Ghostscript, "" when none
    #   res         the resolution (dots per inch) of the images there are
    #   want        the resolution the next rendering is to have
    #   state       idle, rendering, shown or error
    #   message     what the window says under its page (while rendering,
    #               or what went wrong)
    #   printCmd    the command prefix of the Print button
    #   output      Ghostscript's messages so far
    #   resize      the pending re-rendering after a change of size
    variable Priv
    array set Priv {
        doc {}
        page {612 792}
        count 0
        current 1
        zoom fit
        dir {}
        chan {}
        res 0
        want 0
        state idle
        message {}
        printCmd {}
        output {}
        resize {}
    }
}

# vost::printpreview::available --
#   Whether previews can be shown.
# Arguments:
#   none
# Results:
#   1 when Ghostscript (gs) is installed, else 0.
proc ::vost::printpreview::available {} {
    return [expr {[auto_execok gs] ne ""}]
}

# vost::printpreview::show --
#   Opens the preview of a document (or shows another in the open one).
# Arguments:
#   doc         the document, made with the option upright 1
#   width       the width of its pages as read, in points
#   height      their height
#   count       the number of pages
#   printCmd    the command prefix of the Print button; it returns 1 when
#               the printout went out (the preview then closes)
# Results:
#   The window's path name. An error when Ghostscript is not installed.
proc ::vost::printpreview::show {doc width height count printCmd} {
    variable Priv
    if {![available]} {
        return -code error "Ghostscript (gs) is not installed, so no preview can be shown; printing works without it"
    }
    Stop
    Clean
    array set Priv [list doc $doc page [list $width $height] count [expr {max(1, $count)}] \
        current 1 printCmd $printCmd res 0 state idle message ""]
    set w .printPreview
    if {![winfo exists $w]} {
        Make $w
    }
    # Nothing of an earlier document stays in sight.
    $w.view.c delete all
    NewImage
    wm deiconify $w
    raise $w
    update idletasks
    Render
    return $w
}

# vost::printpreview::Make --
#   Builds the window.
# Arguments:
#   w   its path name
# Results:
#   None.
proc ::vost::printpreview::Make {w} {
    variable Priv
    toplevel $w -class VostDialog
    wm withdraw $w
    wm title $w "Print Preview"
    if {[winfo exists .printDialog]} {
        vost::dialog::transient $w .printDialog
    }
    set v ::vost::printpreview::Priv
    ttk::frame $w.bar -padding {10 8 10 6}
    ttk::button $w.bar.prev -text "\u25c0 Previous" -command {::vost::printpreview::go -1}
    ttk::label $w.bar.page -width 14 -anchor center
    ttk::button $w.bar.next -text "Next \u25b6" -command {::vost::printpreview::go 1}
    ttk::radiobutton $w.bar.fit -text "Fit to Window" -value fit -variable ${v}(zoom) \
        -command ::vost::printpreview::Render
    ttk::radiobutton $w.bar.actual -text "Actual Size" -value actual -variable ${v}(zoom) \
        -command ::vost::printpreview::Render
    pack $w.bar.prev $w.bar.page $w.bar.next -side left -padx {0 6}
    pack $w.bar.actual $w.bar.fit -side right -padx {8 0}

    ttk::frame $w.view
    canvas $w.view.c -background #8a8d91 -highlightthickness 0 \
        -width [vost::theme::px 720] -height [vost::theme::px 560] \
        -xscrollcommand [list $w.view.x set] -yscrollcommand [list $w.view.y set]
    ttk::scrollbar $w.view.x -orient horizontal -command [list $w.view.c xview]
    ttk::scrollbar $w.view.y -orient vertical -command [list $w.view.c yview]
    grid $w.view.c $w.view.y -sticky nsew
    grid $w.view.x -sticky ew
    grid rowconfigure $w.view 0 -weight 1
    grid columnconfigure $w.view 0 -weight 1

    ttk::frame $w.b -padding {10 8 10 10}
    ttk::label $w.b.msg -textvariable ${v}(message) -anchor w
    ttk::button $w.b.close -text Close -command ::vost::printpreview::close
    ttk::button $w.b.print -text Print -style Accent.TButton -command ::vost::printpreview::Print
    pack $w.b.print $w.b.close -side right -padx {8 0}
    pack $w.b.msg -side left -fill x -expand 1
    pack $w.bar -side top -fill x
    pack $w.b -side bottom -fill x
    pack $w.view -side top -fill both -expand 1

    NewImage
    bind $w <Prior> {::vost::printpreview::go -1}
    bind $w <Next> {::vost::printpreview::go 1}
    bind $w <Left> {::vost::printpreview::go -1}
    bind $w <Right> {::vost::printpreview::go 1}
    bind $w <Home> {::vost::printpreview::go [expr {1 - $::vost::printpreview::Priv(current)}]}
    bind $w <End> {::vost::printpreview::go [expr {$::vost::printpreview::Priv(count) - $::vost::printpreview::Priv(current)}]}
    bind $w <Control-p> ::vost::printpreview::Print
    bind $w <Escape> ::vost::printpreview::close
    bind $w.view.c <Configure> ::vost::printpreview::Resized
    wm protocol $w WM_DELETE_WINDOW ::vost::printpreview::close
    wm geometry $w [vost::theme::px 760]x[vost::theme::px 680]
    vost::dialog::Place $w
    return
}

# vost::printpreview::close --
#   Closes the preview: stops Ghostscript and removes its files.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printpreview::close {} {
    variable Priv
    Stop
    Clean
    set Priv(state) idle
    if {[winfo exists .printPreview]} {
        wm withdraw .printPreview
    }
    catch {.printPreview.view.c delete all}
    NewImage
    return
}

# vost::printpreview::go --
#   Shows another page.
# Arguments:
#   step    -1 for the page before, 1 for the one after
# Results:
#   None.
proc ::vost::printpreview::go {step} {
    variable Priv
    set n [expr {$Priv(current) + $step}]
    if {$n < 1 || $n > $Priv(count)} {
        return
    }
    set Priv(current) $n
    Display
    return
}

# vost::printpreview::shown --
#   What the preview shows, for tests: the page, the page count, the
#   image's width and height in pixels and the resolution it was rendered
#   at.
# Arguments:
#   none
# Results:
#   A dict with the keys current, count, width, height, res, state,
#   message and dir.
proc ::vost::printpreview::shown {} {
    variable Priv
    set iw 0
    set ih 0
    catch {
        set iw [image width ::vost::printpreview::img]
        set ih [image height ::vost::printpreview::img]
    }
    return [dict create current $Priv(current) count $Priv(count) width $iw height $ih \
        res $Priv(res) state $Priv(state) message $Priv(message) dir $Priv(dir)]
}

# vost::printpreview::Resolution --
#   The resolution at which the pages are to be rendered: for fit, that at
#   which a whole page fills the window's view; for actual, the screen's.
# Arguments:
#   none
# Results:
#   Dots per inch, a whole number from 10 to 600.
proc ::vost::printpreview::Resolution {} {
    variable Priv
    set screen [expr {[tk scaling] * 72}]
    if {$Priv(zoom) eq "actual"} {
        return [expr {max(10, min(600, round($screen)))}]
    }
    set c .printPreview.view.c
    set cw [winfo width $c]
    set ch [winfo height $c]
    if {$cw < 50 || $ch < 50} {
        set cw [winfo reqwidth $c]
        set ch [winfo reqheight $c]
    }
    lassign $Priv(page) pw ph
    set margin [vost::theme::px 30]
    set dpi [expr {min(($cw - $margin) * 72.0 / $pw, ($ch - $margin) * 72.0 / $ph)}]
    return [expr {max(10, min(600, int($dpi)))}]
}

# vost::printpreview::Render --
#   Starts Ghostscript on the document at the resolution the window needs,
#   unless its images already have it.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printpreview::Render {} {
    variable Priv
    if {$Priv(doc) eq "" || ![winfo exists .printPreview]} {
        return
    }
    set res [Resolution]
    if {$res == $Priv(res) && $Priv(state) eq "shown"} {
        Display
        return
    }
    if {$Priv(chan) ne "" && $res == $Priv(want)} {
        return
    }
    Stop
    if {$Priv(dir) eq "" || ![file isdirectory $Priv(dir)]} {
        if {[catch {MakeDir} msg]} {
            Failed "Could not make the preview: $msg"
            return
        }
    }
    foreach f [glob -nocomplain -directory $Priv(dir) page-*.png] {
        catch {file delete $f}
    }
    set ps [file join $Priv(dir) preview.ps]
    if {![file exists $ps]} {
        set f [::open $ps {WRONLY CREAT TRUNC} 0600]
        fconfigure $f -translation binary
        puts -nonewline $f $Priv(doc)
        ::close $f
    }
    lassign $Priv(page) pw ph
    set cmd [list {*}[auto_execok gs] -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r$res \
        -dDEVICEWIDTHPOINTS=[expr {round($pw)}] -dDEVICEHEIGHTPOINTS=[expr {round($ph)}] \
        -dFIXEDMEDIA -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
        -sOutputFile=[file join $Priv(dir) page-%d.png] $ps]
    if {[catch {::open |[concat $cmd [list < /dev/null 2>@1]] r} chan]} {
        Failed "Could not start Ghostscript: $chan"
        return
    }
    fconfigure $chan -blocking 0
    set Priv(chan) $chan
    set Priv(want) $res
    set Priv(output) ""
    set Priv(state) rendering
    set Priv(message) "Rendering the preview..."
    fileevent $chan readable [list ::vost::printpreview::Output $chan]
    return
}

# vost::printpreview::Output --
#   Output or the end of Ghostscript.
# Arguments:
#   chan    its channel
# Results:
#   None.
proc ::vost::printpreview::Output {chan} {
    variable Priv
    append Priv(output) [read $chan]
    if {![eof $chan]} {
        return
    }
    fconfigure $chan -blocking 1
    set code [catch {::close $chan} msg]
    set Priv(chan) ""
    if {$code} {
        set why [string trim $Priv(output)]
        if {$why eq ""} {
            set why [string trim $msg]
        }
        Failed "Ghostscript could not render the printout: [lindex [split $why \n] 0]"
        return
    }
    set Priv(res) $Priv(want)
    set Priv(message) ""
    Display
    set Priv(state) shown
    return
}

# vost::printpreview::Display --
#   Shows the current page's image and the page number.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printpreview::Display {} {
    variable Priv
    set w .printPreview
    if {![winfo exists $w]} {
        return
    }
    $w.bar.page configure -text "Page $Priv(current) of $Priv(count)"
    $w.bar.prev state [expr {$Priv(current) > 1 ? "!disabled" : "disabled"}]
    $w.bar.next state [expr {$Priv(current) < $Priv(count) ? "!disabled" : "disabled"}]
    set c $w.view.c
    $c delete all
    set file [file join $Priv(dir) page-$Priv(current).png]
    if {$Priv(dir) eq "" || ![file exists $file]} {
        return
    }
    ::vost::printpreview::img blank
    if {[catch {::vost::printpreview::img read $file -shrink} msg]} {
        set Priv(message) "Could not show the page: $msg"
        return
    }
    set iw [image width ::vost::printpreview::img]
    set ih [image height ::vost::printpreview::img]
    set cw [winfo width $c]
    set ch [winfo height $c]
    set m [vost::theme::px 12]
    set sh [vost::theme::px 3]
    set x [expr {max($m, ($cw - $iw) / 2)}]
    set y [expr {max($m, ($ch - $ih) / 2)}]
    $c create rectangle [expr {$x + $sh}] [expr {$y + $sh}] [expr {$x + $iw + $sh}] [expr {$y + $ih + $sh}] \
        -fill #5f6266 -outline ""
    $c create image $x $y -anchor nw -image ::vost::printpreview::img -tags page
    $c configure -scrollregion [list 0 0 [expr {max($cw, $x + $iw + $m)}] [expr {max($ch, $y + $ih + $m)}]]
    return
}

# vost::printpreview::Resized --
#   The view changed its size: a fitted page is rendered anew once the
#   size has settled.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printpreview::Resized {} {
    variable Priv
    after cancel $Priv(resize)
    if {$Priv(zoom) eq "fit" && $Priv(state) in {shown rendering}} {
        set Priv(resize) [after 250 ::vost::printpreview::Render]
    } elseif {$Priv(state) eq "shown"} {
        Display
    }
    return
}

# vost::printpreview::Print --
#   The Print button.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printpreview::Print {} {
    variable Priv
    if {$Priv(printCmd) ne "" && [uplevel #0 $Priv(printCmd)]} {
        close
    }
    return
}

# vost::printpreview::Failed --
#   Ends a rendering that went wrong.
# Arguments:
#   msg     what went wrong
# Results:
#   None.
proc ::vost::printpreview::Failed {msg} {
    variable Priv
    set Priv(message) $msg
    catch {.printPreview.view.c delete all}
    NewImage
    set Priv(state) error
    return
}

# vost::printpreview::Stop --
#   Ends a running Ghostscript.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printpreview::Stop {} {
    variable Priv
    after cancel $Priv(resize)
    if {$Priv(chan) ne ""} {
        set chan $Priv(chan)
        set Priv(chan) ""
        catch {exec kill {*}[pid $chan]}
        catch {fconfigure $chan -blocking 1}
        catch {::close $chan}
        set Priv(state) idle
    }
    return
}

# vost::printpreview::MakeDir --
#   Makes the private directory of the rendered files.
# Arguments:
#   none
# Results:
#   None; Priv(dir) names it. An error when none can be made.
proc ::vost::printpreview::MakeDir {} {
    variable Priv
    global env
    set base /tmp
    foreach name {TMPDIR TEMP TMP} {
        if {[info exists env($name)] && [file isdirectory $env($name)]} {
            set base $env($name)
            break
        }
    }
    for {set i 0} {$i < 20} {incr i} {
        set dir [file join $base "vost-preview-[pid]-[expr {int(rand() * 1e9)}]"]
        if {[file exists $dir]} {
            continue
        }
        file mkdir $dir
        catch {file attributes $dir -permissions 0700}
        set Priv(dir) $dir
        # Quitting with the preview open leaves nothing behind either.
        if {[lsearch -exact [trace info execution ::exit] {enter ::vost::printpreview::AtExit}] < 0} {
            trace add execution ::exit enter ::vost::printpreview::AtExit
        }
        return
    }
    return -code error "no directory for it can be made in $base"
}

# vost::printpreview::NewImage --
#   Makes the image of the page shown anew, empty and of no size.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printpreview::NewImage {} {
    catch {image delete ::vost::printpreview::img}
    image create photo ::vost::printpreview::img
    return
}

# vost::printpreview::AtExit --
#   Stops Ghostscript and removes the preview's files as the program ends.
# Arguments:
#   args    what the execution trace appends
# Results:
#   None.
proc ::vost::printpreview::AtExit {args} {
    catch {Stop}
    catch {Clean}
    return
}

# vost::printpreview::Clean --
#   Removes the rendered files and their directory.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printpreview::Clean {} {
    variable Priv
    if {$Priv(dir) ne ""} {
        catch {file delete -force $Priv(dir)}
        set Priv(dir) ""
    }
    set Priv(res) 0
    return
}
