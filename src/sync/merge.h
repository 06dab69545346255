// Carrying a local edit into the server's text of an entry, so that what
// this calendar cannot show (attendees, organizer, categories, alarms of
// other kinds, other programs' X- properties, changed occurrences) stays as
// the server had it.
#ifndef VOST_SYNC_MERGE_H_
#define VOST_SYNC_MERGE_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calendar/item.h"
#include "time/date.h"

namespace vost {
namespace sync {

// The server text `server` with the edit that turned `before` into `after`
// made to its main component (the VEVENT or VTODO without RECURRENCE-ID):
// every property that the mapping writes differently for the two items is
// replaced by the one of `after` (DTEND, DURATION and DUE as one), the
// display alarms are replaced when they changed, and DTSTAMP, LAST-MODIFIED
// and, when the time changed, SEQUENCE are brought forward. The UID stays
// the server's. False, with the reason in `error`, when `server` holds no
// such component or an item cannot be written as iCalendar.
// The changed occurrences of the series in the text (RECURRENCE-ID) keep
// their days: those days are never written as EXDATEs, and when the
// series' time changes their RECURRENCE-IDs move with it to the
// occurrence of the same day. One whose day `after` no longer gives is
// kept as it is. `occurrences`, when given: `dropped` lists the days whose changed
// occurrence was deleted here: those components go and their days become
// EXDATEs. `added` lists days of the series changed here (in_series_entry
// holds for them and `after`): each goes in as a changed occurrence of the
// entry, and its day is no EXDATE. `edited` pairs changed occurrences as
// the server's text gave them with the same ones as they are here: the
// edit goes to the component of their day, as to the entry's.
struct OccurrenceEdits {
  std::vector<Date> dropped;
  std::vector<const Item*> added;
  std::vector<std::pair<const Item*, const Item*>> edited;
};
bool merge_edit(const std::string& server, const Item& before, const Item& after,
                std::string& out, std::string& error,
                const OccurrenceEdits* occurrences = nullptr);

// The iCalendar text of a new entry for `item`, with the changed
// occurrences of it in `beside` (linked to it by its uid) as RECURRENCE-ID
// components of the same entry.
bool entry_text(const Item& item, std::string& out, std::string& error,
                const std::vector<const Item*>& beside = {});

// The UID of the main component of the iCalendar text `text` ("" when none).
std::string entry_uid(const std::string& text);

// The item's record in the calendar file format (its property lines), by
// which two versions of an item are compared.
std::string item_record(Item& item);

// The item that `record` (from item_record of an item of kind `notice` or
// not) describes; null when it cannot be read.
std::unique_ptr<Item> item_from_record(const std::string& record, bool notice);

// The items that the server text `text` gives: the entry first, then the
// ones that hold what it could not (changed occurrences, days off its
// rule). False, with the reason, when the text cannot be read.
bool entry_items(const std::string& text, std::vector<std::unique_ptr<Item>>& items,
                 std::string& error);

// Gives the entry's first item (from entry_items) the uid `uid`, and links
// the changed occurrences of its series to it by that uid. False when
// `uid` cannot be an item's uid.
bool link_entry_items(std::vector<std::unique_ptr<Item>>& items, const std::string& uid);

}  // namespace sync
}  // namespace vost

#endif  // VOST_SYNC_MERGE_H_
