/*
 * Tests the text reader in layers: first the tokens, rendered as strings so that a whole token
 * stream can be compared at once, then the scans for dates, times of day and time ranges. Each
 * scan case gives the expected value together with the text left before and after the match, which
 * checks both lengths of the TextMatch. The last tests cover what tables of short texts cannot:
 * running time on long repetitive input, and agreement between FindDate, which reads a run of
 * weekday names once, and ParseDate, which reads it anew at each position. Dates are relative to a
 * fixed today, so the results do not depend on the clock.
 */
#include "time/parse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vost {
namespace {

// Today in the tests, unless a case says otherwise: Tuesday 15 June 2010.
const Date kToday(15, Month(6), 2010);

// Takes the parts in year, month, day order and hands them to Date, which wants the day first.
// Nothing is validated: a month of 13 wraps to January and a day past the month's end runs on, so
// expected values must be real dates.
Date ymd(int y, int m, int d) { return Date(d, Month(m), y); }

// "type=value/width" for each token, blank separated; the value is left out
// for the types that have none.
std::string describe(const TokenArray& tokens) {
  // Indexed by the token type, so the names must stay in the order of the TokenType values; a new
  // type needs its name at the same position.
  static const char* const kNames[] = {
      "num",   "month", "wday", "today", "tomorrow", "yesterday", "ampm", "midnight",
      "noon",  "zone",  "slash", "colon", "dash",     "other",     "end"};
  std::string out;
  for (int i = 0; i < tokens.size(); i++) {
    const Token& t = tokens[i];
    if (!out.empty()) out += ' ';
    out += kNames[t.type];
    if (t.type == kNumberToken || t.type == kMonthToken ||
        t.type == kWeekDayToken || t.type == kAmPmToken)
      out += "=" + std::to_string(t.value);
    // The width includes the separators after the token, so "Sept " shows as 9/5: four letters and
    // a blank.
    out += "/" + std::to_string(t.width);
  }
  return out;
}

std::string tokens_of(const char* text) {
  TokenArray tokens;
  Tokenize(text, tokens);
  return describe(tokens);
}

// A word that abbreviates no keyword gives up only its first letter, and reading resumes at the
// next one. That is why "into" yields two single characters and then "to" as a dash, and why
// "tod", shorter than the five letters "today" needs, falls apart into three tokens.
TEST(TokenizeTest, Keywords) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"Sept SEP sep", "month=9/5 month=9/4 month=9/3 end/0"},
      {"tomor today YESTERDAY", "tomorrow/6 today/6 yesterday/9 end/0"},
      {"Wed thu Saturday", "wday=4/4 wday=5/4 wday=7/8 end/0"},
      {"may mar march", "month=5/4 month=3/4 month=3/5 end/0"},
      // Too short or too long for a keyword: split into characters.
      {"tod", "other/1 other/1 other/1 end/0"},
      {"mo a", "other/1 other/2 other/1 end/0"},
      {"Tuesdays", "other/1 other/1 other/1 other/1 other/1 other/1 other/1 other/1 end/0"},
      // A keyword may start inside a word that is none.
      {"xjan 5", "other/1 month=1/4 num=5/1 end/0"},
      {"into", "other/1 other/1 dash/2 end/0"},
      {"a.m. am. am p.m. pm. pm", "ampm=0/5 ampm=0/4 ampm=0/3 ampm=1/5 ampm=1/4 ampm=1/2 end/0"},
      {"AM PM", "ampm=0/3 ampm=1/2 end/0"},
      // The dots of "p.m" make no keyword, so they are separators.
      {"p.m", "other/2 other/1 end/0"},
      // The dotted word is no keyword but the plain word is; the dot is then a separator.
      {"Jan. noon.", "month=1/5 noon/5 end/0"},
      {"midnight noon to", "midnight/9 noon/5 dash/2 end/0"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

// Numbers stop at 2^31 - 1 but keep the width of all their digits. A sign needs three digits to
// form a zone, so "-123" is one while "-12" is a dash and a number. A dash token takes at most
// three dashes, which splits "---- " into widths 3 and 2. "ESTX" is no zone, but after its E is
// given up the remaining "STX" is.
TEST(TokenizeTest, NumbersZonesDashesAndCharacters) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"12/25:3", "num=12/2 slash/1 num=25/2 colon/1 num=3/1 end/0"},
      {"2147483647 2147483648", "num=2147483647/11 num=2147483647/10 end/0"},
      {"000000000000000000007", "num=7/21 end/0"},
      {"99999999999999999999x", "num=2147483647/20 other/1 end/0"},
      {"EST ESTX", "zone/4 other/1 zone/3 end/0"},
      {"Est", "other/1 other/1 other/1 end/0"},
      {"+0500 -123 +12", "zone/6 zone/5 other/1 num=12/2 end/0"},
      {"-12", "dash/1 num=12/2 end/0"},
      {"3-4 3--4 ---- -", "num=3/1 dash/1 num=4/2 num=3/1 dash/2 num=4/2 dash/3 dash/2 dash/1 end/0"},
      // Separators at the very start are a token of their own.
      {" ,x", "other/2 other/1 end/0"},
      {".5", "other/1 num=5/1 end/0"},
      {"a\t\n\v\f\r,.b", "other/8 other/1 end/0"},
      // Bytes outside ASCII are single other tokens, never letters or blanks.
      {"\xc3\xa9t\xc3\xa9", "other/1 other/1 other/1 other/1 other/1 end/0"},
      {"\xa0" "5", "other/1 num=5/1 end/0"},
      {"", "end/0"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

TEST(TokenizeTest, TokensCoverTheTextInOrder) {
  const char text[] = "  Meeting, 3--4pm. Room +0100 \xff\xfe 12/25/2003 ";
  TokenArray tokens;
  Tokenize(text, tokens);
  const char* p = text;
  // Each token must start exactly where the widths so far end, so a gap, an overlap or a lost
  // separator shows at the first token affected.
  for (int i = 0; i < tokens.size(); i++) {
    EXPECT_EQ(tokens[i].start, p) << i;
    p += tokens[i].width;
  }
  // sizeof counts the terminating NUL, hence the - 1: the widths must add up to the text's length.
  EXPECT_EQ(p, text + sizeof text - 1);
  EXPECT_EQ(tokens.last().type, kEndToken);
  EXPECT_EQ(tokens.last().width, 0);

  // A second run replaces the tokens of the first.
  Tokenize("5", tokens);
  EXPECT_EQ(describe(tokens), "num=5/1 end/0");
}

// One scan case: the text, whether something is found, and then the text
// before and after the match.
struct DateCase {
  const char* text;
  // Also tells expect_date whether a match is expected at all; for kNone, pre and post are not
  // looked at.
  Date date;  // Date::First() - 1 when nothing is found
  const char* pre;
  const char* post;
};
// Day -1. A date spelled out in numbers cannot produce it, as years before 1900 are refused, but a
// relative word could if today were within a day of it, so cases must not use such a today.
const Date kNone = Date::First() - 1;

void expect_date(const DateCase& c, Date today) {
  Date d;
  TextMatch m{-1, -1};
  const bool found = FindDate(c.text, today, d, m);
  // A failed ASSERT returns from this helper only, so the caller's loop still goes on to the
  // remaining cases.
  ASSERT_EQ(found, c.date != kNone) << c.text;
  if (!found) return;
  EXPECT_EQ(d.DayNumber(), c.date.DayNumber()) << c.text;
  const std::string text = c.text;
  EXPECT_EQ(text.substr(0, m.pre_length), c.pre) << c.text;
  // The match includes the separators behind it, so post starts at the next token: "sharp",
  // without a leading blank.
  EXPECT_EQ(text.substr(m.pre_length + m.match_length), c.post) << c.text;
}

// A refused form does not end the scan. "Tuesday Jan 5 2004" fails at the weekday, as that day is
// a Monday, and succeeds one token later, leaving "Tuesday " in pre. "1/2/150" fails twice: 150 is
// not below 100 and so is taken as the full year, and then "2/150" has no such day.
TEST(FindDateTest, Examples) {
  const DateCase cases[] = {
      {"before today after", kToday, "before ", "after"},
      {"tomorrow", kToday + 1, "", ""},
      {"yesterday's", kToday - 1, "", "'s"},
      {"12/25/2003", ymd(2003, 12, 25), "", ""},
      {"25/12/2003", ymd(2003, 12, 25), "", ""},
      {"1/2/03", ymd(2003, 1, 2), "", ""},
      {"7/4", ymd(2010, 7, 4), "", ""},
      {"13/13", kNone, "", ""},
      {"1/2/150", kNone, "", ""},
      {"Jan 5", ymd(2010, 1, 5), "", ""},
      {"5 Jan", ymd(2010, 1, 5), "", ""},
      {"Jan. 5, 2004", ymd(2004, 1, 5), "", ""},
      {"Jan 5 10:30 2004", ymd(2004, 1, 5), "", ""},
      {"Dentist Jan 5 10:30 sharp", ymd(2010, 1, 5), "Dentist ", "sharp"},
      {"5 January 3pm 04 call", ymd(2004, 1, 5), "", "call"},
      {"Feb 30", kNone, "", ""},
      {"Feb 29 2004", ymd(2004, 2, 29), "", ""},
      {"Feb 29 2100", kNone, "", ""},
      {"Monday Jan 5 2004", ymd(2004, 1, 5), "", ""},
      {"Tuesday Jan 5 2004", ymd(2004, 1, 5), "Tuesday ", ""},
      {"Monday", kNone, "", ""},
      {"Monday Monday Jan 5 2004!", ymd(2004, 1, 5), "", "!"},
      {"Monday Tuesday Monday Jan 5 2004", ymd(2004, 1, 5), "Monday Tuesday ", ""},
      {"Tue today", kToday, "", ""},
      {"Mon today", kToday, "Mon ", ""},
      // The years must lie from 1900 to 2400.
      {"Jan 5 1899", kNone, "", ""},
      {"Dec 31 2400", Date::Last(), "", ""},
      {"1/1/1900", Date::First(), "", ""},
      // A failing form lets the scan go on at the next token.
      {"13/13 or 3/4", ymd(2010, 3, 4), "13/13 or ", ""},
      {"Jan 99999999999 Feb 2", ymd(2010, 2, 2), "Jan 99999999999 ", ""},
      {"at the very end: June 1", ymd(2010, 6, 1), "at the very end: ", ""},
      {"June 1 at the very start", ymd(2010, 6, 1), "", "at the very start"},
      {"nothing here", kNone, "", ""},
      {"", kNone, "", ""},
  };
  for (const DateCase& c : cases) expect_date(c, kToday);
}

TEST(FindDateTest, YearsAreTakenFromToday) {
  const Date in_1995 = ymd(1995, 3, 1);
  const DateCase in_1995_cases[] = {
      {"1/2/03", ymd(1903, 1, 2), "", ""},
      {"Jan 5", ymd(1995, 1, 5), "", ""},
      {"Jan 5 99", ymd(1999, 1, 5), "", ""},
  };
  // Two-digit years take the century of today, not the nearest one: in 1995, 03 means 1903 and 99
  // means 1999.
  for (const DateCase& c : in_1995_cases) expect_date(c, in_1995);
  // In the last century of the range a two-digit year may fall past its end.
  const DateCase in_2400_cases[] = {
      {"1/2/03", ymd(2400, 2, 3), "1/", ""},
      {"1/2/00", ymd(2400, 1, 2), "", ""},
  };
  // 03 would mean 2403, past the last year, so "1/2/03" is refused at its first token. The scan
  // then reads "2/03" as month and day in today's year, which gives 3 February 2400 with "1/"
  // before it.
  for (const DateCase& c : in_2400_cases) expect_date(c, ymd(2400, 6, 1));
}

struct TimeCase {
  const char* text;
  // -1 is free as a marker because a time of day is never negative.
  int seconds;  // -1 when nothing is found
  const char* pre;
  const char* post;
};

// The bounds are checked separately, so 60 passes for both minutes and seconds: 23:60:60 is (23 *
// 60 + 60) * 60 + 60 = 86460, beyond a day's 86400. In "13:00pm" the hour is refused with pm, and
// the scan then finds "00pm", hour 0 plus 12. A zone is read past after a time with a colon but
// stays in the text after "3pm".
TEST(FindTimeOfDayTest, Examples) {
  const TimeCase cases[] = {
      {"3am", 10800, "", ""},
      {"X 3am Y", 10800, "X ", "Y"},
      {"3pm", 54000, "", ""},
      {"12am", 0, "", ""},
      {"12pm", 43200, "", ""},
      {"noon", 43200, "", ""},
      {"midnight", 0, "", ""},
      {"12:30am", 1800, "", ""},
      {"10:30", 37800, "", ""},
      {"13pm", -1, "", ""},
      {"24:00", -1, "", ""},
      {"23:60", 86400, "", ""},
      {"23:60:60", 86460, "", ""},
      {"10:61", -1, "", ""},
      {"10:00:30 EST", 36030, "", ""},
      {"10:00:30 EST later", 36030, "", "later"},
      {"10:00 pm +0100 later", 79200, "", "later"},
      {"3pm EST", 54000, "", "EST"},
      {"3 pm", 54000, "", ""},
      {"3 p.m.", 54000, "", ""},
      {"3 p.m", -1, "", ""},
      // The scan goes on after a failed form, here into the minutes.
      {"13:00pm", 43200, "13:", ""},
      {"12:00pm", 43200, "", ""},
      {"call at 9:05, please", 32700, "call at ", "please"},
      {"no time 99999999999:00 then 7:15", 26100, "no time 99999999999:00 then ", ""},
      {"", -1, "", ""},
  };
  for (const TimeCase& c : cases) {
    int seconds = -1;
    TextMatch m{-1, -1};
    const bool found = FindTimeOfDay(c.text, seconds, m);
    // Here the ASSERT sits in the test body itself, so a wrong found result ends the whole test;
    // the checks below use EXPECT and let the loop go on.
    ASSERT_EQ(found, c.seconds >= 0) << c.text;
    if (!found) continue;
    EXPECT_EQ(seconds, c.seconds) << c.text;
    const std::string text = c.text;
    EXPECT_EQ(text.substr(0, m.pre_length), c.pre) << c.text;
    EXPECT_EQ(text.substr(m.pre_length + m.match_length), c.post) << c.text;
  }
}

// Only an hour below 12 without am/pm is left open: 11:00 may still be moved past noon by a range,
// 12:00 may not. The used counts are in tokens, so "10:00:30 EST" takes six, the zone included,
// while "3am EST" takes two.
TEST(ParseTimeOfDayTest, Definiteness) {
  struct Case {
    const char* text;
    bool definite;
    int used;
  } cases[] = {
      {"11:00", false, 3}, {"12:00", true, 3},  {"17:00", true, 3},
      {"1:00pm", true, 4}, {"3am EST", true, 2}, {"10:00:30 EST", false, 6},
      {"noon", true, 1},   {"midnight", true, 1},
  };
  for (const Case& c : cases) {
    TokenArray tokens;
    Tokenize(c.text, tokens);
    int seconds, used;
    bool definite;
    ASSERT_TRUE(ParseTimeOfDay(tokens, 0, seconds, definite, used)) << c.text;
    EXPECT_EQ(definite, c.definite) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

struct RangeCase {
  const char* text;
  // A found range starts at 0 or later, so -1 can stand for no match; finish is then not checked.
  int start;  // -1 when nothing is found
  int finish;
  const char* pre;
  const char* post;
};

// In the short form the start moves past noon only if the range would otherwise exceed 12 hours:
// "3-4pm" is 10800 to 57600, a gap of 46800, so the start becomes 54000, while "5-4:00pm" has a
// gap of 39600 and keeps 5:00. With colons, "9:00-17:00" stays because 9:00 plus half a day lies
// after 17:00. "11-1" fails since a bare number is no time of day for the end.
TEST(FindTimeRangeTest, Examples) {
  const RangeCase cases[] = {
      {"Meeting 3-4am in Room 419", 10800, 14400, "Meeting ", "in Room 419"},
      {"Meeting 3-4pm tomorrow", 54000, 57600, "Meeting ", "tomorrow"},
      {"3 to 4pm", 54000, 57600, "", ""},
      {"11-1pm", 39600, 46800, "", ""},
      {"12-1pm", 43200, 46800, "", ""},
      {"2:00-1:00", 7200, 46800, "", ""},
      {"11:00-1:00", 39600, 46800, "", ""},
      {"10am-2:00", 36000, 50400, "", ""},
      {"1:00-3:00pm", 46800, 54000, "", ""},
      {"9:00-17:00", 32400, 61200, "", ""},
      {"9:00 to 5pm, lunch", 32400, 61200, "", "lunch"},
      {"noon to 1:30", -1, -1, "", ""},
      {"3--4pm", 54000, 57600, "", ""},
      {"3---4pm", 54000, 57600, "", ""},
      {"3----4pm", -1, -1, "", ""},
      {"11-1", -1, -1, "", ""},
      {"13-2pm", -1, -1, "", ""},
      {"0-2pm", -1, -1, "", ""},
      {"3pm-1pm", -1, -1, "", ""},
      {"5-4:00pm", 18000, 57600, "", ""},
      {"3-4am EST", 10800, 14400, "", "EST"},
      {"10:00 EST - 11:00 EST", 36000, 39600, "", ""},
      {"then 9-5", -1, -1, "", ""},
      {"", -1, -1, "", ""},
  };
  for (const RangeCase& c : cases) {
    int start = -1, finish = -1;
    TextMatch m{-1, -1};
    const bool found = FindTimeRange(c.text, start, finish, m);
    ASSERT_EQ(found, c.start >= 0) << c.text;
    if (!found) continue;
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(finish, c.finish) << c.text;
    const std::string text = c.text;
    EXPECT_EQ(text.substr(0, m.pre_length), c.pre) << c.text;
    EXPECT_EQ(text.substr(m.pre_length + m.match_length), c.post) << c.text;
  }
}

// Inputs that would make a scan quadratic if it read a word, a digit run or
// a run of weekday names again at every token: each of them is 256 KB,
// and the scans must stay well below a second even under the sanitizers.
TEST(ScanTest, LongRunsTakeLinearTime) {
  const int kSize = 1 << 18;
  // Repeats whole units until the size is reached, so a text may run over kSize by less than one
  // unit.
  auto repeat = [&](const std::string& unit) {
    std::string s;
    while (s.size() < static_cast<size_t>(kSize)) s += unit;
    return s;
  };
  // Each text aims at one kind of repeated reading: a long word, a digit run, separators, dashes,
  // a zone's digits, weekday runs, or forms that start well and then fail. None may contain a
  // match, since a scan that stops early would measure nothing: 25 is no hour, 13/13 no date, and
  // "12-" is never followed by a full time.
  const std::string texts[] = {
      std::string(kSize, 'x'),       std::string(kSize, '7'),
      std::string(kSize, ' '),       "x" + std::string(kSize, ','),
      std::string(kSize, '-'),       "+" + std::string(kSize, '0'),
      std::string(kSize, '\xe9'),    repeat("Mon "),
      repeat("Monday Tuesday "),     repeat("Jan "),
      repeat("13/"),                 repeat("25:"),
      repeat("12-"),                 repeat("a.m."),
  };
  for (const std::string& text : texts) {
    const auto begin = std::chrono::steady_clock::now();
    Date d;
    int a, b;
    TextMatch m;
    EXPECT_FALSE(FindDate(text.c_str(), kToday, d, m)) << text.substr(0, 20);
    EXPECT_FALSE(FindTimeOfDay(text.c_str(), a, m)) << text.substr(0, 20);
    EXPECT_FALSE(FindTimeRange(text.c_str(), a, b, m)) << text.substr(0, 20);
    const double seconds = std::chrono::duration<double>(
        std::chrono::steady_clock::now() - begin).count();
    // One limit covers all three scans. It is loose enough for slow machines, yet reading the rest
    // of the text again at each of 2^18 characters would take about 3.4e10 steps. Only the first
    // 20 characters are printed on failure.
    EXPECT_LT(seconds, 5.0) << text.substr(0, 20);
  }
}

TEST(ScanTest, WeekdayRunEndsInADate) {
  // A long run of weekday names before a date: only its tail of matching
  // names belongs to the match.
  std::string text;
  // The names alternate and the loop ends on "Tue ", so the last mismatch with Monday, 5 January
  // 2004, lies directly before the two names added below.
  for (int i = 0; i < 10000; i++) text += i % 2 ? "Tue " : "Mon ";
  text += "Mon Mon Jan 5 2004";
  Date d;
  TextMatch m;
  ASSERT_TRUE(FindDate(text.c_str(), kToday, d, m));
  EXPECT_EQ(d, ymd(2004, 1, 5));
  // 10000 names of four characters each, blank included, stay outside the match.
  EXPECT_EQ(m.pre_length, 40000);
  EXPECT_EQ(text.substr(m.pre_length, m.match_length), "Mon Mon Jan 5 2004");
}

// Guards the shortcut in FindDate: its answer must be that of trying ParseDate at each token in
// turn. If the rules for weekday names change in one of them, the other must follow.
TEST(ScanTest, ScanAgreesWithTheParserAtEveryPosition) {
  // The texts cover a mismatch at the head and in the middle of a run, a run with no date behind
  // it, and two separate runs where the first leads to an impossible date, so what was remembered
  // about it must not leak into the second.
  const char* const texts[] = {
      "Tue Mon Jan 5 2004",     "Mon Tue Mon Jan 5 2004", "Mon Mon",
      "Sat 1/1/2000 Sat",       "Wed Wed Feb 30 Wed Jun 16", "Fri 13/13 Fri 7/4",
  };
  for (const char* text : texts) {
    TokenArray tokens;
    Tokenize(text, tokens);
    int expect_at = -1, expect_used = 0;
    Date expect_date;
    // Stops at the first success, because a later failing call may overwrite the outputs with
    // unspecified values.
    for (int i = 0; i < tokens.size() && expect_at < 0; i++)
      if (ParseDate(tokens, i, kToday, expect_date, expect_used)) expect_at = i;
    Date d;
    TextMatch m;
    const bool found = FindDate(text, kToday, d, m);
    ASSERT_EQ(found, expect_at >= 0) << text;
    if (!found) continue;
    EXPECT_EQ(d, expect_date) << text;
    EXPECT_EQ(m.pre_length, tokens[expect_at].start - text) << text;
    // This index is always valid: a match never takes in the end token, so at least that one
    // follows. Its start must be where the match ends, separators included.
    const Token& after = tokens[expect_at + expect_used];
    EXPECT_EQ(m.pre_length + m.match_length, after.start - text) << text;
  }
}

}  // namespace
}  // namespace vost
