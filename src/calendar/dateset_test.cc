// The DateSet model: queries, rule setting, restrictions, the
// deleted list and its index, and normalization, with the edge cases of the
// Part as tables.
#include "calendar/dateset.h"

#include <gtest/gtest.h>

#include <vector>

#include "calendar/dateset_kinds.h"

namespace vost {
namespace {

// Arguments run day, month, year, so D(5, 1, 1998) is 5 January 1998, not 1 May.
Date D(int d, int m, int y) { return Date(d, Month(m), y); }

// Lists the occurrences in [from, to], both ends included. NextOccurrence searches strictly after
// its argument, so the walk begins at from - 1 to let `from` itself qualify; Date::First() has no
// earlier day in the range and goes through FirstOccurrence instead.
std::vector<Date> Occurrences(const DateSet& s, Date from, Date to) {
  std::vector<Date> out;
  Date d;
  bool ok = from == Date::First() ? s.FirstOccurrence(d) : s.NextOccurrence(from - 1, d);
  while (ok && d <= to) {
    out.push_back(d);
    // d is both the date to search after and the place for the result, so each step continues from
    // the occurrence just stored.
    ok = s.NextOccurrence(d, d);
  }
  return out;
}

// Keeps the list's own order without sorting, because some tests below check the order that
// normalization leaves behind.
std::vector<Date> Deleted(const DateSet& s) {
  std::vector<Date> out;
  for (int i = 0; i < s.deleted().size(); i++) out.push_back(s.deleted()[i]);
  return out;
}

TEST(DateSetTest, NewSetIsEmpty) {
  DateSet s;
  EXPECT_TRUE(s.normalized());
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(s.Repeats());
  Date a, b;
  EXPECT_FALSE(s.GetRange(a, b));
  // 12 is also the type of rules with no number of their own, such as a 35-day interval, so it
  // does not by itself mean an empty set.
  EXPECT_EQ(s.GetType(), 12);
  EXPECT_EQ(s.rep().kind(), DateSetRep::Kind::kEmpty);
  EXPECT_EQ(s.start(), Date::First());
  EXPECT_EQ(s.finish(), Date::Last());
}

TEST(DateSetTest, SingleDateNormalizesToDefaultBounds) {
  DateSet s;
  const Date d = D(5, 1, 1998);
  s.SetDate(d);
  // The order of these checks matters. Reading start() and finish() leaves the raw bounds d..d in
  // place, while Repeats() normalizes the set, after which a single date has the full default
  // bounds. Moving Repeats() up would break the two checks after this one.
  EXPECT_FALSE(s.normalized());
  EXPECT_EQ(s.start(), d);
  EXPECT_EQ(s.finish(), d);
  EXPECT_FALSE(s.Repeats());
  EXPECT_EQ(s.start(), Date::First());
  EXPECT_EQ(s.finish(), Date::Last());
  Date a, b;
  // The range comes from the occurrences and not from the bounds, which by now span the whole
  // calendar.
  ASSERT_TRUE(s.GetRange(a, b));
  EXPECT_EQ(a, d);
  EXPECT_EQ(b, d);
  EXPECT_TRUE(s.Contains(d));
  EXPECT_FALSE(s.Contains(d + 1));
  EXPECT_EQ(s.GetType(), 0);
  EXPECT_EQ(Occurrences(s, Date::First(), Date::Last()), std::vector<Date>{d});
}

TEST(DateSetTest, DaysRunBackwardsFromTheAnchor) {
  DateSet s;
  const Date a = D(15, 6, 2000);
  // The anchor fixes only the phase of the rule, not its beginning; without SetStart the
  // occurrences reach back to the start of the calendar.
  s.SetDayBasedRepeat(7, a);
  EXPECT_TRUE(s.Contains(a - 7));
  EXPECT_TRUE(s.Contains(a + 7000));
  EXPECT_FALSE(s.Contains(a + 1));
  Date f;
  ASSERT_TRUE(s.FirstOccurrence(f));
  EXPECT_GE(f, Date::First());
  // With a step of 7 and no start bound, the first occurrence must lie within the first seven
  // days, or an earlier one would have been missed.
  EXPECT_LT(f - Date::First(), 7);
  EXPECT_EQ((a - f) % 7, 0);
  Date rs, rf;
  ASSERT_TRUE(s.GetRange(rs, rf));
  EXPECT_EQ(rs, Date::First());
  EXPECT_EQ(rf, Date::Last());
  EXPECT_TRUE(s.Repeats());
  EXPECT_EQ(s.GetType(), 2);
}

TEST(DateSetTest, DaysSearchFrom) {
  // SearchFrom includes the day it is given and knows nothing of the calendar's ends. Occurrences
  // are the days 100 + 7k: -5 is 100 - 105 and so matches itself, -4 moves up to 2, and 182986
  // moves up to 182989. The negative cases catch a remainder that is not corrected for its sign.
  const DaysRep rep(7, Date(100));
  const struct { int from, want; } cases[] = {
      {100, 100}, {101, 107}, {94, 100}, {93, 93}, {-5, -5}, {-4, 2}, {0, 2}, {182986, 182989},
  };
  for (const auto& c : cases) {
    Date r;
    ASSERT_TRUE(rep.SearchFrom(Date(c.from), r)) << c.from;
    EXPECT_EQ(r.DayNumber(), c.want) << c.from;
  }
}

TEST(DateSetTest, DaysTypes) {
  // Only 1 day and one to four whole weeks have their own types. 35 is a multiple of 7 but past
  // four weeks, so it falls to 12 like 2 does; for interval 12 the equal type is a coincidence.
  const struct { int interval, type; } cases[] = {
      {1, 1}, {7, 2}, {14, 3}, {21, 4}, {28, 5}, {2, 12}, {35, 12}, {12, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(DaysRep(c.interval, Date(0)).RepeatType(), c.type);
}

TEST(DateSetTest, DeletingTheFirstOccurrencesMovesTheStart) {
  DateSet s;
  const Date st = D(1, 3, 2003);
  s.SetDayBasedRepeat(1, st);
  s.SetStart(st);
  s.DeleteOccurrence(st);
  s.DeleteOccurrence(st + 1);
  s.DeleteOccurrence(st + 10);
  s.Normalize();
  // Deletions at the front become a later start: 1 and 2 March leave the list and the set begins
  // on 3 March. Only the deletion with occurrences before it, st + 10, has to stay listed.
  EXPECT_EQ(s.start(), st + 2);
  EXPECT_EQ(Deleted(s), std::vector<Date>{st + 10});
  EXPECT_FALSE(s.Contains(st + 10));
  EXPECT_TRUE(s.Contains(st + 9));
}

TEST(DateSetTest, DeletingANonOccurrence) {
  DateSet s;
  const Date a = D(3, 3, 2003);
  s.SetDayBasedRepeat(7, a);
  s.SetStart(a);
  s.DeleteOccurrence(a + 3);   // later, not an occurrence: kept
  s.DeleteOccurrence(a - 3);   // earlier than the first occurrence: dropped
  s.Normalize();
  EXPECT_EQ(Deleted(s), std::vector<Date>{a + 3});
  EXPECT_EQ(s.start(), a);
  EXPECT_TRUE(s.Contains(a));
  EXPECT_TRUE(s.Contains(a + 7));
}

TEST(DateSetTest, DeletingAllButOneGivesASingle) {
  DateSet s;
  const Date a = D(3, 3, 2003);
  s.SetDayBasedRepeat(7, a);
  s.SetStart(a);
  s.SetFinish(a + 21);
  // The bounds admit a, a + 7, a + 14 and a + 21; deleting three of them leaves a + 14, which
  // normalization turns into a plain single date with default bounds and an empty list.
  s.DeleteOccurrence(a);
  s.DeleteOccurrence(a + 7);
  s.DeleteOccurrence(a + 21);
  s.Normalize();
  EXPECT_EQ(s.rep().kind(), DateSetRep::Kind::kSingle);
  EXPECT_EQ(static_cast<const SingleRep&>(s.rep()).date(), a + 14);
  EXPECT_EQ(s.start(), Date::First());
  EXPECT_EQ(s.finish(), Date::Last());
  EXPECT_EQ(s.deleted().size(), 0);
  EXPECT_FALSE(s.Repeats());

  // Deleting the only date of a single empties the set, and the deletion itself is not kept in the
  // list.
  s.DeleteOccurrence(a + 14);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.rep().kind(), DateSetRep::Kind::kEmpty);
  EXPECT_EQ(s.deleted().size(), 0);
}

TEST(DateSetTest, StartAfterFinishIsEmpty) {
  DateSet s;
  s.SetDayBasedRepeat(1, D(1, 1, 2000));
  s.SetStart(D(2, 1, 2000));
  s.SetFinish(D(1, 1, 2000));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.rep().kind(), DateSetRep::Kind::kEmpty);
  EXPECT_EQ(s.start(), Date::First());
  EXPECT_EQ(s.finish(), Date::Last());
}

TEST(DateSetTest, NextAfterTheLastDate) {
  DateSet s;
  s.SetDayBasedRepeat(1, Date(0));
  // The oversized finish must not let the search run past Date::Last().
  s.SetFinish(Date(500000));  // a bound past the range
  Date r;
  EXPECT_FALSE(s.NextOccurrence(Date::Last(), r));
  EXPECT_TRUE(s.NextOccurrence(Date::Last() - 1, r));
  EXPECT_EQ(r, Date::Last());
  // Adding one day to this argument would overflow a 32-bit day number, so the search has to
  // refuse it before stepping forward.
  EXPECT_FALSE(s.NextOccurrence(Date(INT32_MAX), r));
}

TEST(DateSetTest, BoundsThatExcludeNothingAreReset) {
  DateSet s;
  s.SetMonthBasedRepeat(12, D(25, 12, 2000));
  s.SetStart(D(1, 1, 1900));
  s.SetFinish(D(26, 12, 2400));  // no occurrence after it
  s.Normalize();
  EXPECT_EQ(s.finish(), Date::Last());

  DateSet t;
  t.SetDate(D(1, 1, 2000));
  t.SetDayBasedRepeat(10, D(5, 1, 1900));
  t.SetStart(D(3, 1, 1900));  // before the rule's first occurrence
  t.Normalize();
  EXPECT_EQ(t.start(), Date::First());

  DateSet u;
  // Occurrences are 5, 15, 25 January 1900 and so on. The start cuts off the 5th and therefore
  // stays, and it stays on the 6th rather than moving to the 15th, since no deletion is involved.
  // The finish stays because the rule goes on after it.
  u.SetDayBasedRepeat(10, D(5, 1, 1900));
  u.SetStart(D(6, 1, 1900));  // excludes 5 January 1900
  u.SetFinish(D(6, 1, 2000));
  u.Normalize();
  EXPECT_EQ(u.start(), D(6, 1, 1900));
  EXPECT_EQ(u.finish(), D(6, 1, 2000));
}

// Step 6 walks the list from index 0 and fills a dropped slot with the last
// element; the order that results is the order files list the dates in.
TEST(DateSetTest, NormalizeReordersTheDeletedList) {
  DateSet s;
  const Date a = D(1, 6, 2010);
  s.SetDayBasedRepeat(1, a);
  s.SetStart(a);
  const Date x1 = a + 10, x2 = a + 20, x3 = a + 30;
  for (Date d : {a, x1, a + 1, x2, x3}) s.DeleteOccurrence(d);
  s.Normalize();
  EXPECT_EQ(s.start(), a + 2);
  // The list starts as [a, x1, a+1, x2, x3]. Dropping a pulls x3 into slot 0, giving [x3, x1, a+1,
  // x2]; dropping a+1 pulls x2 into slot 2, giving [x3, x1, x2]. Sorting or shifting the elements
  // instead would change the result.
  EXPECT_EQ(Deleted(s), (std::vector<Date>{x3, x1, x2}));
}

TEST(DateSetTest, DuplicateDeletionsAreKept) {
  DateSet s;
  s.SetDayBasedRepeat(1, D(1, 1, 2000));
  s.DeleteOccurrence(D(5, 1, 2000));
  s.DeleteOccurrence(D(5, 1, 2000));
  s.Normalize();
  // The list is not a set: its size counts entries, not distinct dates, and code that derives a
  // number of occurrences from it must allow for repeats.
  EXPECT_EQ(s.deleted().size(), 2);
  EXPECT_FALSE(s.Contains(D(5, 1, 2000)));
}

TEST(DateSetTest, CopyNormalizesTheSourceAndClones) {
  DateSet s;
  // Weekday 2 is Monday. Mondays in all twelve months are simply every seventh day, which is why
  // the copy below has kind kDays.
  s.SetWeekSet([] { SmallIntSet w; w.insert(2); return w; }(),
               [] { SmallIntSet m; for (int i = 1; i <= 12; i++) m.insert(i); return m; }());
  // The second Monday of 1900, not the first, so the deletion cannot be absorbed by moving the
  // start.
  s.DeleteOccurrence(D(8, 1, 1900));
  DateSet c(s);
  EXPECT_TRUE(s.normalized());
  EXPECT_TRUE(c.normalized());
  EXPECT_EQ(c.rep().kind(), DateSetRep::Kind::kDays);
  // Each set has a rule object of its own, so a later setter on the source cannot reach the copy.
  EXPECT_NE(&c.rep(), &s.rep());
  EXPECT_EQ(c.deleted(), s.deleted());
  DateSet t;
  t.SetDate(D(1, 1, 2000));
  t = s;
  EXPECT_TRUE(t.normalized());
  EXPECT_FALSE(t.Contains(D(8, 1, 1900)));
  EXPECT_TRUE(t.Contains(D(15, 1, 1900)));
  s.SetEmpty();
  EXPECT_TRUE(t.Contains(D(15, 1, 1900)));  // independent
}

// A forward count that exists in the anchor's month becomes a plain monthly rule anchored on that
// day: 17 with 1 January 1994 gives 17 January. A count missing from that month (29 in February
// 1994), a backward count or a count of 0 keeps the complex kind with the anchor unchanged.
TEST(DateSetTest, SetMonthDayChoosesTheKind) {
  const struct {
    int count;
    Date anchor;
    bool backward;
    DateSetRep::Kind kind;
    Date rep_anchor;
  } cases[] = {
      {17, D(1, 1, 1994), false, DateSetRep::Kind::kMonths, D(17, 1, 1994)},
      {31, D(10, 1, 1994), false, DateSetRep::Kind::kMonths, D(31, 1, 1994)},
      {29, D(10, 2, 1994), false, DateSetRep::Kind::kComplexMonths, D(10, 2, 1994)},
      {29, D(10, 2, 1996), false, DateSetRep::Kind::kMonths, D(29, 2, 1996)},
      {1, D(10, 2, 1996), true, DateSetRep::Kind::kComplexMonths, D(10, 2, 1996)},
      {0, D(10, 2, 1996), false, DateSetRep::Kind::kComplexMonths, D(10, 2, 1996)},
  };
  for (const auto& c : cases) {
    DateSet s;
    s.SetMonthDay(c.count, 12, c.anchor, c.backward);
    EXPECT_EQ(s.rep().kind(), c.kind) << c.count;
    const auto& rep = static_cast<const ComplexMonthsRep&>(s.rep());
    EXPECT_EQ(rep.anchor(), c.rep_anchor) << c.count;
    EXPECT_EQ(rep.count(), c.count);
    EXPECT_EQ(rep.mtype(), ComplexMonthsRep::ByDay);
    EXPECT_EQ(rep.backward(), c.backward);
  }
}

TEST(DateSetTest, SettersResetTheRestrictions) {
  DateSet s;
  s.SetDayBasedRepeat(1, D(1, 1, 2000));
  s.SetStart(D(1, 1, 2001));
  s.SetFinish(D(1, 1, 2002));
  s.DeleteOccurrence(D(5, 1, 2001));
  // Setting a rule discards the bounds and deletions made for the previous one, so restrictions
  // must be applied after the rule.
  s.SetMonthWorkDay(1, 1, D(1, 1, 2000), false);
  EXPECT_EQ(s.start(), Date::First());
  EXPECT_EQ(s.finish(), Date::Last());
  EXPECT_EQ(s.deleted().size(), 0);
  EXPECT_FALSE(s.normalized());
  s.SetMonthWeekDay(3, WeekDay(5), 1, D(1, 1, 2000), false);
  const auto& rep = static_cast<const ComplexMonthsRep&>(s.rep());
  EXPECT_EQ(rep.mtype(), ComplexMonthsRep::ByWeek);
  EXPECT_EQ(rep.weekday(), WeekDay(5));
  EXPECT_TRUE(s.Contains(D(20, 1, 2000)));  // third Thursday of January 2000
}

TEST(DateSetTest, RepeatsNeedsAnOccurrence) {
  DateSet s;
  // Steps of 12 months from a February anchor land on February each time, so the rule is well
  // formed yet has no occurrence.
  s.SetMonthDay(30, 12, D(1, 2, 2000), false);  // 30 February: never
  EXPECT_FALSE(s.Repeats());
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetType(), 12);  // now an EmptyRep
}

// ------------------------------------------------------------ deleted index

TEST(DeletedDatesTest, IndexAgreesWithTheList) {
  // The spreads vary the density: 3000 draws from 40 values give mostly duplicates, while the
  // widest goes far past the calendar's range.
  for (int spread : {40, 5000, 180000, 2000000000}) {
    DeletedDates del;
    std::vector<int32_t> plain;
    uint32_t x = 12345;
    for (int i = 0; i < 3000; i++) {
      x = x * 1103515245u + 12345u;
      // The shift drops the low bits, which repeat with short periods in a generator of this form.
      // It leaves 28 bits, so at the largest spread the remainder changes nothing.
      const int32_t n = static_cast<int32_t>((x >> 4) % static_cast<uint32_t>(spread));
      del.append(Date(n));
      plain.push_back(n);
      // Lookups follow each of the first 40 appends and then every 97th, so the index is brought
      // up to date both after single additions and after long batches.
      if (i % 97 == 0 || i < 40) {
        // Lookups between appends exercise the incremental index updates.
        for (int k = 0; k < 50; k++) {
          x = x * 1103515245u + 12345u;
          const int32_t q = static_cast<int32_t>((x >> 4) % static_cast<uint32_t>(spread));
          bool want = false;
          for (int32_t p : plain) want |= p == q;
          ASSERT_EQ(del.contains(Date(q)), want) << spread << " " << q;
        }
      }
    }
    for (int32_t p : plain) ASSERT_TRUE(del.contains(Date(p)));
    EXPECT_FALSE(del.contains(Date(-1)));
    del.remove_before(Date(spread / 2));
    // remove_before is strict: with spread 40, day 20 stays and day 19 goes, along with its
    // duplicates. The lookups must agree with the shortened list, not with an index built before
    // the removal.
    for (int32_t p : plain) ASSERT_EQ(del.contains(Date(p)), p >= spread / 2);
  }
}

TEST(DeletedDatesTest, RemoveBeforeOrder) {
  DeletedDates del;
  for (int n : {5, 50, 1, 60, 2, 70}) del.append(Date(n));
  del.remove_before(Date(10));
  // 5 <- 70: [70, 50, 1, 60, 2]; 1 <- 2: [70, 50, 2, 60]; 2 <- 60: [70, 50, 60]
  std::vector<int> got;
  for (int i = 0; i < del.size(); i++) got.push_back(del[i].DayNumber());
  EXPECT_EQ(got, (std::vector<int>{70, 50, 60}));
  // Strictly before: of 70, 50 and 60 only 50 counts.
  EXPECT_EQ(del.count_before(Date(60)), 1);
}

// ---------------------------------------------------------------- searching

TEST(DateSetTest, SearchSkipsDeletedDatesAndStopsAtFinish) {
  const DaysRep rep(1, Date(0));
  DeletedDates del;
  for (int n = 10; n < 20; n++) del.append(Date(n));
  Date r;
  // The arguments are the day to search from, the result, the start, the finish and the deleted
  // list. Day 5 is raised to the start, 10; days 10 to 19 are deleted, so 20 is found. With finish
  // 19 nothing is left.
  ASSERT_TRUE(rep.Search(Date(5), r, Date(10), Date(30), del));
  EXPECT_EQ(r.DayNumber(), 20);
  EXPECT_FALSE(rep.Search(Date(5), r, Date(10), Date(19), del));
  // Unlike NextOccurrence, Search may return the very day it starts from.
  ASSERT_TRUE(rep.Search(Date(25), r, Date(10), Date(30), del));
  EXPECT_EQ(r.DayNumber(), 25);
}

}  // namespace
}  // namespace vost

namespace vost {
namespace {

// A counted end: the finish follows the count from the start; deleted dates
// use up their time; the count goes with SetFinish, a new rule, or when
// normalization leaves one date.
TEST(DateSetCountTest, CountedEnds) {
  // In the weekly rows three times from 4 January are the 4th, 11th and 18th. Deleting the 4th
  // moves the start to the 11th, so two times remain up to the same finish. A single time
  // normalizes to one date, losing count and bounds. From 30 December 2400 only two days fit, so
  // the finish stops at the last date while the count stays 5.
  struct Case {
    const char* what;
    int interval;
    int count;
    Date start;
    Date deleted;  // First() for none
    Date finish;   // expected
    int kept;      // expected count after normalization
  } cases[] = {
      {"weekly three times", 7, 3, D(4, 1, 2010), Date::First(), D(18, 1, 2010), 3},
      {"a deleted date counts", 7, 3, D(4, 1, 2010), D(11, 1, 2010), D(18, 1, 2010), 3},
      {"deleting the first keeps the finish, one time used up", 7, 3, D(4, 1, 2010),
       D(4, 1, 2010), D(18, 1, 2010), 2},
      {"one time is one date", 7, 1, D(4, 1, 2010), Date::First(), Date::Last(), 0},
      {"past the last date", 1, 5, D(30, 12, 2400), Date::First(), Date::Last(), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DateSet s;
    s.SetDayBasedRepeat(c.interval, c.start);
    s.SetStart(c.start);
    // The finish is counted from the start, and the deletion comes afterwards, so it uses up a
    // time without pushing the finish later.
    s.SetCount(c.count);
    if (c.deleted != Date::First()) s.DeleteOccurrence(c.deleted);
    s.Normalize();
    EXPECT_EQ(s.finish().DayNumber(), c.finish.DayNumber());
    EXPECT_EQ(s.count(), c.kept);
    DateSet copy(s);
    EXPECT_EQ(copy.count(), c.kept);
  }
}

TEST(DateSetCountTest, StartMovesTheFinishAndFinishDropsTheCount) {
  DateSet s;
  s.SetDayBasedRepeat(7, D(4, 1, 2010));
  s.SetStart(D(4, 1, 2010));
  s.SetCount(3);
  // The count stays 3 and the finish is worked out again: 11, 18 and 25 January.
  s.SetStart(D(11, 1, 2010));
  EXPECT_EQ(s.finish().DayNumber(), D(25, 1, 2010).DayNumber());
  EXPECT_EQ(s.count(), 3);
  s.SetFinish(D(1, 2, 2010));
  EXPECT_EQ(s.count(), 0);
  // Gives the set a count again, so that the check after the new rule shows the rule clearing it
  // and not the earlier SetFinish.
  s.SetCount(2);
  s.SetMonthBasedRepeat(1, D(4, 1, 2010));
  EXPECT_EQ(s.count(), 0);
  EXPECT_EQ(s.finish().DayNumber(), Date::Last().DayNumber());
}

TEST(DateSetCountTest, CountTextHoldsOnlyWhileTheFinishFits) {
  DateSet s;
  s.SetDayBasedRepeat(7, D(4, 1, 2010));
  s.SetStart(D(4, 1, 2010));
  s.SetCount(3);
  CharArray text;
  s.WriteCount(text);
  const std::string written(text.data(), text.size());
  // The text pairs the count with the finish it led to, which lets a reader tell whether the count
  // still applies.
  EXPECT_EQ(written, "3 18/1/2010");

  DateSet t;
  t.SetDayBasedRepeat(7, D(4, 1, 2010));
  t.SetStart(D(4, 1, 2010));
  t.SetFinish(D(18, 1, 2010));
  // Accepted because three weekly times from 4 January end on the 18th, the finish already set.
  EXPECT_TRUE(t.ReadCount(written));
  EXPECT_EQ(t.count(), 3);
  // Clears the count just read and makes four the only fitting number: 4, 11, 18 and 25 January.
  t.SetFinish(D(25, 1, 2010));
  // In turn: a finish that no longer matches, no finish at all, a zero count, trailing text, and a
  // count that is not a number. Each is refused and leaves the count at 0.
  for (const char* bad : {"3 18/1/2010", "3", "0 25/1/2010", "3 25/1/2010 x", "x 25/1/2010"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(t.ReadCount(bad));
    EXPECT_EQ(t.count(), 0);
  }
  // Blanks around the text are allowed, unlike other trailing characters.
  EXPECT_TRUE(t.ReadCount(" 4 25/1/2010 "));
}

}  // namespace
}  // namespace vost
