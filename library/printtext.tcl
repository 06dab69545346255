# Text on printed pages: the characters the printer's Latin-1 fonts can
# show, the widths of the sans-serif faces the printouts use, and the one
# way texts are wrapped and shortened to fit the boxes of a page.

namespace eval ::vost::printtext {
    namespace export printable width wrap clip fitSize

    # Priv --
    #   ascii           replacements for characters outside Latin-1
    #   widths,FONT     advance widths of the font (sans or bold: Helvetica
    #                   and Helvetica-Bold) in thousandths of its size, for
    #                   the Latin-1 codes 32 to 255
    #   w,FONT,CHAR     the same by character, filled on first use
    #   word,FONT,WORD  the width of a word, as wrapping met it
    #   cached          how many words' widths are kept
    variable Priv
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
    set Priv(widths,sans) {
        278 278 355 556 556 889 667 222 333 333 389 584 278 584 278 278
        556 556 556 556 556 556 556 556 556 556 278 278 584 584 584 556
        1015 667 667 722 722 667 611 778 722 278 500 667 556 833 722 778
        667 778 722 667 611 722 667 944 667 667 611 278 278 278 469 556
        222 556 556 500 556 556 278 556 556 222 222 500 222 833 556 556
        556 556 333 500 278 556 500 722 500 500 500 334 260 334 584 278
        278 278 278 278 278 278 278 278 278 278 278 278 278 278 278 278
        278 333 333 333 333 333 333 333 333 278 333 333 278 333 333 333
        278 333 556 556 556 556 260 556 333 737 370 556 584 333 737 333
        400 584 333 333 333 556 537 278 333 333 365 556 834 834 834 611
        667 667 667 667 667 667 1000 722 667 667 667 667 278 278 278 278
        722 722 778 778 778 778 778 584 778 722 722 722 722 667 667 611
        556 556 556 556 556 556 889 500 556 556 556 556 278 278 278 278
        556 556 556 556 556 556 556 584 611 556 556 556 556 500 556 500    }
    set Priv(widths,bold) {
        278 333 474 556 556 889 722 278 333 333 389 584 278 584 278 278
        556 556 556 556 556 556 556 556 556 556 333 333 584 584 584 611
        975 722 722 722 722 667 611 778 722 278 556 722 611 833 722 778
        667 778 722 667 611 722 667 944 667 667 611 333 278 333 584 556
        278 556 611 556 611 556 333 611 611 278 278 556 278 889 611 611
        611 611 389 556 333 611 556 778 556 556 500 389 280 389 584 278
        278 278 278 278 278 278 278 278 278 278 278 278 278 278 278 278
        278 333 333 333 333 333 333 333 333 278 333 333 278 333 333 333
        278 333 556 556 556 556 280 556 333 737 370 556 584 333 737 333
        400 584 333 333 333 611 556 278 333 333 365 556 834 834 834 611
        722 722 722 722 722 722 1000 722 667 667 667 667 278 278 278 278
        722 722 778 778 778 778 778 584 778 722 722 722 722 667 667 611
        556 556 556 556 556 556 889 556 556 556 556 556 278 278 278 278
        611 611 611 611 611 611 611 584 611 611 611 611 611 556 611 556    }
}

# vost::printtext::printable --
#   A text as the printer's Latin-1 fonts show it: characters outside
#   Latin-1 become their nearest ASCII form or one "?" each (also those
#   outside the Basic Multilingual Plane, one or two characters in Tcl),
#   control characters (C0 and C1) become spaces.
# Arguments:
#   text    any text
# Results:
#   The text, every character of it at most U+00FF.
proc ::vost::printtext::printable {text} {
    variable Priv
    if {![regexp {[^\x20-\x7e\xa0-\xff]} $text]} {
        return $text
    }
    set out ""
    set pair 0
    foreach ch [split $text ""] {
        scan $ch %c code
        if {$pair && $code >= 0xDC00 && $code <= 0xDFFF} {
            set pair 0
            continue
        }
        set pair [expr {$code >= 0xD800 && $code <= 0xDBFF}]
        if {$code > 255} {
            if {[dict exists $Priv(ascii) $ch]} {
                append out [dict get $Priv(ascii) $ch]
            } else {
                append out ?
            }
        } elseif {$code < 32 || ($code >= 127 && $code < 160)} {
            append out " "
        } else {
            append out $ch
        }
    }
    return $out
}

# vost::printtext::Units --
#   The width of a printable text in thousandths of the font size. A "-"
#   is measured as the hyphen it prints as (code 173 of the Latin-1 font).
# Arguments:
#   text    a text as vost::printtext::printable returns it
#   font    sans or bold
# Results:
#   A whole number.
proc ::vost::printtext::Units {text font} {
    variable Priv
    if {![info exists Priv(w,$font,a)]} {
        for {set c 32} {$c < 256} {incr c} {
            set Priv(w,$font,[format %c $c]) [lindex $Priv(widths,$font) [expr {$c - 32}]]
        }
        set Priv(w,$font,-) $Priv(w,$font,\u00ad)
    }
    set u 0
    foreach ch [split $text ""] {
        if {[info exists Priv(w,$font,$ch)]} {
            incr u $Priv(w,$font,$ch)
        } else {
            incr u $Priv(w,$font,?)
        }
    }
    return $u
}

# vost::printtext::width --
#   The printed width of a text.
# Arguments:
#   text    any text
#   font    sans (Helvetica) or bold (Helvetica-Bold)
#   size    the font size in points
# Results:
#   The width in points.
proc ::vost::printtext::width {text font size} {
    return [expr {[Units [printable $text] $font] * $size / 1000.0}]
}

# vost::printtext::wrap --
#   Breaks a text into lines no wider than a width: words are kept whole
#   where they fit on a line of their own, runs of blanks become one space,
#   and a word wider than a line is broken between two characters, as
#   many as fit on each line (at least one): after a hyphen or a slash
#   where one comes in the second half of the line, and so that no line
#   gets only the last one or two characters of a word.
# Arguments:
#   text    any text (one paragraph: line ends count as blanks)
#   font    sans or bold
#   size    the font size in points
#   width   the width of a line in points
#   first   the width of the first line, when it is shorter (room for a
#           mark in front of it); "" for the same as the others. A first
#           word that fits on a whole line, not on the first, leaves the
#           first line empty.
# Results:
#   The lines, in printable form (vost::printtext::printable); one empty
#   line for a text without words.
proc ::vost::printtext::wrap {text font size width {first {}}} {
    set scale [expr {1000.0 / $size}]
    # A line that measures exactly the width fits.
    set limit [expr {$width * $scale + 1e-6}]
    set lineLimit [expr {$first eq "" ? $limit : $first * $scale + 1e-6}]
    variable Priv
    set space [Units " " $font]
    set lines {}
    set line ""
    set lw 0
    # Words come again and again (times, names, "Meeting"): their widths
    # are kept, up to a bound.
    if {[incr Priv(cached) 0] > 50000} {
        array unset Priv word,*
        set Priv(cached) 0
    }
    foreach word [regexp -all -inline {[^ \t\n\r]+} [printable $text]] {
        if {[info exists Priv(word,$font,$word)]} {
            set ww $Priv(word,$font,$word)
        } else {
            set ww [set Priv(word,$font,$word) [Units $word $font]]
            incr Priv(cached)
        }
        if {$line ne ""} {
            if {$lw + $space + $ww <= $lineLimit} {
                append line " " $word
                incr lw [expr {$space + $ww}]
                continue
            }
            lappend lines $line
            set line ""
            set lw 0
            set lineLimit $limit
        }
        while {$ww > $lineLimit && [string length $word] > 1} {
            if {$ww <= $limit} {
                # A word too wide for a shorter first line, not for the
                # others: it begins the next one, whole.
                lappend lines ""
                set lineLimit $limit
                break
            }
            set n [Fitting $word $font $lineLimit]
            # Rather after a hyphen or a slash in the second half of the
            # line, and never leaving one or two letters for the next.
            set cut [expr {max([string last - $word [expr {$n - 1}]], [string last / $word [expr {$n - 1}]])}]
            if {$cut >= 0 && ($cut + 1) * 2 >= $n} {
                set n [expr {$cut + 1}]
            }
            set rest [expr {[string length $word] - $n}]
            if {$rest > 0 && $rest < 3 && $n > 5} {
                set n [expr {$n - (3 - $rest)}]
            }
            lappend lines [string range $word 0 [expr {$n - 1}]]
            set word [string range $word $n end]
            set ww [Units $word $font]
            set lineLimit $limit
        }
        set line $word
        set lw $ww
    }
    if {$line ne "" || ![llength $lines]} {
        lappend lines $line
    }
    return $lines
}

# vost::printtext::Fitting --
#   How many leading characters of a text fit in a width.
# Arguments:
#   text    a printable text
#   font    sans or bold
#   limit   the width in thousandths of the font size
# Results:
#   The count, at least 1.
proc ::vost::printtext::Fitting {text font limit} {
    set u 0
    set n 0
    foreach ch [split $text ""] {
        incr u [Units $ch $font]
        if {$u > $limit} {
            break
        }
        incr n
    }
    return [expr {max(1, $n)}]
}

# vost::printtext::clip --
#   A text shortened to a width: as much of it as fits before "...".
# Arguments:
#   text    any text
#   font    sans or bold
#   size    the font size in points
#   width   the width in points
# Results:
#   The text in printable form, whole when it fits; "" when not even
#   "..." fits.
proc ::vost::printtext::clip {text font size width} {
    set text [printable $text]
    set limit [expr {$width * 1000.0 / $size + 1e-6}]
    if {[Units $text $font] <= $limit} {
        return $text
    }
    set limit [expr {$limit - [Units ... $font]}]
    if {$limit < 0} {
        return ""
    }
    set u 0
    set n 0
    foreach ch [split $text ""] {
        incr u [Units $ch $font]
        if {$u > $limit} {
            break
        }
        incr n
    }
    return "[string trimright [string range $text 0 [expr {$n - 1}]]]..."
}

# vost::printtext::fitSize --
#   The largest font size, in half points from a size down to a smallest
#   one, at which a text fits in a width.
# Arguments:
#   text    any text
#   font    sans or bold
#   size    the largest size
#   width   the width in points
#   least   the smallest size
# Results:
#   The size; the smallest one when the text fits at none.
proc ::vost::printtext::fitSize {text font size width least} {
    set u [Units [printable $text] $font]
    while {$size > $least && $u * $size / 1000.0 > $width + 1e-6} {
        set size [expr {$size - 0.5}]
    }
    set size [expr {max($size, $least)}]
    return [expr {$size == int($size) ? int($size) : $size}]
}
