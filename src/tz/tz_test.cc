#include "tz/tz.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "time/date.h"

namespace vost {
namespace tz {
namespace {

int32_t day(int y, int m, int d) { return Date(d, Month(m), y).DayNumber(); }

// Sets TZ for the length of a test and puts the old value back.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* value) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      setenv("TZ", value, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ~ScopedTZ() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_;
  std::string old_;
};

TEST(TzTest, WallClockToInstant) {
  struct Case {
    const char* zone;
    int y, m, d, hour, minute;
    int utc_y, utc_m, utc_d, utc_hour, utc_minute;
  } cases[] = {
      {"Europe/Berlin", 2026, 1, 15, 9, 0, 2026, 1, 15, 8, 0},
      {"Europe/Berlin", 2026, 7, 15, 9, 0, 2026, 7, 15, 7, 0},
      // The hour the clocks skip: under the offset before the change.
      {"Europe/Berlin", 2026, 3, 29, 2, 30, 2026, 3, 29, 1, 30},
      // The hour they show twice: the first time.
      {"Europe/Berlin", 2026, 10, 25, 2, 30, 2026, 10, 25, 0, 30},
      {"America/New_York", 2026, 3, 8, 2, 30, 2026, 3, 8, 7, 30},
      {"America/New_York", 2026, 11, 1, 1, 30, 2026, 11, 1, 5, 30},
      // After the last change the database lists, its rule goes on.
      {"Europe/Berlin", 2100, 7, 1, 12, 0, 2100, 7, 1, 10, 0},
      {"Europe/Berlin", 2399, 12, 31, 23, 0, 2399, 12, 31, 22, 0},
      {"America/New_York", 2399, 7, 4, 20, 0, 2399, 7, 5, 0, 0},
      // Before any summer time, and its first summer.
      {"Europe/Berlin", 1900, 7, 1, 12, 0, 1900, 7, 1, 11, 0},
      {"Europe/Berlin", 1916, 7, 1, 12, 0, 1916, 7, 1, 10, 0},
      {"Asia/Kolkata", 2026, 5, 1, 0, 0, 2026, 4, 30, 18, 30},
      // Samoa skipped 30 December 2011.
      {"Pacific/Apia", 2011, 12, 31, 10, 0, 2011, 12, 30, 20, 0},
      {"UTC", 2400, 12, 31, 23, 59, 2400, 12, 31, 23, 59},
  };
  for (const Case& c : cases) {
    const Zone* zone = find(c.zone);
    ASSERT_NE(zone, nullptr) << c.zone;
    const int64_t want = day_start_utc(day(c.utc_y, c.utc_m, c.utc_d)) + c.utc_hour * 3600 +
                         c.utc_minute * 60;
    EXPECT_EQ(zone->to_utc(day(c.y, c.m, c.d), c.hour * 3600 + c.minute * 60), want)
        << c.zone << " " << c.y << "-" << c.m << "-" << c.d << " " << c.hour << ":" << c.minute;
  }
}

TEST(TzTest, UnknownNamesAreNoZones) {
  for (const char* name : {"", "Mars/Olympus", "europe/berlin", "../../etc/passwd",
                           "/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin "})
    EXPECT_EQ(find(name), nullptr) << name;
  EXPECT_EQ(find("Europe/Berlin"), find("Europe/Berlin"));
  EXPECT_EQ(find("Europe/Berlin")->name(), "Europe/Berlin");
}

// A POSIX rule is a zone of its own, for every year alike; other texts are
// none, and a database name stays the database's zone.
TEST(TzTest, PosixRules) {
  const Zone* east = rule("EST5EDT4,M3.2.0/2,M11.1.0/2");
  ASSERT_NE(east, nullptr);
  EXPECT_EQ(east, named("EST5EDT4,M3.2.0/2,M11.1.0/2"));
  EXPECT_EQ(east->name(), "EST5EDT4,M3.2.0/2,M11.1.0/2");
  // 8 March 2026, 02:00 EST: the clocks go to 03:00 EDT.
  const int64_t change = day_start_utc(day(2026, 3, 8)) + 7 * 3600;
  EXPECT_EQ(east->offset_at(change - 1), -5 * 3600);
  EXPECT_EQ(east->offset_at(change), -4 * 3600);
  EXPECT_EQ(east->offset_at(day_start_utc(day(1950, 7, 1))), -4 * 3600);
  const Zone* india = rule("<+0530>-5:30");
  ASSERT_NE(india, nullptr);
  EXPECT_EQ(india->offset_at(0), 5 * 3600 + 1800);
  EXPECT_TRUE(india->changes(0, day_start_utc(day(2030, 1, 1))).empty());
  for (const char* text : {"", "Mars/Olympus", "XYZ", "Europe/Berlin", "EST5EDT4,M13.2.0"})
    EXPECT_EQ(rule(text), nullptr) << text;
  EXPECT_EQ(named("Europe/Berlin"), find("Europe/Berlin"));
  EXPECT_EQ(named("Mars/Olympus"), nullptr);
}

// Every day from 1900 to 2400, at three times of day, each way against the
// C library's own reading of the same database files.
TEST(TzTest, EveryDayAgreesWithTheCLibrary) {
  for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
    ScopedTZ scoped(name);
    const Zone* zone = find(name);
    ASSERT_NE(zone, nullptr);
    int mismatches = 0;
    for (int32_t d = Date::First().DayNumber(); d <= Date::Last().DayNumber(); d++) {
      for (int hour : {0, 5, 13}) {
        const int64_t utc = day_start_utc(d) + hour * 3600;
        std::time_t t = static_cast<std::time_t>(utc);
        std::tm tm;
        localtime_r(&t, &tm);
        if (zone->offset_at(utc) != tm.tm_gmtoff && ++mismatches < 5)
          ADD_FAILURE() << name << " day " << d << " hour " << hour << ": "
                        << zone->offset_at(utc) << " against " << tm.tm_gmtoff;
        // The reading back to the instant, where the reading is unique.
        int32_t ld, ls;
        zone->to_local(utc, ld, ls);
        const int64_t back = zone->to_utc(ld, ls);
        if (back != utc) {
          // Only a reading shown twice may map to the other instant.
          if (zone->offset_at(back) == zone->offset_at(utc) && ++mismatches < 5)
            ADD_FAILURE() << name << " day " << d << " round trip " << back << " " << utc;
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << name;
  }
}

TEST(TzTest, EveryZoneOfTheListWorks) {
  const std::vector<std::string>& list = names();
  EXPECT_GT(list.size(), 300u);
  EXPECT_TRUE(std::binary_search(list.begin(), list.end(), "Europe/Berlin"));
  EXPECT_TRUE(std::binary_search(list.begin(), list.end(), "UTC"));
  EXPECT_FALSE(std::binary_search(list.begin(), list.end(), "posixrules"));
  for (const std::string& name : list) {
    const Zone* zone = find(name);
    ASSERT_NE(zone, nullptr) << name;
    const int64_t utc = zone->to_utc(day(2300, 6, 1), 12 * 3600);
    EXPECT_LE(std::abs(zone->offset_at(utc)), 15 * 3600) << name;
  }
}

TEST(TzTest, TheUsersZone) {
  struct Case {
    const char* tz;
    const char* name;
  } cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
      {"XST5XDT,M3.2.0,M11.1.0", "XST5XDT,M3.2.0,M11.1.0"},
      {"Not/AZone", "UTC"},
      {"", "UTC"},
  };
  for (const Case& c : cases) {
    ScopedTZ scoped(c.tz);
    ASSERT_NE(user(), nullptr) << c.tz;
    EXPECT_EQ(user()->name(), c.name) << c.tz;
  }
  ScopedTZ scoped("XST5XDT,M3.2.0,M11.1.0");
  const Zone* rule = user();
  EXPECT_EQ(rule->to_utc(day(2026, 7, 1), 0), day_start_utc(day(2026, 7, 1)) + 4 * 3600);
  EXPECT_EQ(rule->to_utc(day(2026, 1, 1), 0), day_start_utc(day(2026, 1, 1)) + 5 * 3600);
}

TEST(TzTest, ClockChanges) {
  const Zone* berlin = find("Europe/Berlin");
  const auto changes = berlin->changes(day_start_utc(day(2026, 1, 1)), day_start_utc(day(2027, 1, 1)));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].at, day_start_utc(day(2026, 3, 29)) + 3600);
  EXPECT_EQ(changes[0].offset_before, 3600);
  EXPECT_EQ(changes[0].offset_after, 7200);
  EXPECT_EQ(changes[0].abbreviation_after, "CEST");
  EXPECT_EQ(changes[1].at, day_start_utc(day(2026, 10, 25)) + 3600);
  EXPECT_EQ(changes[1].abbreviation_after, "CET");
  // Past the database's last listed change, from its rule.
  EXPECT_EQ(berlin->changes(day_start_utc(day(2200, 1, 1)), day_start_utc(day(2201, 1, 1))).size(),
            2u);
  EXPECT_TRUE(find("Asia/Kolkata")
                  ->changes(day_start_utc(day(2000, 1, 1)), day_start_utc(day(2400, 1, 1)))
                  .empty());
}

}  // namespace
}  // namespace tz
}  // namespace vost
