// Reading an iCalendar file into items.
#include "ical/ical_import.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace vost {

namespace {

std::string summary_of(icalcomponent* c) {
  const char* s = icalcomponent_get_summary(c);
  std::string out = s != nullptr ? s : "";
  out = out.substr(0, out.find('\n'));
  return out.empty() ? "(no summary)" : out;
}

// The components below `c`, collected before any is looked at: libical walks
// a component's children with one cursor, which time-zone lookups move too.
std::vector<icalcomponent*> children(icalcomponent* c, icalcomponent_kind kind) {
  std::vector<icalcomponent*> out;
  for (icalcomponent* k = icalcomponent_get_first_component(c, kind); k != nullptr;
       k = icalcomponent_get_next_component(c, kind))
    out.push_back(k);
  return out;
}

// Whether libical's error `text` only says that a text property is empty,
// which the standard allows ("SUMMARY:" is a summary of no words). libical
// drops such a property, which leaves the same empty text.
bool empty_text_only(const char* text) {
  static const char kPrefix[] = "No value for ";
  if (std::strncmp(text, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char* name = text + sizeof kPrefix - 1;
  const char* end = std::strchr(name, ' ');
  if (end == nullptr) return false;
  const std::string property(name, end);
  if (property.compare(0, 2, "X-") == 0) return true;
  const icalproperty_kind kind = icalproperty_string_to_kind(property.c_str());
  return kind != ICAL_NO_PROPERTY && icalproperty_kind_to_value_kind(kind) == ICAL_TEXT_VALUE;
}

// The first error libical recorded (as an X-LIC-ERROR property) in `c` or
// below it.
bool first_error(icalcomponent* c, std::string& message) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
    const char* text = icalproperty_get_xlicerror(p);
    if (text != nullptr && empty_text_only(text)) continue;
    message = text != nullptr ? text : "unknown error";
    return true;
  }
  for (icalcomponent* k : children(c, ICAL_ANY_COMPONENT))
    if (first_error(k, message)) return true;
  return false;
}

std::string day_name(Date d) {
  int mday, year;
  WeekDay w;
  Month m;
  d.BreakDown(mday, w, m, year);
  return std::to_string(mday) + " " + m.Name() + " " + std::to_string(year);
}

}  // namespace

bool import_calendar_text(const std::string& text, Date today, const UidInUse& in_use,
                          IcalImport& out, std::string& error) {
  ical_setup();
  out.items.clear();
  out.notes.clear();
  // libical reads up to the first NUL byte and would drop the rest unseen.
  if (text.find('\0') != std::string::npos) {
    error = "malformed iCalendar file: it holds a NUL byte";
    return false;
  }
  IcalComponent root(icalparser_parse_string(text.c_str()));
  std::vector<icalcomponent*> calendars;
  if (root != nullptr && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else if (root != nullptr && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
    calendars = children(root.get(), ICAL_VCALENDAR_COMPONENT);
  }
  if (calendars.empty()) {
    error = "not an iCalendar file, or one cut short: it holds no whole calendar (VCALENDAR)";
    return false;
  }
  std::string message;
  if (first_error(root.get(), message)) {
    error = "malformed iCalendar file: " + message;
    return false;
  }

  IcalImport result;
  const auto note = [&](icalcomponent* c, const std::string& m) {
    result.notes.push_back({summary_of(c), m});
  };
  std::set<std::string> taken;    // uids given to items of this import
  std::set<std::string> skipped;  // uids of entries already in the calendar
  std::map<std::string, std::vector<size_t>> series;  // uid -> its items
  std::vector<icalcomponent*> changed;  // occurrences changed by RECURRENCE-ID

  for (icalcomponent* calendar : calendars) {
    for (icalcomponent* c : children(calendar, ICAL_ANY_COMPONENT)) {
      const icalcomponent_kind kind = icalcomponent_isa(c);
      if (kind == ICAL_VTIMEZONE_COMPONENT) continue;
      if (kind == ICAL_VJOURNAL_COMPONENT) {
        note(c, "it is a journal entry: not imported");
        continue;
      }
      if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
        const char* name = icalcomponent_kind_to_string(kind);
        note(c, std::string("it is a ") + (name != nullptr ? name : "component") +
                    ", which this calendar does not hold: not imported");
        continue;
      }
      if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
        changed.push_back(c);
        continue;
      }
      if (kind == ICAL_VEVENT_COMPONENT && icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED) {
        note(c, "it is cancelled: not imported");
        continue;
      }
      ComponentItems ci = component_to_items(c, today);
      for (const std::string& m : ci.notes) note(c, m);
      if (ci.items.empty()) continue;
      const std::string& uid = ci.uid;
      if (!uid.empty() && in_use(uid)) {
        note(c, "it is in the calendar already (the same UID): not imported");
        skipped.insert(uid);
        continue;
      }
      if (!uid.empty()) {
        if (taken.count(uid) != 0) {
          note(c, "its UID is used twice in the file: this one gets a new one");
        } else if (!set_item_uid(*ci.items[0], uid)) {
          note(c, "its UID cannot be kept: it gets a new one");
        } else {
          taken.insert(uid);
          for (size_t i = 0; i < ci.items.size(); i++) series[uid].push_back(result.items.size() + i);
        }
      }
      for (auto& item : ci.items) result.items.push_back(std::move(item));
    }
  }

  // A changed occurrence leaves its series and becomes an entry of its own.
  for (icalcomponent* c : changed) {
    const char* uid_text = icalcomponent_get_uid(c);
    const std::string uid = uid_text != nullptr ? uid_text : "";
    if (skipped.count(uid) != 0) continue;
    icalproperty* rid_prop = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    const icaltimetype rid = property_time(rid_prop, c, nullptr);
    Date day;
    int minute;
    const bool dated = local_time(rid, day, minute);
    const bool cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
    const auto in_series = series.find(uid);
    if (in_series != series.end() && dated) {
      for (size_t i : in_series->second) {
        Item& item = *result.items[i];
        const Appointment* a = item.as_appointment();
        const int at = a != nullptr ? a->start() : -1;
        if ((minute < 0 || at < 0 || at == minute) && item.dates().Contains(day))
          item.dates().DeleteOccurrence(day);
      }
      if (cancelled) continue;
    } else if (cancelled) {
      note(c, "it cancels an occurrence of a series that is not in the file: not imported");
      continue;
    }
    ComponentItems ci = component_to_items(c, today);
    for (const std::string& m : ci.notes) note(c, m);
    if (ci.items.empty()) continue;
    if (in_series != series.end()) {
      note(c, "its changed occurrence of " + (dated ? day_name(day) : std::string("a day")) +
                  " is entered separately");
    } else {
      note(c, "it is a changed occurrence of a series that is not in the file: entered on its own");
    }
    icalparameter* range = icalproperty_get_first_parameter(rid_prop, ICAL_RANGE_PARAMETER);
    if (range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE)
      note(c, "the changes it makes to the later occurrences are not carried");
    for (auto& item : ci.items) result.items.push_back(std::move(item));
  }
  out = std::move(result);
  return true;
}

bool import_calendar_file(const char* path, Date today, const UidInUse& in_use, IcalImport& out,
                          std::string& error) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    error = "could not open file";
    return false;
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "could not read file";
    return false;
  }
  return import_calendar_text(text, today, in_use, out, error);
}

}  // namespace vost
