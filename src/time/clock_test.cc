/*
 * Checks Date::Today, Time::Now and pinned_today against a fake clock and the variable VOST_TODAY.
 * The fixture installs fake_clock, which returns fake_now, so a test moves time by assigning to
 * that variable. Clock source and environment are shared by the whole process, so the fixture
 * removes the pin before each test and restores both afterwards.
 */
#include "time/clock.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "time/date.h"
#include "time/times.h"

namespace vost {
namespace {

int64_t fake_now = 0;
int64_t fake_clock() { return fake_now; }

// The local instant of a wall-clock time, as the C runtime's zone has it.
int64_t local_seconds(int year, int month, int mday, int hour, int minute, int second) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = mday;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value makes mktime work out itself whether summer time holds on that day.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pinned = std::getenv("VOST_TODAY");
    had_pin_ = pinned != nullptr;
    // Copied, since changing the environment may invalidate the pointer getenv returned.
    if (had_pin_) saved_pin_ = pinned;
    unsetenv("VOST_TODAY");
    set_clock_source(fake_clock);
  }
  void TearDown() override {
    set_clock_source(nullptr);
    if (had_pin_) setenv("VOST_TODAY", saved_pin_.c_str(), 1);
    else unsetenv("VOST_TODAY");
  }

 private:
  bool had_pin_ = false;
  std::string saved_pin_;
};

TEST_F(ClockTest, TodayTurnsOverAtLocalMidnight) {
  const struct {
    int year, month, mday;
  } kDays[] = {{2020, 1, 15}, {2020, 2, 28}, {2020, 2, 29}, {2020, 12, 31}, {2023, 3, 25}};
  for (const auto& c : kDays) {
    fake_now = local_seconds(c.year, c.month, c.mday, 23, 59, 59);
    const Date day(c.mday, Month(c.month), c.year);
    EXPECT_EQ(Date::Today(), day) << c.year << "-" << c.month << "-" << c.mday;
    // One second past 23:59:59 is the next midnight: 28 February 2020 must turn into the 29th, and
    // 31 December into 1 January 2021.
    fake_now++;
    EXPECT_EQ(Date::Today(), day + 1) << c.year << "-" << c.month << "-" << c.mday;
  }
}

TEST_F(ClockTest, NowFollowsTheClock) {
  fake_now = local_seconds(2021, 6, 1, 12, 0, 0);
  const Time noon = Time::Now();
  fake_now += 90;
  EXPECT_DOUBLE_EQ(Time::Now().Seconds() - noon.Seconds(), 90.0);
}

TEST_F(ClockTest, PinnedDayOverridesTheClock) {
  fake_now = local_seconds(2021, 6, 1, 12, 0, 0);
  const struct {
    const char* text;
    bool pinned;
    int32_t day;
  } kCases[] = {
      {"43843", true, 43843}, {"0", true, 0},       {"182986", true, 182986},
      {"182987", false, 0},   {"-1", false, 0},     {"", false, 0},
      {"12x", false, 0},      {"99999999999999999999", false, 0},
  };
  // 182986 is the last day accepted and 182987 one too many; the twenty nines overflow long. A
  // refused text must leave today at the fake clock's 1 June 2021.
  for (const auto& c : kCases) {
    setenv("VOST_TODAY", c.text, 1);
    Date d;
    EXPECT_EQ(pinned_today(d), c.pinned) << c.text;
    EXPECT_EQ(Date::Today(), c.pinned ? Date(c.day) : Date(1, Month(6), 2021)) << c.text;
  }
}

}  // namespace
}  // namespace vost
