// The calendar file format, versions 1 and 2: a "Calendar [vM.m]" header,
// then records of a keyword and a bracketed body (options, include names,
// hidden uids, and Appt and Note records of item properties). The reader and
// writer themselves are Calendar::read/write and Item::read/write, defined in
// file_format.cc; this header holds what else callers need to know about it.
#ifndef VOST_CALENDAR_FILE_FORMAT_H_
#define VOST_CALENDAR_FILE_FORMAT_H_

#include <string>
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

// Whether `item` can hold the option `name` with the value `value` so that
// its record reads back with that option: the name as above, and a value
// that the reader does not take for the item's own dates ("Dates") or count
// ("RepeatCount"). The one rule for every layer that stores an option.
bool is_writable_item_option(const Item& item, std::string_view name, std::string_view value);

// Whether a script may give `item` the option `name` = `value`: the file
// can carry it, and the name is not one that the reader keeps as an option
// only for a text of its own it could not read ("Dates", "RepeatCount").
bool is_storable_item_option(const Item& item, std::string_view name, std::string_view value);

// Whether `uid` can be written raw and read back unchanged: no "]" in it
// and no whitespace at its start.
bool is_writable_uid(std::string_view uid);

// Null when `item` can be written and read back as it is; otherwise "item
// uid cannot be written" or "item option name cannot be written".
const char* unwritable_item_reason(const Item& item);

// Empty when the whole calendar can be written and read back as it is;
// otherwise the reason, for the storage message: "calendar option name
// cannot be written", "hidden uid cannot be written", or an item's reason
// (above) followed by which item it is, so that the user can mend it:
//   item option name cannot be written: option "Dates" of the item
//   "Birthday party" (uid 1a2b)
// The writer itself writes such names as they stand (the file would then
// fail to read, or read back differently), so saving asks first.
std::string unwritable_reason(const Calendar& calendar);

// How a message names an item: its text's first line, quoted (cut to 60
// bytes, on a UTF-8 character boundary), and its uid:
//   the item "Birthday party" (uid 1a2b)
std::string item_label(const Item& item);

}  // namespace vost

#endif  // VOST_CALENDAR_FILE_FORMAT_H_
