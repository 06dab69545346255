// Appointments in a time zone, placed on the user's clock. An appointment
// with a zone has its start and its rule in that zone's wall-clock time:
// its occurrence on its own date d is the instant the zone's clocks show
// the start on d, and it shows at that instant on the user's clock, which
// may be another date. Every other item is floating: it shows on its own
// date at its own start, whatever zone the user is in.
#ifndef VOST_CALENDAR_ZONED_H_
#define VOST_CALENDAR_ZONED_H_

#include <cstdint>

#include "calendar/item.h"
#include "calendar/occurrence.h"
#include "time/date.h"
#include "tz/tz.h"

namespace vost {

// The zone an item's times are in: null for a notice, an appointment without
// a zone, and one whose zone the database does not know (a file from a
// system with newer zone data); those stay floating.
const tz::Zone* item_zone(const Item& item);

// Where an occurrence shows: the user's date and the start in minutes after
// that date's midnight (-1 for a notice).
struct LocalStart {
  int32_t date;
  int32_t minute;
};

// The occurrence of `item` on its own date `own`, for a user in `user`;
// `zone` is item_zone(item). A start in an hour the zone's clocks skip
// shows as that reading under the offset before the change (02:30 on the
// night the clocks go from 02:00 to 03:00 is 03:30); one in an hour they
// show twice, at the first of the two instants.
LocalStart local_start(const Item& item, const tz::Zone* zone, Date own, const tz::Zone* user);

// The most days by which an occurrence's local date lies from its own date,
// either way: offsets lie from -12 to +14 hours and a start before 24:00.
constexpr int kMostDaysOff = 2;

// Calls f(own, where) for each occurrence of `item` whose local date lies
// from `from` to `to` (day numbers), in order of own date; the todo rule
// applies with `today` to the own dates.
template <class F>
void for_each_local(const Item& item, const tz::Zone* zone, int64_t from, int64_t to, Date today,
                    const tz::Zone* user, F f) {
  const Appointment* appt = item.as_appointment();
  const int64_t off = zone != nullptr ? kMostDaysOff : 0;
  const int64_t own_from = from - off, own_to = to + off;
  if (own_from > own_to || own_from > Date::Last().DayNumber()) return;
  Date d;
  bool found = own_from <= INT32_MIN
                   ? first_occurrence(item, d, today)
                   : next_occurrence(item, Date(static_cast<int32_t>(own_from - 1)), d, today);
  while (found && d.DayNumber() <= own_to) {
    LocalStart where{d.DayNumber(), appt != nullptr ? appt->start() : -1};
    if (zone != nullptr) where = local_start(item, zone, d, user);
    if (where.date >= from && where.date <= to) f(d, where);
    found = next_occurrence(item, d, d, today);
  }
}

// The own date of the occurrence of `item` that shows on local date
// `local`, and where it shows; false when none does. The todo rule applies
// with `today`.
bool shown_on(const Item& item, const tz::Zone* zone, int32_t local, Date today,
              const tz::Zone* user, Date& own, LocalStart& where);

// The occurrence of `item` that covers the user's date `local`, on the
// day it begins there or on a later day it goes on to: its own date, and
// the local date and start it begins at; false when none covers `local`.
// An appointment covers the days up to the one its end falls on, on the
// user's clock; a notice its days from its own date on.
bool covering_start(const Item& item, const tz::Zone* zone, int32_t local, Date today,
                    const tz::Zone* user, Date& own, LocalStart& where);

}  // namespace vost

#endif  // VOST_CALENDAR_ZONED_H_
