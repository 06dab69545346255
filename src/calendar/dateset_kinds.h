// The seven rule kinds of a DateSet: no date, one
// date, every n days, monthly rules by day, working day or weekday, and the
// weekday and month-day sets. Only DateSet and the tests need them by name.
#ifndef VOST_CALENDAR_DATESET_KINDS_H_
#define VOST_CALENDAR_DATESET_KINDS_H_

#include <memory>

#include "calendar/dateset.h"

namespace vost {

// No dates at all. Type 12, "Empty".
class EmptyRep final : public DateSetRep {
 public:
  EmptyRep() : DateSetRep(Kind::kEmpty) {}
  std::unique_ptr<DateSetRep> Clone() const override;
  int RepeatType() const override { return 12; }
  void Describe(CharArray& buffer) const override;
  bool Contains(Date) const override { return false; }
  bool SearchFrom(Date, Date&) const override { return false; }
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;
};

// Exactly one date. Type 0.
class SingleRep final : public DateSetRep {
 public:
  explicit SingleRep(Date date) : DateSetRep(Kind::kSingle), date_(date) {}
  std::unique_ptr<DateSetRep> Clone() const override;
  int RepeatType() const override { return 0; }
  void Describe(CharArray& buffer) const override;
  bool Contains(Date d) const override { return d == date_; }
  bool SearchFrom(Date from, Date& result) const override {
    if (from > date_) return false;
    result = date_;
    return true;
  }
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;

  Date date() const { return date_; }

 private:
  Date date_;
};

// Every interval-th day counted from the anchor, before it as well as after.
// SearchFrom always succeeds (unless the day number would overflow), also past
// the last date; the bounded search rejects that against finish.
class DaysRep final : public DateSetRep {
 public:
  // Requires interval >= 1.
  DaysRep(int interval, Date anchor);
  std::unique_ptr<DateSetRep> Clone() const override;
  int RepeatType() const override;
  void Describe(CharArray& buffer) const override;
  bool Contains(Date d) const override;
  bool SearchFrom(Date from, Date& result) const override;
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;

  int interval() const { return interval_; }
  Date anchor() const { return anchor_; }

 private:
  int interval_;  // >= 1
  Date anchor_;
};

// The count-th (or count-th last) day, working day or given weekday of every
// interval-th month, months counted from the anchor's month both ways. A
// month without such a day has no occurrence. Type by the interval alone.
class ComplexMonthsRep : public DateSetRep {
 public:
  enum MType { ByDay = 0, ByWorkDay = 1, ByWeek = 2 };

  // Requires interval >= 1. The anchor month and year come from the anchor.
  ComplexMonthsRep(int count, int interval, Date anchor, MType mtype,
                   WeekDay weekday, bool backward);
  std::unique_ptr<DateSetRep> Clone() const override;
  int RepeatType() const override;
  void Describe(CharArray& buffer) const override;
  bool Contains(Date d) const override;
  // O(1) per month visited; gives up after December 2400.
  bool SearchFrom(Date from, Date& result) const override;
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;

  // The rule's day in month `m` of year `y`, or 0 when that month has none.
  // Ignores interval and anchor. O(1): closed forms, no walk over the days.
  // A count below 1 gives 0 in every mode (no occurrences), as SearchFrom
  // has it.
  int DayInMonth(int m, int y) const;

  int count() const { return count_; }
  int interval() const { return interval_; }
  Date anchor() const { return anchor_; }
  Month anchor_month() const { return Month(amonth_); }
  int anchor_year() const { return ayear_; }
  MType mtype() const { return mtype_; }
  WeekDay weekday() const { return weekday_; }
  bool backward() const { return backward_; }

 protected:
  ComplexMonthsRep(Kind kind, int count, int interval, Date anchor, MType mtype,
                   WeekDay weekday, bool backward);
  void SetAnchor(Date anchor);
  // The Read of both kinds lands its fields through these.
  int count_;
  int interval_;  // >= 1
  Date anchor_;
  int amonth_;  // [1, 12], from anchor_
  int ayear_;   // from anchor_
  MType mtype_;
  WeekDay weekday_;  // Sunday unless ByWeek
  bool backward_;
};

// The anchor's day of the month every interval-th month: a ComplexMonthsRep
// with count = the anchor's month day, ByDay, forward, for its whole life.
class MonthsRep final : public ComplexMonthsRep {
 public:
  // Requires interval >= 1.
  MonthsRep(int interval, Date anchor);
  std::unique_ptr<DateSetRep> Clone() const override;
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;
};

// Every day whose weekday (1 = Sunday .. 7) is in one set and whose month is in
// another. Members outside 1..7 and 1..12 never match. Type 12.
class WeekDaysRep final : public DateSetRep {
 public:
  WeekDaysRep(SmallIntSet weekdays, SmallIntSet months)
      : DateSetRep(Kind::kWeekDays), weekdays_(weekdays), months_(months) {}
  std::unique_ptr<DateSetRep> Clone() const override;
  int RepeatType() const override { return 12; }
  void Describe(CharArray& buffer) const override;
  bool Contains(Date d) const override;
  // O(1) per month of the month set visited; gives up after December 2400.
  bool SearchFrom(Date from, Date& result) const override;
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;
  std::unique_ptr<DateSetRep> Simplify(Date& start, Date& finish,
                                       const DeletedDates& deleted) const override;

  SmallIntSet weekdays() const { return weekdays_; }
  SmallIntSet months() const { return months_; }

 private:
  SmallIntSet weekdays_;
  SmallIntSet months_;
};

// Every day whose day of the month (1..31) is in one set and whose month is
// in another. Members outside 1..31 and 1..12 never match. Type 12.
class MonthDaysRep final : public DateSetRep {
 public:
  MonthDaysRep(SmallIntSet days, SmallIntSet months)
      : DateSetRep(Kind::kMonthDays), days_(days), months_(months) {}
  std::unique_ptr<DateSetRep> Clone() const override;
  int RepeatType() const override { return 12; }
  void Describe(CharArray& buffer) const override;
  bool Contains(Date d) const override;
  // O(1) per month of the month set visited; gives up after December 2400.
  bool SearchFrom(Date from, Date& result) const override;
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;
  std::unique_ptr<DateSetRep> Simplify(Date& start, Date& finish,
                                       const DeletedDates& deleted) const override;

  SmallIntSet days() const { return days_; }
  SmallIntSet months() const { return months_; }

 private:
  SmallIntSet days_;
  SmallIntSet months_;
};

// Clipping to the run of months: start and finish move onto the run of
// consecutive months of `months` that begins with its smallest member, in
// the year of start, but only ever inwards: the new start is the later of the
// old one and the run's first day, the new finish the earlier of the old one
// and the run's last day. (Dropping a bound that lies inside the run would
// add dates to the set.) Requires a member in 1..12.
void ClipToMonthRun(Date& start, Date& finish, SmallIntSet months);

// Number of maximal runs of consecutive members among 0..31.
int RunCount(SmallIntSet s);

}  // namespace vost

#endif  // VOST_CALENDAR_DATESET_KINDS_H_
