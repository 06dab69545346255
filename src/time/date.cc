#include "time/date.h"

#include <ctime>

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

// Inverse of days_from_march0 for 0 <= z < 2^32. Unsigned 32-bit division
// by the constants compiles to multiplications.
void civil_from_march0(uint32_t z, int64_t& y, int& m, int& d) {
  const uint32_t era = z / 146097;                                          // [0, 29398]
  const uint32_t doe = z - era * 146097;                                    // [0, 146096]
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);             // [0, 365]
  const uint32_t mp = (5 * doy + 2) / 153;                                  // [0, 11]
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);                       // [1, 31]
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);                          // [1, 12]
  y = static_cast<int64_t>(yoe) + static_cast<int64_t>(era) * 400 + (m <= 2);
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

Date Date::Today() {
  int mday, year;
  WeekDay wday;
  Month month;
  if (!LocalCivilDate(static_cast<int64_t>(std::time(nullptr)), mday, wday, month, year))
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
  civil_from_march0(static_cast<uint32_t>(num_) + static_cast<uint32_t>(kDayZeroFromMarch0), y, m, d);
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
