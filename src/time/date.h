// A Date is a calendar day counted as a day number: day 0 is Monday,
// 1 January 1900, in the proleptic Gregorian calendar. Month and WeekDay are
// small value types that wrap around instead of overflowing.
#ifndef VOST_TIME_DATE_H_
#define VOST_TIME_DATE_H_

#include <cstdint>

namespace vost {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2400;

bool IsLeapYear(int year);
int LengthOfYear(int year);

// Month of the year, 1 = January .. 12 = December. Every construction
// normalises by wrap-around: 0 is December, 13 is January, -1 is November.
class Month {
 public:
  Month() : m_(1) {}
  explicit Month(int v);
  static Month First() { return Month(1); }
  static Month Last() { return Month(12); }

  int Index() const { return m_; }
  Month operator+(int n) const { return Month(m_ + n); }
  Month operator-(int n) const { return Month(m_ - n); }
  // The plain difference of the indexes: December - January is 11.
  int operator-(Month other) const { return m_ - other.m_; }
  bool operator==(Month other) const { return m_ == other.m_; }
  bool operator!=(Month other) const { return m_ != other.m_; }

  // Length in days of this month in `year`.
  int Size(int year) const;
  // Days of `year` before the first of this month.
  int DaysBefore(int year) const;
  const char* Name() const;

 private:
  friend class Date;
  struct InRange {};
  Month(int v, InRange) : m_(v) {}  // v already in [1, 12]
  int m_;  // [1, 12]
};

// Day of the week, 1 = Sunday .. 7 = Saturday, normalised like Month.
class WeekDay {
 public:
  WeekDay() : w_(1) {}
  explicit WeekDay(int v);
  static WeekDay First() { return WeekDay(1); }
  static WeekDay Last() { return WeekDay(7); }

  int Index() const { return w_; }
  WeekDay operator+(int n) const { return WeekDay(w_ + n); }
  WeekDay operator-(int n) const { return WeekDay(w_ - n); }
  WeekDay& operator+=(int n) { return *this = *this + n; }
  WeekDay& operator-=(int n) { return *this = *this - n; }
  bool operator==(WeekDay other) const { return w_ == other.w_; }
  bool operator!=(WeekDay other) const { return w_ != other.w_; }
  const char* Name() const;

 private:
  friend class Date;
  struct InRange {};
  WeekDay(int v, InRange) : w_(v) {}  // v already in [1, 7]
  int w_;  // [1, 7]
};

class Date {
 public:
  Date() : num_(0) {}
  explicit Date(int32_t day_number) : num_(day_number) {}
  // The day number of day `mday` of `month` in `year`. The day is not checked
  // against the month's length: it runs on into the following months, so
  // 31 February 2001 is 3 March 2001. Years from 1 upward.
  Date(int mday, Month month, int year);
  // Whether that day's number fits the 32-bit day number of a Date (years
  // up to about 5.8 million either way).
  static bool Representable(int mday, Month month, int year);

  // Today: the day VOST_TODAY pins, or else the local calendar date of the
  // program's clock (time/clock.h) in the C runtime's time zone.
  static Date Today();
  static Date First() { return Date(0); }        // 1 January 1900
  static Date Last() { return Date(182986); }    // 31 December 2400

  int32_t DayNumber() const { return num_; }

  // Splits the date. Years count upward from 1900 only, as calendar files
  // always have: a negative day number gives year 1900, January and a month
  // day of num + 1 (zero or below); days past 2400 give their true year.
  void BreakDown(int& mday, WeekDay& wday, Month& month, int& year) const;
  int GetMDay() const;
  Month GetMonth() const;
  int GetYear() const;
  WeekDay GetWDay() const;

  Date operator+(int n) const { return Date(num_ + n); }
  Date operator-(int n) const { return Date(num_ - n); }
  Date& operator+=(int n) { num_ += n; return *this; }
  Date& operator-=(int n) { num_ -= n; return *this; }
  int operator-(Date other) const { return num_ - other.num_; }
  bool operator==(Date o) const { return num_ == o.num_; }
  bool operator!=(Date o) const { return num_ != o.num_; }
  bool operator<(Date o) const { return num_ < o.num_; }
  bool operator<=(Date o) const { return num_ <= o.num_; }
  bool operator>(Date o) const { return num_ > o.num_; }
  bool operator>=(Date o) const { return num_ >= o.num_; }

 private:
  int32_t num_;
};

}  // namespace vost

#endif  // VOST_TIME_DATE_H_
