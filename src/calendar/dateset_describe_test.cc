// Type names and descriptions, to the letter.
#include <gtest/gtest.h>

#include <string>

#include "calendar/dateset.h"
#include "calendar/dateset_kinds.h"

namespace vost {
namespace {

// Checks type names and descriptions by exact string comparison, first on rule objects built
// directly, then through a DateSet whose setters choose the rule. Both Text overloads collect what
// Describe writes into a fresh buffer, so each expectation sees one description only. The DateSet
// test reuses one object, so its steps depend on their order.
Date D(int d, int m, int y) { return Date(d, Month(m), y); }

std::string Text(const DateSetRep& rep) {
  CharArray buffer;
  rep.Describe(buffer);
  // Taking the length from size() rather than from a terminator means a miscounted length would
  // also fail the comparison. The conditional keeps a null data() away from the string
  // constructor.
  return std::string(buffer.data() ? buffer.data() : "", buffer.size());
}

std::string Text(const DateSet& set) {
  CharArray buffer;
  set.Describe(buffer);
  return std::string(buffer.data() ? buffer.data() : "", buffer.size());
}

TEST(DescribeTest, TypeNames) {
  const char* const names[] = {"",
                               "Daily",
                               "Weekly",
                               "Every Two Weeks",
                               "Every Three Weeks",
                               "Every Four Weeks",
                               "Monthly",
                               "Every Two Months",
                               "Every Three Months",
                               "Every Four Months",
                               "Every Six Months",
                               "Annual",
                               "Complex"};
  // Runs through 12 on purpose: that is the first code past the name table, so it checks the upper
  // bound, and 13 and -1 below check values further out on either side.
  for (int i = 0; i <= 12; i++) EXPECT_STREQ(RepeatTypeName(i), names[i]);
  EXPECT_STREQ(RepeatTypeName(13), "Complex");
  EXPECT_STREQ(RepeatTypeName(-1), "Complex");
}

TEST(DescribeTest, SimpleKinds) {
  const Date mon = D(5, 1, 1998);  // a Monday
  const Date fri = D(9, 1, 1998);
  // The intervals cover both sides of each wording choice: 14, 21 and 28 read as weeks but 35 as
  // days, and 11, 12, 13, 111 and 112 keep "th" while 22, 101 and 123 do not.
  const struct { int interval; Date anchor; const char* text; } cases[] = {
      {1, mon, "Daily"},
      {7, mon, "Every Monday"},
      {14, fri, "Friday Every 2nd Week"},
      {21, fri, "Friday Every 3rd Week"},
      {28, fri, "Friday Every 4th Week"},
      {2, mon, "Every 2nd Day From Monday January 5, 1998"},
      {3, mon, "Every 3rd Day From Monday January 5, 1998"},
      {11, mon, "Every 11th Day From Monday January 5, 1998"},
      {12, mon, "Every 12th Day From Monday January 5, 1998"},
      {13, mon, "Every 13th Day From Monday January 5, 1998"},
      {22, mon, "Every 22nd Day From Monday January 5, 1998"},
      {35, mon, "Every 35th Day From Monday January 5, 1998"},
      {101, mon, "Every 101st Day From Monday January 5, 1998"},
      {111, mon, "Every 111th Day From Monday January 5, 1998"},
      {112, mon, "Every 112th Day From Monday January 5, 1998"},
      {123, mon, "Every 123rd Day From Monday January 5, 1998"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(DaysRep(c.interval, c.anchor)), c.text);
  EXPECT_EQ(Text(EmptyRep()), "Empty");
  EXPECT_EQ(Text(SingleRep(mon)), "Monday January 5, 1998");
  // The last date the calendar supports, which also exercises a four-digit year far from the other
  // cases.
  EXPECT_EQ(Text(SingleRep(Date::Last())), "Sunday December 31, 2400");
}

TEST(DescribeTest, MonthlyKinds) {
  using CM = ComplexMonthsRep;
  const Date a = D(3, 1, 2000);
  // Weekday indices start at Sunday = 1. The weekday matters only to the ByWeek cases; elsewhere
  // sun just fills the parameter.
  const WeekDay sun(1), mon(2), thu(5), fri(6);
  // The day comes from the count, not from the anchor: "11th of Every 24th Month" has an anchor on
  // the 3rd. The anchor's month shows only at interval 12, as in the February and June cases.
  const struct { CM rep; const char* text; } cases[] = {
      {CM(3, 1, a, CM::ByDay, sun, false), "3rd of Every Month"},
      {CM(23, 12, D(23, 2, 2000), CM::ByDay, sun, false), "23rd of Every February"},
      {CM(1, 1, a, CM::ByDay, sun, true), "Last of Every Month"},
      {CM(2, 1, a, CM::ByDay, sun, true), "2nd-Last of Every Month"},
      {CM(1, 1, a, CM::ByWorkDay, sun, false), "1st Working Day Every Month"},
      {CM(1, 1, a, CM::ByWorkDay, sun, true), "Last Working Day Every Month"},
      {CM(4, 1, a, CM::ByWorkDay, sun, true), "4th-Last Working Day Every Month"},
      {CM(3, 1, a, CM::ByWeek, thu, false), "3rd Thursday Every Month"},
      {CM(1, 1, a, CM::ByWeek, fri, true), "Last Friday Every Month"},
      {CM(2, 3, a, CM::ByWeek, fri, true), "2nd-Last Friday Every 3rd Month"},
      {CM(1, 2, a, CM::ByWeek, mon, false), "1st Monday Every 2nd Month"},
      {CM(11, 24, a, CM::ByDay, sun, false), "11th of Every 24th Month"},
      {CM(12, 12, D(1, 6, 2000), CM::ByWorkDay, sun, true), "12th-Last Working Day Every June"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.rep), c.text);
  // MonthsRep takes its count from the anchor's day of the month and inherits the description, so
  // 23 February with interval 12 gives "23rd of Every February".
  EXPECT_EQ(Text(MonthsRep(12, D(23, 2, 2000))), "23rd of Every February");
  EXPECT_EQ(Text(MonthsRep(1, D(31, 1, 2000))), "31st of Every Month");
  EXPECT_EQ(Text(MonthsRep(24, D(22, 1, 2000))), "22nd of Every 24th Month");
}

TEST(DescribeTest, SetKinds) {
  SmallIntSet mwf, all_months, none;
  for (int w : {2, 4, 6}) mwf.insert(w);
  for (int m = 1; m <= 12; m++) all_months.insert(m);
  EXPECT_EQ(Text(WeekDaysRep(mwf, all_months)), "Every Monday, Wednesday, Friday");
  // With no weekday to list, the leading word is left alone, without a trailing space.
  EXPECT_EQ(Text(WeekDaysRep(none, all_months)), "Every");
  SmallIntSet odd;
  // 0 and 9 lie outside the weekday range 1 to 7, so 3, Tuesday, is the one member that reaches
  // the text.
  odd.insert(0);
  odd.insert(3);
  odd.insert(9);
  EXPECT_EQ(Text(WeekDaysRep(odd, all_months)), "Every Tuesday");
  EXPECT_EQ(Text(MonthDaysRep(mwf, all_months)), "Complex Monthly Repetition");
}

TEST(DescribeTest, ThroughTheDateSet) {
  DateSet s;
  // A new set has the type "Complex" although its text is "Empty".
  EXPECT_STREQ(RepeatTypeName(s.GetType()), "Complex");
  EXPECT_EQ(Text(s), "Empty");
  s.SetDate(D(5, 1, 1998));
  EXPECT_STREQ(RepeatTypeName(s.GetType()), "");
  EXPECT_EQ(Text(s), "Monday January 5, 1998");

  SmallIntSet week, q1, all_months;
  for (int w = 1; w <= 7; w++) week.insert(w);
  for (int m = 1; m <= 3; m++) q1.insert(m);
  for (int m = 1; m <= 12; m++) all_months.insert(m);
  // All weekdays in all months come out as a daily rule; a weekday rule would have listed seven
  // names instead.
  s.SetWeekSet(week, all_months);
  EXPECT_STREQ(RepeatTypeName(s.GetType()), "Daily");
  EXPECT_EQ(Text(s), "Daily");
  // Limiting the months to January through March keeps the weekday rule. A run of months becomes a
  // daily rule only when the bounds lie within one year.
  s.SetWeekSet(week, q1);
  EXPECT_STREQ(RepeatTypeName(s.GetType()), "Complex");
  EXPECT_EQ(Text(s), "Every Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday");

  SmallIntSet fri;
  fri.insert(6);
  s.SetWeekSet(fri, q1);
  EXPECT_EQ(s.GetType(), 12);
  s.SetWeekSet(fri, all_months);
  // The type is what tells the two rules apart here: a seven-day rule and a weekday rule holding
  // just Friday both read "Every Friday".
  EXPECT_STREQ(RepeatTypeName(s.GetType()), "Weekly");
  EXPECT_EQ(Text(s), "Every Friday");

  // The last Friday of each month. The type follows from the interval alone, so this and the plain
  // day rule below are both "Monthly".
  s.SetMonthWeekDay(1, WeekDay(6), 1, D(1, 1, 1998), true);
  EXPECT_STREQ(RepeatTypeName(s.GetType()), "Monthly");
  s.SetMonthDay(5, 1, D(1, 1, 1998), false);
  EXPECT_STREQ(RepeatTypeName(s.GetType()), "Monthly");
  EXPECT_EQ(Text(s), "5th of Every Month");
}

}  // namespace
}  // namespace vost
