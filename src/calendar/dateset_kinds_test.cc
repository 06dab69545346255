// The monthly kinds and the weekday and month-day sets with their
// simplification, edge cases as tables.
#include "calendar/dateset_kinds.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vost {
namespace {

// Tests the rule kinds by reaching the same dates in two ways and comparing them. Walk steps
// through a rule with SearchFrom, Filter asks Contains about each day, and the tables demand that
// both give the expected list. DayInMonth is held against a slow day-by-day count, and
// normalization against the dates a set held before it. The last test feeds day numbers, intervals
// and counts at the ends of int32 to the kinds and to whole DateSets, where the point is that
// searches end and arithmetic stays in range. The small helpers at the top build dates and sets
// for the tables.
Date D(int d, int m, int y) { return Date(d, Month(m), y); }

SmallIntSet Set(std::initializer_list<int> members) {
  SmallIntSet s;
  for (int i : members) s.insert(i);
  return s;
}

// Both ends are included; a greater than b gives the empty set.
SmallIntSet Range(int a, int b) {
  SmallIntSet s;
  for (int i = a; i <= b; i++) s.insert(i);
  return s;
}

// Every date the rule produces in [from, to], by SearchFrom.
std::vector<Date> Walk(const DateSetRep& rep, Date from, Date to) {
  std::vector<Date> out;
  Date d = from, r;
  // SearchFrom may answer with a date past the end, so r is checked against `to` as well as d. The
  // order matters: r holds a result only once SearchFrom has returned true.
  while (d <= to && rep.SearchFrom(d, r) && r <= to) {
    out.push_back(r);
    // SearchFrom may return its own starting day, so the next search must begin one day later or
    // the loop would find the same date for ever.
    d = r + 1;
  }
  return out;
}

// Every date in [from, to] that Contains accepts.
std::vector<Date> Filter(const DateSetRep& rep, Date from, Date to) {
  std::vector<Date> out;
  for (Date d = from; d <= to; d += 1) {
    if (rep.Contains(d)) out.push_back(d);
  }
  return out;
}

using CM = ComplexMonthsRep;

// One rule, the closed range to look at, and the dates expected there. The dates in `want` must be
// in ascending order, since the lists are compared element by element.
struct MonthlyCase {
  const char* what;
  CM rep;
  Date from, to;
  std::vector<Date> want;
};

TEST(MonthlyKindsTest, OccurrencesTable) {
  // The ByDay and ByWorkDay rows pass Sunday, the weekday value such rules carry; only the ByWeek
  // rows depend on it.
  const WeekDay sun = WeekDay(1), fri = WeekDay(6);
  // Two rows traced: February 2003 ends on a Friday, so its last working days counted back are 28,
  // 27, 26, 25 and the 4th-last is the 25th; March ends on a Monday, giving 31, 28, 27, 26.
  // Quarterly from May means February, May, August and November, also before the anchor, which is
  // why 10 November 2002 is expected. Rows with an empty list and the full range check that a rule
  // without occurrences ends its search.
  const MonthlyCase cases[] = {
      {"31st monthly", CM(31, 1, D(31, 1, 2001), CM::ByDay, sun, false), D(1, 1, 2001),
       D(31, 12, 2001),
       {D(31, 1, 2001), D(31, 3, 2001), D(31, 5, 2001), D(31, 7, 2001), D(31, 8, 2001),
        D(31, 10, 2001), D(31, 12, 2001)}},
      {"31st monthly runs backwards", CM(31, 1, D(31, 1, 2001), CM::ByDay, sun, false),
       D(1, 12, 2000), D(31, 12, 2000), {D(31, 12, 2000)}},
      {"29 February yearly", CM(29, 12, D(29, 2, 2000), CM::ByDay, sun, false), D(1, 3, 2000),
       D(29, 2, 2004), {D(29, 2, 2004)}},
      {"1st working day", CM(1, 1, D(1, 1, 2003), CM::ByWorkDay, sun, false), D(1, 3, 2003),
       D(31, 3, 2003), {D(3, 3, 2003)}},
      {"4th-last working day", CM(4, 1, D(1, 1, 2003), CM::ByWorkDay, sun, true),
       D(1, 2, 2003), D(31, 3, 2003), {D(25, 2, 2003), D(26, 3, 2003)}},
      {"last Friday", CM(1, 1, D(1, 1, 2003), CM::ByWeek, fri, true), D(1, 1, 2003),
       D(31, 8, 2003),
       {D(31, 1, 2003), D(28, 2, 2003), D(28, 3, 2003), D(25, 4, 2003), D(30, 5, 2003),
        D(27, 6, 2003), D(25, 7, 2003), D(29, 8, 2003)}},
      {"5th Friday", CM(5, 1, D(1, 1, 2003), CM::ByWeek, fri, false), D(1, 1, 2003),
       D(31, 12, 2003), {D(31, 1, 2003), D(30, 5, 2003), D(29, 8, 2003), D(31, 10, 2003)}},
      {"2nd-last day", CM(2, 1, D(1, 1, 2003), CM::ByDay, sun, true), D(1, 1, 2003),
       D(28, 2, 2003), {D(30, 1, 2003), D(27, 2, 2003)}},
      {"2nd-last day, leap", CM(2, 1, D(1, 1, 2003), CM::ByDay, sun, true), D(1, 2, 2004),
       D(29, 2, 2004), {D(28, 2, 2004)}},
      {"31st every 12 from February", CM(31, 12, D(1, 2, 2003), CM::ByDay, sun, false),
       D(1, 1, 1900), D(31, 12, 2400), {}},
      {"24th working day", CM(24, 1, D(1, 1, 2003), CM::ByWorkDay, sun, false), D(1, 1, 1900),
       D(31, 12, 2400), {}},
      {"6th Friday", CM(6, 1, D(1, 1, 2003), CM::ByWeek, fri, false), D(1, 1, 1900),
       D(31, 12, 2400), {}},
      {"32nd day", CM(32, 1, D(1, 1, 2003), CM::ByDay, sun, false), D(1, 1, 1900),
       D(31, 12, 2400), {}},
      {"count 0", CM(0, 1, D(1, 1, 2003), CM::ByWeek, fri, false), D(1, 1, 2003),
       D(31, 12, 2003), {}},
      {"quarterly from May", CM(10, 3, D(1, 5, 2003), CM::ByDay, sun, false), D(1, 11, 2002),
       D(30, 11, 2003),
       {D(10, 11, 2002), D(10, 2, 2003), D(10, 5, 2003), D(10, 8, 2003), D(10, 11, 2003)}},
  };
  for (const MonthlyCase& c : cases) {
    EXPECT_EQ(Walk(c.rep, c.from, c.to), c.want) << c.what;
    EXPECT_EQ(Filter(c.rep, c.from, c.to), c.want) << c.what;
  }
}

TEST(MonthlyKindsTest, LeapDayYearly) {
  const MonthsRep rep(12, D(29, 2, 2000));
  const std::vector<Date> got = Walk(rep, D(1, 1, 2001), D(31, 12, 2110));
  // Must be an ASSERT: front() on an empty vector is undefined.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), D(29, 2, 2004));
  // A year without 29 February is skipped; the occurrence does not move to the 28th or to 1 March.
  for (Date d : got) EXPECT_EQ(d.GetMonth().Index(), 2);
  for (Date d : got) EXPECT_NE(d.GetYear(), 2100);
  EXPECT_EQ(got.size(), 26u);  // 2004 .. 2108, less 2100
}

TEST(MonthlyKindsTest, ContainsCountsMonthsBothWays) {
  // Months are counted from May 2003: February is 3 before, August 3 after and November 2002 6
  // before, all multiples of the interval, while June is 1 after. The day comes from the count,
  // 15, and not from the anchor's own day, so 16 May fails although its month is in the cycle.
  const CM rep(15, 3, D(1, 5, 2003), CM::ByDay, WeekDay(1), false);
  EXPECT_TRUE(rep.Contains(D(15, 2, 2003)));
  EXPECT_TRUE(rep.Contains(D(15, 8, 2003)));
  EXPECT_TRUE(rep.Contains(D(15, 11, 2002)));
  EXPECT_FALSE(rep.Contains(D(15, 6, 2003)));
  EXPECT_FALSE(rep.Contains(D(16, 5, 2003)));
}

TEST(MonthlyKindsTest, ImpossibleRulesEndAfter2400) {
  // The 30th of February every year, and a 5th Friday of every 48th month
  // anchored on a February without one: the search ends, with nothing.
  const CM feb30(30, 12, D(1, 2, 2001), CM::ByDay, WeekDay(1), false);
  Date r;
  EXPECT_FALSE(feb30.SearchFrom(Date::First(), r));
  const CM fifth(5, 48, D(1, 2, 2001), CM::ByWeek, WeekDay(6), false);
  // Whether or not some February in the cycle has five Fridays, every found
  // date must be one.
  Date d = Date::First();
  while (fifth.SearchFrom(d, r)) {
    EXPECT_EQ(r.GetMonth().Index(), 2);
    // Five Fridays in a February need the 1st and the 29th both to be Fridays, so a fifth one can
    // only fall on day 29.
    EXPECT_EQ(r.GetMDay(), 29);
    d = r + 1;
  }
  EXPECT_FALSE(feb30.SearchFrom(D(1, 1, 2401), r));
}

TEST(MonthlyKindsTest, RepeatTypeByInterval) {
  // Only the intervals 1, 2, 3, 4, 6 and 12 have a type of their own; the others share 12, and so
  // does 24 although it is whole years. The loop checks both monthly classes, because count, mode
  // and direction must not affect the type.
  const struct { int interval, type; } cases[] = {
      {1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 12}, {6, 10}, {7, 12}, {11, 12}, {12, 11}, {24, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MonthsRep(c.interval, D(3, 1, 2000)).RepeatType(), c.type);
    EXPECT_EQ(CM(1, c.interval, D(3, 1, 2000), CM::ByWeek, WeekDay(2), true).RepeatType(),
              c.type);
  }
}

// DayInMonth against the plain day-by-day walk, for every mode, direction,
// weekday and count in 1..25, every month from 1999 to 2006.
int LiteralDayInMonth(const CM& r, int m, int y) {
  const int n = Month(m).Size(y);
  const int count = r.count();
  // Needed before the loops below: they stop on `--c <= 0`, so a count of 0 would otherwise return
  // the first matching day instead of none.
  if (count < 1) return 0;
  if (r.mtype() == CM::ByDay) {
    if (count > n) return 0;
    // The last day is count 1: in a month of 28 days the 2nd-last is 28 - 2 + 1 = 27.
    return r.backward() ? n - count + 1 : count;
  }
  const Date first(1, Month(m), y);
  if (r.mtype() == CM::ByWorkDay) {
    int c = count;
    if (!r.backward()) {
      WeekDay w = first.GetWDay();
      for (int i = 1; i <= n; i++, w += 1) {
        // The count goes down only on working days, because && skips `--c` for Sunday (1) and
        // Saturday (7). Holidays play no part here, as the rules under test have no work calendar
        // set.
        if (w.Index() != 1 && w.Index() != 7 && --c <= 0) return i;
      }
    } else {
      WeekDay w = (first + (n - 1)).GetWDay();
      for (int i = n; i >= 1; i--, w -= 1) {
        if (w.Index() != 1 && w.Index() != 7 && --c <= 0) return i;
      }
    }
    // The month has fewer working days than the count.
    return 0;
  }
  int c = count;
  if (!r.backward()) {
    int i = 1;
    WeekDay w = first.GetWDay();
    // At most six steps, so i ends in 1..7 and is the first such weekday of the month.
    while (w != r.weekday()) { w += 1; i++; }
    for (;; i += 7) {
      // The bound is tested before the count, so a place beyond the month gives 0. For the 5th
      // Friday, January 2003 runs 3, 10, 17, 24, 31 and returns 31; February runs 7, 14, 21, 28,
      // 35 and returns 0.
      if (i > n) return 0;
      if (--c <= 0) return i;
    }
  }
  int i = n;
  WeekDay w = (first + (n - 1)).GetWDay();
  // The mirror of the forward search: from Sunday 31 August 2003 two steps back reach the last
  // Friday, the 29th.
  while (w != r.weekday()) { w -= 1; i--; }
  for (;; i -= 7) {
    if (i <= 0) return 0;
    if (--c <= 0) return i;
  }
}

TEST(MonthlyKindsTest, DayInMonthMatchesTheWalk) {
  for (int mode = 0; mode < 3; mode++) {
    for (int back = 0; back < 2; back++) {
      for (int wd = 1; wd <= 7; wd++) {
        // Only ByWeek reads the weekday, so the other modes run once.
        if (mode != CM::ByWeek && wd > 1) continue;
        // A month has at most 23 working days and 5 of any weekday, so counts up to 25 also cover
        // the answer 0 in those two modes.
        for (int count = 1; count <= 25; count++) {
          const CM rep(count, 1, D(1, 1, 2000), static_cast<CM::MType>(mode), WeekDay(wd),
                       back != 0);
          for (int y = 1999; y <= 2006; y++) {
            for (int m = 1; m <= 12; m++) {
              // ASSERT stops at the first mismatch, which would otherwise be repeated for many
              // months and counts.
              ASSERT_EQ(rep.DayInMonth(m, y), LiteralDayInMonth(rep, m, y))
                  << mode << " " << back << " " << wd << " " << count << " " << m << "/" << y;
            }
          }
        }
      }
    }
  }
}

// ------------------------------------------------------------- set kinds

TEST(SetKindsTest, RunCount) {
  EXPECT_EQ(RunCount(Set({3, 4, 5, 9})), 2);
  EXPECT_EQ(RunCount(Set({1})), 1);
  EXPECT_EQ(RunCount(SmallIntSet()), 0);
  // Runs do not wrap round: 0 and 31 are two separate runs.
  EXPECT_EQ(RunCount(Set({0, 31})), 2);
  EXPECT_EQ(RunCount(Range(0, 31)), 1);
}

TEST(SetKindsTest, WeekDaysSearchAndContains) {
  const WeekDaysRep mwf(Set({2, 4, 6}), Range(1, 12));
  const std::vector<Date> want = {D(3, 3, 2003), D(5, 3, 2003), D(7, 3, 2003), D(10, 3, 2003)};
  EXPECT_EQ(Walk(mwf, D(1, 3, 2003), D(10, 3, 2003)), want);
  EXPECT_EQ(Filter(mwf, D(1, 3, 2003), D(10, 3, 2003)), want);
  const WeekDaysRep spring(Set({1, 7}), Set({3, 4, 5}));
  EXPECT_EQ(Walk(spring, D(1, 1, 2003), D(31, 12, 2004)),
            Filter(spring, D(1, 1, 2003), D(31, 12, 2004)));
  // Members outside 1..7 and 1..12 never match.
  const WeekDaysRep stray(Set({0, 8, 9}), Set({0, 13}));
  Date r;
  EXPECT_FALSE(stray.SearchFrom(Date::First(), r));
  const WeekDaysRep none(Set({2}), SmallIntSet());
  EXPECT_FALSE(none.SearchFrom(Date::First(), r));
  EXPECT_FALSE(mwf.SearchFrom(D(1, 1, 2401), r));
  ASSERT_TRUE(mwf.SearchFrom(D(29, 12, 2400), r));
  EXPECT_EQ(r, D(29, 12, 2400));  // a Friday
  // 30 and 31 December 2400 are a Saturday and a Sunday, so the Friday before was the last match.
  EXPECT_FALSE(mwf.SearchFrom(D(30, 12, 2400), r));
}

TEST(SetKindsTest, MonthDaysSearchAndContains) {
  const MonthDaysRep d31(Set({31}), Range(1, 12));
  EXPECT_TRUE(d31.Contains(D(31, 1, 2003)));
  EXPECT_TRUE(d31.Contains(D(31, 3, 2003)));
  EXPECT_TRUE(Filter(d31, D(1, 4, 2003), D(30, 4, 2003)).empty());
  EXPECT_TRUE(Walk(d31, D(1, 4, 2003), D(30, 4, 2003)).empty());
  // Mixes members that never match (day 0, month 13) with days missing from some months: February
  // has no 30th or 31st, April no 31st.
  const MonthDaysRep mixed(Set({0, 1, 15, 30, 31}), Set({2, 4, 12, 13}));
  EXPECT_EQ(Walk(mixed, D(1, 1, 2003), D(31, 12, 2005)),
            Filter(mixed, D(1, 1, 2003), D(31, 12, 2005)));
  Date r;
  EXPECT_FALSE(MonthDaysRep(Set({30, 31}), Set({2})).SearchFrom(Date::First(), r));
}

// Normalization of set kinds: the documented examples, and the clip that keeps the tighter bound.
struct NormCase {
  const char* what;
  bool weekdays;  // WeekDaysRep, else MonthDaysRep
  // `first` holds weekdays or days of the month, depending on the flag above.
  SmallIntSet first, months;
  Date start, finish;
  DateSetRep::Kind kind;
  int interval;  // of the DaysRep or MonthsRep, 0 when neither
  Date anchor;
  Date want_start, want_finish;
};

TEST(SetKindsTest, NormalizationTable) {
  const Date F = Date::First(), L = Date::Last();
  using K = DateSetRep::Kind;
  // In the rows with an interval, the anchor is the first occurrence on or after the clipped
  // start: Mondays in spring 2003 begin at 1 March, whose first Monday is the 3rd; from 15 March
  // it is the 17th. Over two years the spring months come twice, which one start and finish cannot
  // express, so the set stays as it is. Rows with interval 0 give F as a filler anchor that is not
  // compared.
  const NormCase cases[] = {
      {"MWF everywhere", true, Set({2, 4, 6}), Range(1, 12), F, L, K::kWeekDays, 0, F, F, L},
      {"Mondays", true, Set({2}), Range(1, 12), F, L, K::kDays, 7, D(1, 1, 1900), F, L},
      {"every weekday", true, Range(1, 7), Range(1, 12), F, L, K::kDays, 1, D(1, 1, 1900), F, L},
      {"Mondays in spring 2003", true, Set({2}), Set({3, 4, 5}), D(1, 1, 2003), D(31, 12, 2003),
       K::kDays, 7, D(3, 3, 2003), D(1, 3, 2003), D(31, 5, 2003)},
      {"Mondays in spring, two years", true, Set({2}), Set({3, 4, 5}), D(1, 1, 2003),
       D(31, 12, 2004), K::kWeekDays, 0, F, D(1, 1, 2003), D(31, 12, 2004)},
      // The mended fault: bounds inside the run are kept.
      {"Mondays 15 March to 15 May", true, Set({2}), Set({3, 4, 5}), D(15, 3, 2003),
       D(15, 5, 2003), K::kDays, 7, D(17, 3, 2003), D(15, 3, 2003), D(15, 5, 2003)},
      {"every day of spring 2003", true, Range(1, 7), Set({3, 4, 5}), D(1, 1, 2003),
       D(31, 12, 2003), K::kDays, 1, D(1, 3, 2003), D(1, 3, 2003), D(31, 5, 2003)},
      {"stray month 0 is no December", true, Set({2}), Range(0, 11), F, L, K::kWeekDays, 0, F,
       F, L},
      {"stray weekday 0 is no Saturday", true, Range(0, 6), Range(1, 12), F, L, K::kWeekDays, 0,
       F, F, L},
      {"no months", true, Set({2}), SmallIntSet(), F, L, K::kEmpty, 0, F, F, L},
      {"Christmas", false, Set({25}), Set({12}), F, L, K::kMonths, 12, D(25, 12, 1900), F, L},
      {"the 15th", false, Set({15}), Range(1, 12), F, L, K::kMonths, 1, D(15, 1, 1900), F, L},
      {"every day", false, Range(1, 31), Range(1, 12), F, L, K::kDays, 1, D(1, 1, 1900), F, L},
      {"10..14 July 2003", false, Range(10, 14), Set({7}), D(1, 1, 2003), D(31, 12, 2003),
       K::kDays, 1, D(10, 7, 2003), D(10, 7, 2003), D(14, 7, 2003)},
      {"10..14 July 2003 from the 12th", false, Range(10, 14), Set({7}), D(12, 7, 2003),
       D(31, 12, 2003), K::kDays, 1, D(12, 7, 2003), D(12, 7, 2003), D(14, 7, 2003)},
      {"28..31 February 2004", false, Range(28, 31), Set({2}), D(1, 1, 2004), D(31, 12, 2004),
       K::kDays, 1, D(28, 2, 2004), D(28, 2, 2004), D(29, 2, 2004)},
      {"31 days of spring 2003", false, Range(1, 31), Set({3, 4, 5}), D(1, 1, 2003),
       D(31, 12, 2003), K::kDays, 1, D(1, 3, 2003), D(1, 3, 2003), D(31, 5, 2003)},
      {"the 5th of spring 2003", false, Set({5}), Set({3, 4, 5}), D(1, 1, 2003),
       D(20, 4, 2003), K::kMonths, 1, D(5, 3, 2003), D(1, 3, 2003), D(20, 4, 2003)},
      {"stray day 0 is no 31st", false, Range(0, 30), Range(1, 12), F, L, K::kMonthDays, 0, F,
       F, L},
      {"30 February", false, Set({30}), Set({2}), F, L, K::kEmpty, 0, F, F, L},
      {"no months, days", false, Set({5}), SmallIntSet(), F, L, K::kEmpty, 0, F, F, L},
  };
  for (const NormCase& c : cases) {
    DateSet s;
    if (c.weekdays) {
      s.SetWeekSet(c.first, c.months);
    } else {
      s.SetMonthSet(c.first, c.months);
    }
    s.SetStart(c.start);
    s.SetFinish(c.finish);
    // The occurrences before normalization, the oracle way.
    std::vector<Date> before;
    // Four years are enough to include a leap year and keep the rows without bounds quick. The
    // loop after Normalize must use the same window, taken from the original bounds, or the two
    // lists could not be compared.
    for (Date d = std::max(c.start, D(1, 1, 2002)); d <= std::min(c.finish, D(31, 12, 2005));
         d += 1) {
      // The rule itself knows nothing of start and finish; the loop's limits apply them.
      if (s.rep().Contains(d)) before.push_back(d);
    }
    s.Normalize();
    EXPECT_EQ(s.rep().kind(), c.kind) << c.what;
    // A row with a non-zero interval must expect kDays or kMonths, as the else branch takes
    // whatever is not kDays for a MonthsRep.
    if (c.interval != 0) {
      if (c.kind == K::kDays) {
        const auto& r = static_cast<const DaysRep&>(s.rep());
        EXPECT_EQ(r.interval(), c.interval) << c.what;
        EXPECT_EQ(r.anchor(), c.anchor) << c.what;
      } else {
        const auto& r = static_cast<const MonthsRep&>(s.rep());
        EXPECT_EQ(r.interval(), c.interval) << c.what;
        EXPECT_EQ(r.anchor(), c.anchor) << c.what;
      }
    }
    EXPECT_EQ(s.start(), c.want_start) << c.what;
    EXPECT_EQ(s.finish(), c.want_finish) << c.what;
    std::vector<Date> after;
    for (Date d = std::max(c.start, D(1, 1, 2002)); d <= std::min(c.finish, D(31, 12, 2005));
         d += 1) {
      // Asks the whole set, not the rule: Mondays in spring 2003 have become a plain 7-day rule,
      // and only the new start and finish keep the other Mondays of the year out.
      if (s.Contains(d)) after.push_back(d);
    }
    EXPECT_EQ(after, before) << c.what;
  }
}

TEST(SetKindsTest, ClipToMonthRunOnlyTightens) {
  Date s = D(1, 1, 2003), f = D(31, 12, 2003);
  // Only the run that begins with the smallest member counts, here March to May; September is
  // ignored.
  ClipToMonthRun(s, f, Set({3, 4, 5, 9}));
  EXPECT_EQ(s, D(1, 3, 2003));
  EXPECT_EQ(f, D(31, 5, 2003));
  s = D(15, 3, 2003), f = D(15, 5, 2003);
  ClipToMonthRun(s, f, Set({3, 4, 5}));
  EXPECT_EQ(s, D(15, 3, 2003));
  EXPECT_EQ(f, D(15, 5, 2003));
  s = D(1, 1, 2004), f = D(31, 12, 2004);
  // 0 and 13 are no months, so the run is February alone, which ends on the 29th in 2004.
  ClipToMonthRun(s, f, Set({0, 2, 13}));
  EXPECT_EQ(s, D(1, 2, 2004));
  EXPECT_EQ(f, D(29, 2, 2004));
}

}  // namespace
}  // namespace vost

namespace vost {
namespace {

// Day numbers and parameters at the ends of their types: every search ends,
// nothing overflows (the sanitizer build checks), and normalization keeps
// the dates that lie in 1900..2400.
TEST(ExtremesTest, SearchesEndAndNothingOverflows) {
  const int32_t kDays[] = {INT32_MIN, -1000000, -1, 0, 59, 182986, 182987, 1000000, INT32_MAX};
  std::vector<std::unique_ptr<DateSetRep>> reps;
  for (int32_t a : kDays) {
    const Date anchor(a);
    reps.push_back(std::make_unique<SingleRep>(anchor));
    for (int interval : {1, 7, 1000000, INT32_MAX}) {
      reps.push_back(std::make_unique<DaysRep>(interval, anchor));
      reps.push_back(std::make_unique<MonthsRep>(interval, anchor));
      for (int count : {INT32_MIN, -1, 0, 1, 5, 23, 31, INT32_MAX}) {
        for (int mode = 0; mode < 3; mode++) {
          // Odd counts run backward. The test is `!= 0` because -1 % 2 is -1 in C++, not 1.
          reps.push_back(std::make_unique<CM>(count, interval, anchor,
                                              static_cast<CM::MType>(mode), WeekDay(6),
                                              count % 2 != 0));
        }
      }
    }
  }
  reps.push_back(std::make_unique<WeekDaysRep>(Range(0, 31), Range(0, 31)));
  reps.push_back(std::make_unique<MonthDaysRep>(Range(0, 31), Range(0, 31)));
  for (const auto& rep : reps) {
    for (int32_t from : kDays) {
      Date r;
      if (rep->SearchFrom(Date(from), r)) {
        EXPECT_GE(r, Date(from));
        // A DaysRep search may answer with a day past the last date, so only the other kinds must
        // also accept their result in Contains.
        if (rep->kind() != DateSetRep::Kind::kDays) {
          EXPECT_TRUE(rep->Contains(r));
        }
      }
      // The result is dropped; the call is there to run the arithmetic on extreme days, as are
      // Describe and Write below.
      rep->Contains(Date(from));
    }
    CharArray text;
    rep->Describe(text);
    rep->Write(text);
    std::unique_ptr<DateSetRep> copy = rep->Clone();
    EXPECT_EQ(copy->kind(), rep->kind());
    EXPECT_EQ(copy->RepeatType(), rep->RepeatType());
  }
  for (int32_t a : kDays) {
    // The pairs include a finish before the start. Where a equals b, the one day within the bounds
    // is also the day deleted.
    for (int32_t b : kDays) {
      DateSet s;
      s.SetDayBasedRepeat(3, Date(a));
      s.SetStart(Date(a));
      s.SetFinish(Date(b));
      s.DeleteOccurrence(Date(b));
      s.DeleteOccurrence(Date(INT32_MAX));
      // The first occurrence within the accepted range.
      Date f;
      // f is compared only after a successful search, and a hit after the last date counts as
      // none, because normalization need only keep dates in the accepted range.
      const bool had = s.NextOccurrence(Date(-1), f) && f <= Date::Last();
      s.Normalize();
      Date g;
      EXPECT_EQ(s.NextOccurrence(Date(-1), g) && g <= Date::Last(), had) << a << " " << b;
      if (had) {
        EXPECT_EQ(g, f);
      }
      CharArray text;
      s.Write(text);
    }
  }
}

}  // namespace
}  // namespace vost
