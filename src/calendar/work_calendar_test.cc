// Working-day rules under a work calendar: against a literal walk over the
// days of each month (every working week, with and without holidays), the
// closed forms of Monday to Friday against the same walk, descriptions,
// normalization that leaves holiday-dependent rules alone, copies that keep
// the work calendar, and the gathering of holidays from a calendar.
#include "calendar/work_calendar.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/dateset.h"
#include "calendar/dateset_kinds.h"
#include "calendar/item.h"

namespace vost {
namespace {

// The literal rule: the count-th (last) day of the month that is a working
// day of `weekdays` and no holiday, in every interval-th month from the
// anchor's, both ways.
bool Oracle(Date d, int count, int interval, Date anchor, bool backward, uint32_t weekdays,
            const std::set<int32_t>& holidays) {
  int mday, year, ay, amday;
  WeekDay wday, awday;
  Month month, amonth;
  d.BreakDown(mday, wday, month, year);
  anchor.BreakDown(amday, awday, amonth, ay);
  long k = (static_cast<long>(year) - ay) * 12 + (month.Index() - amonth.Index());
  if (k < 0) k = -k;
  if (k % interval != 0) return false;
  std::vector<int32_t> work;
  const int32_t first = d.DayNumber() - (mday - 1);
  for (int32_t n = first;; n++) {
    int md, y;
    WeekDay w;
    Month m;
    Date(n).BreakDown(md, w, m, y);
    if (m.Index() != month.Index()) break;
    if (((weekdays >> w.Index()) & 1) && holidays.count(n) == 0) work.push_back(n);
  }
  if (count < 1 || count > static_cast<int>(work.size())) return false;
  const int32_t pick = backward ? work[work.size() - static_cast<size_t>(count)]
                                : work[static_cast<size_t>(count - 1)];
  return pick == d.DayNumber();
}

std::shared_ptr<WorkCalendar> Work(uint32_t weekdays, bool skip, const std::set<int32_t>& holidays) {
  auto work = std::make_shared<WorkCalendar>(weekdays, skip);
  for (int32_t h : holidays) work->add_holiday(h);
  return work;
}

TEST(WorkCalendarTest, RulesAgreeWithADayWalkForEveryWorkingWeek) {
  std::mt19937 rng(20261222);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int32_t from = Date(1, Month(1), 2026).DayNumber();
  const int32_t to = Date(31, Month(12), 2031).DayNumber();
  for (int round = 0; round < 300; round++) {
    uint32_t weekdays = 0;
    while (weekdays == 0)
      for (int w = 1; w <= 7; w++)
        if (uniform(0, 99) < 65) weekdays |= 1u << w;
    if (round % 10 == 0) weekdays = WorkCalendar::kMondayToFriday;
    const bool skip = round % 3 != 0;
    std::set<int32_t> holidays;
    for (int i = uniform(0, 120); i > 0; i--) holidays.insert(uniform(from, to));
    const int count = uniform(1, round % 4 == 0 ? 25 : 6);
    const int interval = uniform(1, 4);
    const bool backward = uniform(0, 1) == 1;
    const Date anchor(uniform(from - 400, to));

    DateSet set;
    set.SetMonthWorkDay(count, interval, anchor, backward);
    set.SetWorkCalendar(Work(weekdays, skip, holidays));
    const std::set<int32_t> none;
    std::vector<int32_t> got, want;
    Date d;
    for (bool more = set.NextOccurrence(Date(from - 1), d); more && d.DayNumber() <= to;
         more = set.NextOccurrence(d, d))
      got.push_back(d.DayNumber());
    for (int32_t n = from; n <= to; n++) {
      const bool in = Oracle(Date(n), count, interval, anchor, backward, weekdays,
                             skip ? holidays : none);
      if (in) want.push_back(n);
      ASSERT_EQ(set.Contains(Date(n)), in) << "round " << round << " day " << n;
    }
    ASSERT_EQ(got, want) << "round " << round;
  }
}

TEST(WorkCalendarTest, MondayToFridayClosedFormsAgreeWithTheWalk) {
  // Without a work calendar the rules keep their closed forms; they must
  // pick the days the walk picks, in every month of 1900..2400.
  const std::set<int32_t> none;
  for (int count = 1; count <= 24; count++) {
    for (bool backward : {false, true}) {
      DateSet set;
      set.SetMonthWorkDay(count, 1, Date(1, Month(1), 1900), backward);
      for (int32_t n = 0; n <= Date::Last().DayNumber(); n += (count == 1 ? 1 : 7)) {
        ASSERT_EQ(set.Contains(Date(n)),
                  Oracle(Date(n), count, 1, Date(0), backward, WorkCalendar::kMondayToFriday, none))
            << count << (backward ? " last" : "") << " day " << n;
      }
    }
  }
}

TEST(WorkCalendarTest, DescriptionsSayWhenHolidaysAreSkipped) {
  struct Case {
    uint32_t weekdays;
    bool skip;
    const char* text;
  } cases[] = {
      {WorkCalendar::kMondayToFriday, true, "1st Working Day Every Month, skipping holidays"},
      {0x3E, true, "1st Working Day Every Month, skipping holidays"},  // Sunday to Thursday
      {0x3E, false, "1st Working Day Every Month"},
      {WorkCalendar::kMondayToFriday, false, "1st Working Day Every Month"},
  };
  for (const Case& c : cases) {
    DateSet set;
    set.SetMonthWorkDay(1, 1, Date(1, Month(1), 2027), false);
    set.SetWorkCalendar(Work(c.weekdays, c.skip, {}));
    CharArray text;
    set.Describe(text);
    EXPECT_EQ(std::string(text.data(), static_cast<size_t>(text.size())), c.text);
  }
}

TEST(WorkCalendarTest, HolidaysMoveOccurrencesAndCopiesKeepTheCalendar) {
  // New Year's Day 2027 is a Friday: the first working day is then Monday 4th.
  const Date jan1 = Date(1, Month(1), 2027);
  DateSet set;
  set.SetMonthWorkDay(1, 1, jan1, false);
  Date d;
  ASSERT_TRUE(set.NextOccurrence(jan1 - 1, d));
  EXPECT_EQ(d, jan1);
  set.SetWorkCalendar(Work(WorkCalendar::kMondayToFriday, true, {jan1.DayNumber()}));
  ASSERT_TRUE(set.NextOccurrence(jan1 - 1, d));
  EXPECT_EQ(d, jan1 + 3);
  const DateSet copy = set;
  ASSERT_TRUE(copy.NextOccurrence(jan1 - 1, d));
  EXPECT_EQ(d, jan1 + 3);
  // A new rule keeps the calendar; taking it away restores Monday to Friday.
  set.SetMonthWorkDay(1, 1, jan1, false);
  ASSERT_TRUE(set.NextOccurrence(jan1 - 1, d));
  EXPECT_EQ(d, jan1 + 3);
  set.SetWorkCalendar(nullptr);
  ASSERT_TRUE(set.NextOccurrence(jan1 - 1, d));
  EXPECT_EQ(d, jan1);
}

TEST(WorkCalendarTest, NormalizationLeavesHolidayDependentRulesAsTheyStand) {
  // One occurrence within the bounds would make a single date of the rule,
  // fixing the day the holidays give it today.
  const Date jan1 = Date(1, Month(1), 2027);
  DateSet set;
  set.SetMonthWorkDay(1, 1, jan1, false);
  set.SetStart(jan1);
  set.SetFinish(jan1 + 20);
  set.SetWorkCalendar(Work(WorkCalendar::kMondayToFriday, true, {jan1.DayNumber()}));
  set.Normalize();
  EXPECT_EQ(set.rep().kind(), DateSetRep::Kind::kComplexMonths);
  set.SetWorkCalendar(Work(WorkCalendar::kMondayToFriday, true, {}));
  Date d;
  ASSERT_TRUE(set.FirstOccurrence(d));
  EXPECT_EQ(d, jan1);
}

TEST(WorkCalendarTest, WorkWeekOptionValues) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t bits;
  } cases[] = {
      {"2 3 4 5 6", true, WorkCalendar::kMondayToFriday},
      {"1 2 3 4 5", true, 0x3E},
      {" 7 ", true, 0x80},
      {"", false, 0},
      {"0 1", false, 0},
      {"8", false, 0},
      {"2,3", false, 0},
      {"23", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t bits = 0;
    EXPECT_EQ(WorkCalendar::ParseWorkWeek(c.text, &bits), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bits, c.bits) << c.text;
    }
  }
}

TEST(WorkCalendarTest, HolidaysAreTheHolidayNoticesThatCount) {
  Calendar main, shared;
  auto notice = [](const char* hilite, Date d) {
    auto n = std::make_unique<Notice>();
    n->set_hilite(hilite);
    n->dates().SetDate(d);
    return n;
  };
  const Date day = Date(1, Month(5), 2027);
  main.add_item(notice("holiday", day));
  main.add_item(notice("always", day + 1));
  auto appt = std::make_unique<Appointment>();
  appt->set_hilite("holiday");
  appt->dates().SetDate(day + 2);
  main.add_item(std::move(appt));
  shared.add_item(notice("holiday", day + 3));
  auto hidden = notice("holiday", day + 4);
  const Item* hidden_item = hidden.get();
  shared.add_item(std::move(hidden));
  auto yearly = notice("holiday", day + 5);
  yearly->dates().SetMonthDay(6, 12, day + 5, false);
  main.add_item(std::move(yearly));

  const std::string week = "2 3 4 5 6", yes = "1", no = "0";
  auto counts = [&](const Item& item) { return &item != hidden_item; };
  auto work = MakeWorkCalendar(&week, &yes, {&main, &shared}, counts);
  ASSERT_NE(work, nullptr);
  EXPECT_TRUE(work->is_holiday(day.DayNumber()));
  EXPECT_FALSE(work->is_holiday(day.DayNumber() + 1));  // not a holiday notice
  EXPECT_FALSE(work->is_holiday(day.DayNumber() + 2));  // an appointment
  EXPECT_TRUE(work->is_holiday(day.DayNumber() + 3));   // an included calendar's
  EXPECT_FALSE(work->is_holiday(day.DayNumber() + 4));  // hidden
  EXPECT_TRUE(work->is_holiday(day.DayNumber() + 5));
  EXPECT_TRUE(work->is_holiday(Date(6, Month(5), 2400).DayNumber()));  // every year
  // The defaults ask for nothing, and so does an unreadable week.
  EXPECT_EQ(MakeWorkCalendar(nullptr, nullptr, {&main}, counts), nullptr);
  EXPECT_EQ(MakeWorkCalendar(&week, &no, {&main}, counts), nullptr);
  const std::string bad = "Monday";
  EXPECT_EQ(MakeWorkCalendar(&bad, nullptr, {&main}, counts), nullptr);
  // Another week without holidays: no holidays gathered.
  const std::string sunday_first = "1 2 3 4 5";
  auto other = MakeWorkCalendar(&sunday_first, &no, {&main}, counts);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->holiday_count(), 0);
  EXPECT_EQ(other->weekdays(), 0x3Eu);
}

}  // namespace
}  // namespace vost
