// Lists the occurrences of the events of an iCalendar file as libical
// expands them (its own recurrence iterator, the file's own VTIMEZONEs),
// each on the clock of the user's zone (TZ), one line per occurrence:
// the summary's first line, the date (YYYY-MM-DD) and the start (HH:MM,
// or "all-day"), tab-separated. For the zone cross-check. libical's
// iterator does not apply changed occurrences; they are applied here as
// RFC 5545 says (see main).
//
//   ical_expand FILE FIRST_YEAR LAST_YEAR
#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "time/date.h"
#include "tz/tz.h"

namespace {

struct Window {
  int first_year;
  int last_year;
  std::string summary;
  // The instances of the component being expanded, as libical gives them.
  std::vector<time_t> starts;
};

void print(const Window& w, int y, int m, int d, int minute) {
  if (y < w.first_year || y > w.last_year) return;
  if (minute < 0) {
    std::printf("%s\t%04d-%02d-%02d\tall-day\n", w.summary.c_str(), y, m, d);
  } else {
    std::printf("%s\t%04d-%02d-%02d\t%02d:%02d\n", w.summary.c_str(), y, m, d, minute / 60,
                minute % 60);
  }
}

// Prints the instance of `comp` that begins at `start` (as libical's spans
// count it: a date from its midnight UTC, a floating time as if in UTC).
void print_at(const Window& w, icalcomponent* comp, time_t when) {
  icaltime_span one;
  one.start = when;
  icaltime_span* span = &one;
  icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY);
  const icaltimetype start = icalproperty_get_dtstart(p);
  if (start.is_date) {
    // The span starts at the day's midnight UTC.
    const icaltimetype t = icaltime_from_timet_with_zone(span->start, 1, nullptr);
    print(w, t.year, t.month, t.day, -1);
    return;
  }
  if (start.zone == nullptr && icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) == nullptr) {
    // Floating: the span counts the wall time as UTC.
    const icaltimetype t = icaltime_from_timet_with_zone(span->start, 0, nullptr);
    print(w, t.year, t.month, t.day, t.hour * 60 + t.minute);
    return;
  }
  int32_t day, second;
  vost::tz::user()->to_local(static_cast<int64_t>(span->start), day, second);
  int mday, year;
  vost::WeekDay wday;
  vost::Month month;
  vost::Date(day).BreakDown(mday, wday, month, year);
  print(w, year, month.Index(), mday, second / 60);
}

void collect(icalcomponent*, struct icaltime_span* span, void* data) {
  static_cast<Window*>(data)->starts.push_back(span->start);
}

// A time of property `p` as libical's spans count it (see print_at); its
// TZID is looked up in the file, then among libical's own zones.
time_t span_time(icalproperty* p, icalcomponent* root) {
  icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
  if (t.is_date) return icaltime_as_timet(t);
  icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
  if (tzid != nullptr) {
    const char* name = icalparameter_get_tzid(tzid);
    icaltimezone* zone = icalcomponent_get_timezone(root, name);
    if (zone == nullptr) zone = icaltimezone_get_builtin_timezone(name);
    return icaltime_as_timet_with_zone(t, zone);
  }
  if (t.zone != nullptr) return icaltime_as_timet_with_zone(t, t.zone);
  return icaltime_as_timet(t);
}

std::string summary_of(icalcomponent* c) {
  const char* s = icalcomponent_get_summary(c);
  std::string out = s != nullptr ? s : "";
  return out.substr(0, out.find('\n'));
}

// A changed occurrence: its RECURRENCE-ID, whether it changes the later
// ones too (RANGE=THISANDFUTURE), and whether it cancels.
struct Change {
  icalcomponent* comp;
  time_t id;
  bool later;
  bool cancelled;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ical_expand FILE FIRST_YEAR LAST_YEAR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  icalerror_set_errors_are_fatal(0);
  icalcomponent* cal = icalparser_parse_string(text.str().c_str());
  if (cal == nullptr) {
    std::fprintf(stderr, "ical_expand: cannot read %s\n", argv[1]);
    return 1;
  }
  // A zone of libical's own (the system's database) replaces a file's
  // definition under the same name: the cross-check is of the zones in the
  // database, which this program reads by their names.
  std::vector<icalcomponent*> own;
  for (icalcomponent* z = icalcomponent_get_first_component(cal, ICAL_VTIMEZONE_COMPONENT);
       z != nullptr; z = icalcomponent_get_next_component(cal, ICAL_VTIMEZONE_COMPONENT)) {
    icalproperty* id = icalcomponent_get_first_property(z, ICAL_TZID_PROPERTY);
    if (id != nullptr && icaltimezone_get_builtin_timezone(icalproperty_get_tzid(id)) != nullptr)
      own.push_back(z);
  }
  for (icalcomponent* z : own) {
    icalcomponent_remove_component(cal, z);
    icalcomponent_free(z);
  }
  Window w{std::atoi(argv[2]), std::atoi(argv[3]), "", {}};
  icaltimetype from = icaltime_null_time(), to = icaltime_null_time();
  from.year = w.first_year - 1;
  from.month = from.day = 1;
  from.is_date = 1;
  to.year = w.last_year + 1;
  to.month = 12;
  to.day = 31;
  to.is_date = 1;
  // Changed occurrences by UID. libical's expansion does not apply them:
  // here an instance whose start is a RECURRENCE-ID gives way to the
  // changed one, and from one with RANGE=THISANDFUTURE on the later
  // instances take its summary and move by as much as it moved (RFC 5545).
  // The events of the file, also of several VCALENDARs in one.
  std::vector<icalcomponent*> calendars{cal}, events;
  for (icalcomponent* k = icalcomponent_get_first_component(cal, ICAL_VCALENDAR_COMPONENT);
       k != nullptr; k = icalcomponent_get_next_component(cal, ICAL_VCALENDAR_COMPONENT))
    calendars.push_back(k);
  for (icalcomponent* k : calendars)
    for (icalcomponent* c = icalcomponent_get_first_component(k, ICAL_VEVENT_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(k, ICAL_VEVENT_COMPONENT))
      events.push_back(c);
  std::map<std::string, std::vector<Change>> changes;
  for (icalcomponent* c : events) {
    icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    if (rid == nullptr) continue;
    icalparameter* range = icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER);
    const char* uid = icalcomponent_get_uid(c);
    changes[uid != nullptr ? uid : ""].push_back(
        {c, span_time(rid, icalcomponent_get_parent(c)),
         range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE,
         icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED});
  }
  for (icalcomponent* c : events) {
    const bool changed = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    if (changed) {
      // One day changed: shown as it is, unless cancelled; those of this
      // and the later days are shown through their series below.
      icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
      icalparameter* range = icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER);
      if (icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED ||
          (range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE))
        continue;
    }
    w.starts.clear();
    icalcomponent_foreach_recurrence(c, from, to, collect, &w);
    const char* uid = icalcomponent_get_uid(c);
    const auto own = changed ? changes.end() : changes.find(uid != nullptr ? uid : "");
    for (time_t start : w.starts) {
      icalcomponent* shown = c;
      time_t at = start;
      bool skip = false;
      if (own != changes.end()) {
        const Change* later = nullptr;
        for (const Change& ch : own->second) {
          if (!ch.later && ch.id == start) skip = true;
          if (ch.later && ch.id <= start && (later == nullptr || ch.id > later->id)) later = &ch;
        }
        if (!skip && later != nullptr) {
          if (later->cancelled) continue;
          icalproperty* moved = icalcomponent_get_first_property(later->comp, ICAL_DTSTART_PROPERTY);
          shown = later->comp;
          at = start + (moved != nullptr
                            ? span_time(moved, icalcomponent_get_parent(later->comp)) - later->id
                            : 0);
        }
      }
      if (skip) continue;
      w.summary = summary_of(shown);
      print_at(w, c, at);
    }
  }
  icalcomponent_free(cal);
  return 0;
}
