# The calendar the window benchmarks open: what years of use leave behind,
# 85% appointments and notices on one date each, spread over 2016 to 2030;
# 10% yearly notices (birthdays); 4% weekly or fortnightly appointments for
# one to six months; 1% weekly meetings without an end. A deterministic
# generator makes the same calendar on every run of the same seed. Needs
# the record makers Appt and Note of the window tests' library.

set MixWords {Meeting Call Review Lunch Dentist Gym Workshop Interview Demo
    Planning "Pay rent" Dinner Training "Team sync" "Design review" Trip
    Flight Budget Report Concert Doctor Haircut Party Visit Class}

proc Rand {lo hi} {
    global MixSeed
    set MixSeed [expr {($MixSeed * 1103515245 + 12345) % 2147483648}]
    return [expr {$lo + ($MixSeed >> 8) % ($hi - $lo + 1)}]
}

# MixWord --
#   One of the words, at random.
proc MixWord {} {
    global MixWords
    return [lindex $MixWords [Rand 0 [expr {[llength $MixWords] - 1}]]]
}

# MixRecords --
#   The records of `count` items, from generator seed `seed`; with `long`,
#   texts of several words ("Call with Gym about Demo 12"), else of one.
proc MixRecords {count seed {long 0}} {
    global MixSeed
    set MixSeed $seed
    set lo [date make 1 1 2016]
    set hi [date make 31 12 2030]
    set records {}
    for {set i 0} {$i < $count} {incr i} {
        set kind [Rand 0 99]
        set d [Rand $lo $hi]
        if {$long} {
            set text "[MixWord] with [MixWord] about [MixWord] $i"
        } else {
            set text "[MixWord] $i"
        }
        set start [expr {[Rand 14 40] * 30}]
        if {$kind < 60} {
            lappend records [Appt $d $start [expr {[Rand 1 6] * 15}] $text]
        } elseif {$kind < 85} {
            lappend records [Note $d $text]
        } elseif {$kind < 95} {
            set who [expr {$long ? "Birthday of [MixWord] $i" : "Birthday $i"}]
            lappend records [Note $d $who -dates "Months [D $d] 12"]
        } elseif {$kind < 99} {
            set every [expr {[Rand 0 1] ? 7 : 14}]
            set last [expr {$d + [Rand 30 180]}]
            lappend records [Appt $d $start 60 $text \
                -dates "Days [D $d] $every\nStart [D $d]\nFinish [D $last]"]
        } else {
            set weekly [expr {$long ? "Weekly $text" : "Weekly $i"}]
            lappend records [Appt $d $start 30 $weekly -dates "Days [D $d] 7\nStart [D $d]"]
        }
    }
    return $records
}
