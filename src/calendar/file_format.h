// The calendar file format, versions 1 and 2: a "Calendar [vM.m]" header,
// then records of a keyword and a bracketed body (options, include names,
// hidden uids, and Appt and Note records of item properties). The reader and
// writer themselves are Calendar::read/write and Item::read/write, defined in
// file_format.cc; this header holds what else callers need to know about it.
#ifndef VOST_CALENDAR_FILE_FORMAT_H_
#define VOST_CALENDAR_FILE_FORMAT_H_

#include <string_view>

namespace vost {

class Calendar;
class Item;

// The item property that keeps a counted end ("ends after n times").
extern const char kCountProperty[];

// Whether `name` can be written as an option name and read back as the same
// option: an identifier (a letter or "_", then letters, digits and "_") that
// is not a record keyword (Appt, Note, IncludeCalendar, Include, Hide) for
// a calendar option, or not a property name of the item's kind for an item
// option. "Dates" passes as an item option as long as its value is not a
// date text: it holds one this program could not read, written after the
// item's own Dates line so that it survives.
bool is_writable_calendar_option_name(std::string_view name);
bool is_writable_item_option_name(const Item& item, std::string_view name);

// Whether `uid` can be written raw and read back unchanged: no "]" in it
// and no whitespace at its start.
bool is_writable_uid(std::string_view uid);

// Null when the whole calendar can be written and read back as it is;
// otherwise the reason, for the storage message: "calendar option name
// cannot be written", "item option name cannot be written", "item uid
// cannot be written" or "hidden uid cannot be written". The writer itself writes such names as they stand
// (the file would then fail to read, or read back differently), so saving
// asks first.
const char* unwritable_reason(const Calendar& calendar);

}  // namespace vost

#endif  // VOST_CALENDAR_FILE_FORMAT_H_
