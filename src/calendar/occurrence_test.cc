#include "calendar/occurrence.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "calendar/item.h"

namespace vost {
namespace {

const Date kToday(15, Month(1), 2020);  // a Wednesday

enum class Kind { kPlain, kPendingTodo, kDoneTodo };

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
  n.set_done(kind == Kind::kDoneTodo);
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
