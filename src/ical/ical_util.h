// What reading and writing iCalendar share: owned libical components, the
// report lines, the X-VOST- properties that carry the fields iCalendar has
// no word for (so that an item this program wrote comes back exactly as it
// was), the text that TEXT values can carry, and local days and times of
// iCalendar times.
#ifndef VOST_ICAL_ICAL_UTIL_H_
#define VOST_ICAL_ICAL_UTIL_H_

#include <libical/ical.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "calendar/item.h"
#include "time/date.h"

namespace vost {

// An owned libical component.
struct IcalComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using IcalComponent = std::unique_ptr<icalcomponent, IcalComponentFree>;

// One line of an import or export report: the entry, by its summary (the
// first line of its text), and what could not be carried exactly.
struct IcalNote {
  std::string summary;
  std::string message;
};

// Makes libical report errors instead of aborting; every entry point of this
// module calls it first.
void ical_setup();

// ------------------------------------------------------------ X properties

// The properties of our own fields. Values that a TEXT cannot carry as they
// are (bytes that are no UTF-8, control characters) are written in hex with
// the parameter X-VOST-ENCODING=HEX; an empty value, which libical refuses
// to read, as "-" with X-VOST-ENCODING=EMPTY.
inline constexpr char kXDates[] = "X-VOST-DATES";    // the date-set text of the calendar file
inline constexpr char kXText[] = "X-VOST-TEXT";      // the text, when SUMMARY could not hold it
inline constexpr char kXUid[] = "X-VOST-UID";        // the uid, when UID could not hold it
inline constexpr char kXRemind[] = "X-VOST-REMIND";  // early warning in days
inline constexpr char kXHilite[] = "X-VOST-HILITE";  // highlight mode
inline constexpr char kXOwner[] = "X-VOST-OWNER";
inline constexpr char kXLength[] = "X-VOST-LENGTH";  // display length of a notice
inline constexpr char kXOption[] = "X-VOST-OPTION";  // one item option, named by X-VOST-NAME
inline constexpr char kXAlarms[] = "X-VOST-ALARMS";  // the alarm list, also when empty
inline constexpr char kXName[] = "X-VOST-NAME";
// The COMPLETED time written for a done todo whose day of completion is not
// known (the export's moment): while COMPLETED still says the same, the
// day stays unknown when the file is read back.
inline constexpr char kXCompletedGuess[] = "X-VOST-COMPLETED-GUESS";
inline constexpr char kXNotes[] = "X-VOST-NOTES";    // the notes, exactly (DESCRIPTION holds them)
inline constexpr char kXLocation[] = "X-VOST-LOCATION";  // the location, when LOCATION could not hold it
inline constexpr char kXEncoding[] = "X-VOST-ENCODING";

// Adds the X property `name` holding `value` to `c`, encoded as above;
// `option_name`, when given, becomes its X-VOST-NAME parameter.
void add_x(icalcomponent* c, const char* name, const std::string& value,
           const char* option_name = nullptr);
// The value of an X property, decoded. False when a hex value is broken.
bool x_value(icalproperty* p, std::string& out);
// The first X property `name` of `c`, or null.
icalproperty* find_x(icalcomponent* c, const char* name);
// The decoded value of the first X property `name` of `c`. False when there
// is none or it is broken.
bool find_x_value(icalcomponent* c, const char* name, std::string& out);

// ------------------------------------------------------------------- Text

// The nearest text that a TEXT value carries: CR LF becomes LF, other
// control characters spaces, and bytes that are no UTF-8 are read as
// Latin-1.
std::string cleaned(const std::string& s);
std::string first_line(const std::string& s);
// `s` without spaces and tabs at either end, which libical's reader drops
// from a property's value.
std::string trimmed(const std::string& s);
// The text that a SUMMARY `summary` and a DESCRIPTION `description` (either
// may be empty) give: the description alone when its first line is the
// summary (as this program writes them), else the summary and, on the lines
// below, the description.
std::string joined_text(const std::string& summary, const std::string& description);
// The SUMMARY and DESCRIPTION that `text` is written as.
void text_properties(const std::string& text, std::string& summary, std::string& description);
// The text that reading `text` back from its SUMMARY and DESCRIPTION gives.
std::string text_read_back(const std::string& text);
// The text that a component's SUMMARY and DESCRIPTION give (see
// joined_text).
std::string component_text(icalcomponent* component);
// A decimal int filling all of `s`.
bool parse_int(const std::string& s, int& out);

// The properties (components) of one kind in `c`, collected before any is
// looked at: libical walks them with one cursor per component, which the
// lookups of time zones and parameters may move.
std::vector<icalproperty*> properties(icalcomponent* c, icalproperty_kind kind);
std::vector<icalcomponent*> components(icalcomponent* c, icalcomponent_kind kind);

// Gives `item` the uid `uid`. False, changing nothing, when a calendar file
// could not hold that uid (see is_writable_uid).
bool set_item_uid(Item& item, const std::string& uid);

// ------------------------------------------------------------------ Times

// The floating time at `minute` of day `d`.
icaltimetype floating_time(Date d, int minute);
int minute_of(const icaltimetype& t);
// Seconds since 1970 of `t`; a floating time counts as UTC, so that the
// difference of two floating times is right.
time_t seconds_of(const icaltimetype& t);
// "20240131", "31 January 2024", "09:05".
std::string date_text(Date d);
std::string day_text(Date d);
std::string clock_text(int minute);

// The local calendar day and minute of the day (-1 for a DATE value) at
// which `t` (a DATE, a floating time, a UTC time or a time in a zone) falls.
// False when it falls outside 1900..2400.
bool local_time(const icaltimetype& t, Date& day, int& minute);

// `t` of property `prop`, with a TZID that the calendar's VTIMEZONEs did not
// resolve looked up in the system's zone data; `unknown_zone` (when given)
// is set to a TZID that neither knows (the time is then taken as local).
icaltimetype resolve_zone(icaltimetype t, icalproperty* prop, std::string* unknown_zone);
// The time of property `prop` (DTSTART, EXDATE, RECURRENCE-ID...) of
// `component`, its zone resolved as above.
icaltimetype property_time(icalproperty* prop, icalcomponent* component, std::string* unknown_zone);
// `t` as a wall-clock time in the zone of `base` (a floating `base` counts as
// local time). DATE values stay as they are.
icaltimetype in_zone_of(const icaltimetype& t, const icaltimetype& base);
bool same_wall_time(const icaltimetype& a, const icaltimetype& b);

}  // namespace vost

#endif  // VOST_ICAL_ICAL_UTIL_H_
