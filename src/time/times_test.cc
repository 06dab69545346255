/*
 * Checks Time against known instants, with every test running in a fixture that pins the zone to
 * UTC and puts the old setting back. Most tests build a Time from a 1970-based count and compare
 * the parts it breaks down into. The process-wide origin cancels out there, since FromTimeval
 * subtracts it and BreakDown adds it back.
 */
#include "time/times.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace vost {
namespace {

// Runs the tests in a fixed zone, so that local midnight is known.
class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    // Copied, because the setenv below may invalidate the string getenv returned.
    if (had_tz_) old_tz_ = tz;
    setenv("TZ", "UTC", 1);
    // localtime_r need not reread TZ by itself.
    tzset();
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", old_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // Keeps an unset TZ apart from an empty one.
  bool had_tz_ = false;
  std::string old_tz_;
};

TEST_F(TimeTest, NowIsWholeSeconds) {
  const Time a = Time::Now();
  const Time b = Time::Now();
  EXPECT_EQ(std::floor(a.Seconds()), a.Seconds());
  const double diff = b.Seconds() - a.Seconds();
  EXPECT_EQ(std::floor(diff), diff);
}

// 999600 microseconds are 999.6 ms, which round to 1000 and so become 0 ms of second 21.
TEST_F(TimeTest, MillisecondRounding) {
  struct Case {
    int64_t usec;
    int ms, second_carry;
  } cases[] = {{250000, 250, 0}, {999600, 0, 1}, {500000, 500, 0},
               {999400, 999, 0}, {0, 0, 0},      {1499, 1, 0}};
  const int64_t base = 1700000000;  // 22:13:20 UTC
  for (const Case& c : cases) {
    int h, m, s, ms;
    ASSERT_TRUE(Time::FromTimeval(base, c.usec).BreakDownTime(h, m, s, ms));
    EXPECT_EQ(ms, c.ms) << c.usec;
    EXPECT_EQ(s, 20 + c.second_carry) << c.usec;
  }
}

TEST_F(TimeTest, LocalMidnight) {
  // 2026-12-22 00:00:00 UTC
  const int64_t midnight = 1797897600;
  Date before, after;
  ASSERT_TRUE(Time::FromTimeval(midnight - 1, 0).LocalDate(before));
  ASSERT_TRUE(Time::FromTimeval(midnight, 0).LocalDate(after));
  EXPECT_EQ(after - before, 1);
  EXPECT_EQ(after, Date(22, Month(12), 2026));
}

TEST_F(TimeTest, BeyondTheYear2038) {
  int mday, year, h, mi, s, ms;
  WeekDay w;
  Month m;
  // 2100-03-01 12:34:56 UTC
  ASSERT_TRUE(Time::FromTimeval(4107587696, 0).BreakDown(mday, w, m, year, h, mi, s, ms));
  EXPECT_EQ(year, 2100);
  EXPECT_EQ(m.Index(), 3);
  EXPECT_EQ(mday, 1);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(mi, 34);
  EXPECT_EQ(s, 56);
  EXPECT_EQ(w, Date(1, Month(3), 2100).GetWDay());
}

TEST_F(TimeTest, OutOfRangeIsReported) {
  Date d;
  EXPECT_FALSE(Time(1e300).LocalDate(d));
  EXPECT_FALSE(Time(NAN).LocalDate(d));
  EXPECT_FALSE(Time(INFINITY).LocalDate(d));
  // Passes the 4.0e18 limit in BreakDown, so the refusal comes from local_tm.
  EXPECT_FALSE(Time(1e18).LocalDate(d));  // year beyond the runtime's int
}

TEST_F(TimeTest, TodayIsTheLocalDateOfNow) {
  Date d;
  ASSERT_TRUE(Time::Now().LocalDate(d));
  // Midnight may pass between the two clock readings.
  EXPECT_LE(Date::Today() - d, 1);
}

}  // namespace
}  // namespace vost
