#include "calendar/occurrence.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "calendar/item.h"

namespace vost {
namespace {

const Date kToday(15, Month(1), 2020);  // a Wednesday

// kDoneToday: ticked done on kToday; kDoneBefore: ticked done the day before.
enum class Kind { kPlain, kPendingTodo, kDoneTodo, kDoneToday, kDoneBefore };

// A notice that occurs every `interval` days from the anchor `first`,
// starting there (interval 0: on `first` only).
void Make(Notice& n, Kind kind, Date first, int interval) {
  if (interval == 0) {
    n.dates().SetDate(first);
  } else {
    n.dates().SetDayBasedRepeat(interval, first);
    n.dates().SetStart(first);
  }
  n.set_todo(kind != Kind::kPlain);
  n.set_done(kind == Kind::kDoneTodo || kind == Kind::kDoneToday || kind == Kind::kDoneBefore);
  if (kind == Kind::kDoneToday) n.set_completed(kToday);
  if (kind == Kind::kDoneBefore) n.set_completed(kToday - 1);
}

// occurs_on, first, next from a day and range for plain items, done todos
// and pending todos whose dates lie before, on and after today.
TEST(OccurrenceTest, TodoRuleTable) {
  const struct {
    Kind kind;
    int first;     // days from today of the first date
    int interval;  // 0: a single date
    int ask;       // days from today asked about (occurs_on, next after)
    bool occurs;
    int first_shown;  // days from today
    bool has_next;
    int next;  // days from today
    int range_start;
  } kCases[] = {
      // A single date three days ago.
      {Kind::kPlain, -3, 0, -3, true, -3, false, 0, -3},
      {Kind::kDoneTodo, -3, 0, -3, true, -3, false, 0, -3},
      {Kind::kPendingTodo, -3, 0, -3, false, 0, true, 0, 0},
      {Kind::kPendingTodo, -3, 0, 0, true, 0, false, 0, 0},
      {Kind::kPendingTodo, -3, 0, -10, false, 0, true, 0, 0},
      // Today and a future date: the rule changes nothing.
      {Kind::kPendingTodo, 0, 0, 0, true, 0, false, 0, 0},
      {Kind::kPendingTodo, 0, 0, -1, false, 0, true, 0, 0},
      {Kind::kPendingTodo, 4, 0, 4, true, 4, false, 0, 4},
      {Kind::kPendingTodo, 4, 0, 1, false, 4, true, 4, 4},
      {Kind::kPendingTodo, 4, 0, -2, false, 4, true, 4, 4},
      // Weekly since two weeks ago: shows once today, then as it repeats.
      {Kind::kPlain, -14, 7, -7, true, -14, true, 0, -14},
      {Kind::kPendingTodo, -14, 7, -7, false, 0, true, 0, 0},
      {Kind::kPendingTodo, -14, 7, 0, true, 0, true, 7, 0},
      {Kind::kPendingTodo, -14, 7, 3, false, 0, true, 7, 0},
      {Kind::kDoneTodo, -14, 7, -7, true, -14, true, 0, -14},
      // Ticked done today: stays where it showed while open, today.
      {Kind::kDoneToday, -3, 0, 0, true, 0, false, 0, 0},
      {Kind::kDoneToday, -3, 0, -3, false, 0, true, 0, 0},
      {Kind::kDoneToday, -14, 7, 0, true, 0, true, 7, 0},
      {Kind::kDoneToday, 4, 0, 4, true, 4, false, 0, 4},
      {Kind::kDoneToday, 4, 0, 0, false, 4, true, 4, 4},
      // Ticked done on an earlier day: back on its own dates.
      {Kind::kDoneBefore, -3, 0, -3, true, -3, false, 0, -3},
      {Kind::kDoneBefore, -3, 0, 0, false, -3, false, 0, -3},
  };
  for (const auto& c : kCases) {
    Notice n;
    Make(n, c.kind, kToday + c.first, c.interval);
    const std::string where = "kind " + std::to_string(static_cast<int>(c.kind)) + " first " +
                              std::to_string(c.first) + " ask " + std::to_string(c.ask);
    EXPECT_EQ(occurs_on(n, kToday + c.ask, kToday), c.occurs) << where;
    Date d;
    ASSERT_TRUE(first_occurrence(n, d, kToday)) << where;
    EXPECT_EQ(d, kToday + c.first_shown) << where;
    EXPECT_EQ(next_occurrence(n, kToday + c.ask, d, kToday), c.has_next) << where;
    if (c.has_next) {
      EXPECT_EQ(d, kToday + c.next) << where;
    }
    Date start, finish;
    ASSERT_TRUE(occurrence_range(n, start, finish, kToday)) << where;
    EXPECT_EQ(start, kToday + c.range_start) << where;
  }
}

TEST(OccurrenceTest, PendingTodoRangeKeepsItsPastFinish) {
  Notice n;
  Make(n, Kind::kPendingTodo, kToday - 3, 0);
  Date start, finish;
  ASSERT_TRUE(occurrence_range(n, start, finish, kToday));
  EXPECT_EQ(start, kToday);
  EXPECT_EQ(finish, kToday - 3);
}

TEST(OccurrenceTest, DeleteOccurrence) {
  // A pending todo: a past day is left alone, today moves the start on.
  Notice n;
  Make(n, Kind::kPendingTodo, kToday - 14, 7);
  delete_occurrence(n, kToday - 7, kToday);
  EXPECT_TRUE(n.dates().Contains(kToday - 7));
  delete_occurrence(n, kToday, kToday);
  Date d;
  ASSERT_TRUE(first_occurrence(n, d, kToday));
  EXPECT_EQ(d, kToday + 7);
  EXPECT_FALSE(occurs_on(n, kToday, kToday));
  delete_occurrence(n, kToday + 7, kToday);
  ASSERT_TRUE(first_occurrence(n, d, kToday));
  EXPECT_EQ(d, kToday + 14);

  // A single overdue date: deleting today leaves nothing.
  Notice once;
  Make(once, Kind::kPendingTodo, kToday - 3, 0);
  delete_occurrence(once, kToday, kToday);
  EXPECT_FALSE(first_occurrence(once, d, kToday));

  // A plain item loses exactly the day asked.
  Notice plain;
  Make(plain, Kind::kPlain, kToday - 14, 7);
  delete_occurrence(plain, kToday - 7, kToday);
  EXPECT_FALSE(plain.dates().Contains(kToday - 7));
  EXPECT_TRUE(plain.dates().Contains(kToday - 14));
}

// The day turning over moves a pending todo with it.
TEST(OccurrenceTest, MidnightMovesAnOverdueTodo) {
  Notice n;
  Make(n, Kind::kPendingTodo, kToday - 1, 0);
  for (int day = 0; day < 3; day++) {
    Date d;
    ASSERT_TRUE(first_occurrence(n, d, kToday + day));
    EXPECT_EQ(d, kToday + day);
    EXPECT_TRUE(occurs_on(n, kToday + day, kToday + day));
    EXPECT_FALSE(occurs_on(n, kToday + day - 1, kToday + day));
  }
}

// A todo ticked done stays on today until the day changes, then shows on
// its own date as any done item.
TEST(OccurrenceTest, DoneTodoStaysUntilTheDayChanges) {
  Notice n;
  Make(n, Kind::kPendingTodo, kToday - 2, 0);
  n.set_done(true);
  n.set_completed(kToday);
  EXPECT_TRUE(done_today(n, kToday));
  EXPECT_TRUE(occurs_on(n, kToday, kToday));
  EXPECT_FALSE(occurs_on(n, kToday - 2, kToday));
  EXPECT_FALSE(done_today(n, kToday + 1));
  EXPECT_FALSE(occurs_on(n, kToday + 1, kToday + 1));
  EXPECT_TRUE(occurs_on(n, kToday - 2, kToday + 1));
  // Ticked open again, it forgets the day and is overdue once more.
  n.set_done(false);
  EXPECT_EQ(n.fetch_option(Item::kCompletedOption), nullptr);
  Date since;
  EXPECT_TRUE(overdue_since(n, since, kToday + 1));
  EXPECT_EQ(since, kToday - 2);
  // Clearing todo clears done and the day.
  n.set_done(true);
  n.set_completed(kToday);
  n.set_todo(false);
  EXPECT_FALSE(n.done());
  EXPECT_EQ(n.fetch_option(Item::kCompletedOption), nullptr);
}

TEST(OccurrenceTest, OverdueSince) {
  const struct {
    Kind kind;
    int first;
    int interval;
    bool overdue;
  } kCases[] = {
      {Kind::kPendingTodo, -3, 0, true},   {Kind::kPendingTodo, -14, 7, true},
      {Kind::kPendingTodo, 0, 0, false},   {Kind::kPendingTodo, 2, 0, false},
      {Kind::kDoneTodo, -3, 0, false},     {Kind::kDoneToday, -3, 0, false},
      {Kind::kPlain, -3, 0, false},
  };
  for (const auto& c : kCases) {
    Notice n;
    Make(n, c.kind, kToday + c.first, c.interval);
    Date since;
    EXPECT_EQ(overdue_since(n, since, kToday), c.overdue) << c.first;
    if (c.overdue) {
      EXPECT_EQ(since, kToday + c.first);
    }
  }
}

// Only "YYYY-MM-DD" of a real day counts as a day of completion.
TEST(OccurrenceTest, CompletedText) {
  const struct {
    const char* text;
    bool ok;
    int mday, month, year;
  } kCases[] = {
      {"2020-01-15", true, 15, 1, 2020}, {"1900-01-01", true, 1, 1, 1900},
      {"2400-12-31", true, 31, 12, 2400}, {"2024-02-29", true, 29, 2, 2024},
      {"2023-02-29", false, 0, 0, 0},    {"2020-13-01", false, 0, 0, 0},
      {"2020-00-10", false, 0, 0, 0},    {"1899-12-31", false, 0, 0, 0},
      {"2020-1-15", false, 0, 0, 0},     {"15/1/2020", false, 0, 0, 0},
      {"2020-01-1x", false, 0, 0, 0},    {"", false, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    Notice n;
    n.store_option(Item::kCompletedOption, c.text);
    Date d;
    EXPECT_EQ(n.completed_on(d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d, Date(c.mday, Month(c.month), c.year)) << c.text;
    }
  }
  Notice n;
  n.set_completed(Date(5, Month(3), 2021));
  EXPECT_EQ(*n.fetch_option(Item::kCompletedOption), "2021-03-05");
}

TEST(OccurrenceTest, OccurrenceFrom) {
  Notice n;
  Make(n, Kind::kPendingTodo, kToday - 3, 0);
  Date d;
  ASSERT_TRUE(occurrence_from(n, Date(INT32_MIN), d, kToday));
  EXPECT_EQ(d, kToday);
  ASSERT_TRUE(occurrence_from(n, kToday, d, kToday));
  EXPECT_EQ(d, kToday);
  EXPECT_FALSE(occurrence_from(n, kToday + 1, d, kToday));
}

}  // namespace
}  // namespace vost
