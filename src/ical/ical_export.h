// Writing items to an iCalendar (RFC 5545) file, for other calendars to read:
// one VCALENDAR that holds a VEVENT or VTODO per item (see ical_map.h).
#ifndef VOST_ICAL_ICAL_EXPORT_H_
#define VOST_ICAL_ICAL_EXPORT_H_

#include <libical/ical.h>

#include <string>
#include <vector>

#include "calendar/item.h"
#include "ical/ical_map.h"

namespace vost {

// The current time in UTC, for DTSTAMP.
icaltimetype ical_now();

// The iCalendar text of `items`, in their order, with CR LF line ends.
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
