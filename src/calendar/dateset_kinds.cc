// Membership, search, classification and simplification of the seven rule
// kinds. Descriptions are in dateset_describe.cc, the
// text form in dateset_text.cc.
#include "calendar/dateset_kinds.h"

#include "calendar/work_calendar.h"

#include <algorithm>
#include <climits>

#include "base/check.h"

namespace vost {

namespace {

const int kMonthLength[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr uint32_t kWeekDayBits = 0xFEu;    // members 1..7
constexpr uint32_t kMonthBits = 0x1FFEu;    // members 1..12
constexpr uint32_t kMonthDayBits = 0xFFFFFFFEu;  // members 1..31

const int kDaysBefore[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Day numbers of 1 January and leap flags of the years 1900..2401, computed
// at compile time: the searches ask for the first day of a month many times.
constexpr int kTableYears = kLastYear - kFirstYear + 2;
struct YearTable {
  int32_t start[kTableYears];
  bool leap[kTableYears];
};
constexpr YearTable MakeYearTable() {
  YearTable t{};
  int32_t day = 0;
  for (int i = 0; i < kTableYears; i++) {
    const int y = kFirstYear + i;
    t.start[i] = day;
    t.leap[i] = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    day += t.leap[i] ? 366 : 365;
  }
  return t;
}
constexpr YearTable kYears = MakeYearTable();

bool in_table(int64_t y) { return static_cast<uint64_t>(y - kFirstYear) < kTableYears; }

bool is_leap(int y) { return in_table(y) ? kYears.leap[y - kFirstYear] : IsLeapYear(y); }

int month_length(int m, int y) { return kMonthLength[is_leap(y)][m]; }

int lowest_bit(uint32_t bits) { return __builtin_ctz(bits); }  // bits != 0

int popcount(uint32_t bits) { return __builtin_popcount(bits); }

// Weekday index 1..7 of a day number (day 0 is a Monday).
int weekday_of(int64_t n) {
  int r = static_cast<int>((n + 1) % 7);  // (-7, 7)
  if (r < 0) r += 7;
  return r + 1;  // [1, 7]
}

// Day number of the first of month m (1..12) of year y.
int64_t first_of_month(int m, int y) {
  if (in_table(y)) {
    const int i = y - kFirstYear;
    return kYears.start[i] + kDaysBefore[kYears.leap[i]][m];
  }
  return Date(1, Month(m), y).DayNumber();
}

// Days from weekday w (1..7) to the nearest weekday at or after it whose bit
// is set in `mask` (bits 1..7, not all clear): [0, 6].
int weekday_offset(uint32_t mask, int w) {
  const uint32_t s = mask >> 1;  // bit i: weekday i + 1
  const int shift = w - 1;       // [0, 6]
  const uint32_t r = ((s >> shift) | (s << (7 - shift))) & 0x7Fu;
  return lowest_bit(r);
}

// The last member of the run of consecutive members that begins at `a`.
int run_end(uint32_t bits, int a) {
  int b = a;
  while (b < 31 && ((bits >> (b + 1)) & 1u)) b++;
  return b;
}

// Advances (m, y) by k >= 0 months.
void advance_months(int& m, int64_t& y, int64_t k) {
  const int64_t total = y * 12 + (m - 1) + k;
  y = total / 12;
  m = static_cast<int>(total % 12) + 1;
}

}  // namespace

int RunCount(SmallIntSet s) {
  const uint32_t b = s.bits();
  return popcount(b & ~(b << 1));
}

void ClipToMonthRun(Date& start, Date& finish, SmallIntSet months) {
  const uint32_t bits = months.bits() & kMonthBits;
  VOST_CHECK(bits != 0, kDateSetModule);
  const int y = start.GetYear();
  const int a = lowest_bit(bits);
  const int b = run_end(bits, a);  // <= 12
  const Date run_start(1, Month(a), y);
  const Date run_finish(month_length(b, y), Month(b), y);
  if (run_start > start) start = run_start;
  if (run_finish < finish) finish = run_finish;
}

// -------------------------------------------------------------------- EmptyRep

std::unique_ptr<DateSetRep> EmptyRep::Clone() const { return std::make_unique<EmptyRep>(); }

// ------------------------------------------------------------------- SingleRep

std::unique_ptr<DateSetRep> SingleRep::Clone() const {
  return std::make_unique<SingleRep>(date_);
}

// --------------------------------------------------------------------- DaysRep

DaysRep::DaysRep(int interval, Date anchor)
    : DateSetRep(Kind::kDays), interval_(interval), anchor_(anchor) {
  VOST_CHECK(interval > 0, kDateSetModule);
}

std::unique_ptr<DateSetRep> DaysRep::Clone() const {
  return std::make_unique<DaysRep>(interval_, anchor_);
}

int DaysRep::RepeatType() const {
  switch (interval_) {
    case 1: return 1;
    case 7: return 2;
    case 14: return 3;
    case 21: return 4;
    case 28: return 5;
    default: return 12;
  }
}

bool DaysRep::Contains(Date d) const {
  const int64_t diff = static_cast<int64_t>(d.DayNumber()) - anchor_.DayNumber();
  return diff % interval_ == 0;
}

bool DaysRep::SearchFrom(Date from, Date& result) const {
  const int64_t n = interval_;
  const int64_t f = from.DayNumber();
  const int64_t k = static_cast<int64_t>(anchor_.DayNumber()) - f;
  const int64_t r = k >= 0 ? f + k % n : f + (n - 1 - ((-1 - k) % n));
  if (r > INT32_MAX) return false;
  result = Date(static_cast<int32_t>(r));
  return true;
}

// ------------------------------------------------------------ ComplexMonthsRep

ComplexMonthsRep::ComplexMonthsRep(int count, int interval, Date anchor, MType mtype,
                                   WeekDay weekday, bool backward)
    : ComplexMonthsRep(Kind::kComplexMonths, count, interval, anchor, mtype, weekday,
                       backward) {}

ComplexMonthsRep::ComplexMonthsRep(Kind kind, int count, int interval, Date anchor,
                                   MType mtype, WeekDay weekday, bool backward)
    : DateSetRep(kind),
      count_(count),
      interval_(interval),
      mtype_(mtype),
      weekday_(weekday),
      backward_(backward) {
  VOST_CHECK(interval > 0, kDateSetModule);
  SetAnchor(anchor);
}

void ComplexMonthsRep::SetAnchor(Date anchor) {
  anchor_ = anchor;
  int mday;
  WeekDay wday;
  Month month;
  anchor.BreakDown(mday, wday, month, ayear_);
  amonth_ = month.Index();
}

std::unique_ptr<DateSetRep> ComplexMonthsRep::Clone() const {
  auto clone = std::make_unique<ComplexMonthsRep>(count_, interval_, anchor_, mtype_, weekday_,
                                                  backward_);
  clone->work_ = work_;
  return clone;
}

int ComplexMonthsRep::RepeatType() const {
  switch (interval_) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 8;
    case 4: return 9;
    case 6: return 10;
    case 12: return 11;
    default: return 12;
  }
}

int ComplexMonthsRep::DayInMonth(int m, int y) const {
  if (count_ < 1) return 0;
  const int n = month_length(m, y);  // [28, 31]
  switch (mtype_) {
    case ByDay:
      if (count_ > n) return 0;
      return backward_ ? n - count_ + 1 : count_;
    case ByWorkDay: {
      const int64_t first = first_of_month(m, y);
      if (work_ != nullptr) {
        // The days of the work calendar, counted from the month's first
        // (or last) day: at most 31 steps.
        const int w1 = weekday_of(first);  // [1, 7]
        int seen = 0;
        for (int i = 0; i < n; i++) {
          const int day = backward_ ? n - i : i + 1;
          if (work_->is_work_day(first + day - 1, (w1 - 1 + day - 1) % 7 + 1) && ++seen == count_)
            return day;
        }
        return 0;
      }
      if (count_ > 23) return 0;  // no month has more working days
      if (!backward_) {
        const int w1 = weekday_of(first);
        // First working day of the month, then its place in its Monday-based week.
        const int f = w1 == 1 ? 2 : w1 == 7 ? 3 : 1;
        const int p = weekday_of(first + f - 1) - 2;  // [0, 4], Monday = 0
        const int t = p + count_ - 1;                 // working days after that Monday
        const int day = f - p + (t / 5) * 7 + t % 5;
        return day <= n ? day : 0;
      }
      const int wn = weekday_of(first + n - 1);
      const int l = wn == 1 ? n - 2 : wn == 7 ? n - 1 : n;  // last working day
      const int q = 6 - weekday_of(first + l - 1);          // [0, 4], Friday = 0
      const int t = q + count_ - 1;                         // working days before that Friday
      const int day = l + q - (t / 5) * 7 - t % 5;
      return day >= 1 ? day : 0;
    }
    case ByWeek: {
      if (count_ > 5) return 0;
      const int64_t first = first_of_month(m, y);
      const int target = weekday_.Index();
      if (!backward_) {
        const int i0 = 1 + (target - weekday_of(first) + 7) % 7;  // [1, 7]
        const int day = i0 + 7 * (count_ - 1);
        return day <= n ? day : 0;
      }
      const int i0 = n - (weekday_of(first + n - 1) - target + 7) % 7;  // [n-6, n]
      const int day = i0 - 7 * (count_ - 1);
      return day >= 1 ? day : 0;
    }
  }
  return 0;
}

bool ComplexMonthsRep::Contains(Date d) const {
  int mday, year;
  WeekDay wday;
  Month month;
  d.BreakDown(mday, wday, month, year);
  const int t = DayInMonth(month.Index(), year);
  if (t == 0 || t != mday) return false;
  int64_t k = (static_cast<int64_t>(year) - ayear_) * 12 + (month.Index() - amonth_);
  if (k < 0) k = -k;
  return k % interval_ == 0;
}

bool ComplexMonthsRep::SearchFrom(Date from, Date& result) const {
  // A count that no month can reach matches nothing.
  if (count_ < 1) return false;
  if ((mtype_ == ByDay && count_ > 31) ||
      (mtype_ == ByWorkDay && count_ > (work_ != nullptr ? 31 : 23)) ||
      (mtype_ == ByWeek && count_ > 5)) {
    return false;
  }
  // Begin with the month of `from`, or with the next one when `from` lies
  // past that month's matching day.
  int mday, year;
  WeekDay wday;
  Month month;
  from.BreakDown(mday, wday, month, year);
  if (year > kLastYear) return false;
  int m = month.Index();
  int64_t y = year;
  if (mday > DayInMonth(m, year)) advance_months(m, y, 1);
  // Move on to the first month of the anchor's cycle.
  const int64_t k = interval_ == 1 ? 0 : (ayear_ - y) * 12 + (amonth_ - m);
  if (k > 0) {
    advance_months(m, y, k % interval_);
  } else if (k < 0) {
    advance_months(m, y, interval_ - 1 - ((-1 - k) % interval_));
  }
  // The first month of the cycle that has the day; months without it are
  // stepped over by the interval.
  while (y <= kLastYear) {
    const int t = DayInMonth(m, static_cast<int>(y));
    if (t > 0) {
      result = Date(static_cast<int32_t>(first_of_month(m, static_cast<int>(y)) + t - 1));
      return true;
    }
    advance_months(m, y, interval_);
  }
  return false;
}

// ------------------------------------------------------------------- MonthsRep

MonthsRep::MonthsRep(int interval, Date anchor)
    : ComplexMonthsRep(Kind::kMonths, anchor.GetMDay(), interval, anchor, ByDay,
                       WeekDay::First(), false) {}

std::unique_ptr<DateSetRep> MonthsRep::Clone() const {
  return std::make_unique<MonthsRep>(interval_, anchor_);
}

// ----------------------------------------------------------------- WeekDaysRep

std::unique_ptr<DateSetRep> WeekDaysRep::Clone() const {
  return std::make_unique<WeekDaysRep>(weekdays_, months_);
}

bool WeekDaysRep::Contains(Date d) const {
  int mday, year;
  WeekDay wday;
  Month month;
  d.BreakDown(mday, wday, month, year);
  return weekdays_.contains(wday.Index()) && months_.contains(month.Index());
}

bool WeekDaysRep::SearchFrom(Date from, Date& result) const {
  // The plain walk, a month at a time: inside a month of the set the next
  // matching weekday is found by a rotation of the weekday bits, and months
  // outside the set are skipped by a bit scan. Both walks give up after 2400.
  const uint32_t wmask = weekdays_.bits() & kWeekDayBits;
  const uint32_t mmask = months_.bits() & kMonthBits;
  if (wmask == 0 || mmask == 0 || from > Date::Last()) return false;
  if (mmask == kMonthBits) {
    const int64_t r = from.DayNumber() + weekday_offset(wmask, from.GetWDay().Index());
    if (r > Date::Last().DayNumber()) return false;
    result = Date(static_cast<int32_t>(r));
    return true;
  }
  int md, y;
  WeekDay wd;
  Month mo;
  from.BreakDown(md, wd, mo, y);
  int m = mo.Index();
  int w = wd.Index();
  int64_t day = from.DayNumber();  // the day (md, m, y)
  for (;;) {
    if ((mmask >> m) & 1u) {
      const int off = weekday_offset(wmask, w);
      if (md + off <= month_length(m, y)) {
        result = Date(static_cast<int32_t>(day + off));
        return true;
      }
    }
    const uint32_t later = mmask & ~((2u << m) - 1);  // months after m
    if (later != 0) {
      m = lowest_bit(later);
    } else {
      m = lowest_bit(mmask);
      if (++y > kLastYear) return false;
    }
    day = first_of_month(m, y);
    md = 1;
    w = weekday_of(day);
  }
}

std::unique_ptr<DateSetRep> WeekDaysRep::Simplify(Date& start, Date& finish,
                                                  const DeletedDates& deleted) const {
  // No occurrence left, or no member that can match: the empty set. The
  // member counts look at the members that can match (1..7, 1..12)
  // only: a stray member 0 or 13 must not make a set of six weekdays or eleven
  // months look complete.
  Date f;
  if (!Search(Date::First(), f, start, finish, deleted)) return std::make_unique<EmptyRep>();
  const int years = finish.GetYear() - start.GetYear() + 1;
  SmallIntSet wset, mset;
  for (int i = 1; i <= 7; i++) if (weekdays_.contains(i)) wset.insert(i);
  for (int i = 1; i <= 12; i++) if (months_.contains(i)) mset.insert(i);
  if (mset.empty() || wset.empty()) return std::make_unique<EmptyRep>();
  // One weekday is every seven days, all seven every day; in every month,
  // or in one run of months within a single year once the bounds are
  // clipped to it.
  int interval;
  switch (wset.size()) {
    case 1: interval = 7; break;
    case 7: interval = 1; break;
    default: return nullptr;
  }
  if (mset.size() == 12) return std::make_unique<DaysRep>(interval, f);
  if (years == 1 && RunCount(mset) == 1) {
    ClipToMonthRun(start, finish, mset);
    return std::make_unique<DaysRep>(interval, f);
  }
  return nullptr;
}

// ---------------------------------------------------------------- MonthDaysRep

std::unique_ptr<DateSetRep> MonthDaysRep::Clone() const {
  return std::make_unique<MonthDaysRep>(days_, months_);
}

bool MonthDaysRep::Contains(Date d) const {
  int mday, year;
  WeekDay wday;
  Month month;
  d.BreakDown(mday, wday, month, year);
  return mday >= 1 && days_.contains(mday) && months_.contains(month.Index());
}

bool MonthDaysRep::SearchFrom(Date from, Date& result) const {
  const uint32_t dmask = days_.bits() & kMonthDayBits;
  const uint32_t mmask = months_.bits() & kMonthBits;
  if (dmask == 0 || mmask == 0 || from > Date::Last()) return false;
  int md, y;
  WeekDay wd;
  Month mo;
  from.BreakDown(md, wd, mo, y);
  int m = mo.Index();
  if (md < 1) md = 1;  // a day before 1900 splits into January 1900
  for (;;) {
    if ((mmask >> m) & 1u) {
      const int n = month_length(m, y);
      // Members from md up to n.
      uint32_t cand = dmask & ~((uint32_t{1} << md) - 1);
      if (n < 31) cand &= (uint32_t{1} << (n + 1)) - 1;
      if (cand != 0) {
        result = Date(static_cast<int32_t>(first_of_month(m, y) + lowest_bit(cand) - 1));
        return true;
      }
    }
    const uint32_t later = mmask & ~((2u << m) - 1);
    if (later != 0) {
      m = lowest_bit(later);
    } else {
      m = lowest_bit(mmask);
      if (++y > kLastYear) return false;
    }
    md = 1;
  }
}

std::unique_ptr<DateSetRep> MonthDaysRep::Simplify(Date& start, Date& finish,
                                                   const DeletedDates& deleted) const {
  // No occurrence left, or no member that can match: the empty set. Only
  // members that can match count, as for WeekDaysRep.
  Date f;
  if (!Search(Date::First(), f, start, finish, deleted)) return std::make_unique<EmptyRep>();
  const int years = finish.GetYear() - start.GetYear() + 1;
  SmallIntSet dset, mset;
  for (int i = 1; i <= 31; i++) if (days_.contains(i)) dset.insert(i);
  for (int i = 1; i <= 12; i++) if (months_.contains(i)) mset.insert(i);
  if (mset.empty() || dset.empty()) return std::make_unique<EmptyRep>();
  // One day of one month is a yearly months rule, of every month a monthly
  // one (also for one run of months in a single year); every day of every
  // month is a daily rule.
  const int dcount = dset.size();
  const int mcount = mset.size();
  if (dcount == 1) {
    if (mcount == 1) return std::make_unique<MonthsRep>(12, f);
    if (mcount == 12) return std::make_unique<MonthsRep>(1, f);
    if (years == 1 && RunCount(mset) == 1) {
      ClipToMonthRun(start, finish, mset);
      return std::make_unique<MonthsRep>(1, f);
    }
    return nullptr;
  }
  if (dcount == 31) {
    if (mcount == 12) return std::make_unique<DaysRep>(1, f);
    if (years == 1 && RunCount(mset) == 1) {
      ClipToMonthRun(start, finish, mset);
      return std::make_unique<DaysRep>(1, f);
    }
    return nullptr;
  }
  if (years == 1 && mcount == 1 && RunCount(dset) == 1) {
    const int a = lowest_bit(dset.bits());
    const int b = run_end(dset.bits(), a);
    const int m = lowest_bit(mset.bits());
    const int y = start.GetYear();
    // Mended like ClipToMonthRun: the bounds only move inwards.
    const Date run_start(a, Month(m), y);
    const Date run_finish(std::min(b, month_length(m, y)), Month(m), y);
    if (run_start > start) start = run_start;
    if (run_finish < finish) finish = run_finish;
    return std::make_unique<DaysRep>(1, f);
  }
  return nullptr;
}

}  // namespace vost
