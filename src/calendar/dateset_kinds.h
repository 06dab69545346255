// The seven rule kinds of a DateSet: no date, one
// date, every n days, monthly rules by day, working day or weekday, and the
// weekday and month-day sets. Only DateSet and the tests need them by name.
#ifndef VOST_CALENDAR_DATESET_KINDS_H_
#define VOST_CALENDAR_DATESET_KINDS_H_

#include <memory>

#include "calendar/dateset.h"

namespace vost {

class WorkCalendar;  // calendar/work_calendar.h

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

  // The working days a ByWorkDay rule counts, owned by the DateSet that
  // holds the rule; null for Monday to Friday. Clones share it.
  void set_work(const WorkCalendar* work) { work_ = work; }
  const WorkCalendar* work() const { return work_; }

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
  const WorkCalendar* work_ = nullptr;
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

// Every interval-th week on the weekdays of a set ("every 2nd week on
// Tuesday, Thursday"): weeks begin on `week_start` (1 = Sunday .. 7, Monday
// by default) and are counted from the anchor's week, before it as well as
// after. Normalization turns one weekday into a DaysRep and interval 1 into
// a WeekDaysRep, so that files hold this kind only where they need it.
// Type 12.
class WeeksRep final : public DateSetRep {
 public:
  // The largest interval: more weeks than the range of dates holds.
  static constexpr int kMaxInterval = 30000;
  // Requires 1 <= interval <= kMaxInterval and week_start in 1..7. The anchor
  // is kept as the first day of its week.
  WeeksRep(int interval, Date anchor, SmallIntSet weekdays, int week_start = 2);
  std::unique_ptr<DateSetRep> Clone() const override;
  int RepeatType() const override { return 12; }
  void Describe(CharArray& buffer) const override;
  bool Contains(Date d) const override;
  // O(1): at most two weeks are looked at.
  bool SearchFrom(Date from, Date& result) const override;
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;
  std::unique_ptr<DateSetRep> Simplify(Date& start, Date& finish,
                                       const DeletedDates& deleted) const override;

  int interval() const { return interval_; }
  Date anchor() const { return anchor_; }
  SmallIntSet weekdays() const { return weekdays_; }
  int week_start() const { return week_start_; }

 private:
  int interval_;
  Date anchor_;  // the first day of a week
  SmallIntSet weekdays_;
  int week_start_;
};

// In every interval-th month, counted from the anchor's month both ways, the
// given weekdays at given places in the month: the n-th (1..5) or the n-th
// last of that weekday, or every one ("1st and 3rd Sunday", "1st Monday and
// Last Friday"). For each weekday w (1 = Sunday .. 7) forward(w) holds the
// places counted from the month's start, 0 meaning every one, and
// backward(w) those counted from its end. Normalization turns a single place
// into a ComplexMonthsRep and weekdays that are all "every" into a
// WeekDaysRep where the interval is 1 or 12. Type by the interval, as the
// monthly kinds.
class MonthWeekDaysRep final : public DateSetRep {
 public:
  // Requires interval >= 1. Places outside 0..5 (1..5 backward) are
  // dropped; a weekday with 0 or with all of 1..5 forward is kept as 0 alone.
  MonthWeekDaysRep(int interval, Date anchor, const SmallIntSet forward[7],
                   const SmallIntSet backward[7]);
  std::unique_ptr<DateSetRep> Clone() const override;
  int RepeatType() const override;
  void Describe(CharArray& buffer) const override;
  bool Contains(Date d) const override;
  // At most 31 days per month of the cycle and one step per month skipped;
  // gives up after December 2400.
  bool SearchFrom(Date from, Date& result) const override;
  bool Read(Lexer& lexer) override;
  void Write(CharArray& buffer) const override;
  std::unique_ptr<DateSetRep> Simplify(Date& start, Date& finish,
                                       const DeletedDates& deleted) const override;

  int interval() const { return interval_; }
  Date anchor() const { return anchor_; }
  SmallIntSet forward(int weekday) const { return forward_[weekday - 1]; }
  SmallIntSet backward(int weekday) const { return backward_[weekday - 1]; }

 private:
  void Canonicalize();
  // Whether the weekday w (1..7) on month day md of a month of n days is one
  // of the rule's places.
  bool Matches(int w, int md, int n) const;
  int interval_;
  Date anchor_;  // the first of its month
  SmallIntSet forward_[7];
  SmallIntSet backward_[7];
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

// Pieces of the date-set text and the descriptions that every kind shares:
// a date "%d/%d/%d" (read after whitespace, within 1900..2400), a set
// " %d" per member (read up to the first byte that is no digit), and an
// ordinal (1st, 2nd, 3rd, 4th, 11th, 21st).
bool ReadDateText(Lexer& lexer, Date& result);
void WriteDateText(CharArray& buffer, Date d);
bool ReadSetText(Lexer& lexer, SmallIntSet& set);
void WriteSetText(CharArray& buffer, SmallIntSet set);
void AppendOrdinal(CharArray& buffer, int n);

}  // namespace vost

#endif  // VOST_CALENDAR_DATESET_KINDS_H_
