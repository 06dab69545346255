# Printed calendars: a day, a week, a month or a range of days as pages of
# day boxes drawn by the PostScript prolog in vost(psheader), and their
# delivery to a PostScript file, a PDF file (through ps2pdf) or a printer
# command that reads the document on its standard input. Item texts only
# ever travel inside the document: they are written as escaped PostScript
# strings and never reach a command line.

namespace eval ::vost::print {
    namespace export document psString toFile toPdf toPrinter printerCommand

    # Priv --
    #   jobs        running printer commands: channel -> dict of temp (the
    #               document's file), output, doneCmd
    #   ascii       replacements for characters outside Latin-1
    variable Priv
    array set Priv {
        jobs {}
    }
    set Priv(ascii) [dict create \
        \u2010 - \u2011 - \u2012 - \u2013 - \u2014 -- \u2015 -- \u2212 - \
        \u2018 ' \u2019 ' \u201a ' \u201b ' \u2032 ' \
        \u201c \" \u201d \" \u201e \" \u201f \" \u2033 \" \
        \u2026 ... \u2022 * \u2027 \u00b7 \u2030 %o \u20ac EUR \u2122 TM \
        \u2190 <- \u2192 -> \u2194 <-> \u21d2 => \u2264 <= \u2265 >= \
        \u2260 /= \u2248 ~ \u2610 {[ ]} \u2611 {[x]} \u2612 {[x]} \u2713 v \
        \u2714 v \u2715 x \u2717 x \u00a0 { } \u2002 { } \u2003 { } \
        \u2009 { } \u200a { } \u202f { } \u2007 { } \u2008 { } \
        \u200b {} \u200c {} \u200d {} \u2060 {} \ufeff {} \
        \u0152 OE \u0153 oe \u0160 S \u0161 s \u017d Z \u017e z \u0178 Y \
        \u0141 L \u0142 l \u0131 i]
}

# vost::print::psString --
#   A text as a PostScript string literal that shows exactly that text in
#   the prolog's Latin-1 font. Parentheses and backslashes are escaped,
#   every byte outside printable ASCII is written in octal, characters
#   outside Latin-1 become their nearest ASCII form or one "?" each (also
#   those outside the Basic Multilingual Plane), and control characters
#   become spaces.
# Arguments:
#   text    any text
# Results:
#   The literal, parentheses included; plain ASCII.
proc ::vost::print::psString {text} {
    variable Priv
    set out "("
    set pair 0
    foreach ch [split $text ""] {
        scan $ch %c code
        # A character outside the Basic Multilingual Plane is one character
        # or, in Tcl 8.6, a pair of surrogate halves: one "?" either way.
        if {$pair && $code >= 0xDC00 && $code <= 0xDFFF} {
            set pair 0
            continue
        }
        set pair [expr {$code >= 0xD800 && $code <= 0xDBFF}]
        if {$code > 255} {
            if {[dict exists $Priv(ascii) $ch]} {
                set ch [dict get $Priv(ascii) $ch]
            } else {
                set ch ?
            }
            append out [string range [psString $ch] 1 end-1]
            continue
        }
        if {$code < 32 || $code == 127} {
            append out " "
        } elseif {$ch eq "-"} {
            # The Latin-1 encoding draws code 45 as a minus sign; the
            # hyphen that was typed sits at code 173.
            append out "\\255"
        } elseif {$ch eq "(" || $ch eq ")" || $ch eq "\\"} {
            append out "\\" $ch
        } elseif {$code > 127} {
            append out [format "\\%03o" $code]
        } else {
            append out $ch
        }
    }
    append out ")"
    return $out
}

# vost::print::weekStart --
#   The first day of the week that holds a day.
# Arguments:
#   d               a day number
#   mondayFirst     1 when weeks begin on Monday, 0 for Sunday
# Results:
#   A day number.
proc ::vost::print::weekStart {d mondayFirst} {
    set wday [::date weekday $d]
    set first [expr {$mondayFirst ? 2 : 1}]
    return [expr {$d - (($wday - $first + 7) % 7)}]
}

# vost::print::pages --
#   The layout of a printout, page by page.
# Arguments:
#   kind        day, week, month or range
#   from        the day (for day, week and month: any day of that week or
#               month); the first day of a range
#   to          the last day of a range (ignored otherwise)
#   opts        a dict: orient (landscape or portrait), mondayFirst
#               (1 or 0), name (the calendar's name for the header)
# Results:
#   A list of page dicts with the keys header (left, centre and right
#   text), grid (columns and rows), columns (heading texts, or {}),
#   fontHeight, titleHeight (points), and boxes: a list of {row column leftTitle rightTitle day}
#   where day is a day number or "" for a box without items (the week's
#   notes box).
proc ::vost::print::pages {kind from to opts} {
    set portrait [expr {[dict get $opts orient] eq "portrait"}]
    set mondayFirst [dict get $opts mondayFirst]
    set name [dict get $opts name]
    if {[string length $name] > 32} {
        set name "[string range $name 0 29]..."
    }
    set pages {}
    switch -- $kind {
        day {
            lassign [::date split $from] mday wday month year
            set box [list 0 0 [vost::fmt::weekdayName $wday] "$mday [vost::fmt::monthName $month] $year" $from]
            lappend pages [dict create header [list $name [vost::fmt::date $from long] ""] \
                grid {1 1} columns {} fontHeight 16 titleHeight 24 boxes [list $box]]
        }
        week {
            set first [weekStart $from $mondayFirst]
            set last [expr {$first + 6}]
            set cols [expr {$portrait ? 2 : 4}]
            set rows [expr {$portrait ? 4 : 2}]
            set boxes {}
            for {set i 0} {$i < 7} {incr i} {
                set d [expr {$first + $i}]
                lassign [::date split $d] mday wday month year
                lappend boxes [list [expr {$i / $cols}] [expr {$i % $cols}] \
                    [vost::fmt::weekdayName $wday] "$mday [vost::fmt::monthName $month 1]" $d]
            }
            lappend boxes [list [expr {7 / $cols}] [expr {7 % $cols}] Notes "" ""]
            lappend pages [dict create \
                header [list $name [Span $first $last] ""] \
                grid [list $cols $rows] columns {} fontHeight 12 titleHeight 18 boxes $boxes]
        }
        month {
            lassign [::date split $from] mday wday month year
            set first [::date make 1 $month $year]
            set size [::date monthsize $first]
            set lead [expr {$first - [weekStart $first $mondayFirst]}]
            set rows [expr {($lead + $size + 6) / 7}]
            set boxes {}
            for {set i 0} {$i < $size} {incr i} {
                set slot [expr {$lead + $i}]
                lappend boxes [list [expr {$slot / 7}] [expr {$slot % 7}] "" \
                    [expr {$i + 1}] [expr {$first + $i}]]
            }
            set columns {}
            for {set c 0} {$c < 7} {incr c} {
                set wday [expr {($c + ($mondayFirst ? 1 : 0)) % 7 + 1}]
                lappend columns [vost::fmt::weekdayName $wday]
            }
            lappend pages [dict create header [list $name [vost::fmt::date $first month] ""] \
                grid [list 7 $rows] columns $columns fontHeight 10 titleHeight 18 boxes $boxes]
        }
        range {
            if {$to < $from} {
                lassign [list $to $from] from to
            }
            set cols [expr {$portrait ? 2 : 4}]
            set rows [expr {$portrait ? 4 : 2}]
            set per [expr {$cols * $rows}]
            set count [expr {($to - $from) / $per + 1}]
            set span [Span $from $to]
            for {set p 0} {$p < $count} {incr p} {
                set boxes {}
                for {set i 0} {$i < $per} {incr i} {
                    set d [expr {$from + $p * $per + $i}]
                    if {$d > $to} {
                        break
                    }
                    lassign [::date split $d] mday wday month year
                    lappend boxes [list [expr {$i / $cols}] [expr {$i % $cols}] \
                        [vost::fmt::weekdayName $wday] "$mday [vost::fmt::monthName $month 1] $year" $d]
                }
                set right [expr {$count > 1 ? "Page [expr {$p + 1}] of $count" : ""}]
                lappend pages [dict create header [list $name $span $right] \
                    grid [list $cols $rows] columns {} fontHeight 12 titleHeight 18 boxes $boxes]
            }
        }
        default {
            return -code error "unknown printout \"$kind\": must be day, week, month or range"
        }
    }
    return $pages
}

# vost::print::TitleFraction --
#   The share of a day box's height that gives its title bar a height in
#   points, by the prolog's layout of the page.
# Arguments:
#   points      the title bar's height
#   rows        rows of day boxes
#   paper       letter or a4
#   orient      landscape or portrait
#   columns     1 when the page has column headings
# Results:
#   The fraction, at most 0.3.
proc ::vost::print::TitleFraction {points rows paper orient columns} {
    if {$paper eq "a4"} {
        lassign {595.28 841.89} width height
    } else {
        lassign {612.0 792.0} width height
    }
    set pageHeight [expr {$orient eq "portrait" ? $height : $width}]
    set used [expr {2 * 0.3 * 72 + 0.4 * 72 + 0.2 * 72}]
    if {$columns} {
        set used [expr {$used + (0.25 + 0.06) * 72}]
    }
    set dayHeight [expr {($pageHeight - $used) / $rows}]
    return [format %.4f [expr {min(0.3, $points / $dayHeight)}]]
}

# vost::print::Span --
#   A range of days as a page heading: 20 \u2013 26 December 2026,
#   28 December 2026 \u2013 3 January 2027.
# Arguments:
#   from, to    the first and last day
# Results:
#   The text.
proc ::vost::print::Span {from to} {
    lassign [::date split $from] d1 w1 m1 y1
    lassign [::date split $to] d2 w2 m2 y2
    if {$y1 != $y2} {
        return "$d1 [vost::fmt::monthName $m1] $y1 \u2013 $d2 [vost::fmt::monthName $m2] $y2"
    }
    if {$m1 != $m2} {
        return "$d1 [vost::fmt::monthName $m1] \u2013 $d2 [vost::fmt::monthName $m2] $y2"
    }
    return "$d1 \u2013 $d2 [vost::fmt::monthName $m2] $y2"
}

# vost::print::ItemStrings --
#   The lines of one item in a day box: the first carries the time of an
#   appointment and the todo mark.
# Arguments:
#   item    the item's handle
#   ampm    1 for the 12-hour clock, 0 for 24 hours
#   short   1 to give an appointment's start only (for the small boxes of
#           a month), 0 for its start and end
#   day     the user's day it shows on, for its start on the user's clock
#           (an appointment in another time zone); "" for its own start
# Results:
#   A list of strings.
proc ::vost::print::ItemStrings {item ampm {short 0} {day {}}} {
    set lines [vost::listfmt::textLines [$item text]]
    set lead ""
    if {[$item todo]} {
        set lead [expr {[$item is_done] ? "\[x\] " : "\[ \] "}]
    }
    if {[$item is appt]} {
        set start [$item starttime]
        if {$day ne ""} {
            set start [vost::listfmt::startOn $item $day]
        }
        set end [expr {$start + [$item length]}]
        if {$short} {
            set lead "[vost::fmt::time $start $ampm] $lead"
        } else {
            set lead "[vost::fmt::time $start $ampm]-[vost::fmt::endTime $end $ampm] $lead"
        }
    }
    set lines [lreplace $lines 0 0 "$lead[lindex $lines 0]"]
    # The location, not the notes: a day box has room for a line more.
    set location [lindex [vost::listfmt::detailLines [$item location] ""] 0]
    if {$location ne ""} {
        lappend lines $location
    }
    return $lines
}

# vost::print::document --
#   A printout as a PostScript document: the prolog, then for each page
#   the paper and grid settings, the page header, the day boxes with the
#   items of their days (hidden items left out) and the column headings.
# Arguments:
#   cal     a calendar object
#   kind    day, week, month or range
#   from    as for vost::print::pages
#   to      as for vost::print::pages
#   opts    a dict: paper (letter or a4), orient (landscape or portrait),
#           mondayFirst and ampm (1 or 0), name (for the page header)
# Results:
#   The document's text (plain ASCII). An error when vost(psheader) is not
#   set.
proc ::vost::print::document {cal kind from to opts} {
    global vost
    if {![info exists vost(psheader)]} {
        return -code error "the PostScript prolog is missing"
    }
    set opts [dict merge {paper letter orient landscape mondayFirst 0 ampm 1 name ""} $opts]
    set pages [pages $kind $from $to $opts]
    set first ""
    set last ""
    foreach page $pages {
        foreach box [dict get $page boxes] {
            set d [lindex $box 4]
            if {$d eq ""} {
                continue
            }
            if {$first eq "" || $d < $first} {
                set first $d
            }
            if {$last eq "" || $d > $last} {
                set last $d
            }
        }
    }
    set ampm [dict get $opts ampm]
    set short [expr {$kind eq "month"}]
    set ps [string trimright $vost(psheader) \n]
    append ps \n
    # The dates come in order, a day at a time; each page is written once
    # its last day has passed, and only its own days are kept meanwhile.
    set p 0
    if {$first ne ""} {
        $cal query_days -local $first $last day items {
            while {[PageLast [lindex $pages $p]] < $day} {
                append ps [Page [lindex $pages $p] [incr p] $opts byDate]
                array unset byDate
            }
            foreach item $items {
                lappend byDate($day) [ItemStrings $item $ampm $short $day]
            }
        }
    }
    while {$p < [llength $pages]} {
        append ps [Page [lindex $pages $p] [incr p] $opts byDate]
        array unset byDate
    }
    append ps "%%EOF\n"
    return $ps
}

# vost::print::PageLast --
#   The last day a page of a printout shows.
# Arguments:
#   page    a page dict as vost::print::pages makes them
# Results:
#   The day number; -1 for a page without days.
proc ::vost::print::PageLast {page} {
    set last -1
    foreach box [dict get $page boxes] {
        set d [lindex $box 4]
        if {$d ne "" && $d > $last} {
            set last $d
        }
    }
    return $last
}

# vost::print::Page --
#   One page of a printout as PostScript.
# Arguments:
#   page        a page dict as vost::print::pages makes them
#   n           the page's number
#   opts        the options of vost::print::document
#   byDateName  an array in the caller: for each day of the page that has
#               items, the list of their strings (vost::print::ItemStrings)
# Results:
#   The page's text.
proc ::vost::print::Page {page n opts byDateName} {
    upvar 1 $byDateName byDate
    set ps ""
    append ps "%%Page: $n $n\n" "gsave\n"
    append ps [expr {[dict get $opts paper] eq "a4" ? "SetA4Paper" : "SetUSLetter"}] "\n"
    append ps [expr {[dict get $opts orient] eq "portrait" ? "SetPortrait" : "SetLandScape"}] "\n"
    lassign [dict get $page grid] cols rows
    append ps "$cols SetGridWidth $rows SetGridHeight\n"
    append ps "[dict get $page fontHeight] SetFontHeight 0.4 inch SetHeaderHeight\n"
    if {[llength [dict get $page columns]]} {
        append ps "0.25 inch SetColumnHeight 0.06 inch SetColumnSep\n"
    } else {
        append ps "0 SetColumnHeight 0 SetColumnSep\n"
    }
    set fraction [TitleFraction [dict get $page titleHeight] $rows \
        [dict get $opts paper] [dict get $opts orient] \
        [expr {[llength [dict get $page columns]] > 0}]]
    append ps "$fraction SetTitleFraction\n"
    lassign [dict get $page header] left centre right
    append ps "[psString $left] SetHeaderLeft [psString $centre] SetHeaderCenter [psString $right] SetHeaderRight\n"
    append ps "ComputeLayout\n"
    foreach box [dict get $page boxes] {
        lassign $box row col lt rt d
        set items {}
        if {$d ne "" && [info exists byDate($d)]} {
            foreach strings $byDate($d) {
                set quoted {}
                foreach s $strings {
                    lappend quoted [psString $s]
                }
                lappend items "\[[join $quoted { }]\]"
            }
        }
        append ps "$row $col [psString $lt] [psString $rt] \[[join $items "\n "]\] ShowDay\n"
    }
    set c 0
    foreach head [dict get $page columns] {
        append ps "$c () [psString $head] () ColumnHead\n"
        incr c
    }
    append ps "grestore\nshowpage\n"
    return $ps
}

# vost::print::toFile --
#   Writes a document to a file. The document goes to a new file beside
#   the target first and replaces the target only once it is complete, so
#   a failure leaves no partly written file and an older file intact.
# Arguments:
#   data    the document's text (ASCII) or bytes
#   path    the file to write
# Results:
#   None. An error with the reason when the file cannot be written.
proc ::vost::print::toFile {data path} {
    set path [file normalize $path]
    if {[file isdirectory $path]} {
        return -code error "$path is a directory"
    }
    set tmp [TempBeside $path]
    if {[catch {
        set f [::open $tmp {WRONLY TRUNC}]
        fconfigure $f -translation binary
        puts -nonewline $f $data
        close $f
        if {[file exists $path]} {
            catch {file attributes $tmp -permissions [file attributes $path -permissions]}
        }
        file rename -force $tmp $path
    } msg]} {
        catch {close $f}
        catch {file delete $tmp}
        return -code error "cannot write $path: [Reason $msg]"
    }
    return
}

# vost::print::TempBeside --
#   Makes an empty new file in the directory of another, for writing it in
#   full before it takes the other's place. It gets the permissions a new
#   file gets there.
# Arguments:
#   path    the file that will be replaced (absolute)
# Results:
#   The new file's name. An error when none can be made.
proc ::vost::print::TempBeside {path} {
    set dir [file dirname $path]
    set tail [file tail $path]
    for {set i 0} {$i < 50} {incr i} {
        set tmp [file join $dir ".$tail.[pid].[expr {int(rand() * 1e9)}].tmp"]
        if {![catch {::open $tmp {WRONLY CREAT EXCL} 0666} f]} {
            close $f
            return $tmp
        }
        if {![file exists $tmp]} {
            return -code error "cannot write in [file nativename $dir]: [Reason $f]"
        }
    }
    return -code error "cannot make a new file in [file nativename $dir]"
}

# vost::print::Reason --
#   The operating system's part of a file error message.
# Arguments:
#   msg     a message of a failed file command
# Results:
#   The reason, such as "permission denied".
proc ::vost::print::Reason {msg} {
    if {[regexp {: ([^:]+)$} $msg -> reason]} {
        return $reason
    }
    return $msg
}

# vost::print::pdfAvailable --
#   Whether PDF files can be made.
# Arguments:
#   none
# Results:
#   1 when the ps2pdf program is installed, else 0.
proc ::vost::print::pdfAvailable {} {
    return [expr {[auto_execok ps2pdf] ne ""}]
}

# vost::print::toPdf --
#   Turns a document into a PDF file with ps2pdf. The PDF is made beside
#   the target and takes its place only when complete.
# Arguments:
#   ps      the document
#   path    the PDF file to write
#   paper   letter or a4
# Results:
#   None. An error with the reason when ps2pdf is missing or fails.
proc ::vost::print::toPdf {ps path paper} {
    set prog [auto_execok ps2pdf]
    if {$prog eq ""} {
        return -code error "ps2pdf is not installed, so no PDF can be made"
    }
    set path [file normalize $path]
    if {[file isdirectory $path]} {
        return -code error "$path is a directory"
    }
    set tmpPdf [TempBeside $path]
    set f [file tempfile tmpPs]
    fconfigure $f -translation binary
    puts -nonewline $f $ps
    close $f
    set size [expr {$paper eq "a4" ? "a4" : "letter"}]
    set code [catch {exec {*}$prog -dSAFER -sPAPERSIZE=$size \
        [file normalize $tmpPs] $tmpPdf 2>@1} msg]
    file delete $tmpPs
    if {$code} {
        catch {file delete $tmpPdf}
        return -code error "ps2pdf failed: [string trim $msg]"
    }
    if {[catch {
        if {[file exists $path]} {
            catch {file attributes $tmpPdf -permissions [file attributes $path -permissions]}
        }
        file rename -force $tmpPdf $path
    } msg]} {
        catch {file delete $tmpPdf}
        return -code error "cannot write $path: [Reason $msg]"
    }
    return
}

# vost::print::printerCommand --
#   The printer command of the calendar option PrintCmd (default "lpr"),
#   read as a Tcl list of the program and its arguments. Words that Tcl's
#   exec would take as redirections or pipes are refused, so the command
#   runs exactly as written, without a shell.
# Arguments:
#   value   the option's value
# Results:
#   The command as a list. An error that says what is wrong with it.
proc ::vost::print::printerCommand {value} {
    if {[catch {llength $value} n]} {
        return -code error "the printer command \"$value\" is not a valid list of words"
    }
    if {$n == 0} {
        return -code error "no printer command is set"
    }
    foreach word $value {
        if {[regexp {^(\||<|>|2>|&$)} $word]} {
            return -code error "the printer command may not contain \"$word\": it is run as a program with its arguments, without a shell"
        }
    }
    if {[auto_execok [lindex $value 0]] eq ""} {
        return -code error "the printer command \"[lindex $value 0]\" was not found"
    }
    return $value
}

# vost::print::toPrinter --
#   Starts the printer command with a document on its standard input. The
#   command runs in the background; its output is collected for the
#   message when it fails.
# Arguments:
#   ps          the document
#   cmd         the printer command, a list as vost::print::printerCommand returns
#   doneCmd     a command prefix called at the end with "ok" or "error"
#               and a message appended
# Results:
#   None. An error when the command cannot be started.
proc ::vost::print::toPrinter {ps cmd doneCmd} {
    variable Priv
    set cmd [printerCommand $cmd]
    set prog [auto_execok [lindex $cmd 0]]
    set f [file tempfile tmp]
    fconfigure $f -translation binary
    puts -nonewline $f $ps
    close $f
    if {[catch {::open |[concat $prog [lrange $cmd 1 end] [list < $tmp 2>@1]] r} chan]} {
        file delete $tmp
        return -code error "cannot start the printer command: $chan"
    }
    fconfigure $chan -blocking 0 -translation auto
    dict set Priv(jobs) $chan [dict create temp $tmp output "" doneCmd $doneCmd \
        name [lindex $cmd 0]]
    fileevent $chan readable [list ::vost::print::JobOutput $chan]
    return
}

# vost::print::JobOutput --
#   Output or the end of a printer command.
# Arguments:
#   chan    the command's channel
# Results:
#   None.
proc ::vost::print::JobOutput {chan} {
    variable Priv
    set job [dict get $Priv(jobs) $chan]
    dict append job output [read $chan]
    if {![eof $chan]} {
        dict set Priv(jobs) $chan $job
        return
    }
    fconfigure $chan -blocking 1
    set code [catch {close $chan} msg opts]
    dict unset Priv(jobs) $chan
    catch {file delete [dict get $job temp]}
    set output [string trim [dict get $job output]]
    if {$code} {
        set why $output
        if {$why eq ""} {
            set why [string trim $msg]
        }
        set status [dict get $opts -errorcode]
        if {[lindex $status 0] eq "CHILDSTATUS"} {
            append why " (exit status [lindex $status 2])"
        }
        after 0 [concat [dict get $job doneCmd] [list error "[dict get $job name] failed: [string trim $why]"]]
    } else {
        after 0 [concat [dict get $job doneCmd] [list ok $output]]
    }
    return
}
