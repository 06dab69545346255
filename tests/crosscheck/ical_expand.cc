// Lists the occurrences of the events of an iCalendar file as libical
// expands them (its own recurrence iterator, the file's own VTIMEZONEs),
// each on the clock of the user's zone (TZ), one line per occurrence:
// the summary's first line, the date (YYYY-MM-DD) and the start (HH:MM,
// or "all-day"), tab-separated. For the zone cross-check.
//
//   ical_expand FILE FIRST_YEAR LAST_YEAR
#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

void instance(icalcomponent* comp, struct icaltime_span* span, void* data) {
  const Window& w = *static_cast<const Window*>(data);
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
  Window w{std::atoi(argv[2]), std::atoi(argv[3]), ""};
  icaltimetype from = icaltime_null_time(), to = icaltime_null_time();
  from.year = w.first_year - 1;
  from.month = from.day = 1;
  from.is_date = 1;
  to.year = w.last_year + 1;
  to.month = 12;
  to.day = 31;
  to.is_date = 1;
  for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); c != nullptr;
       c = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr) continue;
    const char* s = icalcomponent_get_summary(c);
    w.summary = s != nullptr ? s : "";
    w.summary = w.summary.substr(0, w.summary.find('\n'));
    icalcomponent_foreach_recurrence(c, from, to, instance, &w);
  }
  icalcomponent_free(cal);
  return 0;
}
