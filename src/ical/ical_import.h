// Reading an iCalendar (RFC 5545) file into items: events, all-day events
// and tasks, with their repetitions, exceptions, changed occurrences and
// alarms. Components written by other programs come in as the items
// nearest to them, with a note for each thing that could not be carried
// exactly; those this program wrote come back as they were. A file that libical finds malformed is refused
// whole.
#ifndef VOST_ICAL_ICAL_IMPORT_H_
#define VOST_ICAL_ICAL_IMPORT_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calendar/item.h"
#include "ical/ical_util.h"
#include "time/date.h"

namespace vost {

// The items of one component.
struct ComponentItems {
  // items[0] is the entry itself; any further items hold days or times of
  // day that it could not hold (extra dates, a first day off the rule,
  // weekdays of a rule split apart, alarms aside). Empty when nothing could
  // be made (see notes).
  std::vector<std::unique_ptr<Item>> items;
  // What could not be carried exactly, one plain sentence each.
  std::vector<std::string> notes;
  // The component's UID ("" when it has none).
  std::string uid;
};

// Turns a VEVENT or VTODO into items, its times of day converted from their
// time zones to the local one. `today` is the day an undated task is put on.
// Does not look at RECURRENCE-ID (the caller matches changed occurrences to
// their series) and gives every item a new uid (the caller decides whether
// the first one may take the component's UID).
ComponentItems component_to_items(icalcomponent* component, Date today);

struct IcalImport {
  // The new items, in the order of the file; each belongs to no calendar.
  std::vector<std::unique_ptr<Item>> items;
  // One note for each thing that could not be carried exactly, and for each
  // component that was not imported.
  std::vector<IcalNote> notes;
};

// Whether a uid is in use already in the calendars imported into.
using UidInUse = std::function<bool(const std::string& uid)>;

// The day and minute (-1 for a whole day) of the occurrence that the
// changed occurrence `c` (a component with RECURRENCE-ID) replaces, on the
// clock its series `master` is read on: the wall clock of the series' zone
// when it has one of the database, as the series' own days are; a
// RECURRENCE-ID in UTC or in another zone is converted to it. False when
// it is no day of 1900..2400.
bool occurrence_in_series(icalcomponent* master, icalcomponent* c, Date& day, int& minute);

// Reads iCalendar text. An entry whose UID `in_use` knows is already in the
// calendar and is skipped with a note. `today` is the day an undated task is
// put on. False, with nothing in `out` and the reason in `error`, when the
// text is no iCalendar text or libical reports any error in it (its own
// words follow "malformed iCalendar file: ").
bool import_calendar_text(const std::string& text, Date today, const UidInUse& in_use,
                          IcalImport& out, std::string& error);

// The largest iCalendar file read: a year of a busy calendar is well
// below 1 MB.
constexpr size_t kMaxIcalFileSize = size_t{64} << 20;

// The same for the file `path`; also false when the file cannot be read
// ("could not open file", "could not read file"), is no regular file (a
// directory, a device such as /dev/zero, a named pipe, which is never
// waited on) or is larger than kMaxIcalFileSize: "not a regular file (a
// directory, a device or a pipe): nothing is imported", "file too large: an
// iCalendar file of more than 64 MB is not imported".
bool import_calendar_file(const char* path, Date today, const UidInUse& in_use, IcalImport& out,
                          std::string& error);

}  // namespace vost

#endif  // VOST_ICAL_ICAL_IMPORT_H_
