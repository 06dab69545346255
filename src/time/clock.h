// The program's one clock: what "now" is, and so what day today is. Every
// reader of today (Date::Today, and through it `date today`, free-text
// dates, iCalendar import and the todo rule) and of now (Time::Now) asks
// here, so that a test can set the day, or the instant, for all of them at
// once and watch the day turn over at midnight.
#ifndef VOST_TIME_CLOCK_H_
#define VOST_TIME_CLOCK_H_

#include <cstdint>

#include "time/date.h"

namespace vost {

// Seconds since 1 January 1970 UTC: the system clock, or the source a test
// set.
int64_t clock_seconds();

// Replaces the clock's source for the whole process; nullptr brings back the
// system clock. For tests.
void set_clock_source(int64_t (*seconds)());

// The day the environment variable VOST_TODAY pins today to: a day number
// from 0 (1 January 1900) to 182986 (31 December 2400), in decimal. False
// when it is unset or holds anything else, in which case today is the local
// date of clock_seconds(). Read afresh at each call, so that a test (or a
// script, through Tcl's env array) can move today while the program runs.
bool pinned_today(Date& today);

}  // namespace vost

#endif  // VOST_TIME_CLOCK_H_
