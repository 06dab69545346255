# Build tool: turns a manual written in the markup of gentext.tcl into a
# manual page in roff (the man macros), so that the manual pages say what
# the built-in help says.
#
#   tclsh genman.tcl PAGE SECTION VERSION SUMMARY INPUT OUTPUT ?HEADING ...?
#
# PAGE and SECTION name the page (vost 1), SUMMARY is the one line of its
# NAME section. With HEADING arguments only the sections of those names
# are taken (their subsections with them), in the order given; without
# them, every section. The first paragraph of the section
# "Synopsis" whose text starts with **PAGE** is the page's synopsis, and
# the synopsis lines of other programs are left out of it.

namespace eval genman {}

# genman::Fail --
#   Reports a fault and ends the build step.
# Arguments:
#   message   what is wrong
# Results:
#   Does not return: exits with status 1.
proc genman::Fail {message} {
    puts stderr "genman: $message"
    exit 1
}

# genman::Escape --
#   Makes plain text safe for roff: backslashes, minus signs and quotes
#   as escapes, and every character outside ASCII as its Unicode escape
#   (\[u25B8]), which every formatter reads whatever its input encoding.
# Arguments:
#   text    the text
# Results:
#   The escaped text.
proc genman::Escape {text} {
    set text [string map [list \\ \\e - \\- ' \\(aq] $text]
    set out ""
    foreach c [split $text ""] {
        scan $c %c code
        if {$code < 128} {
            append out $c
        } else {
            append out [format {\[u%04X]} $code]
        }
    }
    return $out
}

# genman::Inline --
#   Turns inline markup into roff fonts: **bold** and `fixed` in bold,
#   //italic// in italics, a [[link|target]] as its text.
# Arguments:
#   text    a run of marked-up text
# Results:
#   The roff text.
proc genman::Inline {text} {
    set re {\*\*((?:[^*]|\*(?!\*))+)\*\*|//((?:[^/]|/(?!/))+)//|`([^`]+)`|\[\[([^]|]+)\|([^]]+)\]\]}
    set out ""
    set pos 0
    while {[regexp -indices -start $pos $re $text all b i f lt]} {
        lassign $all from to
        append out [Escape [string range $text $pos [expr {$from - 1}]]]
        if {[lindex $b 0] >= 0} {
            append out "\\fB[Escape [string range $text {*}$b]]\\fR"
        } elseif {[lindex $i 0] >= 0} {
            append out "\\fI[Escape [string range $text {*}$i]]\\fR"
        } elseif {[lindex $f 0] >= 0} {
            append out "\\fB[Escape [string range $text {*}$f]]\\fR"
        } else {
            append out [Escape [string range $text {*}$lt]]
        }
        set pos [expr {$to + 1}]
    }
    append out [Escape [string range $text $pos end]]
    return [Line $out]
}

# genman::Line --
#   Guards a line of roff text that would start with a control character.
# Arguments:
#   text    the line
# Results:
#   The line, with a zero-width "\&" before a leading "." or "'".
proc genman::Line {text} {
    if {[string match {[.']*} $text]} {
        return "\\&$text"
    }
    return $text
}

# genman::Blocks --
#   Splits the markup into blocks.
# Arguments:
#   data    the markup text
# Results:
#   A list of blocks, each {kind text ?more?}: heading (level, text),
#   para, item, term (the term, then its description paragraphs), pre.
proc genman::Blocks {data} {
    set lines {}
    foreach line [split $data \n] {
        if {![string match %* $line] && ![string match @* $line]} {
            lappend lines $line
        }
    }
    set blocks {}
    set n [llength $lines]
    set i 0
    while {$i < $n} {
        set line [lindex $lines $i]
        if {[string trim $line] eq ""} {
            incr i
            continue
        }
        if {[regexp {^(={1,3})\s+(.*?)(\s*\{#[^\}]+\})?$} $line -> marks text]} {
            lappend blocks [list heading [string length $marks] $text]
            incr i
        } elseif {[regexp {^(\s*)```\w*\s*$} $line -> lead]} {
            set pre {}
            incr i
            while {$i < $n && ![regexp {^\s*```\s*$} [lindex $lines $i]]} {
                set l [lindex $lines $i]
                if {[string range $l 0 [string length $lead]-1] eq $lead} {
                    set l [string range $l [string length $lead] end]
                }
                lappend pre [string trimright $l]
                incr i
            }
            incr i
            lappend blocks [list pre [join $pre \n]]
        } elseif {[regexp {^\*\s+(.*)$} $line -> text]} {
            incr i
            while {$i < $n && [regexp {^\s+(\S.*)$} [lindex $lines $i] -> more]} {
                append text " " [string trim $more]
                incr i
            }
            lappend blocks [list item $text]
        } elseif {[regexp {^:\s+(.*)$} $line -> term]} {
            incr i
            set paras {}
            set para ""
            while {$i < $n && ([string trim [lindex $lines $i]] eq "" ||
                               [regexp {^\s} [lindex $lines $i]])} {
                set l [string trim [lindex $lines $i]]
                if {$l eq ""} {
                    if {$para ne ""} {
                        lappend paras $para
                        set para ""
                    }
                } elseif {$para eq ""} {
                    set para $l
                } else {
                    append para " " $l
                }
                incr i
            }
            if {$para ne ""} {
                lappend paras $para
            }
            lappend blocks [list term $term $paras]
        } else {
            set text [string trim $line]
            incr i
            while {$i < $n && [string trim [lindex $lines $i]] ne "" &&
                   ![regexp {^(=|\*\s|:\s|\s*```)} [lindex $lines $i]]} {
                append text " " [string trim [lindex $lines $i]]
                incr i
            }
            lappend blocks [list para $text]
        }
    }
    return $blocks
}

# genman::Select --
#   Keeps the sections named, in the order named: each with its
#   subsections, a section of any level, which then stands as a section of
#   the page (its subsections one level below).
# Arguments:
#   blocks      the blocks of the whole manual
#   headings    the section names; empty for all
# Results:
#   The blocks kept.
proc genman::Select {blocks headings} {
    if {[llength $headings] == 0} {
        return $blocks
    }
    set kept {}
    foreach h $headings {
        set found 0
        set level 0
        foreach b $blocks {
            if {[lindex $b 0] eq "heading"} {
                if {$found && [lindex $b 1] <= $level} {
                    break
                }
                if {!$found && [lindex $b 2] eq $h} {
                    set found 1
                    set level [lindex $b 1]
                }
            }
            if {$found} {
                if {[lindex $b 0] eq "heading"} {
                    lset b 1 [expr {[lindex $b 1] - $level + 1}]
                }
                lappend kept $b
            }
        }
        if {!$found} {
            Fail "no section \"$h\" in the manual"
        }
    }
    return $kept
}

# genman::Page --
#   Writes the manual page.
# Arguments:
#   page, section, version, summary   as on the command line
#   blocks      the blocks to write
# Results:
#   The roff text.
proc genman::Page {page section version summary blocks} {
    set inSynopsis 0
    set out {}
    lappend out ".\\\" Generated from the user manual by tools/genman.tcl; edit the manual instead."
    lappend out ".TH [string toupper $page] $section \"\" \"vost $version\" \"User Commands\""
    lappend out ".SH NAME" "[Escape $page] \\- [Escape $summary]"
    foreach b $blocks {
        switch -- [lindex $b 0] {
            heading {
                lassign $b - level text
                if {$level == 1} {
                    set inSynopsis [expr {$text eq "Synopsis"}]
                    lappend out ".SH [Escape [string toupper $text]]"
                } else {
                    lappend out ".SS [Escape $text]"
                }
            }
            para {
                set text [lindex $b 1]
                if {$inSynopsis && [regexp {^\*\*([a-z-]+)\*\*} $text -> program]} {
                    if {$program ne $page} {
                        continue
                    }
                    lappend out ".PP" ".nh" ".ad l" [Inline $text] ".ad" ".hy"
                    continue
                }
                lappend out ".PP" [Inline $text]
            }
            item {
                lappend out ".IP \\(bu 2" [Inline [lindex $b 1]]
            }
            term {
                lassign $b - term paras
                lappend out ".TP" [Inline $term]
                set first 1
                foreach p $paras {
                    if {!$first} {
                        lappend out ".IP"
                    }
                    lappend out [Inline $p]
                    set first 0
                }
            }
            pre {
                lappend out ".PP" ".RS 4" ".nf"
                foreach l [split [lindex $b 1] \n] {
                    lappend out [Line [Escape $l]]
                }
                lappend out ".fi" ".RE"
            }
        }
    }
    return "[join $out \n]\n"
}

# genman::Main --
#   Reads the manual and writes the page through a temporary file, so that
#   a failed build leaves no half-written page behind.
# Arguments:
#   argv    the command line
# Results:
#   None.
proc genman::Main {argv} {
    if {[llength $argv] < 6} {
        Fail "usage: genman.tcl PAGE SECTION VERSION SUMMARY INPUT OUTPUT ?HEADING ...?"
    }
    lassign $argv page section version summary input output
    set f [open $input r]
    fconfigure $f -encoding utf-8 -translation auto
    set data [read $f]
    close $f
    set blocks [Select [Blocks $data] [lrange $argv 6 end]]
    set tmp $output.tmp
    set f [open $tmp w]
    fconfigure $f -encoding utf-8 -translation lf
    puts -nonewline $f [Page $page $section $version $summary $blocks]
    close $f
    file rename -force $tmp $output
}

genman::Main $argv
