# The look of the calendar's windows: fonts, colours, the ttk theme and the
# names of the built-in bitmaps.

namespace eval ::vost::theme {
    namespace export init color font bitmap

    # Priv --
    #   colors      dict of colour role -> colour
    #   bitmaps     dict of built-in bitmap name -> what Tk is given for it
    #   calColors   list of {fill stripe} pairs, one per included calendar
    #   done        1 once init has run
    variable Priv
    array set Priv {
        done 0
        scale 1.0
    }
    set Priv(colors) {
        window      #f4f5f7
        panel       #ffffff
        line        #e4e6eb
        lineStrong  #cfd3da
        text        #1f2430
        muted       #6b7280
        faint       #a3a9b3
        accent      #2563eb
        accentText  #ffffff
        accentSoft  #dbe6fd
        hover       #eef1f6
        today       #2563eb
        holiday     #c0392b
        holidaySoft #fbe4e1
        mode        #d97706
        dot         #64748b
        apptFill    #e3ecfd
        apptStripe  #2563eb
        apptText    #1e2a44
        noteFill    #f1f5f9
        selection   #1d4ed8
        nowLine     #e11d48
        status      #eceef2
        dirty       #b45309
        error       #b91c1c
        overdue     #c81e1e
        readonly    #7c3aed
    }
    set Priv(calColors) {
        {#e2f4e8 #1f9d55}
        {#f3e8fd #8b3fd1}
        {#fdeedd #d9730d}
        {#e0f4f7 #0f8a9d}
        {#fce7ef #c2185b}
    }
    # Built in a procedure of its own: a loop variable here would be the
    # caller's global one of the same name.
    set Priv(bitmaps) [apply {{} {
        set bitmaps {}
        # Each also at twice the size, for dense screens.
        foreach name {single_left double_left single_right double_right
                      todo_box done_box left_arrow right_arrow vost_icon} {
            dict set bitmaps $name $name
            dict set bitmaps ${name}_2x ${name}_2x
        }
        return $bitmaps
    }}]
}

# vost::theme::init --
#   Sets up fonts, the ttk theme and the option database once per process.
# Arguments:
#   none
# Results:
#   None.
proc ::vost::theme::init {} {
    variable Priv
    if {$Priv(done)} {
        return
    }
    set Priv(done) 1
    # Sizes are tuned for screens of about 100 dpi and grow on denser ones.
    set Priv(scale) [expr {max(1.0, [tk scaling] / 1.39)}]
    set family [FontFamily]
    font configure TkDefaultFont -family $family -size -[px 13]
    font configure TkTextFont -family $family -size -[px 13]
    font configure TkMenuFont -family $family -size -[px 13]
    font configure TkHeadingFont -family $family -size -[px 13] -weight bold
    font configure TkSmallCaptionFont -family $family -size -[px 11]
    font configure TkTooltipFont -family $family -size -[px 12]
    catch {font create VostBase}
    font configure VostBase -family $family -size -[px 13]
    catch {font create VostBold}
    font configure VostBold -family $family -size -[px 13] -weight bold
    catch {font create VostSmall}
    font configure VostSmall -family $family -size -[px 11]
    catch {font create VostSmallBold}
    font configure VostSmallBold -family $family -size -[px 11] -weight bold
    catch {font create VostTitle}
    font configure VostTitle -family $family -size -[px 20] -weight bold
    catch {font create VostSubtitle}
    font configure VostSubtitle -family $family -size -[px 14]
    catch {font create VostMonth}
    font configure VostMonth -family $family -size -[px 15] -weight bold
    catch {font create VostDay}
    font configure VostDay -family $family -size -[px 13]
    catch {font create VostDayBold}
    font configure VostDayBold -family $family -size -[px 13] -weight bold

    if {"clam" in [ttk::style theme names]} {
        ttk::style theme use clam
    }
    set bg [color window]
    set panel [color panel]
    ttk::style configure . -background $bg -foreground [color text] \
        -font TkDefaultFont -bordercolor [color lineStrong] \
        -lightcolor $panel -darkcolor [color line] \
        -troughcolor [color line] -focuscolor [color accent] \
        -selectbackground [color accent] -selectforeground [color accentText] \
        -fieldbackground $panel
    ttk::style configure TButton -padding {12 4} -relief raised \
        -background $panel -bordercolor [color lineStrong] \
        -lightcolor $panel -darkcolor $panel
    ttk::style map TButton -background [list active [color hover] \
        pressed [color accentSoft]] \
        -lightcolor [list active [color hover] pressed [color accentSoft]] \
        -darkcolor [list active [color hover] pressed [color accentSoft]]
    ttk::style configure Accent.TButton -background [color accent] \
        -foreground [color accentText] -bordercolor [color accent] \
        -lightcolor [color accent] -darkcolor [color accent]
    ttk::style map Accent.TButton \
        -background [list disabled [color line] active #1d4ed8 pressed #1e40af] \
        -lightcolor [list disabled [color line] active #1d4ed8 pressed #1e40af] \
        -darkcolor [list disabled [color line] active #1d4ed8 pressed #1e40af] \
        -bordercolor [list disabled [color line]] \
        -foreground [list disabled [color muted]]
    ttk::style configure Flat.TButton -padding {6 2} -background $bg \
        -bordercolor $bg -lightcolor $bg -darkcolor $bg
    ttk::style map Flat.TButton -background [list active [color hover]] \
        -bordercolor [list active [color lineStrong]]
    ttk::style configure TEntry -padding {6 4} -fieldbackground $panel
    ttk::style configure TSpinbox -padding {4 3} -arrowsize [px 12]
    ttk::style configure TCombobox -padding {4 3} -arrowsize [px 12]
    # Indicators and arrows grow with the text, so that what is clicked
    # stays as large as what is read.
    ttk::style configure TScrollbar -arrowsize [px 14]
    foreach st {TCheckbutton TRadiobutton} {
        ttk::style configure $st -indicatorsize [px 10] \
            -indicatormargin [list 0 [px 2] [px 4] [px 2]]
    }
    ttk::style map TCombobox \
        -fieldbackground [list readonly $panel disabled [color window]] \
        -selectbackground [list {readonly !focus} $panel readonly [color accentSoft]] \
        -selectforeground [list readonly [color text]]
    ttk::style configure Panel.TFrame -background $panel
    ttk::style configure Panel.TLabel -background $panel
    ttk::style configure Title.TLabel -background $panel -font VostTitle
    ttk::style configure Subtitle.TLabel -background $panel \
        -foreground [color muted] -font VostSubtitle
    ttk::style configure Section.TLabel -background $panel \
        -foreground [color muted] -font VostSmallBold
    ttk::style configure Month.TLabel -font VostMonth
    ttk::style configure Muted.TLabel -foreground [color muted]
    ttk::style configure Small.TLabel -foreground [color muted] -font VostSmall
    ttk::style configure Preview.TLabel -background $panel -padding {8 6}
    ttk::style configure Status.TFrame -background [color status]
    ttk::style configure Status.TLabel -background [color status] \
        -foreground [color text] -padding {8 3}
    ttk::style configure StatusError.TLabel -background [color status] \
        -foreground [color error] -padding {8 3}
    ttk::style configure StatusDirty.TLabel -background [color status] \
        -foreground [color dirty] -padding {8 3} -font VostSmallBold
    ttk::style configure TLabelframe -background $bg
    ttk::style configure TLabelframe.Label -background $bg \
        -foreground [color muted] -font VostSmallBold
    ttk::style configure TCheckbutton -background $bg
    ttk::style configure TRadiobutton -background $bg
    ttk::style configure Panel.TCheckbutton -background $panel
    ttk::style configure Panel.TRadiobutton -background $panel
    foreach st {TCheckbutton TRadiobutton} {
        ttk::style map $st -background [list disabled $bg active $bg]
        ttk::style map Panel.$st -background [list disabled $panel active $panel]
    }
    ttk::style configure TSeparator -background [color line]

    option add *Menu.font TkMenuFont widgetDefault
    option add *Menu.background $panel widgetDefault
    option add *Menu.foreground [color text] widgetDefault
    option add *Menu.activeBackground [color accentSoft] widgetDefault
    option add *Menu.activeForeground [color text] widgetDefault
    option add *Menu.activeBorderWidth 0 widgetDefault
    option add *Menu.borderWidth 1 widgetDefault
    option add *Menu.relief solid widgetDefault
    option add *Menu.tearOff 0 widgetDefault
    option add *Menu.selectColor [color accent] widgetDefault
    option add *Canvas.highlightThickness 0 widgetDefault
    option add *Canvas.borderWidth 0 widgetDefault
    option add *Text.font TkTextFont widgetDefault
    option add *Text.background $panel widgetDefault
    option add *Text.foreground [color text] widgetDefault
    option add *Text.selectBackground [color accentSoft] widgetDefault
    option add *Text.selectForeground [color text] widgetDefault
    option add *Text.insertBackground [color text] widgetDefault
    option add *Listbox.font TkDefaultFont widgetDefault
    option add *Listbox.background $panel widgetDefault
    option add *Listbox.selectBackground [color accentSoft] widgetDefault
    option add *Listbox.selectForeground [color text] widgetDefault
    option add *Listbox.highlightThickness 0 widgetDefault
    option add *Listbox.borderWidth 0 widgetDefault
    option add *Toplevel.background $bg widgetDefault
    # Dialogs keep an edge of their own where no window manager frames them.
    option add *Toplevel.highlightThickness 1 widgetDefault
    option add *Toplevel.highlightBackground [color lineStrong] widgetDefault
    option add *Toplevel.highlightColor [color lineStrong] widgetDefault
    . configure -background $bg
    return
}

# vost::theme::scaleMenu --
#   Menus draw their check and radio marks at one small size whatever the
#   screen: on a dense one a menu's entries get marks drawn as images at
#   the size of its text instead, and the entries without a mark a blank
#   one, so that all labels stay in one column. On ordinary screens it
#   changes nothing. Run before a menu is posted (see scaleMenus), so that
#   the menu is measured with the images.
# Arguments:
#   m   the menu
# Results:
#   None.
proc ::vost::theme::scaleMenu {m} {
    variable Priv
    if {$Priv(scale) < 1.5 || [catch {$m index end} last] || $last eq "none"} {
        return
    }
    set side [expr {int(round([font metrics [$m cget -font] -linespace] * 0.7))}]
    for {set i 0} {$i <= $last} {incr i} {
        set type [$m type $i]
        if {$type ni {command cascade checkbutton radiobutton}} {
            continue
        }
        set image [$m entrycget $i -image]
        if {$image ne "" && ![string match vostMark* $image]} {
            continue
        }
        $m entryconfigure $i -image [MarkImage blank $side] -compound left
        if {$type in {checkbutton radiobutton}} {
            $m entryconfigure $i -indicatoron 0 \
                -selectimage [MarkImage [expr {$type eq "checkbutton" ? "check" : "dot"}] $side]
        }
    }
    return
}

# vost::theme::scaleMenus --
#   Gives every menu under a window the marks of scaleMenu, now and, for
#   the entries its post command adds, each time it is posted.
# Arguments:
#   w   a window, "." for all
# Results:
#   None.
proc ::vost::theme::scaleMenus {w} {
    variable Priv
    if {$Priv(scale) < 1.5 || ![winfo exists $w]} {
        return
    }
    # Not the menu bar itself: its entries are the menus' names.
    if {[winfo class $w] eq "Menu" && [$w cget -type] ne "menubar" &&
            !([catch {[winfo parent $w] cget -menu} bar] == 0 && $bar eq $w)} {
        set post [$w cget -postcommand]
        if {[lindex $post 0] ne "::vost::theme::PostScaled"} {
            $w configure -postcommand [list ::vost::theme::PostScaled $w $post]
        }
        scaleMenu $w
    }
    foreach child [winfo children $w] {
        scaleMenus $child
    }
    return
}

# vost::theme::PostScaled --
#   A menu's post command, then its marks (scaleMenus).
# Arguments:
#   m       the menu
#   postCmd its own post command, or ""
# Results:
#   None.
proc ::vost::theme::PostScaled {m postCmd} {
    if {$postCmd ne ""} {
        uplevel #0 $postCmd
    }
    scaleMenu $m
    return
}

# vost::theme::MarkImage --
#   A check mark, a dot or nothing, as a photo image of a given height,
#   made once per kind and size; a little wider than high, for the gap
#   before the label.
# Arguments:
#   kind    check, dot or blank
#   side    its height in pixels
# Results:
#   The image's name.
proc ::vost::theme::MarkImage {kind side} {
    set name vostMark$kind$side
    if {$name in [image names]} {
        return $name
    }
    image create photo $name -width [expr {$side + $side / 3}] -height $side
    set colour [color accent]
    switch -- $kind {
        check {
            # Two strokes, down to the foot and up to the right; a pixel is
            # inked when it lies near either.
            set strokes {{0.12 0.52 0.40 0.80} {0.40 0.80 0.90 0.16}}
            set half [expr {max(1.0, $side / 12.0)}]
            for {set y 0} {$y < $side} {incr y} {
                for {set x 0} {$x < $side} {incr x} {
                    foreach st $strokes {
                        lassign $st ax ay bx by
                        if {[SegmentDistance [expr {$x + 0.5}] [expr {$y + 0.5}] \
                                [expr {$ax * $side}] [expr {$ay * $side}] \
                                [expr {$bx * $side}] [expr {$by * $side}]] <= $half} {
                            $name put $colour -to $x $y [expr {$x + 1}] [expr {$y + 1}]
                            break
                        }
                    }
                }
            }
        }
        dot {
            set r [expr {$side * 0.3}]
            set c [expr {$side / 2.0}]
            for {set y 0} {$y < $side} {incr y} {
                for {set x 0} {$x < $side} {incr x} {
                    if {hypot($x + 0.5 - $c, $y + 0.5 - $c) <= $r} {
                        $name put $colour -to $x $y [expr {$x + 1}] [expr {$y + 1}]
                    }
                }
            }
        }
    }
    return $name
}

# vost::theme::SegmentDistance --
#   How far a point lies from a line segment.
# Arguments:
#   px py           the point
#   ax ay bx by     the segment's ends
# Results:
#   The distance.
proc ::vost::theme::SegmentDistance {px py ax ay bx by} {
    set dx [expr {$bx - $ax}]
    set dy [expr {$by - $ay}]
    set t [expr {(($px - $ax) * $dx + ($py - $ay) * $dy) / double($dx * $dx + $dy * $dy)}]
    set t [expr {max(0.0, min(1.0, $t))}]
    return [expr {hypot($px - $ax - $t * $dx, $py - $ay - $t * $dy)}]
}

# vost::theme::px --
#   A length in pixels for the screen in use.
# Arguments:
#   n   the length on a screen of about 100 dpi
# Results:
#   The length in whole pixels.
proc ::vost::theme::px {n} {
    variable Priv
    return [expr {int(round($n * $Priv(scale)))}]
}

# vost::theme::FontFamily --
#   Picks a readable sans-serif family that is installed.
# Arguments:
#   none
# Results:
#   A font family name.
proc ::vost::theme::FontFamily {} {
    set families [font families]
    foreach f {{DejaVu Sans} {Noto Sans} Cantarell {Liberation Sans}
               {Nimbus Sans} Helvetica} {
        if {$f in $families} {
            return $f
        }
    }
    return [font actual TkDefaultFont -family]
}

# vost::theme::color --
#   The colour of a role in the calendar's palette.
# Arguments:
#   role    a colour role such as accent or holiday
# Results:
#   A Tk colour.
proc ::vost::theme::color {role} {
    variable Priv
    return [dict get $Priv(colors) $role]
}

# vost::theme::calendarColors --
#   The fill and stripe colours of the items of a calendar file.
# Arguments:
#   index   0 for the main calendar, 1.. for included calendars in order
# Results:
#   A list of two colours: fill and stripe.
proc ::vost::theme::calendarColors {index} {
    variable Priv
    if {$index <= 0} {
        return [list [color apptFill] [color apptStripe]]
    }
    set n [llength $Priv(calColors)]
    return [lindex $Priv(calColors) [expr {($index - 1) % $n}]]
}

# vost::theme::bitmap --
#   What Tk is given for one of the executable's built-in bitmaps. The
#   executable registers them under their own names; a test that runs
#   without the executable may point them at bitmap files instead.
# Arguments:
#   name    a built-in bitmap name such as todo_box
# Results:
#   The value for -bitmap options.
proc ::vost::theme::bitmap {name} {
    variable Priv
    # On screens where the text is drawn at least half as large again, the
    # bitmaps are too: at twice the size, so that they stay as large as the
    # text beside them.
    if {$Priv(scale) >= 1.5 && [dict exists $Priv(bitmaps) ${name}_2x]} {
        return [dict get $Priv(bitmaps) ${name}_2x]
    }
    if {[dict exists $Priv(bitmaps) $name]} {
        return [dict get $Priv(bitmaps) $name]
    }
    return $name
}

# vost::theme::bitmapSize --
#   The side of a 16 by 16 built-in bitmap as bitmap draws it on this
#   screen.
# Arguments:
#   name    a built-in bitmap name such as todo_box
# Results:
#   Pixels: 16, or 32 on a dense screen.
proc ::vost::theme::bitmapSize {name} {
    variable Priv
    if {$Priv(scale) >= 1.5 && [dict exists $Priv(bitmaps) ${name}_2x]} {
        return 32
    }
    return 16
}

# vost::theme::setBitmap --
#   Replaces what stands for a built-in bitmap.
# Arguments:
#   name    a built-in bitmap name
#   value   what Tk is to be given instead, such as @/path/file.xbm
# Results:
#   None.
proc ::vost::theme::setBitmap {name value} {
    variable Priv
    dict set Priv(bitmaps) $name $value
    return
}
