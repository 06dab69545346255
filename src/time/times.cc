#include "time/times.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "time/clock.h"

namespace vost {

namespace {

bool origin_taken = false;
double origin = 0.0;

double time_origin() {
  if (!origin_taken) {
    origin = static_cast<double>(clock_seconds());
    origin_taken = true;
  }
  return origin;
}

// Also false when the year, counted from 0, does not fit an int: the
// runtime's tm_year counts from 1900 and goes that much further.
bool local_tm(int64_t seconds, std::tm& out) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  if (static_cast<int64_t>(t) != seconds) return false;
#ifdef _WIN32
  if (localtime_s(&out, &t) != 0) return false;
#else
  if (localtime_r(&t, &out) == nullptr) return false;
#endif
  return out.tm_year <= INT_MAX - 1900;
}

}  // namespace

bool LocalCivilDate(int64_t seconds, int& mday, WeekDay& wday, Month& month,
                    int& year) {
  std::tm tm;
  if (!local_tm(seconds, tm)) return false;
  mday = tm.tm_mday;
  wday = WeekDay::First() + tm.tm_wday;
  month = Month::First() + tm.tm_mon;
  year = tm.tm_year + 1900;
  return true;
}

Time Time::Now() {
  const double o = time_origin();
  return Time(static_cast<double>(clock_seconds()) - o);
}

Time Time::FromTimeval(int64_t seconds, int64_t microseconds) {
  const double o = time_origin();
  return Time((static_cast<double>(seconds) - o) + microseconds / 1000000.0);
}

bool Time::BreakDown(int& mday, WeekDay& wday, Month& month, int& year,
                     int& hour, int& minute, int& second,
                     int& millisecond) const {
  const double a = time_origin() + secs_;
  // Beyond about 2^62 seconds the conversion to an integer is undefined.
  if (!std::isfinite(a) || std::fabs(a) > 4.0e18) return false;
  const double fl = std::floor(a);
  int64_t s = static_cast<int64_t>(fl);
  const double msr = (a - fl) * 1000.0;
  const double f = std::floor(msr);
  int ms = static_cast<int>(f) + (msr - f >= 0.5 ? 1 : 0);
  while (ms > 999) {
    ms -= 1000;
    s += 1;
  }
  std::tm tm;
  if (!local_tm(s, tm)) return false;
  mday = tm.tm_mday;
  wday = WeekDay::First() + tm.tm_wday;
  month = Month::First() + tm.tm_mon;
  year = tm.tm_year + 1900;
  hour = tm.tm_hour;
  minute = tm.tm_min;
  second = tm.tm_sec;
  millisecond = ms;
  return true;
}

bool Time::BreakDownDate(int& mday, WeekDay& wday, Month& month,
                         int& year) const {
  int hour, minute, second, ms;
  return BreakDown(mday, wday, month, year, hour, minute, second, ms);
}

bool Time::BreakDownTime(int& hour, int& minute, int& second,
                         int& millisecond) const {
  int mday, year;
  WeekDay wday;
  Month month;
  return BreakDown(mday, wday, month, year, hour, minute, second, millisecond);
}

// A year some six million years away has no day number: such an instant
// counts as one that cannot be broken down.
bool Time::LocalDate(Date& date) const {
  int mday, year;
  WeekDay wday;
  Month month;
  if (!BreakDownDate(mday, wday, month, year)) return false;
  if (!Date::Representable(mday, month, year)) return false;
  date = Date(mday, month, year);
  return true;
}

}  // namespace vost
