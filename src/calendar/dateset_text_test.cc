// The date-set text form in both directions, and the older date
// properties with their conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calendar/dateset.h"
#include "calendar/dateset_kinds.h"
#include "calendar/lexer.h"

namespace vost {
namespace {

// Pins the exact text that DateSet::Write produces, checks that DateSet::Read takes it back, and
// does the same for the older date properties once OldDateProperties has converted them. Sets are
// built through the setters or from text, written with Text and read with ReadText, while ReadOld
// feeds a list of properties to one collector and converts at the end. Write normalizes first, so
// the expected texts show the simplified rule and not the one that was set. A set that is read
// into twice keeps the bounds and deletions it already had.
Date D(int d, int m, int y) { return Date(d, Month(m), y); }

// The order of the list is lost and repeated members merge, so Set({3, 3, 1}) equals Set({1, 3}).
SmallIntSet Set(std::initializer_list<int> members) {
  SmallIntSet s;
  for (int i : members) s.insert(i);
  return s;
}

// An empty month set means no month at all, as the case "Mondays, no months" shows, so a rule for
// the whole year has to list 1 to 12.
SmallIntSet AllMonths() {
  SmallIntSet s;
  for (int i = 1; i <= 12; i++) s.insert(i);
  return s;
}

// Writing normalizes the set even though it is const. The null check is there because std::string
// must not be built from a null pointer, and the size is passed because the text is taken by
// length.
std::string Text(const DateSet& s) {
  CharArray text;
  s.Write(text);
  return std::string(text.data() ? text.data() : "", text.size());
}

// Success only means that the text was good up to "End". Whatever follows stays unread and is not
// reported, which is why a text such as "... End]" passes.
bool ReadText(DateSet& s, const std::string& text) {
  Lexer lexer(text.data(), static_cast<int>(text.size()));
  return s.Read(lexer);
}

// One row of the round trip: the set as the setters build it and the exact text it must give. The
// set is held by value, so each row owns its own.
struct WriteCase {
  const char* what;
  DateSet set;
  const char* text;
};

// Lets a set be filled inside the table's initializer. The parameter is a plain function pointer,
// so the lambdas passed in must not capture anything.
DateSet Make(void (*fill)(DateSet&)) {
  DateSet s;
  fill(s);
  return s;
}

TEST(DateSetTextTest, EveryKindWritesAndReadsBack) {
  const WriteCase cases[] = {
      {"empty", Make([](DateSet&) {}), "Empty End\n"},
      {"single", Make([](DateSet& s) { s.SetDate(D(5, 1, 1998)); }), "Single 5/1/1998 End\n"},
      {"weekly with finish", Make([](DateSet& s) {
         s.SetDayBasedRepeat(7, D(7, 3, 1994));
         s.SetFinish(D(30, 6, 1994));
       }),
       "Days 7/3/1994 7\nFinish 30/6/1994 End\n"},
      {"yearly", Make([](DateSet& s) { s.SetMonthBasedRepeat(12, D(28, 3, 1994)); }),
       "Months 28/3/1994 12 End\n"},
      {"last Friday", Make([](DateSet& s) {
         s.SetMonthWeekDay(1, WeekDay(6), 1, D(1, 1, 1998), true);
       }),
       "ComplexMonths 1 1 1/1/1998 Backward ByWeek 6 End\n"},
      {"3rd working day", Make([](DateSet& s) {
         // The setter takes the place before the interval, whereas the text has the interval
         // first: 3 and 2 here come out as "2 3".
         s.SetMonthWorkDay(3, 2, D(1, 1, 2000), false);
       }),
       "ComplexMonths 2 3 1/1/2000 Forward ByWorkDay End\n"},
      {"2nd-last day", Make([](DateSet& s) { s.SetMonthDay(2, 1, D(9, 1, 2000), true); }),
       "ComplexMonths 1 2 9/1/2000 Backward ByDay End\n"},
      {"MWF", Make([](DateSet& s) { s.SetWeekSet(Set({2, 4, 6}), AllMonths()); }),
       "WeekDays  2 4 6 Months  1 2 3 4 5 6 7 8 9 10 11 12 End\n"},
      {"1st and 15th", Make([](DateSet& s) { s.SetMonthSet(Set({1, 15}), Set({1, 2, 3, 7})); }),
       "MonthDays  1 15 Months  1 2 3 7 End\n"},
      {"bounds and deletions", Make([](DateSet& s) {
         s.SetDayBasedRepeat(1, D(1, 1, 2000));
         s.SetStart(D(3, 1, 2000));
         s.SetFinish(D(31, 12, 2000));
         // Deleted out of order and with one date repeated: the list is written as it is stored,
         // neither sorted nor merged, and reading must give the same three entries back.
         s.DeleteOccurrence(D(10, 1, 2000));
         s.DeleteOccurrence(D(5, 1, 2000));
         s.DeleteOccurrence(D(10, 1, 2000));
       }),
       "Days 1/1/2000 1\nStart 3/1/2000\nFinish 31/12/2000\nDeleted 10/1/2000\n"
       "Deleted 5/1/2000\nDeleted 10/1/2000 End\n"},
      {"set members 0 and 31", Make([](DateSet& s) { s.SetWeekSet(Set({0, 31, 2, 3}), AllMonths()); }),
       "WeekDays  0 2 3 31 Months  1 2 3 4 5 6 7 8 9 10 11 12 End\n"},
  };
  for (const WriteCase& c : cases) {
    const std::string text = Text(c.set);
    EXPECT_EQ(text, c.text) << c.what;
    DateSet back;
    ASSERT_TRUE(ReadText(back, text)) << c.what;
    // Has to stand before the next Text call, which normalizes `back`. Read itself only clears the
    // flag and leaves the work to the first call that needs it.
    EXPECT_FALSE(back.normalized());
    EXPECT_EQ(Text(back), text) << c.what;
    // Both sets have been written by now, so this compares two normalized rules. Before that, the
    // kinds could differ for sets that mean the same dates.
    EXPECT_EQ(back.rep().kind(), c.set.rep().kind()) << c.what;
    EXPECT_EQ(back.start(), c.set.start()) << c.what;
    EXPECT_EQ(back.finish(), c.set.finish()) << c.what;
    EXPECT_EQ(back.deleted(), c.set.deleted()) << c.what;
  }
}

TEST(DateSetTextTest, ReadGivesTheFieldsBack) {
  DateSet s;
  // The first word of the text picks the class that Read installs, and the static_cast below
  // relies on that choice.
  ASSERT_TRUE(ReadText(s, "ComplexMonths 1 1 1/1/1998 Backward ByWeek 6 End]"));
  const auto& rep = static_cast<const ComplexMonthsRep&>(s.rep());
  EXPECT_EQ(rep.mtype(), ComplexMonthsRep::ByWeek);
  EXPECT_EQ(rep.weekday(), WeekDay(6));
  EXPECT_TRUE(rep.backward());
  EXPECT_EQ(rep.interval(), 1);
  EXPECT_EQ(rep.count(), 1);
  EXPECT_EQ(rep.anchor_month(), Month(1));
  EXPECT_EQ(rep.anchor_year(), 1998);

  // This read replaces the rule object, so `rep` from above must not be used from here on. The
  // text of Months carries no place: Read takes it from the anchor's day, here 31, and fixes the
  // type to ByDay and the direction to forward.
  ASSERT_TRUE(ReadText(s, "Months 31/1/2001 3 End"));
  const auto& m = static_cast<const MonthsRep&>(s.rep());
  EXPECT_EQ(m.count(), 31);
  EXPECT_EQ(m.interval(), 3);
  EXPECT_EQ(m.mtype(), ComplexMonthsRep::ByDay);
  EXPECT_FALSE(m.backward());
}

// A date set is embedded in a larger text, so Read must stop right behind "End" and leave the
// closing bracket to its caller.
TEST(DateSetTextTest, LexerStandsAfterEnd) {
  const std::string text = "Single 5/1/1998 End]\n";
  Lexer lexer(text.data(), static_cast<int>(text.size()));
  DateSet s;
  ASSERT_TRUE(s.Read(lexer));
  char c;
  ASSERT_TRUE(lexer.peek(c));
  EXPECT_EQ(c, ']');
}

// Calls Read on the rule objects directly. The keyword naming the kind and the final "End" belong
// to DateSet::Read and are therefore absent from these texts.
TEST(DateSetTextTest, SetReading) {
  // The first set stops at the keyword's first letter, the second at "]".
  {
    const std::string text = " 1 3 5 Months 3 3 1]";
    Lexer lexer(text.data(), static_cast<int>(text.size()));
    // The braces matter: with round parentheses this line would declare a function and not an
    // object.
    WeekDaysRep rep{SmallIntSet(), SmallIntSet()};
    ASSERT_TRUE(rep.Read(lexer));
    EXPECT_EQ(rep.weekdays(), Set({1, 3, 5}));
    // The text gives "3 3 1"; the set merges the repeated 3 and keeps no order.
    EXPECT_EQ(rep.months(), Set({1, 3}));
    char c;
    ASSERT_TRUE(lexer.peek(c));
    EXPECT_EQ(c, ']');
  }
  {
    // 32 parses as a number but is above the highest member, 31. The failure ends the reading at
    // once, so "Months 1" is not looked at and the message stays the one about the member.
    const std::string text = " 7 32 Months 1";
    Lexer lexer(text.data(), static_cast<int>(text.size()));
    WeekDaysRep rep{SmallIntSet(), SmallIntSet()};
    EXPECT_FALSE(rep.Read(lexer));
    EXPECT_STREQ(Lexer::last_message(), "illegal smallintset member");
  }
  {
    // Both members parse, but a set is finished only by a byte that is no digit. Running into the
    // end instead makes the read fail.
    const std::string text = " 1 Months 1 2";  // the end of the data
    Lexer lexer(text.data(), static_cast<int>(text.size()));
    MonthDaysRep rep{SmallIntSet(), SmallIntSet()};
    EXPECT_FALSE(rep.Read(lexer));
  }
}

TEST(DateSetTextTest, AnyWhitespaceBetweenTokens) {
  DateSet s;
  ASSERT_TRUE(ReadText(s, "Single\n5/1/1998\r\n\tEnd"));
  EXPECT_EQ(Text(s), "Single 5/1/1998 End\n");
  // read_date skips no space behind a slash, so this tolerance comes from read_number. A blank in
  // front of a slash is refused, as "Single 5 /1/1998 End" shows among the unreadable texts.
  ASSERT_TRUE(ReadText(s, "  Days 5/ 1/ 1998\n7 End"));  // blanks after "/" are tolerated
  EXPECT_EQ(Text(s), "Days 5/1/1998 7 End\n");
}

// The texts fail at different depths: an unknown or wrongly cased first word, a date that does not
// exist or lies outside 1900 to 2400, a number out of its range, a missing or misplaced keyword,
// or a missing "End". "WeekDays 1 2 3 End", for instance, reads its first set up to the "E" and
// then finds "End" where "Months" is due.
TEST(DateSetTextTest, UnreadableTexts) {
  const char* const texts[] = {
      "Single 1/1/2000 Start 31/2/2003 End",
      "Single 1/1/1899 End",
      "Single 1/1/2401 End",
      "Single 1/13/2000 End",
      "Single 0/1/2000 End",
      "Single 5 /1/1998 End",  // a blank before "/"
      "Days 1/1/2000 0 End",
      "Months 1/1/2000 -1 End",
      "ComplexMonths 0 1 1/1/2000 Forward ByDay End",
      "ComplexMonths 1 1 1/1/2000 Forward ByWeek 8 End",
      "ComplexMonths 1 1 1/1/2000 Forward ByWeek 0 End",
      "ComplexMonths 1 1 1/1/2000 Sideways ByDay End",
      "ComplexMonths 1 1 1/1/2000 Forward ByNight End",
      "WeekDays 1 2 Month 1 End",
      "WeekDays 1 2 3 End",
      "empty End",
      "single 1/1/2000 End",
      "Empty END",
      "Empty",
      "Empty Start",
      "Empty Foo End",
      "Nothing End",
      "",
      "   ",
      "12 End",
      "Single 1/1/2000 Deleted End",
      "Weeks 4/1/2010 0 2 Days  3 End",
      "Weeks 4/1/2010 30001 2 Days  3 End",
      "Weeks 4/1/2010 2 8 Days  3 End",
      "Weeks 4/1/2010 2 0 Days  3 End",
      "Weeks 4/1/2010 2 2  3 End",
      "Weeks 4/1/2010 2 2 Days  3 40 End",
      "Weeks 4/1/2010 2 End",
      "MonthWeekDays 1/1/2010 0 End",
      "MonthWeekDays 1/1/2010 1 Day 8 Forward  1 Backward End",
      "MonthWeekDays 1/1/2010 1 Day 1 Backward  1 Forward End",
      "MonthWeekDays 1/1/2010 1 Day 1 Forward  1 End",
      "MonthWeekDays 1/1/2010 1 Day End",
  };
  for (const char* text : texts) {
    // A new set for each text, so that no result can depend on the texts before it.
    DateSet s;
    EXPECT_FALSE(ReadText(s, text)) << text;
  }
}

// A value that cannot be read leaves the set as it was.
TEST(DateSetTextTest, AFailedReadChangesNothing) {
  DateSet s;
  // 3 March 2003 plus 14 days is the 17th, so the deletion below hits a real occurrence of this
  // weekly rule.
  s.SetDayBasedRepeat(7, D(3, 3, 2003));
  s.SetStart(D(3, 3, 2003));
  s.DeleteOccurrence(D(17, 3, 2003));
  s.Normalize();
  const std::string before = Text(s);
  // The rule and the first deletion are good, and only 31 February stops the read. 10 March is
  // also an occurrence of the weekly rule, so if that deletion had leaked into the set, the checks
  // below would show it.
  EXPECT_FALSE(ReadText(s, "Single 1/1/2000 Deleted 10/3/2003 Deleted 31/2/2003 End"));
  // Fails inside the rule itself, on the interval 0.
  EXPECT_FALSE(ReadText(s, "Days 1/1/2000 0 End"));
  // Fails as late as possible, on an unknown word after a complete rule and both bounds.
  EXPECT_FALSE(ReadText(s, "MonthDays 1 2 Months 3 Start 1/1/2000 Finish 1/1/2001 Foo End"));
  EXPECT_EQ(s.deleted().size(), 1);
  EXPECT_EQ(Text(s), before);
}

// A successful read keeps the restrictions it is not given and adds to the
// deleted list.
TEST(DateSetTextTest, ReadKeepsOtherRestrictions) {
  DateSet s;
  s.SetDayBasedRepeat(1, D(1, 1, 2000));
  s.SetFinish(D(31, 1, 2000));
  s.DeleteOccurrence(D(20, 1, 2000));
  // The text has no Finish, so the old one stays. Its two deletions are appended behind the
  // existing one, and the repeated date is kept: 1 + 2 gives the 3 entries checked below.
  ASSERT_TRUE(ReadText(s, "Days 1/1/2000 2 Deleted 5/1/2000 Deleted 5/1/2000 End"));
  EXPECT_EQ(s.finish(), D(31, 1, 2000));
  ASSERT_EQ(s.deleted().size(), 3);
  EXPECT_EQ(s.deleted()[0], D(20, 1, 2000));
  EXPECT_EQ(s.deleted()[1], D(5, 1, 2000));
  EXPECT_EQ(s.deleted()[2], D(5, 1, 2000));
}

// ------------------------------------------------------ older properties

struct OldProperty {
  const char* name;
  // The value without its closing bracket, which ReadOld adds.
  const char* value;
};

// Reads the properties into a collector, as the item reader would, and
// converts them into `set`.
bool ReadOld(DateSet& set, std::initializer_list<OldProperty> properties) {
  // One collector takes the whole list, so a later property can override an earlier one and the
  // order of the list matters.
  OldDateProperties old;
  for (const OldProperty& p : properties) {
    EXPECT_TRUE(OldDateProperties::IsOldDateProperty(p.name)) << p.name;
    // The sets need a byte that is no digit behind them, otherwise reading runs into the end of
    // the data and fails.
    const std::string text = std::string(p.value) + "]";
    Lexer lexer(text.data(), static_cast<int>(text.size()));
    if (!old.ReadProperty(p.name, lexer)) return false;
    char c;
    EXPECT_TRUE(lexer.skip_space());
    // Only whitespace may be left before the bracket, which shows that the property used up its
    // whole value.
    EXPECT_TRUE(lexer.peek(c) && c == ']') << p.name << " [" << p.value;
  }
  EXPECT_TRUE(old.seen());
  // Conversion waits until the last property is in, since the days and the months arrive
  // separately. After a failed property it is not reached and `set` stays untouched.
  old.Convert(set);
  return true;
}

TEST(OldDatePropertiesTest, ConvertToTheDatesForm) {
  const struct {
    const char* what;
    // The list only refers to an array whose life is tied to this table. Copying a row out of it
    // copies the reference and not the properties.
    std::initializer_list<OldProperty> properties;
    // The text after normalizing. Day 25 with month 12 becomes a rule of 12 months from the first
    // Christmas within the bounds. A deletion runs on by days, so 31/2/1996 is 2 March, as that
    // February has 29 days; month 13 wraps to January of the same year. Day 36890 of January 1900
    // is 36889 days after the first, which is 31/12/2000.
    const char* text;
  } cases[] = {
      {"Christmas 1995-1999", {{"Mdays", " 25"}, {"Months", " 12"}, {"Years", "1995 1999"}},
       "Months 25/12/1995 12\nStart 1/1/1995\nFinish 31/12/1999 End\n"},
      {"Mondays, no months", {{"Wdays", " 2"}}, "Empty End\n"},
      {"Mondays", {{"Wdays", " 2"}, {"Months", " 1 2 3 4 5 6 7 8 9 10 11 12"}},
       "Days 1/1/1900 7 End\n"},
      {"the later set wins", {{"Wdays", " 2"}, {"Mdays", " 1 15"}, {"Months", " 1"},
                              {"Months", " 1 2 3 4 5 6 7 8 9 10 11 12"}},
       "MonthDays  1 15 Months  1 2 3 4 5 6 7 8 9 10 11 12 End\n"},
      {"EveryYear undoes Years", {{"Mdays", " 25"}, {"Months", " 12"}, {"Years", "1995 1999"},
                                  {"EveryYear", ""}},
       "Months 25/12/1900 12 End\n"},
      {"deleted", {{"Mdays", " 25"}, {"Months", " 12"}, {"Deleted", "25 12 1996"}},
       "Months 25/12/1900 12\nDeleted 25/12/1996 End\n"},
      {"deleted runs on", {{"Mdays", " 2"}, {"Months", " 3"}, {"Deleted", "31 2 1996"}},
       "Months 2/3/1900 12\nDeleted 2/3/1996 End\n"},
      {"deleted month wraps", {{"Mdays", " 2"}, {"Months", " 1"}, {"Deleted", "2 13 1996"}},
       "Months 2/1/1900 12\nDeleted 2/1/1996 End\n"},
      // No written date lies outside 1900..2400.
      {"years into 2500", {{"Mdays", " 25"}, {"Months", " 12"}, {"Years", "2000 2500"}},
       "Months 25/12/2000 12\nStart 1/1/2000 End\n"},
      {"years from 1800", {{"Mdays", " 25"}, {"Months", " 12"}, {"Years", "1800 1950"}},
       "Months 25/12/1900 12\nFinish 31/12/1950 End\n"},
      {"years before 1900", {{"Mdays", " 25"}, {"Months", " 12"}, {"Years", "1800 1850"}},
       "Empty End\n"},
      {"years after 2400", {{"Mdays", " 25"}, {"Months", " 12"}, {"Years", "2500 2600"}},
       "Empty End\n"},
      {"years backwards", {{"Mdays", " 25"}, {"Months", " 12"}, {"Years", "2000 1999"}},
       "Empty End\n"},
      {"huge years", {{"Mdays", " 25"}, {"Months", " 12"},
                      {"Years", "-2147483648 2147483647"}},
       "Months 25/12/1900 12 End\n"},
      {"deleted out of range", {{"Mdays", " 25"}, {"Months", " 12"}, {"Deleted", "25 12 2500"},
                                {"Deleted", "-5 1 1900"}, {"Deleted", "2147483647 1 2147483647"}},
       "Months 25/12/1900 12 End\n"},
      {"deleted day counts into range", {{"Mdays", " 25"}, {"Months", " 12"},
                                         {"Deleted", "36890 1 1900"}},
       "Months 25/12/1900 12\nDeleted 31/12/2000 End\n"},
  };
  for (const auto& c : cases) {
    DateSet s;
    ASSERT_TRUE(ReadOld(s, c.properties)) << c.what;
    const std::string text = Text(s);
    EXPECT_EQ(text, c.text) << c.what;
    DateSet back;
    // Whatever the older properties held, the converted text has to be one that the reader
    // accepts.
    EXPECT_TRUE(ReadText(back, text)) << c.what;
  }
}

TEST(OldDatePropertiesTest, ConversionReplacesTheDatesProperty) {
  DateSet s;
  s.SetDayBasedRepeat(1, D(1, 1, 2000));
  s.SetStart(D(5, 5, 2000));
  // The start and this deletion lie within the range that gets written, so if either survived the
  // conversion, it would appear in the text. Convert does not clear them itself; SetMonthSet does.
  s.DeleteOccurrence(D(6, 5, 2000));
  ASSERT_TRUE(ReadOld(s, {{"Mdays", " 25"}, {"Months", " 12"}}));
  EXPECT_EQ(Text(s), "Months 25/12/1900 12 End\n");
}

TEST(OldDatePropertiesTest, Messages) {
  // These values go to the lexer as they stand, so the bracket is part of them or left out on
  // purpose. In " 1 99]" the set reader first reports the illegal member, and the property's own
  // message then replaces that one.
  const struct { const char* name; const char* value; const char* message; } cases[] = {
      {"Wdays", " 1 99]", "error reading weekdays"},
      {"Wdays", " 1 2", "error reading weekdays"},
      {"Mdays", " 40]", "error reading monthdays"},
      {"Months", "", "error reading set of months"},
      {"Years", "1995]", "error reading range of years"},
      {"Years", "x 1995]", "error reading range of years"},
      {"Deleted", "1 2]", "error reading deletion date"},
      {"Deleted", "1 2 x]", "error reading deletion date"},
  };
  for (const auto& c : cases) {
    OldDateProperties old;
    Lexer lexer(c.value, static_cast<int>(std::strlen(c.value)));
    EXPECT_FALSE(old.ReadProperty(c.name, lexer)) << c.name << c.value;
    // last_message is static and not bound to one lexer, so it is checked right after the read
    // that failed.
    EXPECT_STREQ(Lexer::last_message(), c.message) << c.name << c.value;
    EXPECT_EQ(lexer.status(), Lexer::kFailed);
  }
  OldDateProperties old;
  EXPECT_FALSE(old.seen());
  EXPECT_FALSE(OldDateProperties::IsOldDateProperty("Dates"));
  EXPECT_FALSE(OldDateProperties::IsOldDateProperty("wdays"));
  DateSet s;
  // A rule that Convert would replace if it ran. With nothing seen it returns first, so items
  // without older properties keep their dates.
  s.SetDate(D(1, 1, 2000));
  old.Convert(s);  // nothing seen: nothing happens
  EXPECT_EQ(Text(s), "Single 1/1/2000 End\n");
}

// The writer leaves out dates that the reader refuses (script methods may set
// any day number until the queries issue makes them refuse such dates).
TEST(DateSetTextTest, WriterStaysInRange) {
  DateSet s;
  s.SetDayBasedRepeat(1, D(1, 1, 2000));
  // Ten days before 1 January 1900, which is day 0.
  s.SetStart(Date(-10));
  // The last accepted date, 31 December 2400, is day 182986, so this finish and the deletion of
  // day 250000 both lie beyond it and are left out.
  s.SetFinish(Date(300000));
  s.DeleteOccurrence(Date(250000));
  // An ordinary deletion next to the one out of range, to show that each date is judged on its
  // own.
  s.DeleteOccurrence(D(2, 1, 2000));
  EXPECT_EQ(Text(s), "Days 1/1/2000 1\nDeleted 2/1/2000 End\n");
}

}  // namespace
}  // namespace vost
