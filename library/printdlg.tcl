# The print dialog: which days (a day, its week, its month, or a range),
# the paper and its orientation, and where the document goes (the printer
# command of the calendar option PrintCmd, a PostScript file or a PDF file);
# its Preview shows the printout first.

namespace eval ::vost::printdlg {
    namespace export open run

    # Priv --
    #   kind        day, week, month or range
    #   from, to    the texts of the date fields
    #   paper       letter or a4: the preference PrintPaper or the
    #               locale's paper until the user picks one here
    #   paperPicked 1 once the user picked the paper in the dialog
    #   orient      landscape or portrait
    #   dest        printer, ps or pdf
    #   file        the file name for ps and pdf
    #   cmd         the text of the printer command field
    #   error       the message shown in the dialog
    #   lastJob     status and message of the last printer command ended
    variable Priv
    array set Priv {
        kind month
        from {}
        to {}
        paper letter
        paperPicked 0
        orient landscape
        dest printer
        file {}
        cmd {}
        error {}
        lastJob {}
    }
}

# vost::printdlg::field --
#   The print dialog's fields, for tests and scripts: reads one, or sets it as
#   typing into it would. The fields: kind from to paper orient dest cmd file error.
# Arguments:
#   name    the field
#   args    a new value, to set it
# Results:
#   The field's value.
proc ::vost::printdlg::field {name args} {
    return [vost::dialog::Field ::vost::printdlg::Priv {kind from to paper orient dest cmd file error} $name {*}$args]
}

# vost::printdlg::waitForJob --
#   Waits until the printer command started last has ended.
# Arguments:
#   none
# Results:
#   Its status and message.
proc ::vost::printdlg::waitForJob {} {
    variable Priv
    vwait ::vost::printdlg::Priv(lastJob)
    return $Priv(lastJob)
}

# vost::printdlg::open --
#   Opens the print dialog (or brings it forward).
# Arguments:
#   kind    day, week, month or range; "" keeps the last choice
#   from    the first day; the selected day by default
#   to      the last day of a range
# Results:
#   The dialog's path name.
proc ::vost::printdlg::open {{kind {}} {from {}} {to {}}} {
    variable Priv
    if {[vost::files::calendar] eq ""} {
        vost::current::status "Nothing to print: no calendar is open." error
        return ""
    }
    if {$kind ne ""} {
        set Priv(kind) $kind
    }
    if {$from eq ""} {
        set from [vost::current::date]
    }
    if {$to eq ""} {
        set to [expr {min($from + 6, [::date last])}]
    }
    set Priv(from) [vost::fmt::date $from short]
    set Priv(to) [vost::fmt::date $to short]
    set Priv(cmd) [vost::files::option PrintCmd lpr]
    if {!$Priv(paperPicked)} {
        set Priv(paper) [vost::print::defaultPaper [vost::prefs::get PrintPaper]]
    }
    set Priv(error) ""
    if {$Priv(file) eq ""} {
        set Priv(file) [file join [pwd] calendar.ps]
    }
    set w .printDialog
    if {![winfo exists $w]} {
        Make $w
    }
    Update
    wm deiconify $w
    raise $w
    return $w
}

# vost::printdlg::Make --
#   Builds the dialog.
# Arguments:
#   w   its path name
# Results:
#   None.
proc ::vost::printdlg::Make {w} {
    toplevel $w -class VostDialog
    wm withdraw $w
    wm title $w "Print"
    wm resizable $w 0 0
    if {[winfo ismapped .]} {
        vost::dialog::transient $w .
    }
    set f $w.m
    ttk::frame $f -padding {18 14 18 6} -style Panel.TFrame
    set v ::vost::printdlg::Priv

    ttk::label $f.whatL -text "Print" -style Section.TLabel
    ttk::frame $f.what -style Panel.TFrame
    foreach {value label} {day Day week Week month Month range Range} {
        ttk::radiobutton $f.what.$value -text $label -value $value \
            -variable ${v}(kind) -style Panel.TRadiobutton -command ::vost::printdlg::Update
        pack $f.what.$value -side left -padx {0 12}
    }
    ttk::label $f.fromL -text "Day" -style Panel.TLabel
    ttk::entry $f.from -textvariable ${v}(from) -width 20
    ttk::label $f.toL -text "To" -style Panel.TLabel
    ttk::entry $f.to -textvariable ${v}(to) -width 20

    ttk::label $f.paperL -text "Paper" -style Section.TLabel
    ttk::frame $f.paper -style Panel.TFrame
    foreach {value label} {letter "US Letter" a4 A4} {
        ttk::radiobutton $f.paper.$value -text $label -value $value \
            -variable ${v}(paper) -style Panel.TRadiobutton \
            -command [list set ${v}(paperPicked) 1]
        pack $f.paper.$value -side left -padx {0 12}
    }
    ttk::frame $f.orient -style Panel.TFrame
    foreach {value label} {landscape Landscape portrait Portrait} {
        ttk::radiobutton $f.orient.$value -text $label -value $value \
            -variable ${v}(orient) -style Panel.TRadiobutton
        pack $f.orient.$value -side left -padx {0 12}
    }

    ttk::label $f.destL -text "Send to" -style Section.TLabel
    ttk::frame $f.dest -style Panel.TFrame
    foreach {value label} {printer Printer ps "PostScript File" pdf "PDF File"} {
        ttk::radiobutton $f.dest.$value -text $label -value $value \
            -variable ${v}(dest) -style Panel.TRadiobutton -command ::vost::printdlg::Update
        pack $f.dest.$value -side left -padx {0 12}
    }
    ttk::label $f.cmdL -text "Command" -style Panel.TLabel
    ttk::entry $f.cmd -textvariable ${v}(cmd) -width 36
    ttk::label $f.fileL -text "File" -style Panel.TLabel
    ttk::frame $f.fileF -style Panel.TFrame
    ttk::entry $f.fileF.e -textvariable ${v}(file) -width 28
    ttk::button $f.fileF.browse -text "Browse..." -command ::vost::printdlg::Browse
    pack $f.fileF.e -side left -fill x -expand 1
    pack $f.fileF.browse -side left -padx {6 0}
    ttk::label $f.err -textvariable ${v}(error) -style Panel.TLabel \
        -foreground [vost::theme::color error] -wraplength 380 -justify left

    grid $f.whatL - -sticky w -pady {0 4}
    grid $f.what - -sticky w
    grid $f.fromL $f.from -sticky w -pady {8 2}
    grid $f.toL $f.to -sticky w -pady 2
    grid $f.paperL - -sticky w -pady {12 4}
    grid $f.paper - -sticky w
    grid $f.orient - -sticky w -pady {4 0}
    grid $f.destL - -sticky w -pady {12 4}
    grid $f.dest - -sticky w
    grid $f.cmdL $f.cmd -sticky w -pady {8 2}
    grid $f.fileL $f.fileF -sticky we -pady {8 2}
    grid $f.err - -sticky w -pady {8 0}
    grid configure $f.fromL $f.toL $f.cmdL $f.fileL -padx {0 10}

    ttk::frame $w.b -padding {18 10 18 14}
    ttk::button $w.b.cancel -text Cancel -command [list wm withdraw $w]
    ttk::button $w.b.print -text Print -style Accent.TButton -command ::vost::printdlg::run
    ttk::button $w.b.preview -text Preview... -command ::vost::printdlg::preview
    pack $w.b.print $w.b.cancel -side right -padx {8 0}
    pack $w.b.preview -side left
    pack $f -side top -fill both -expand 1
    pack $w.b -side top -fill x
    bind $w <Return> ::vost::printdlg::run
    bind $w <Escape> [list wm withdraw $w]
    wm protocol $w WM_DELETE_WINDOW [list wm withdraw $w]
    vost::dialog::Place $w
    return
}

# vost::printdlg::Update --
#   Shows the fields the choices need.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printdlg::Update {} {
    variable Priv
    set f .printDialog.m
    if {![winfo exists $f]} {
        return
    }
    if {$Priv(kind) eq "range"} {
        $f.fromL configure -text "From"
        grid $f.toL
        grid $f.to
    } else {
        $f.fromL configure -text [expr {$Priv(kind) eq "day" ? "Day" : "Of the day"}]
        grid remove $f.toL
        grid remove $f.to
    }
    set pdf [vost::print::pdfAvailable]
    $f.dest.pdf state [expr {$pdf ? "!disabled" : "disabled"}]
    if {!$pdf && $Priv(dest) eq "pdf"} {
        set Priv(dest) ps
    }
    if {$Priv(dest) eq "printer"} {
        grid $f.cmdL
        grid $f.cmd
        grid remove $f.fileL
        grid remove $f.fileF
    } else {
        grid remove $f.cmdL
        grid remove $f.cmd
        grid $f.fileL
        grid $f.fileF
        set ext [expr {$Priv(dest) eq "pdf" ? ".pdf" : ".ps"}]
        if {$Priv(file) ne "" && [file extension $Priv(file)] in {.ps .pdf ""}} {
            set Priv(file) "[file rootname $Priv(file)]$ext"
        }
    }
    return
}

# vost::printdlg::Browse --
#   Asks for the file to print to.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::printdlg::Browse {} {
    variable Priv
    if {$Priv(dest) eq "pdf"} {
        set types {{{PDF Files} {.pdf}} {{All Files} *}}
        set ext .pdf
    } else {
        set types {{{PostScript Files} {.ps}} {{All Files} *}}
        set ext .ps
    }
    set dir [file dirname $Priv(file)]
    set path [tk_getSaveFile -parent .printDialog -title "Print to File" \
        -initialdir $dir -initialfile [file tail $Priv(file)] \
        -defaultextension $ext -filetypes $types]
    if {$path ne ""} {
        set Priv(file) $path
    }
    return
}

# vost::printdlg::run --
#   The Print button: checks the choices, makes the document and sends it
#   where the dialog says. A problem keeps the dialog open with the reason.
# Arguments:
#   none
# Results:
#   1 when the document was written or handed to the printer command,
#   0 when not.
# Side effects:
#   A printer command other than the calendar's becomes its option
#   PrintCmd once it has been started, never before: a command that
#   cannot run leaves the calendar as it was.
proc ::vost::printdlg::run {} {
    variable Priv
    set Priv(error) ""
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        set Priv(error) "No calendar is open."
        return 0
    }
    if {![Days from to]} {
        return 0
    }
    if {[catch {Document $cal $from $to 0} ps]} {
        set Priv(error) "Could not make the printout: $ps"
        return 0
    }
    switch -- $Priv(dest) {
        printer {
            if {[catch {vost::print::printerCommand $Priv(cmd)} msg]} {
                set Priv(error) "[string toupper [string index $msg 0]][string range $msg 1 end]."
                return 0
            }
            if {[catch {vost::print::toPrinter $ps $Priv(cmd) ::vost::printdlg::Printed} msg]} {
                set Priv(error) "[string toupper [string index $msg 0]][string range $msg 1 end]."
                return 0
            }
            vost::current::status "Sent to the printer ([lindex $Priv(cmd) 0])..."
            # Only a command that could be started is kept with the calendar.
            if {$Priv(cmd) ne [vost::files::option PrintCmd lpr]} {
                set why [vost::files::setOption PrintCmd $Priv(cmd)]
                if {$why ne ""} {
                    vost::current::status "Sent to the printer ([lindex $Priv(cmd) 0]); the printer command was not kept: $why" error
                }
            }
        }
        ps - pdf {
            if {[string trim $Priv(file)] eq ""} {
                set Priv(error) "Choose a file to print to."
                return 0
            }
            set path [file normalize [string trim $Priv(file)]]
            if {$Priv(dest) eq "pdf"} {
                set code [catch {vost::print::toPdf $ps $path $Priv(paper)} msg]
            } else {
                set code [catch {vost::print::toFile $ps $path} msg]
            }
            if {$code} {
                set Priv(error) "Could not print: $msg"
                vost::current::status "Could not print: $msg" error
                return 0
            }
            vost::current::status "Printed to [file nativename $path]."
        }
    }
    wm withdraw .printDialog
    return 1
}

# vost::printdlg::Days --
#   The days the dialog's fields name; a field that holds no date, or a
#   range of more than a year, is reported in the dialog.
# Arguments:
#   fromName, toName    variables in the caller for the first and the last
#                       day
# Results:
#   1 when the fields are valid, else 0.
proc ::vost::printdlg::Days {fromName toName} {
    variable Priv
    upvar 1 $fromName from $toName to
    set from [vost::fmt::parseDate $Priv(from)]
    if {$from eq ""} {
        set Priv(error) "\"$Priv(from)\" is no date."
        return 0
    }
    set to $from
    if {$Priv(kind) eq "range"} {
        set to [vost::fmt::parseDate $Priv(to)]
        if {$to eq ""} {
            set Priv(error) "\"$Priv(to)\" is no date."
            return 0
        }
        if {abs($to - $from) > 366} {
            set Priv(error) "Choose a range of at most a year."
            return 0
        }
    }
    return 1
}

# vost::printdlg::Document --
#   The printout the dialog's choices describe.
# Arguments:
#   cal         the calendar
#   from, to    its days
#   upright     1 for the preview (landscape pages unturned), 0 to print
# Results:
#   The document; an error when it cannot be made.
proc ::vost::printdlg::Document {cal from to upright} {
    variable Priv
    set opts [dict create paper $Priv(paper) orient $Priv(orient) \
        mondayFirst [vost::fmt::mondayFirst] ampm [vost::fmt::useAmPm] \
        name [vost::files::displayName [$cal main]] upright $upright]
    return [vost::print::document $cal $Priv(kind) $from $to $opts]
}

# vost::printdlg::preview --
#   The Preview button: shows the printout the dialog describes in the
#   preview window, whose Print button prints it as the dialog's Print
#   does. A problem is shown in the dialog.
# Arguments:
#   none
# Results:
#   1 when the preview opened, else 0.
proc ::vost::printdlg::preview {} {
    variable Priv
    set Priv(error) ""
    set cal [vost::files::calendar]
    if {$cal eq ""} {
        set Priv(error) "No calendar is open."
        return 0
    }
    if {![vost::printpreview::available]} {
        set Priv(error) "No preview: Ghostscript (gs) is not installed. Print works without it."
        return 0
    }
    if {![Days from to]} {
        return 0
    }
    if {[catch {Document $cal $from $to 1} ps]} {
        set Priv(error) "Could not make the printout: $ps"
        return 0
    }
    lassign [vost::print::PaperSize $Priv(paper)] pw ph
    if {$Priv(orient) ne "portrait"} {
        lassign [list $ph $pw] pw ph
    }
    set count [regexp -all -line {^%%Page: } $ps]
    if {[catch {vost::printpreview::show $ps $pw $ph $count ::vost::printdlg::run} msg]} {
        set Priv(error) "No preview: $msg."
        return 0
    }
    return 1
}

# vost::printdlg::Printed --
#   The end of a printer command.
# Arguments:
#   status  ok or error
#   msg     the command's output, or why it failed
# Results:
#   None.
proc ::vost::printdlg::Printed {status msg} {
    variable Priv
    set Priv(lastJob) [list $status $msg]
    if {$status eq "ok"} {
        vost::current::status "Printed."
    } else {
        vost::current::status "Could not print: $msg" error
        vost::dialog::message . "Could not print" "The printer command failed." $msg error
    }
    return
}
