# The demo week of the screenshots: meetings, a birthday, todos, a holiday
# and an included team calendar around today. Sourced after winlib.tcl;
# sets today, monday (of today's week), team and demo (the files written).
set today [date today]
set monday [expr {$today - ([date weekday $today] + 5) % 7}]
set team [WriteCal team.cal [join [list \
    [Note $today "Team offsite planning week"] \
    [Appt $today 600 30 "Release 2.3 go/no-go"] \
    [Appt $today 960 60 "Sprint demo"] \
    [Appt [expr {$monday + 4}] 900 60 "Sprint review"] \
    [Note [expr {$monday + 2}] "Ana on holiday" -dates "Days [D [expr {$monday + 2}]] 1\nStart [D [expr {$monday + 2}]]\nFinish [D [expr {$monday + 6}]]"]] ""]]
set demo [WriteCal demo.cal "MondayFirst \[1\]\nIncludeCalendar \[[Esc $team]\]\n[join [list \
    [Appt $monday 540 15 "Stand-up" -dates "WeekDays  2 3 4 5 6 Months  1 2 3 4 5 6 7 8 9 10 11 12\nStart [D [expr {$monday - 14}]]"] \
    [Appt $monday 600 90 "Design review"] \
    [Appt [expr {$monday + 1}] 1080 90 "Yoga" -dates "Days [D [expr {$monday + 1}]] 7\nStart [D [expr {$monday + 1}]]"] \
    [Appt $today 660 60 "Interview"] \
    [Appt $today 750 60 "Lunch with Sam"] \
    [Appt $today 900 90 "Quarterly planning"] \
    [Appt $today 930 45 "Call with supplier"] \
    [Appt $today 1050 30 "Pick up parcel" -todo] \
    [Appt [expr {$monday + 3}] 600 120 "Workshop"] \
    [Note $today "Renew passport" -todo] \
    [Note [expr {$today - 3}] "Send invoice" -todo -done] \
    [Note [expr {$today - 2}] "Order desk chair" -todo] \
    [Note [expr {$today + 2}] "Mum's birthday" -dates "Months [D [expr {$today + 2 - 365 * 30 - 7}]] 12"] \
    [Note [expr {$monday + 7}] "Bank holiday" -hilite holiday]] ""]"]
