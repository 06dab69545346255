// Time zones of the system's zoneinfo database: the wall-clock reading of an
// instant in a zone and the instant of a wall-clock reading. A thin layer
// over Howard Hinnant's date/tz library in its system-database mode; the
// zone rules themselves are all the database's.
#ifndef VOST_TZ_TZ_H_
#define VOST_TZ_TZ_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vost {
namespace tz {

// Day numbers here are the calendar's own: day 0 is 1 January 1900.
// Instants are seconds since 1970-01-01 00:00:00 UTC.
constexpr int32_t kSecondsPerDay = 86400;

// One zone. Zones are made by find() and user() and live until the process
// ends; pointers to them stay valid. Not thread-safe (each zone keeps the
// last stretch of time it looked up, so that the occurrences of a series,
// which mostly fall between the same two clock changes, cost no search).
class Zone {
 public:
  Zone(const Zone&) = delete;
  Zone& operator=(const Zone&) = delete;
  ~Zone();

  // The IANA name ("Europe/Berlin"); for a user zone given as a POSIX rule
  // (TZ=EST5EDT,M3.2.0,M11.1.0) the rule itself.
  const std::string& name() const { return name_; }

  // The instant at which the zone's clocks read `second` seconds after the
  // midnight that starts day `day` (second may lie outside one day).
  // A reading the clocks skip (the hour lost when they go forward) means
  // the instant that reading names under the offset in force before the
  // change, so 02:30 on a night the clocks go from 02:00 to 03:00 is 03:30;
  // a reading they show twice (when they go back) means the first of the
  // two instants. This is the rule iCalendar (RFC 5545) gives.
  int64_t to_utc(int32_t day, int64_t second) const;

  // The zone's wall-clock reading of an instant: its day and the second of
  // that day, [0, 86400).
  void to_local(int64_t utc, int32_t& day, int32_t& second) const;

  // Seconds east of UTC in force at an instant.
  int32_t offset_at(int64_t utc) const;

  // The short name in force at an instant ("CEST"), as the database gives.
  std::string abbreviation_at(int64_t utc) const;

  // The clock changes from `from` up to `to` (instants), in order: each the
  // instant of the change and the offsets before and after it, with the
  // abbreviation after it. The iCalendar export builds zone definitions
  // from them.
  struct Change {
    int64_t at;
    int32_t offset_before;
    int32_t offset_after;
    std::string abbreviation_after;
  };
  std::vector<Change> changes(int64_t from, int64_t to) const;

  class Impl;

 private:
  friend const Zone* find(std::string_view name);
  friend const Zone* user();
  friend const Zone* rule(std::string_view rule);
  Zone(std::string name, std::unique_ptr<Impl> impl);

  struct Span {
    int64_t begin;
    int64_t end;
    int32_t offset;
  };
  Span span_at(int64_t utc) const;

  std::string name_;
  std::unique_ptr<Impl> impl_;
  mutable Span last_;
};

// The zone of an IANA name ("Europe/Berlin", also the database's links such
// as "US/Eastern"); null when the database has no such zone. The name must
// match exactly, as the database spells it.
const Zone* find(std::string_view name);

// The zone a POSIX TZ rule describes ("EST5EDT,M3.2.0,M11.1.0",
// "<+0530>-5:30"): the same offsets and clock changes in every year. Null
// when `rule` is no such rule. An appointment whose zone a file defines by
// rules of its own, and no database zone names, keeps that zone this way.
const Zone* rule(std::string_view rule);

// A database zone by its name (find), else the zone of a POSIX rule (rule);
// null when `name` is neither.
const Zone* named(std::string_view name);

// The user's zone: the one the TZ environment variable names (a zone name,
// optionally after ":", a path below the zoneinfo directory, or a POSIX
// rule), else the system's (/etc/localtime). UTC when neither names a zone
// the database or the POSIX rule reader knows, as the C library does.
// TZ is read afresh at each call; the zone of each value is kept.
const Zone* user();

// Every zone name of the database that names a place (Area/Location, as
// "Europe/Berlin"; also "UTC"), sorted; for choosing one from a list.
const std::vector<std::string>& names();

// Day numbers and instants: the instant of midnight UTC starting `day`.
inline int64_t day_start_utc(int32_t day) {
  // 1 January 1970 is day 25567.
  return (static_cast<int64_t>(day) - 25567) * kSecondsPerDay;
}

}  // namespace tz
}  // namespace vost

#endif  // VOST_TZ_TZ_H_
