#include "time/date.h"

#include "time/clock.h"
#include "time/times.h"

namespace vost {

namespace {

const int kMonthDays[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

const int kDaysBefore[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

const char* const kMonthNames[13] = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December",
};

const char* const kWeekDayNames[8] = {
    "",         "Sunday",   "Monday", "Tuesday",
    "Wednesday", "Thursday", "Friday", "Saturday",
};

// Day number 0 is 1 January 1900; the civil algorithms below count from
// 1 March of year 0, which lies 693901 days before it.
constexpr int64_t kDayZeroFromMarch0 = 693901;

int wrap(int v, int n) {
  int r = v % n;  // (-n, n)
  if (r < 0) r += n;
  return r;  // [0, n)
}

// Days from 1 March of year 0 to day `d` of month `m` of year `y`, for any
// year (proleptic Gregorian, eras of 400 years).
int64_t days_from_march0(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;                          // [0, 399]
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
  return era * 146097 + doe;
}

// Splits day number n >= 0 into year, month and day with Euclidean affine
// functions (Neri and Schneider's calendar algorithm): a handful of
// multiplications and shifts, no loop and no true division.
void civil_from_day_number(uint32_t n, int64_t& y, int& m, int& d) {
  // Days since 1 March of year 0 of the computational calendar, whose years
  // begin in March so that the leap day ends them.
  const uint64_t z = static_cast<uint64_t>(n) + static_cast<uint64_t>(kDayZeroFromMarch0);
  const uint64_t n1 = 4 * z + 3;
  const uint64_t century = n1 / 146097;                     // [0, 58797]
  const uint32_t day_of_century = static_cast<uint32_t>(n1 % 146097 / 4);  // [0, 36524]
  const uint32_t n2 = 4 * day_of_century + 3;
  const uint64_t p2 = uint64_t{2939745} * n2;
  const uint32_t year_of_century = static_cast<uint32_t>(p2 >> 32);        // [0, 99]
  const uint32_t day_of_year = static_cast<uint32_t>(p2 & 0xffffffffu) / 2939745 / 4;  // [0, 365]
  const uint32_t n3 = 2141 * day_of_year + 197913;
  const uint32_t month = n3 >> 16;                          // [3, 14]
  const uint32_t day = (n3 & 0xffffu) / 2141;               // [0, 30]
  const uint32_t january_or_february = day_of_year >= 306;
  y = static_cast<int64_t>(100 * century + year_of_century) + january_or_february;
  m = static_cast<int>(january_or_february ? month - 12 : month);
  d = static_cast<int>(day + 1);
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int LengthOfYear(int year) { return IsLeapYear(year) ? 366 : 365; }

Month::Month(int v) : m_(wrap(v - 1, 12) + 1) {}

int Month::Size(int year) const { return kMonthDays[IsLeapYear(year)][m_]; }

int Month::DaysBefore(int year) const {
  return kDaysBefore[IsLeapYear(year)][m_];
}

const char* Month::Name() const { return kMonthNames[m_]; }

WeekDay::WeekDay(int v) : w_(wrap(v - 1, 7) + 1) {}

const char* WeekDay::Name() const { return kWeekDayNames[w_]; }

Date::Date(int mday, Month month, int year) {
  const int64_t first = days_from_march0(year, month.Index(), 1) - kDayZeroFromMarch0;
  num_ = static_cast<int32_t>(first + mday - 1);
}

bool Date::Representable(int mday, Month month, int year) {
  const int64_t n =
      days_from_march0(year, month.Index(), 1) - kDayZeroFromMarch0 + mday - 1;
  return n >= INT32_MIN && n <= INT32_MAX;
}

Date Date::Today() {
  Date pinned;
  if (pinned_today(pinned)) return pinned;
  int mday, year;
  WeekDay wday;
  Month month;
  if (!LocalCivilDate(clock_seconds(), mday, wday, month, year))
    return Date(0);
  return Date(mday, month, year);
}

void Date::BreakDown(int& mday, WeekDay& wday, Month& month, int& year) const {
  wday = GetWDay();
  if (num_ < 0) {
    // Years are counted upward from 1900 only.
    mday = num_ + 1;
    month = Month::First();
    year = kFirstYear;
    return;
  }
  int64_t y;
  int m, d;
  civil_from_day_number(static_cast<uint32_t>(num_), y, m, d);
  mday = d;
  month = Month(m, Month::InRange());
  year = static_cast<int>(y);
}

namespace {

struct Parts {
  int mday, year;
  WeekDay wday;
  Month month;
};

Parts split(const Date& d) {
  Parts p;
  d.BreakDown(p.mday, p.wday, p.month, p.year);
  return p;
}

}  // namespace

int Date::GetMDay() const { return split(*this).mday; }

Month Date::GetMonth() const { return split(*this).month; }

int Date::GetYear() const { return split(*this).year; }

WeekDay Date::GetWDay() const {
  // Day 0 is a Monday: ((n + 1) mod 7) + 1, non-negative. Shifting by a
  // multiple of 7 makes every int32 day number non-negative first.
  const uint64_t shifted = static_cast<uint64_t>(static_cast<int64_t>(num_) + 1 + 7 * (int64_t{1} << 31));
  return WeekDay(static_cast<int>(shifted % 7) + 1, WeekDay::InRange());
}

}  // namespace vost
