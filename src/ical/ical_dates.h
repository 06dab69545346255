// The days of an item in iCalendar terms. A DateSet exports as a first day
// (DTSTART), at most one recurrence rule (RRULE) with its last day (UNTIL)
// and excluded days (EXDATE). A recurrence rule imports as one DateSet, or
// as several whose union holds exactly the rule's days where no one rule
// kind of ours does. Only calendar days are handled here; times of day,
// time zones and the component around the rule belong to ical_import and ical_export.
#ifndef VOST_ICAL_ICAL_DATES_H_
#define VOST_ICAL_ICAL_DATES_H_

#include <libical/ical.h>

#include <string>
#include <vector>

#include "calendar/dateset.h"
#include "time/date.h"

namespace vost {

// A DATE value for `d`.
icaltimetype ical_date(Date d);
// The day named by the year, month and day fields of `t`, whatever its time
// and zone. Requires a valid date from 1900 on.
Date date_of(const icaltimetype& t);
// Whether `t` names a day that a Date can hold (1 January 1900 to
// 31 December 2400).
bool in_date_range(const icaltimetype& t);

// What a DateSet exports as.
struct IcalDates {
  // False when the set holds no day at all.
  bool any = false;
  // The first day; it always belongs to the set, so DTSTART is in step with
  // the rule as the standard asks.
  Date first;
  // Whether an RRULE follows.
  bool repeats = false;
  // The RRULE text without UNTIL, for example "FREQ=MONTHLY;BYDAY=-1FR".
  std::string rule;
  // Whether the set has a finish bound, and the bound (UNTIL).
  bool bounded = false;
  Date until;
  // The set's count of times where it has one and it counts from `first`
  // (COUNT in place of UNTIL); 0 otherwise.
  int count = 0;
  // The deleted days that the rule would otherwise give inside the bounds,
  // ascending and each once. Deleted days that are no occurrence are left
  // out: they exclude nothing.
  std::vector<Date> excluded;
  // A working-day rule that skips holidays: the RRULE counts the working
  // week alone, and these correct it up to `horizon` (the set's finish, or
  // the end of the tenth year from today): `added` holds the days a holiday
  // moved an occurrence to (RDATE), and the days it moved one away from are
  // among `excluded`. `corrected` tells whether any correction was needed;
  // beyond the horizon the rule's own days stand.
  std::vector<Date> added;
  bool corrected = false;
  Date horizon;
};

// Normalizes `set` and tells its iCalendar form. Every rule kind has an exact
// form:
//   every n days          FREQ=DAILY;INTERVAL=n (FREQ=WEEKLY;INTERVAL=n/7
//                         when n is a multiple of 7, which other programs
//                         show as a weekly repetition)
//   day d, n-th (last) day, weekday or working day of every n-th month
//                         FREQ=MONTHLY;INTERVAL=n with BYMONTHDAY=d or -d,
//                         BYDAY=3TH or -1FR, or BYDAY=MO,TU,WE,TH,FR with
//                         BYSETPOS=n or -n; FREQ=YEARLY;INTERVAL=n/12 with
//                         BYMONTH when n is a multiple of 12
//   weekday set           FREQ=WEEKLY;BYDAY=..., with BYMONTH for a month set
//   every n-th week on a weekday set
//                         FREQ=WEEKLY;INTERVAL=n;BYDAY=TU,TH (WKST when weeks
//                         begin on another day than Monday)
//   weekdays at places of every n-th month
//                         FREQ=MONTHLY;INTERVAL=n;BYDAY=1SU,3SU,-1FR (YEARLY
//                         with BYMONTH when n is a multiple of 12)
//   month-day set         FREQ=MONTHLY;BYMONTHDAY=..., or FREQ=YEARLY with
//                         BYMONTH for a month set
// The start bound is DTSTART itself (normalization leaves no occurrence
// between the bound and the first day).
IcalDates export_dates(const DateSet& set);

// The whole RRULE text of `e`: the rule with COUNT, or with UNTIL (at the
// end of its day for a timed item), or neither.
std::string rule_text(const IcalDates& e, bool timed);

// The outcome of importing one recurrence rule.
struct ImportedRule {
  // The sets whose union is the rule's days from the first day on; each has
  // start = the first day and no finish or deletions yet. Empty when the rule
  // has no exact form here (see `reason`).
  std::vector<DateSet> sets;
  // Why the rule has no exact form, for the import report; empty otherwise.
  std::string reason;
};

// The days of `rule` (its FREQ, INTERVAL, WKST and BY... parts; COUNT and
// UNTIL are ignored, the caller bounds the sets) repeating from the day
// `first` on, as DateSets. A rule that no kind holds alone but a union of
// kinds does is split: every second week on Monday and Thursday becomes one
// set per weekday, the first and third Monday one set per position, a month
// list that is no regular cycle one set per month. Rules that repeat more
// than once a day (BYHOUR, BYMINUTE, BYSECOND, HOURLY and faster), BYYEARDAY,
// BYWEEKNO, RSCALE, positions counted within a year, and BYDAY with
// BYMONTHDAY together have no exact form. `first` need not be one of the
// rule's days. At most kMaxSplit sets are made.
ImportedRule import_rule(const icalrecurrencetype& rule, Date first);

constexpr int kMaxSplit = 24;

// The one DateSet that holds exactly `days` (ascending, distinct, not empty):
// every g-th day from the first to the last, g being the greatest common
// divisor of their distances, with the days between that are not listed
// deleted. A single day gives a set of that day alone.
DateSet listed_days(const std::vector<Date>& days);
// The number of deleted days that listed_days(days) would hold.
long listed_days_deletions(const std::vector<Date>& days);

}  // namespace vost

#endif  // VOST_ICAL_ICAL_DATES_H_
