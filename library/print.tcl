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
    variable Priv
    array set Priv {
        jobs {}
    }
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
    set out "("
    foreach ch [split [vost::printtext::printable $text] ""] {
        if {$ch eq "-"} {
            # The Latin-1 encoding draws code 45 as a minus sign; the
            # hyphen that was typed sits at code 173.
            append out "\\255"
        } elseif {$ch eq "(" || $ch eq ")" || $ch eq "\\"} {
            append out "\\" $ch
        } elseif {[scan $ch %c] > 126} {
            append out [format "\\%03o" [scan $ch %c]]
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
#   size (the largest and the smallest size of item text, in points),
#   titleHeight (of a box's title, in points), gap (between boxes, in
#   points), and boxes: a list of {row column leftTitle rightTitle day}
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
                grid {1 1} columns {} size {12 8} titleHeight 22 gap 0 boxes [list $box]]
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
                grid [list $cols $rows] columns {} size {9 6.5} titleHeight 17 gap 5 boxes $boxes]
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
                grid [list 7 $rows] columns $columns size {7.5 6} titleHeight 12 gap 0 boxes $boxes]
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
                    grid [list $cols $rows] columns {} size {9 6.5} titleHeight 17 gap 5 boxes $boxes]
            }
        }
        default {
            return -code error "unknown printout \"$kind\": must be day, week, month or range"
        }
    }
    return $pages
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
#   A printout as a PostScript document: the prolog with the page
#   procedures of vost::print::Procedures, then for each page its header,
#   its day boxes with the items of their days (hidden items left out),
#   the column headings and, where items of included calendars are marked,
#   the legend of the marks.
# Arguments:
#   cal     a calendar object
#   kind    day, week, month or range
#   from    as for vost::print::pages
#   to      as for vost::print::pages
#   opts    a dict: paper (letter or a4), orient (landscape or portrait),
#           mondayFirst and ampm (1 or 0), name (for the page header),
#           upright (1 to leave landscape pages unturned, on paper of the
#           page's own shape, for a preview on the screen; 0 by default)
# Results:
#   The document's text (plain ASCII). An error when vost(psheader) is not
#   set.
proc ::vost::print::document {cal kind from to opts} {
    global vost
    if {![info exists vost(psheader)]} {
        return -code error "the PostScript prolog is missing"
    }
    set opts [dict merge {paper letter orient landscape mondayFirst 0 ampm 1 name "" upright 0} $opts]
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
    # Items of included calendars carry a mark: A for the first included
    # file, B for the second, and so on.
    set main [$cal main]
    set marks [dict create]
    set n 0
    $cal forincludes f {
        dict set marks $f [list [MarkLetter [incr n]] [vost::files::displayName $f]]
    }
    dict set opts marks $marks
    set ampm [dict get $opts ampm]
    set short [expr {$kind eq "month"}]
    lassign [PaperSize [dict get $opts paper]] pw ph
    set ps [Header [string trimright $vost(psheader) \n] [llength $pages] $pw $ph]
    append ps \n [Procedures] "%%EndProlog\n"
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
                set mark ""
                if {![catch {$item calendar} file] && [dict exists $marks $file]} {
                    set mark [lindex [dict get $marks $file] 0]
                }
                lappend byDate($day) [list [ItemStrings $item $ampm $short $day] $mark \
                    [expr {[$item todo] && [$item is_done]}]]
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

# vost::print::MarkLetter --
#   The mark of the n-th included calendar: A to Z, then AA, AB and so on.
# Arguments:
#   n   1 for the first included calendar
# Results:
#   The letters.
proc ::vost::print::MarkLetter {n} {
    set s ""
    while {$n > 0} {
        incr n -1
        set s [format %c [expr {65 + $n % 26}]]$s
        set n [expr {$n / 26}]
    }
    return $s
}

# vost::print::defaultPaper --
#   The paper a printout is on unless the user chooses another: the one the
#   preference PrintPaper names, else the one of the user's locale
#   (LC_PAPER through vost_locale: letter in the United States, Canada and
#   the other countries that use it), else A4.
# Arguments:
#   preference  the preference's value: a4, letter, or locale (or "") for
#               the locale's
# Results:
#   a4 or letter.
proc ::vost::print::defaultPaper {{preference locale}} {
    if {$preference in {a4 letter}} {
        return $preference
    }
    if {[info commands ::vost_locale] ne "" && ![catch {vost_locale} prefs] \
            && [dict exists $prefs paper] && [dict get $prefs paper] in {a4 letter}} {
        return [dict get $prefs paper]
    }
    return a4
}

# vost::print::PaperSize --
#   The size of a paper upright.
# Arguments:
#   paper   letter or a4
# Results:
#   Width and height in points.
proc ::vost::print::PaperSize {paper} {
    if {$paper eq "a4"} {
        return {595.28 841.89}
    }
    return {612 792}
}

# vost::print::Header --
#   The prolog with its header comments made true of a document: its page
#   count, its paper and the fonts it uses.
# Arguments:
#   prolog      the prolog text
#   count       the number of pages
#   pw, ph      the paper's size upright, in points
# Results:
#   The prolog text.
proc ::vost::print::Header {prolog count pw ph} {
    set end [string first "%%EndComments" $prolog]
    if {$end < 0} {
        return $prolog
    }
    set head [string range $prolog 0 [expr {$end - 1}]]
    regsub -line {^%%Pages:.*$} $head "%%Pages: $count" head
    regsub -line {^%%BoundingBox:.*$} $head \
        "%%BoundingBox: 0 0 [expr {round($pw)}] [expr {round($ph)}]" head
    regsub -line {^%%DocumentFonts:.*$} $head "%%DocumentFonts: Helvetica Helvetica-Bold" head
    return $head[string range $prolog $end end]
}

# vost::print::Procedures --
#   The page procedures of printouts, written after the prolog: the text in
#   the Latin-1 forms of Helvetica and Helvetica-Bold, thin grey lines.
#   Every place is computed by vost::print::layout; these only draw.
# Arguments:
#   none
# Results:
#   PostScript text.
proc ::vost::print::Procedures {} {
    return {% Page procedures of printed calendars, in points from the lower left
% corner of the page as it is read.
/isoSans /Helvetica reencodeISO
/isoSansBold /Helvetica-Bold reencodeISO
/FontName /isoSans def
% size Sans, size SansBold: the text face at that size.
/Sans { /isoSans findfont exch scalefont setfont } bind def
/SansBold { /isoSansBold findfont exch scalefont setfont } bind def
% gray G: the colour of the text that follows.
/G { setgray } bind def
% string x y T: a text from its baseline's left end.
/T { moveto show } bind def
% x y w h Rect: a closed rectangle path.
/Rect { /RectH exch def /RectW exch def moveto RectW 0 rlineto
  0 RectH rlineto RectW neg 0 rlineto closepath } bind def
% x y w h Area: the bounds that the texts after it stay inside.
/Area { pop pop pop pop } bind def
% x y w h Frame: a box's outline, thin and grey.
/Frame { gsave newpath Rect 0.6 setlinewidth 0.55 setgray stroke grestore } bind def
% x y w h Bar: a box's title bar, a light grey.
/Bar { gsave newpath Rect 0.92 setgray fill grestore } bind def
% x y w h Tag: the dark ground of a calendar's mark.
/Tag { gsave newpath Rect 0.35 setgray fill grestore } bind def
% x1 y x2 Rule: a hairline between items.
/Rule { /RuleX2 exch def /RuleY exch def /RuleX1 exch def
  gsave newpath RuleX1 RuleY moveto RuleX2 RuleY lineto
  0.3 setlinewidth 0.75 setgray stroke grestore } bind def
% x1 y x2 Strike: the line through the text of a todo item that is done.
/Strike { /RuleX2 exch def /RuleY exch def /RuleX1 exch def
  gsave newpath RuleX1 RuleY moveto RuleX2 RuleY lineto
  0.4 setlinewidth 0.5 setgray stroke grestore } bind def
% x1 y x2 Ruled: a line to write on.
/Ruled { /RuleX2 exch def /RuleY exch def /RuleX1 exch def
  gsave newpath RuleX1 RuleY moveto RuleX2 RuleY lineto
  0.3 setlinewidth 0.85 setgray stroke grestore } bind def
}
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

# vost::print::layout --
#   Where everything on one page of a printout goes. Every text is wrapped
#   or shortened to its box with the fonts' own widths: item texts wrap at
#   the width of their box (vost::printtext::wrap) and are made smaller,
#   half a point at a time down to the page's smallest size, until they
#   fit; at that size the items that do not fit make way for a last line
#   "+N more".
# Arguments:
#   page    a page dict as vost::print::pages makes them
#   opts    the options of vost::print::document, with marks: included
#           file -> {letter name}
#   itemsName   an array in the caller: for each day of the page that has
#           items, a list of {strings mark done} (strings as
#           vost::print::ItemStrings gives them, mark the letter of an
#           included calendar or "", done 1 for a todo item that is done;
#           it may be left out)
# Results:
#   A dict: page (width and height as read), landscape (1 or 0), paper
#   (width and height upright) and ops, the drawing in order, each one of
#   {area x y w h}, {frame x y w h}, {bar x y w h}, {tag x y w h},
#   {rule x1 y x2}, {ruled x1 y x2}, {strike x1 y x2} and {text font size gray x y string
#   width} (font sans or bold, the string printable, width in points).
proc ::vost::print::layout {page opts itemsName} {
    upvar 1 $itemsName byDate
    lassign [PaperSize [dict get $opts paper]] pw ph
    set landscape [expr {[dict get $opts orient] ne "portrait"}]
    lassign [expr {$landscape ? [list $ph $pw] : [list $pw $ph]}] W H
    set mx 36.0
    set my 30.0
    set ops {}
    lappend ops [list area $mx $my [expr {$W - 2 * $mx}] [expr {$H - 2 * $my}]]

    # Which marks the page uses, for the legend at its foot.
    set used {}
    foreach box [dict get $page boxes] {
        set d [lindex $box 4]
        if {$d ne "" && [info exists byDate($d)]} {
            foreach it $byDate($d) {
                if {[lindex $it 1] ne "" && [lindex $it 1] ni $used} {
                    lappend used [lindex $it 1]
                }
            }
        }
    }

    # The page header: the calendar's name, the dates, the page number.
    lassign [dict get $page header] left centre right
    set base [expr {$H - $my - 13}]
    set size [vost::printtext::fitSize $centre bold 14 [expr {$W - 2 * $mx}] 8]
    set cw [vost::printtext::width $centre bold $size]
    lappend ops [Text bold $size 0 [expr {($W - $cw) / 2}] $base $centre]
    set side [expr {($W - 2 * $mx - $cw) / 2 - 12}]
    if {$right ne ""} {
        set right [vost::printtext::clip $right sans 9 $side]
        set rw [vost::printtext::width $right sans 9]
        lappend ops [Text sans 9 0.3 [expr {$W - $mx - $rw}] $base $right]
    }
    if {$left ne ""} {
        set left [vost::printtext::clip $left sans 9 $side]
        lappend ops [Text sans 9 0.3 $mx $base $left]
    }
    set top [expr {$H - $my - 24}]

    # The column headings of a month.
    lassign [dict get $page grid] cols rows
    set gap [dict get $page gap]
    set bw [expr {($W - 2 * $mx - ($cols - 1) * $gap) / double($cols)}]
    set columns [dict get $page columns]
    if {[llength $columns]} {
        set c 0
        foreach head $columns {
            set x [expr {$mx + $c * ($bw + $gap)}]
            set head [vost::printtext::clip $head bold 8 [expr {$bw - 4}]]
            set hw [vost::printtext::width $head bold 8]
            lappend ops [Text bold 8 0.35 [expr {$x + ($bw - $hw) / 2}] [expr {$top - 9}] $head]
            incr c
        }
        set top [expr {$top - 14}]
    }

    set bottom $my
    if {[llength $used]} {
        set bottom [expr {$my + 14}]
        set ops [concat $ops [Legend $used [dict get $opts marks] $mx $my [expr {$W - 2 * $mx}]]]
    }

    # The day boxes.
    set bh [expr {($top - $bottom - ($rows - 1) * $gap) / double($rows)}]
    lassign [dict get $page size] large least
    set th [dict get $page titleHeight]
    foreach box [dict get $page boxes] {
        lassign $box row col lt rt d
        set x [expr {$mx + $col * ($bw + $gap)}]
        set y [expr {$top - ($row + 1) * $bh - $row * $gap}]
        set items {}
        if {$d ne "" && [info exists byDate($d)]} {
            set items $byDate($d)
        }
        set ops [concat $ops [Box $x $y $bw $bh $th $lt $rt $items $d $large $least]]
    }
    return [dict create page [list $W $H] landscape $landscape paper [list $pw $ph] ops $ops]
}

# vost::print::Text --
#   A text of a page's drawing.
# Arguments:
#   font, size, gray    its face, size and grey level (0 black)
#   x, y                the left end of its baseline
#   text                the text (made printable here)
# Results:
#   The text op of vost::print::layout.
proc ::vost::print::Text {font size gray x y text} {
    set text [vost::printtext::printable $text]
    return [list text $font $size $gray $x $y $text [vost::printtext::width $text $font $size]]
}

# vost::print::Legend --
#   The legend of the marks of included calendars at a page's foot.
# Arguments:
#   used    the letters the page uses
#   marks   included file -> {letter name}
#   x, y    where it begins
#   width   the room it has
# Results:
#   Ops of vost::print::layout.
proc ::vost::print::Legend {used marks x y width} {
    set ops [list [list area $x $y $width 12]]
    set end [expr {$x + $width}]
    set intro "Included calendars:"
    lappend ops [Text sans 7 0.3 $x [expr {$y + 3}] $intro]
    set x [expr {$x + [vost::printtext::width $intro sans 7] + 6}]
    dict for {file mark} $marks {
        lassign $mark letter name
        if {$letter ni $used} {
            continue
        }
        set tw [expr {[vost::printtext::width $letter bold 6] + 3}]
        set room [expr {$end - $x - $tw - 3}]
        set name [vost::printtext::clip $name sans 7 [expr {min($room, 160)}]]
        if {$name eq ""} {
            break
        }
        lappend ops [list tag $x [expr {$y + 1.5}] $tw 7.5] \
            [Text bold 6 1 [expr {$x + 1.5}] [expr {$y + 3.3}] $letter] \
            [Text sans 7 0 [expr {$x + $tw + 3}] [expr {$y + 3}] $name]
        set x [expr {$x + $tw + 3 + [vost::printtext::width $name sans 7] + 12}]
    }
    return $ops
}

# vost::print::Box --
#   One day box: its outline, its title and the items of its day.
# Arguments:
#   x, y, w, h  the box
#   th          the title's height
#   lt, rt      the left and right title: a box without a left title has
#               its right title (a day of the month) alone in its corner
#   items       the day's items, as for vost::print::layout
#   d           the day, or "" for a box without items (ruled for notes)
#   large       the size of item text where it fits
#   least       the smallest size it is made
# Results:
#   Ops of vost::print::layout.
proc ::vost::print::Box {x y w h th lt rt items d large least} {
    set ops [list [list frame $x $y $w $h]]
    set pad [expr {$th >= 15 ? 4.0 : 3.0}]
    set inner [expr {$w - 2 * $pad}]
    lappend ops [list area $x $y $w $h]
    if {$lt ne ""} {
        lappend ops [list bar $x [expr {$y + $h - $th}] $w $th]
        set ts [expr {$th * 0.6}]
        set ts [vost::printtext::fitSize "$lt  $rt" bold $ts $inner 5]
        set base [expr {$y + $h - $th + ($th - $ts * 0.72) / 2}]
        set rw [vost::printtext::width $rt sans $ts]
        lappend ops [Text sans $ts 0 [expr {$x + $w - $pad - $rw}] $base $rt]
        set lt [vost::printtext::clip $lt bold $ts [expr {$inner - $rw - $ts}]]
        lappend ops [Text bold $ts 0 [expr {$x + $pad}] $base $lt]
        set textTop [expr {$y + $h - $th - $pad * 0.75}]
        set cut 0
    } else {
        set ts [vost::printtext::fitSize $rt bold [expr {$th * 0.75}] $inner 5]
        set rw [vost::printtext::width $rt bold $ts]
        set base [expr {$y + $h - $pad - $ts * 0.72}]
        lappend ops [Text bold $ts 0 [expr {$x + $w - $pad - $rw}] $base $rt]
        set textTop [expr {$base - $pad * 0.5}]
        # The first line runs beside the day's number, where the box is
        # wide enough for that; the lines under it clear the number.
        set cut [expr {$rw + $ts * 0.5}]
        if {$inner - $cut < $inner * 0.5} {
            set cut 0
        }
        set numberBottom [expr {$base - $ts * 0.21}]
    }
    set textBottom [expr {$y + $pad * 0.5}]
    set room [expr {$textTop - $textBottom}]
    if {$d eq ""} {
        # Lines to write on.
        set step [expr {$large * 1.8}]
        for {set ly [expr {$textTop - $step}]} {$ly > $textBottom + 2} {set ly [expr {$ly - $step}]} {
            lappend ops [list ruled [expr {$x + $pad}] $ly [expr {$x + $w - $pad}]]
        }
        return $ops
    }
    if {![llength $items]} {
        return $ops
    }
    # The largest size at which every item fits, else the smallest. Only
    # the items up to the first that does not fit are wrapped, so a day
    # with a great many items costs no more than a full box.
    for {set s $large} {1} {set s [expr {$s - 0.5}]} {
        set lh [expr {$s * 1.2}]
        set ig [expr {$s * 0.4}]
        if {$cut > 0} {
            set textTop [expr {min($y + $h - $pad * 0.6, $numberBottom + $lh + 0.13 * $s)}]
            set room [expr {$textTop - $textBottom}]
        }
        set wrapped [WrapItems $items $s $inner [expr {$room + 1e-6}] $cut]
        if {[llength $wrapped] == [llength $items] && [Height $wrapped $lh $ig] <= $room + 1e-6} {
            break
        }
        if {$s <= $least} {
            break
        }
    }
    # Whole items while they fit, with room left for "+N more".
    set n [llength $items]
    set shown {}
    set used 0.0
    for {set k 0} {$k < [llength $wrapped]} {incr k} {
        set wi [lindex $wrapped $k]
        set add [expr {[llength [lindex $wi 0]] * $lh + ($k > 0 ? $ig : 0)}]
        set reserve [expr {$k + 1 < $n ? $ig + $lh : 0}]
        if {$used + $add + $reserve > $room + 1e-6} {
            break
        }
        lappend shown $wi
        set used [expr {$used + $add}]
    }
    set more [expr {$n - [llength $shown]}]
    if {![llength $shown]} {
        # Not even the first item fits whole: as many of its lines as fit,
        # the last of them shortened.
        set reserve [expr {$n > 1 ? $ig + $lh : 0}]
        set fit [expr {int(($room - $reserve + 1e-6) / $lh)}]
        if {$fit > 0} {
            lassign [lindex $wrapped 0] wl mark done
            if {$fit < [llength $wl]} {
                set wl [lrange $wl 0 [expr {$fit - 1}]]
                set lastW [expr {$fit == 1 ? $inner - $cut - ($mark ne "" ? [MarkWidth $mark $s] : 0) : $inner}]
                lset wl end [vost::printtext::clip "[lindex $wl end]..." sans $s $lastW]
            }
            lappend shown [list $wl $mark $done]
            set more [expr {$n - 1}]
        }
    }
    set top $textTop
    set i 0
    foreach wi $shown {
        lassign $wi wl mark done
        if {$i > 0} {
            lappend ops [list rule [expr {$x + $pad / 2}] [expr {$top - $ig / 2}] [expr {$x + $w - $pad / 2}]]
            set top [expr {$top - $ig}]
        }
        set tx [expr {$x + $pad}]
        set first 1
        foreach line $wl {
            set base [expr {$top - $s * 0.85}]
            set lx $tx
            if {$first && $mark ne ""} {
                set mw [MarkWidth $mark $s]
                set tw [expr {$mw - $s * 0.3}]
                lappend ops [list tag $lx [expr {$base - $s * 0.12}] $tw [expr {$s * 0.82}]] \
                    [Text bold [expr {$s * 0.65}] 1 [expr {$lx + $s * 0.2}] [expr {$base + $s * 0.05}] $mark]
                set lx [expr {$lx + $mw}]
            }
            set first 0
            if {$done} {
                # Done: grey and struck through, as in the windows.
                set op [Text sans $s 0.45 $lx $base $line]
                lappend ops $op
                if {[lindex $op end] > 0} {
                    lappend ops [list strike $lx [expr {$base + $s * 0.28}] [expr {$lx + [lindex $op end]}]]
                }
            } else {
                lappend ops [Text sans $s 0 $lx $base $line]
            }
            set top [expr {$top - $lh}]
        }
        incr i
    }
    if {$more > 0} {
        if {[llength $shown]} {
            lappend ops [list rule [expr {$x + $pad / 2}] [expr {$top - $ig / 2}] [expr {$x + $w - $pad / 2}]]
            set top [expr {$top - $ig}]
        }
        set text [vost::printtext::clip "+$more more" sans $s $inner]
        lappend ops [Text sans $s 0.3 [expr {$x + $pad}] [expr {$top - $s * 0.85}] $text]
    }
    return $ops
}

# vost::print::MarkWidth --
#   The room a calendar's mark takes before an item's first line.
# Arguments:
#   mark    its letters
#   s       the item text's size
# Results:
#   The width in points, the gap after it included.
proc ::vost::print::MarkWidth {mark s} {
    return [expr {[vost::printtext::width $mark bold [expr {$s * 0.65}]] + $s * 0.7}]
}

# vost::print::Height --
#   The height wrapped items take in a box.
# Arguments:
#   wrapped     a list of {lines mark}
#   lh          the height of a line
#   ig          the gap between two items
# Results:
#   The height in points.
proc ::vost::print::Height {wrapped lh ig} {
    set lines 0
    foreach wi $wrapped {
        incr lines [llength [lindex $wi 0]]
    }
    return [expr {$lines * $lh + max(0, [llength $wrapped] - 1) * $ig}]
}

# vost::print::WrapItems --
#   The items of a box wrapped at one size, in order, up to the first one
#   that ends beyond a height.
# Arguments:
#   items   a list of {strings mark ?done?}
#   s       the size
#   width   the width of a line
#   room    the height; "" for no limit
#   cut     how much shorter the first line of the first item is (room
#           beside it for a day's number)
# Results:
#   A list of {lines mark done}: every item's when they all fit in the room,
#   else those up to and with the first that does not.
proc ::vost::print::WrapItems {items s width {room {}} {cut 0}} {
    set result {}
    set lh [expr {$s * 1.2}]
    set ig [expr {$s * 0.4}]
    set used [expr {-$ig}]
    foreach it $items {
        if {$room ne "" && $used > $room} {
            break
        }
        lassign $it strings mark done
        set lines {}
        set less [expr {($mark ne "" ? [MarkWidth $mark $s] : 0) + ([llength $result] ? 0 : $cut)}]
        set first [expr {$less > 0 ? $width - $less : ""}]
        foreach str $strings {
            set lines [concat $lines [vost::printtext::wrap $str sans $s $width $first]]
            set first ""
        }
        lappend result [list $lines $mark [expr {$done eq "1"}]]
        set used [expr {$used + $ig + [llength $lines] * $lh}]
    }
    return $result
}

# vost::print::Page --
#   One page of a printout as PostScript.
# Arguments:
#   page        a page dict as vost::print::pages makes them
#   n           the page's number
#   opts        the options of vost::print::layout
#   itemsName   its items array, in the caller
# Results:
#   The page's text.
proc ::vost::print::Page {page n opts itemsName} {
    upvar 1 $itemsName byDate
    set lay [layout $page $opts byDate]
    set ps "%%Page: $n $n\ngsave\n"
    if {[dict get $lay landscape] && ![dict get $opts upright]} {
        append ps "[Num [lindex [dict get $lay paper] 0]] 0 translate 90 rotate\n"
    }
    set font ""
    set gray 0
    foreach op [dict get $lay ops] {
        set args [lrange $op 1 end]
        switch -- [lindex $op 0] {
            text {
                lassign $args f size g x y text
                if {"$f $size" ne $font} {
                    set font "$f $size"
                    append ps "[Num $size] [expr {$f eq "bold" ? "SansBold" : "Sans"}]\n"
                }
                if {$g != $gray} {
                    set gray $g
                    append ps "$g G\n"
                }
                append ps "[psString $text] [Num $x] [Num $y] T\n"
            }
            area - frame - bar - tag {
                append ps "[join [lmap v $args {Num $v}]] [string totitle [lindex $op 0]]\n"
            }
            rule - ruled - strike {
                append ps "[join [lmap v $args {Num $v}]] [string totitle [lindex $op 0]]\n"
            }
        }
    }
    append ps "grestore\nshowpage\n"
    return $ps
}

# vost::print::Num --
#   A number as the document writes it: at most two decimals.
# Arguments:
#   v   the number
# Results:
#   Its text.
proc ::vost::print::Num {v} {
    set s [format %.2f $v]
    if {[string first . $s] >= 0} {
        set s [string trimright [string trimright $s 0] .]
    }
    if {$s eq "-0"} {
        set s 0
    }
    return $s
}

# vost::print::toFile --
#   Writes a document to a file. The file is replaced whole
#   (vost_write_file): a failure or a crash leaves no partly written file
#   and an older file intact.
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
    WriteWhole $path $data
    return
}

# vost::print::WriteWhole --
#   Makes bytes the contents of a file, replacing it whole.
# Arguments:
#   path    the file to write (absolute)
#   data    the bytes
# Results:
#   None. An error "cannot write in DIR: REASON" when nothing can be
#   written in the file's directory, else "cannot write PATH: REASON".
proc ::vost::print::WriteWhole {path data} {
    if {[catch {vost_write_file $path $data -binary} msg]} {
        set dir [file dirname $path]
        if {![file isdirectory $dir] || ![file writable $dir]} {
            return -code error "cannot write in [file nativename $dir]: [Reason $msg]"
        }
        return -code error $msg
    }
    return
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
#   Turns a document into a PDF file with ps2pdf. The PDF is made in a
#   private temporary file and replaces the target whole only when complete.
# Arguments:
#   ps      the document
#   path    the PDF file to write
#   paper   letter or a4
# Results:
#   None. An error with the reason when ps2pdf is missing or fails, or the
#   file cannot be written.
proc ::vost::print::toPdf {ps path paper} {
    set prog [auto_execok ps2pdf]
    if {$prog eq ""} {
        return -code error "ps2pdf is not installed, so no PDF can be made"
    }
    set path [file normalize $path]
    if {[file isdirectory $path]} {
        return -code error "$path is a directory"
    }
    set f [file tempfile tmpPs]
    fconfigure $f -translation binary
    puts -nonewline $f $ps
    close $f
    close [file tempfile tmpPdf]
    set size [expr {$paper eq "a4" ? "a4" : "letter"}]
    set code [catch {exec {*}$prog -dSAFER -sPAPERSIZE=$size \
        [file normalize $tmpPs] [file normalize $tmpPdf] 2>@1} msg]
    file delete $tmpPs
    if {$code} {
        file delete $tmpPdf
        return -code error "ps2pdf failed: [string trim $msg]"
    }
    set code [catch {
        set f [::open $tmpPdf rb]
        set pdf [read $f]
    } msg]
    catch {close $f}
    file delete $tmpPdf
    if {$code} {
        return -code error "ps2pdf failed: $msg"
    }
    WriteWhole $path $pdf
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
