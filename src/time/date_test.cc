/*
 * Tests the calendar arithmetic of Date, Month and WeekDay by comparing it with slower references
 * written out independently here. The split of a day number into its parts is checked against a
 * walk over years and months for near days and against a 64-bit era calculation for far ones, and
 * construction is checked against a sum of century lengths. Tables of fixed points then pin the
 * conventions the references share with the code, such as the clamped split of negative days and
 * the wrap-around of months and weekdays. The references keep no state, so the tests can run in
 * any order.
 */
#include "time/date.h"

#include <vector>

#include <gtest/gtest.h>

namespace vost {
namespace {

// The day count walked the slow way: years up from 1900, then months. The
// O(1) split must agree with it everywhere, negative days and years past
// 2400 included.
void literal_split(int32_t n, int& mday, int& month, int& year) {
  // Slot 0 is unused so that a month number 1..12 indexes the row directly; the row is chosen by
  // the leap flag.
  static const int len[2][13] = {
      {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
      {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
  year = 1900;
  int64_t rem = n;
  // A negative remainder passes both loops untouched, so day -5 comes out as 1900, January, month
  // day -4, which is the clamping BreakDown promises.
  while (rem >= LengthOfYear(year)) {
    rem -= LengthOfYear(year);
    year++;
  }
  month = 1;
  const int leap = IsLeapYear(year);
  while (month != 12 && rem >= len[leap][month]) {
    rem -= len[leap][month];
    month++;
  }
  mday = static_cast<int>(rem) + 1;
}

// The construction the slow way: sum centuries from the 1801 anchor.
int64_t literal_make(int d, int m, int y) {
  static const int before[2][13] = {
      {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
      {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
  // Centuries are counted from a year ending in 01 to one ending in 00, so a possible leap century
  // year comes last: 2000 has c = 19 and r = 99.
  const int c = (y - 1) / 100, r = (y - 1) % 100;
  // Century k ends with year 100 * (k + 1), which is a leap year only when k + 1 is a multiple of
  // 4: k = 19 ends in 2000 and has 36525 days.
  auto century = [](int k) { return (k + 1) % 4 == 0 ? 36525 : 36524; };
  // 1 January 1801 lies 99 years with 24 leap days before day 0: 99 * 365 + 24 = 36159.
  int64_t cc = -36159;
  // At most one of the two loops runs: the first moves forward from the anchor century, the second
  // back for years up to 1800.
  for (int k = 18; k < c; k++) cc += century(k);
  for (int k = c; k < 18; k++) cc -= century(k);
  // r / 4 counts the leap days in the r whole years already past in this century. For 1 January
  // 2000: -36159 + 36524 + 36135 + 24 = 36524.
  return cc + 365 * r + r / 4 + before[IsLeapYear(y)][m] + d - 1;
}

TEST(DateTest, SplitMatchesTheYearWalkEverywhere) {
  // One walk carried along instead of restarting per day keeps this fast.
  int year = 1900, month = 1, mday = 1;
  for (int32_t n = -200000; n <= 400000; n++) {
    int em, eo, ey;
    // The carried walk stands still until n reaches 0, where its start at 1 January 1900 is right.
    // Negative days restart the reference each time, which is cheap because its loops do not run.
    if (n < 0) {
      literal_split(n, em, eo, ey);
    } else {
      em = mday, eo = month, ey = year;
    }
    Date d(n);
    int gm, gy;
    WeekDay w;
    Month m;
    d.BreakDown(gm, w, m, gy);
    ASSERT_EQ(gm, em) << n;
    ASSERT_EQ(m.Index(), eo) << n;
    ASSERT_EQ(gy, ey) << n;
    // Day 0 is a Monday, index 2. The second % 7 is needed because C++ remainders of negative
    // numbers are not positive: n = -5 gives -4, then 3, then index 4, Wednesday.
    ASSERT_EQ(w.Index(), ((((n + 1) % 7) + 7) % 7) + 1) << n;
    if (n >= 0) {
      ASSERT_EQ(Date(gm, m, gy).DayNumber(), n);
      // Advances the expected date only after day n has been checked, so it is ready for n + 1.
      if (++mday > Month(month).Size(year)) {
        mday = 1;
        if (++month > 12) {
          month = 1;
          year++;
        }
      }
    }
  }
  // Spot checks of the carried walk against the literal one.
  for (int32_t n : {0, 59, 36583, 182986, 399999}) {
    int em, eo, ey;
    literal_split(n, em, eo, ey);
    EXPECT_EQ(Date(n).GetMDay(), em);
    EXPECT_EQ(Date(n).GetMonth().Index(), eo);
    EXPECT_EQ(Date(n).GetYear(), ey);
  }
}

// A second reference for day numbers too far out for the walk: the era
// algorithm with plain 64-bit divisions.
void era_split(int64_t n, int64_t& y, int& m, int& d) {
  // Starting years in March puts the leap day at the end of a year. For n = 0, z = 693901 gives
  // era 4, doe 109513, yoe 299 and doy 306, hence mp 10: 1 January 1900. The divisions truncate,
  // so n must not be so negative that z drops below 0.
  const int64_t z = n + 693901;  // days from 1 March of year 0
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters only on the final day of
  // an era: 146096 - 100 + 4 - 1 = 145999 still gives year 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  y = yoe + era * 400 + (m <= 2);
}

TEST(DateTest, SplitOfFarDaysMatchesTheEraAlgorithm) {
  uint64_t x = 88172645463325252ull;  // xorshift: a fixed spread of samples
  std::vector<int32_t> days = {400000, 1000000, 146096, 146097, 2147483647, 2147483646,
                               2147483647 - 306, 1073741823, 1073741824};
  for (int i = 0; i < 200000; i++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The remainder keeps samples in 0..2^31 - 1, the non-negative half of the day numbers.
    days.push_back(static_cast<int32_t>(x % 2147483648ull));
  }
  for (int32_t n : days) {
    int64_t ey;
    int em, ed;
    era_split(n, ey, em, ed);
    int mday, year;
    WeekDay w;
    Month m;
    Date(n).BreakDown(mday, w, m, year);
    ASSERT_EQ(mday, ed) << n;
    ASSERT_EQ(m.Index(), em) << n;
    ASSERT_EQ(year, ey) << n;
  }
}

TEST(DateTest, MakeMatchesTheCenturySum) {
  // Day 31 is tried in short months too: both sides just add the day, so it runs on into the next
  // month.
  for (int y = 1; y <= 3000; y++)
    for (int m = 1; m <= 12; m++)
      for (int d : {1, 15, 28, 31})
        ASSERT_EQ(Date(d, Month(m), y).DayNumber(), literal_make(d, m, y))
            << d << " " << m << " " << y;
}

TEST(DateTest, FixedPoints) {
  struct Case {
    int32_t n;
    int mday, wday, month, year;
  } cases[] = {
      {0, 1, 2, 1, 1900},      {59, 1, 5, 3, 1900},
      {36583, 29, 3, 2, 2000}, {182986, 31, 1, 12, 2400},
      {25567, 1, 5, 1, 1970},  {-1, 0, 1, 1, 1900},
      {-5, -4, 4, 1, 1900},    {36524, 1, 7, 1, 2000},
  };
  for (const Case& c : cases) {
    int mday, year;
    WeekDay w;
    Month m;
    Date(c.n).BreakDown(mday, w, m, year);
    EXPECT_EQ(mday, c.mday) << c.n;
    EXPECT_EQ(w.Index(), c.wday) << c.n;
    EXPECT_EQ(m.Index(), c.month) << c.n;
    EXPECT_EQ(year, c.year) << c.n;
  }
  EXPECT_EQ(Date(29, Month(2), 2000).DayNumber(), 36583);
  EXPECT_EQ(Date(31, Month(2), 2001).DayNumber(), 36951);
  EXPECT_EQ(Date(3, Month(3), 2001).DayNumber(), 36951);
  EXPECT_EQ(Date(1, Month(1), 1800).DayNumber(), -36524);
  EXPECT_EQ(Date(1, Month(1), 2000).DayNumber(), 36524);
  // Last() is a literal day number; this ties it to kLastYear, so changing one without the other
  // fails here.
  EXPECT_EQ(Date::Last().DayNumber(), Date(31, Month::Last(), kLastYear).DayNumber());
}

TEST(DateTest, ArithmeticAndComparison) {
  Date d(100);
  EXPECT_EQ((d + 5).DayNumber(), 105);
  EXPECT_EQ((d - 5).DayNumber(), 95);
  d += 10;
  EXPECT_EQ(d.DayNumber(), 110);
  EXPECT_EQ(Date(110) - Date(100), 10);
  EXPECT_TRUE(Date(1) < Date(2));
  EXPECT_TRUE(Date(2) >= Date(2));
  EXPECT_FALSE(Date(2) != Date(2));
}

TEST(MonthTest, WrapsAround) {
  struct Case {
    int in, index;
  } cases[] = {{0, 12}, {13, 1}, {-1, 11}, {25, 1}, {12, 12}, {-12, 12}};
  for (const Case& c : cases) EXPECT_EQ(Month(c.in).Index(), c.index) << c.in;
  EXPECT_EQ((Month::Last() + 1).Index(), 1);
  EXPECT_EQ((Month::First() - 1).Index(), 12);
  // Month minus Month is a plain difference and may be negative, unlike adding or subtracting an
  // int, which wraps.
  EXPECT_EQ(Month::Last() - Month::First(), 11);
  EXPECT_EQ(Month::First() - Month::Last(), -11);
  EXPECT_EQ(Month(2).Size(1900), 28);
  EXPECT_EQ(Month(2).Size(2100), 28);
  EXPECT_EQ(Month(2).Size(2000), 29);
  EXPECT_EQ(Month(2).Size(2400), 29);
  EXPECT_STREQ(Month(9).Name(), "September");
}

TEST(WeekDayTest, WrapsAround) {
  EXPECT_EQ(WeekDay(0).Index(), 7);
  EXPECT_EQ(WeekDay(8).Index(), 1);
  EXPECT_EQ((WeekDay::Last() + 1).Index(), 1);
  WeekDay w = WeekDay::First();
  w -= 1;
  EXPECT_EQ(w, WeekDay::Last());
  // Day -1 is the Sunday before day 0; its weekday is right although its month and year are
  // clamped.
  EXPECT_EQ(Date(-1).GetWDay().Index(), 1);
  EXPECT_STREQ(WeekDay(4).Name(), "Wednesday");
}

TEST(YearTest, LeapRules) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_TRUE(IsLeapYear(2004));
  EXPECT_EQ(LengthOfYear(2400), 366);
  EXPECT_EQ(LengthOfYear(2001), 365);
}

}  // namespace
}  // namespace vost
