// The mapping between one item and one iCalendar component. A notice is an
// all-day event, an appointment an event in floating local time with a
// duration, a todo item a task; alarms are display alarms; the fields that
// iCalendar has no word for travel as X-VOST- properties, so that an item
// this program wrote comes back exactly as it was. Components written by
// other programs come in as the items nearest to them, with a note for each
// thing that could not be carried exactly.
#ifndef VOST_ICAL_ICAL_MAP_H_
#define VOST_ICAL_ICAL_MAP_H_

#include <libical/ical.h>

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

// The VEVENT or VTODO of `item`. `stamp` (a UTC time) is written as DTSTAMP
// and, for a done todo item, as COMPLETED. Null, with the reason in `why`,
// when the item cannot be written: an appointment whose start lies outside
// the day or whose length is negative (only a hand-edited file holds one).
IcalComponent item_to_component(const Item& item, const icaltimetype& stamp, std::string& why);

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

// The local calendar day and minute of the day (-1 for a DATE value) at
// which `t` (a DATE, a floating time, a UTC time or a time in a zone) falls.
// False when it falls outside 1900..2400.
bool local_time(const icaltimetype& t, Date& day, int& minute);

// The time of property `prop` (DTSTART, EXDATE, RECURRENCE-ID...) of
// `component`, its TZID resolved through the calendar's VTIMEZONEs or the
// system's zone data. `unknown_zone` is set to a TZID that neither knows
// (the time is then taken as local).
icaltimetype property_time(icalproperty* prop, icalcomponent* component, std::string* unknown_zone);

// Gives `item` the uid `uid`. False, changing nothing, when a calendar file
// could not hold that uid (see is_writable_uid).
bool set_item_uid(Item& item, const std::string& uid);

// The text that a component's SUMMARY and DESCRIPTION give: the description
// when it starts with the summary line (as this program writes them), else
// the summary and, on the lines below, the description.
std::string component_text(icalcomponent* component);

}  // namespace vost

#endif  // VOST_ICAL_ICAL_MAP_H_
