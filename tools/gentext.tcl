# Build tool: turns the calendar's text sources into the Tcl scripts that
# start-up evaluates. Two forms:
#
#   tclsh gentext.tcl wrap VARIABLE INPUT OUTPUT
#       a script that sets VARIABLE to the text of INPUT, in braces
#   tclsh gentext.tcl manual VARIABLE INPUT OUTPUT
#       a script that sets VARIABLE to the display script of the manual
#       written in INPUT (markup below)
#
# Every output is checked before it is written: evaluated in a safe
# interpreter, it must set VARIABLE to exactly the intended text. A text
# that cannot be carried in braces (an unbalanced brace, a backslash at a
# line end) stops the build with the source line to fix.
#
# Manual markup, one block per paragraph, blocks separated by blank lines:
#   % ...                      comment line, ignored
#   @title TEXT                the window title (once, first)
#   = Heading {#target}        heading of level 1, 2 or 3 (=, ==, ===); the
#                              optional {#target} makes it a link target
#   * text                     a bulleted entry; indented lines continue it
#   : term                     a term (a command synopsis); the indented
#                              lines after it, up to the next unindented
#                              line, are its description, in paragraphs
#   ```  ...  ```              a preformatted block, kept line by line; a
#                              word after the opening fence (```tcl) names
#                              the block's language for the tests that run
#                              examples, and is not shown
#   other lines                a paragraph; its lines are joined by blanks
# Inline: **bold**, //italic//, `fixed`, [[link text|target]].
#
# The display script expects the variable "text" to name an empty text
# widget and inserts the manual at its mark "insert". Each chunk of text is
# one insert command with two tags, a style (norm, bold, italic, fixed, pre,
# header1-3, ref) and an indentation (indent0, indent1, indent1h). A link's
# text also gets the tag "ref_TARGET"; a target's heading gets the mark
# "label_TARGET" and a click binding on "ref_TARGET" that scrolls it to the
# top of the view.

namespace eval gentext {
    variable source ""     ;# input file name, for messages
    variable lines {}      ;# input lines
    variable script {}     ;# display script lines being built
    variable targets {}    ;# target names, in order
    variable links {}      ;# link target names, in order of use
}

# gentext::Fail --
#   Reports a fault in the source and ends the build step.
# Arguments:
#   lineNo    1-based source line, or 0 when no line is to blame
#   message   what is wrong
# Results:
#   Does not return: exits with status 1.
proc gentext::Fail {lineNo message} {
    variable source
    if {$lineNo > 0} {
        puts stderr "$source:$lineNo: $message"
    } else {
        puts stderr "$source: $message"
    }
    exit 1
}

# gentext::ReadFile --
#   Reads a text file as UTF-8 with its line ends made "\n".
# Arguments:
#   path    the file
# Results:
#   The file's text.
proc gentext::ReadFile {path} {
    set f [open $path r]
    fconfigure $f -encoding utf-8 -translation auto
    set data [read $f]
    close $f
    return $data
}

# gentext::WriteFile --
#   Writes a text as UTF-8 with "\n" line ends, through a temporary file so
#   that a failed build leaves no half-written output behind.
# Arguments:
#   path    the output file
#   data    its text
# Results:
#   None.
proc gentext::WriteFile {path data} {
    set tmp $path.tmp
    set f [open $tmp w]
    fconfigure $f -encoding utf-8 -translation lf
    puts -nonewline $f $data
    close $f
    file rename -force $tmp $path
    return
}

# gentext::Braced --
#   Puts a text in braces, checking that Tcl reads it back unchanged.
# Arguments:
#   value     the text
#   lineNo    source line for the message when it cannot be braced
# Results:
#   "{value}".
proc gentext::Braced {value lineNo} {
    set word "{$value}"
    set ok [info complete "x $word"]
    if {$ok} {
        # Read back as a script would read it: one word, the value itself.
        set child [interp create -safe]
        set ok [expr {![catch {$child eval "list $word"} read] && $read eq [list $value]}]
        interp delete $child
    }
    if {!$ok} {
        Fail $lineNo "text cannot be written in braces (unbalanced brace or backslash at a line end): [string range $value 0 60]"
    }
    return $word
}

# gentext::Emit --
#   Appends one line (or several joined lines) to the display script.
# Arguments:
#   line    the script text
# Results:
#   None.
proc gentext::Emit {line} {
    variable script
    lappend script $line
    return
}

# gentext::Insert --
#   Emits the insertion of one chunk of text.
# Arguments:
#   chunk     the text
#   style     the style tag
#   indent    the indentation tag
#   lineNo    source line, for messages
# Results:
#   None.
proc gentext::Insert {chunk style indent lineNo} {
    if {$chunk eq ""} {
        return
    }
    Emit "\$text insert insert [Braced $chunk $lineNo] {$style $indent}"
    return
}

# gentext::CheckName --
#   Checks a link or target name: it becomes part of tag and mark names.
# Arguments:
#   name      the target name
#   lineNo    source line
# Results:
#   None.
proc gentext::CheckName {name lineNo} {
    if {![regexp {^[A-Za-z][A-Za-z0-9_:.-]*$} $name]} {
        Fail $lineNo "bad target name \"$name\""
    }
    return
}

# gentext::Inline --
#   Emits a run of text with its inline markup.
# Arguments:
#   text      the run, with **bold**, //italic//, `fixed` and [[text|target]]
#   style     the style of plain parts
#   indent    the indentation tag
#   lineNo    source line
# Results:
#   None.
proc gentext::Inline {text style indent lineNo} {
    variable links
    # No non-greedy quantifiers: in a Tcl regexp the first quantifier sets
    # the greediness of the whole expression.
    set re {\*\*((?:[^*]|\*(?!\*))+)\*\*|//((?:[^/]|/(?!/))+)//|`([^`]+)`|\[\[([^]|]+)\|([^]]+)\]\]}
    set pos 0
    while {[regexp -indices -start $pos $re $text all b i f lt ln]} {
        lassign $all from to
        Insert [string range $text $pos [expr {$from - 1}]] $style $indent $lineNo
        if {[lindex $b 0] >= 0} {
            Insert [string range $text {*}$b] bold $indent $lineNo
        } elseif {[lindex $i 0] >= 0} {
            Insert [string range $text {*}$i] italic $indent $lineNo
        } elseif {[lindex $f 0] >= 0} {
            Insert [string range $text {*}$f] fixed $indent $lineNo
        } else {
            set target [string range $text {*}$ln]
            CheckName $target $lineNo
            lappend links $target
            Emit {set _html_tmp [$text index insert]}
            Insert [string range $text {*}$lt] ref $indent $lineNo
            Emit "\$text tag add ref_$target \$_html_tmp insert"
        }
        set pos [expr {$to + 1}]
    }
    Insert [string range $text $pos end] $style $indent $lineNo
    if {[regexp {\*\*|//|`|\[\[} [string range $text $pos end]]} {
        Fail $lineNo "unclosed inline markup"
    }
    return
}

# gentext::Heading --
#   Emits a heading, with its label mark and click binding when it is a
#   link target.
# Arguments:
#   level     1, 2 or 3
#   text      the heading text, possibly ending in {#target}
#   lineNo    source line
# Results:
#   None.
proc gentext::Heading {level text lineNo} {
    variable targets
    set target ""
    if {[regexp {^(.*?)\s*\{#([^\}]+)\}$} $text -> text target]} {
        CheckName $target $lineNo
        if {$target in $targets} {
            Fail $lineNo "target \"$target\" defined twice"
        }
        lappend targets $target
        Emit {set _html_tmp [$text index insert]}
    }
    Inline $text header$level indent0 $lineNo
    Insert "\n" header$level indent0 $lineNo
    if {$target ne ""} {
        Emit "\$text mark set label_$target \$_html_tmp"
        Emit "\$text tag bind ref_$target <Button-1> \"\[list \$text yview label_$target\]; \[list \$text mark unset anchor\]\""
    }
    return
}

# gentext::SkipComments --
#   Moves a line index past comment lines; a comment never ends a block.
# Arguments:
#   lines     the source lines
#   iName     the variable holding the index
# Results:
#   None.
proc gentext::SkipComments {lines iName} {
    upvar 1 $iName i
    while {$i < [llength $lines] && [string match %* [lindex $lines $i]]} {
        incr i
    }
    return
}

# gentext::Manual --
#   Builds the display script of a manual from its markup.
# Arguments:
#   data    the markup text
# Results:
#   The display script, beginning with a line break.
proc gentext::Manual {data} {
    variable source
    variable script {}
    variable targets {}
    variable links {}
    set lines [split $data \n]
    set n [llength $lines]
    set title ""
    set i 0
    while {1} {
        SkipComments $lines i
        if {$i >= $n} {
            break
        }
        set line [lindex $lines $i]
        set lineNo [expr {$i + 1}]
        if {[string trim $line] eq ""} {
            incr i
            continue
        }
        if {[regexp {^@title\s+(.*)$} $line -> t]} {
            if {$title ne "" || [llength $script] > 0} {
                Fail $lineNo "the title comes once, before the text"
            }
            set title $t
            Emit "wm title \[winfo toplevel \$text\] [Braced $title $lineNo]"
            incr i
            continue
        }
        if {$title eq ""} {
            Fail $lineNo "the manual starts with its @title line"
        }
        if {[regexp {^(={1,3})\s+(.*)$} $line -> marks text]} {
            Heading [string length $marks] $text $lineNo
            incr i
            continue
        }
        if {[regexp {^(\s*)```\w*\s*$} $line -> lead]} {
            set block {}
            incr i
            while {$i < $n && ![regexp {^\s*```\s*$} [lindex $lines $i]]} {
                set l [lindex $lines $i]
                if {[string range $l 0 [expr {[string length $lead] - 1}]] eq $lead} {
                    set l [string range $l [string length $lead] end]
                }
                lappend block [string trimright $l]
                incr i
            }
            if {$i >= $n} {
                Fail $lineNo "preformatted block without its closing fence"
            }
            incr i
            Insert "[join $block \n]\n" pre indent1 $lineNo
            Insert "\n" norm indent0 $lineNo
            continue
        }
        if {[regexp {^\*\s+(.*)$} $line -> text]} {
            # A list: entries up to a blank line or an unindented line that
            # starts no entry.
            while {1} {
                set entryLine [expr {$i + 1}]
                incr i
                SkipComments $lines i
                while {$i < $n && [regexp {^\s+(\S.*)$} [lindex $lines $i] -> more]} {
                    append text " " [string trim $more]
                    incr i
                    SkipComments $lines i
                }
                Insert " * " norm indent1h $entryLine
                Inline $text norm indent1 $entryLine
                Insert "\n" norm indent1 $entryLine
                if {$i < $n && [regexp {^\*\s+(.*)$} [lindex $lines $i] -> text]} {
                    continue
                }
                break
            }
            Insert "\n" norm indent0 $lineNo
            continue
        }
        if {[regexp {^:\s+(.*)$} $line -> term]} {
            # A term and its indented description, in paragraphs and
            # preformatted blocks.
            Inline $term bold indent1h $lineNo
            Insert "\n" bold indent1h $lineNo
            incr i
            set para {}
            set paraLine 0
            while {1} {
                SkipComments $lines i
                if {$i >= $n} {
                    break
                }
                set l [lindex $lines $i]
                if {[string trim $l] eq ""} {
                    # A blank line ends a paragraph; the description goes
                    # on if an indented line follows.
                    set j $i
                    while {$j < $n && [string trim [lindex $lines $j]] eq ""} {
                        incr j
                    }
                    if {$para ne {}} {
                        Inline [join $para " "] norm indent1 $paraLine
                        Insert "\n\n" norm indent1 $paraLine
                        set para {}
                    }
                    if {$j < $n && [regexp {^\s+\S} [lindex $lines $j]]} {
                        set i $j
                        continue
                    }
                    break
                }
                if {![regexp {^(\s+)(\S.*)$} $l -> lead body]} {
                    break
                }
                if {[regexp {^```\w*\s*$} $body]} {
                    if {$para ne {}} {
                        Inline [join $para " "] norm indent1 $paraLine
                        Insert "\n\n" norm indent1 $paraLine
                        set para {}
                    }
                    set fenceLine [expr {$i + 1}]
                    set block {}
                    incr i
                    while {$i < $n && ![regexp {^\s*```\s*$} [lindex $lines $i]]} {
                        set b [lindex $lines $i]
                        if {[string range $b 0 [expr {[string length $lead] - 1}]] eq $lead} {
                            set b [string range $b [string length $lead] end]
                        }
                        lappend block [string trimright $b]
                        incr i
                    }
                    if {$i >= $n} {
                        Fail $fenceLine "preformatted block without its closing fence"
                    }
                    incr i
                    Insert "[join $block \n]\n" pre indent1 $fenceLine
                    Insert "\n" norm indent1 $fenceLine
                    continue
                }
                if {$para eq {}} {
                    set paraLine [expr {$i + 1}]
                }
                lappend para $body
                incr i
            }
            if {$para ne {}} {
                Inline [join $para " "] norm indent1 $paraLine
                Insert "\n\n" norm indent1 $paraLine
            }
            continue
        }
        # A paragraph: lines up to a blank line or the start of another
        # block.
        set para {}
        while {$i < $n} {
            set l [lindex $lines $i]
            if {[string trim $l] eq "" || [regexp {^(={1,3}\s|\*\s|:\s|\s*```|@)} $l]} {
                break
            }
            lappend para [string trim $l]
            incr i
            SkipComments $lines i
        }
        Inline [join $para " "] norm indent0 $lineNo
        Insert "\n\n" norm indent0 $lineNo
    }
    if {$title eq ""} {
        Fail 0 "no @title line"
    }
    foreach target $links {
        if {$target ni $targets} {
            Fail 0 "link to \"$target\", which no heading marks"
        }
    }
    Emit {catch {unset _html_tmp}}
    set name [file tail $source]
    return "\n# Generated by tools/gentext.tcl from $name: do not edit by hand.\n# Change $name and rebuild.\n[join $script \n]\n"
}

# gentext::Main --
#   The tool's entry: builds the output and checks it before writing it.
# Arguments:
#   argv    the command line
# Results:
#   None; exits with status 1 on a fault.
proc gentext::Main {argv} {
    variable source
    if {[llength $argv] != 4 || [lindex $argv 0] ni {wrap manual}} {
        puts stderr "usage: gentext.tcl wrap|manual VARIABLE INPUT OUTPUT"
        exit 2
    }
    lassign $argv mode variable input output
    set source $input
    set data [ReadFile $input]
    if {$mode eq "wrap"} {
        set value $data
    } else {
        set value [Manual $data]
    }
    set name [file tail $input]
    set text "# Generated by tools/gentext.tcl from $name: do not edit by hand.\n"
    append text "# Change $name and rebuild.\n"
    append text "set $variable [Braced $value 0]\n"
    # What start-up will see: the script must set the variable to the value.
    set child [interp create -safe]
    if {[catch {$child eval $text} msg] || [$child eval [list set $variable]] ne $value} {
        interp delete $child
        Fail 0 "the generated script does not reproduce the text"
    }
    interp delete $child
    WriteFile $output $text
    return
}

gentext::Main $argv
