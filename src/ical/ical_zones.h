// Time zones of iCalendar files and the zones of the system's database:
// which database zone a TZID names (IANA names, also after a program's
// path prefix, the Windows names that Outlook and Exchange write, by the
// CLDR table), the zone definitions written on export, and the zone whose
// wall clock the import reads a component's times in.
#ifndef VOST_ICAL_ICAL_ZONES_H_
#define VOST_ICAL_ICAL_ZONES_H_

#include <libical/ical.h>

#include <string>

#include "tz/tz.h"

namespace vost {

// The database zone a TZID names; null when none does (a zone defined only
// by the file's own VTIMEZONE, such as Lotus Notes' "Eastern").
const tz::Zone* zone_of_tzid(const char* tzid);

// The database zone of `t`, the time of property `prop` (its TZID): UTC for
// a UTC time; null for a DATE, a floating time and a zone the database
// does not have.
const tz::Zone* database_zone(const icaltimetype& t, icalproperty* prop);

// The zone of a definition that a file gives itself and no database zone
// names (Lotus Notes' "Eastern", a program's own name): its present
// offsets and yearly clock changes as a POSIX rule (tz::rule), when that
// rule gives the definition's offsets at every change from `first_year`
// (at least 1970) to 2037; else null (the times are then converted to the
// user's zone, as the definition gives them).
const tz::Zone* zone_of_definition(icaltimezone* zone, int first_year);

// The VTIMEZONE that defines the zone `name` under that TZID: a database
// zone's from libical's zones (built from the same system database), a
// POSIX rule's (tz::rule) made from the rule; null when there is none. The
// caller owns it.
icalcomponent* vtimezone_for(const std::string& name);

// While one lives, local_time() (ical_util.h) gives the wall-clock day and
// minute in `zone` instead of the user's, and a time in `base` (the zone of
// the component's start) as it stands: the importer reads a zoned
// component's days and times as that zone's.
class WallClockZone {
 public:
  WallClockZone(const tz::Zone* zone, const icaltimezone* base);
  ~WallClockZone();
  WallClockZone(const WallClockZone&) = delete;
  WallClockZone& operator=(const WallClockZone&) = delete;

  static const tz::Zone* zone();
  static const icaltimezone* base();

 private:
  const tz::Zone* saved_zone_;
  const icaltimezone* saved_base_;
};

}  // namespace vost

#endif  // VOST_ICAL_ICAL_ZONES_H_
