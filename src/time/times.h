// A Time is an instant held as seconds in a double, counted from a
// process-wide origin: the clock reading taken at the first operation that
// needs it. The small numbers keep fractions of a second precise.
#ifndef VOST_TIME_TIMES_H_
#define VOST_TIME_TIMES_H_

#include <cstdint>

#include "time/date.h"

namespace vost {

// Splits `seconds` since 1970 UTC into the local calendar date with the C
// runtime's time zone rules. False when the runtime cannot convert it.
bool LocalCivilDate(int64_t seconds, int& mday, WeekDay& wday, Month& month,
                    int& year);

class Time {
 public:
  Time() : secs_(0.0) {}
  explicit Time(double seconds) : secs_(seconds) {}

  // The clock in whole seconds, counted from the origin.
  static Time Now();
  // A seconds-and-microseconds pair since 1970 UTC.
  static Time FromTimeval(int64_t seconds, int64_t microseconds);

  double Seconds() const { return secs_; }
  bool operator==(Time o) const { return secs_ == o.secs_; }
  bool operator!=(Time o) const { return secs_ != o.secs_; }

  // Local date and clock parts. Milliseconds are rounded half up; a rounding
  // that reaches 1000 carries into the next second. False, with the outputs
  // untouched, when the instant lies outside what the platform's 64-bit
  // local-time conversion can break down (or is not a finite number).
  bool BreakDown(int& mday, WeekDay& wday, Month& month, int& year, int& hour,
                 int& minute, int& second, int& millisecond) const;
  bool BreakDownDate(int& mday, WeekDay& wday, Month& month, int& year) const;
  bool BreakDownTime(int& hour, int& minute, int& second,
                     int& millisecond) const;
  bool LocalDate(Date& date) const;

 private:
  double secs_;
};

}  // namespace vost

#endif  // VOST_TIME_TIMES_H_
