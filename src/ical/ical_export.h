// Writing items to an iCalendar (RFC 5545) file, for other calendars to read:
// one VCALENDAR that holds a VEVENT or VTODO per item. A notice is an
// all-day event, an appointment an event in floating local time with a
// duration, a todo item a task; alarms are display alarms; the fields that
// iCalendar has no word for travel as X-VOST- properties (see ical_util.h).
#ifndef VOST_ICAL_ICAL_EXPORT_H_
#define VOST_ICAL_ICAL_EXPORT_H_

#include <libical/ical.h>

#include <string>
#include <vector>

#include "calendar/item.h"
#include "ical/ical_util.h"

namespace vost {

// The VEVENT or VTODO of `item`. `stamp` (a UTC time) is written as DTSTAMP.
// A done todo item is COMPLETED at noon (in UTC) of the day it was ticked
// done by the user's clock (its option Completed), or at `stamp` when that
// day is unknown or is the day of `stamp` and noon is still to come there.
// Null, with the reason in `why`, when the item cannot be written: an
// appointment whose start lies outside the day or whose length is negative
// (only a hand-edited file holds one), or a repetition that libical cannot
// carry. `note`, when given, receives
// what the report should say of an entry written with corrections.
// `replaced`, when given, lists deleted days of the item that changed
// occurrences written beside it (RECURRENCE-ID) take the place of: they
// are written as days of the rule, not as EXDATEs.
IcalComponent item_to_component(const Item& item, const icaltimetype& stamp, std::string& why,
                                std::string* note = nullptr,
                                const std::vector<Date>* replaced = nullptr);

// The RECURRENCE-ID that names the occurrence of `series` on its day `d`:
// the day for a notice, the start on that day in the series' zone for an
// appointment.
icalproperty* recurrence_id(const Item& series, Date d);

// Whether the changed occurrence `occurrence` (calendar/series.h) of
// `series` can be written into the series' entry, named by RECURRENCE-ID:
// it occurs on one day, the series repeats, and the series' rule gives the
// day it replaces, `day`.
bool in_series_entry(const Item& occurrence, const Item& series, Date& day);

// The component of that changed occurrence inside the series' entry: the
// series' UID `uid` and the RECURRENCE-ID of its day `day`. Null, with the
// reason in `why`, when it cannot be written.
IcalComponent occurrence_component(const Item& occurrence, const Item& series, Date day,
                                   const std::string& uid, const icaltimetype& stamp,
                                   std::string& why);

// The current time in UTC, for DTSTAMP.
icaltimetype ical_now();

// The iCalendar text of `items`, in their order, with CR LF line ends. A
// changed occurrence (calendar/series.h) whose series is among `items` is
// written as the series' UID with a RECURRENCE-ID, right after the series;
// any other is an entry of its own.
// `stamp` is the DTSTAMP of every component. An item that cannot be written
// is left out with a note in `notes`; `written` tells how many were written.
std::string export_calendar_text(const std::vector<const Item*>& items, const icaltimetype& stamp,
                                 std::vector<IcalNote>& notes, int& written);

// Writes that text to `path`, replacing the file whole (a crash leaves the
// old file or the new one, never a part). False, with the reason in `error`
// and no file changed, when the file cannot be written: "could not open file
// for writing" or "error writing file".
bool export_calendar_file(const char* path, const std::vector<const Item*>& items,
                          const icaltimetype& stamp, std::vector<IcalNote>& notes, int& written,
                          std::string& error);

}  // namespace vost

#endif  // VOST_ICAL_ICAL_EXPORT_H_
