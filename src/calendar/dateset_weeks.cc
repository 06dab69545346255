// The rule kinds of calendar format 2.1: every n-th week on a set of weekdays
// (WeeksRep), and weekdays at several places of every n-th month
// (MonthWeekDaysRep). Their text form, descriptions and simplification are
// here with them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/check.h"
#include "calendar/dateset.h"
#include "calendar/dateset_kinds.h"
#include "calendar/lexer.h"

namespace vost {

namespace {

// Decides which dates belong to two kinds of rule, finds the next such date, and writes, reads,
// describes and simplifies the rules. Both count periods from an anchor, weeks in one and months
// in the other, and a period counts when its distance from the anchor is a multiple of the
// interval. The constructors bring the anchor and the sets into one fixed form that the other
// methods rely on, so both Read methods build a temporary object and copy its fields. The anchor
// sets only the phase: periods before it match as well.
const char kModule[] = "dateset_weeks";

void append(CharArray& buffer, const char* text) {
  buffer.concat(text, static_cast<int>(std::strlen(text)));
}

// Puts a blank in front of the number, so callers add no separator. 16 bytes hold the blank, the
// longest int with its sign and the terminator.
void append_number(CharArray& buffer, int n) {
  char text[16];
  std::snprintf(text, sizeof text, " %d", n);
  append(buffer, text);
}

// Rounds down where C++ division rounds towards zero, so days before the anchor fall into negative
// weeks: -1 / 7 is 0 with a remainder, the signs differ, and the result is -1. b must not be 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// For a positive b the result lies in 0 to b - 1, also for a negative a: -1 modulo 7 is 6.
int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

// 1 = Sunday .. 7 = Saturday; day 0, 1 January 1900, was a Monday.
int weekday_of(int64_t day) { return static_cast<int>(floor_mod(day + 1, 7)) + 1; }

// On a mismatch the word has already been consumed, so this suits only places where a single
// keyword is allowed.
bool read_keyword(Lexer& lexer, const char* keyword) {
  lexer.skip_space();
  std::string_view id;
  return lexer.read_id_view(id) && id == keyword;
}

// Checks no range; the callers do that before they use the number.
bool read_int(Lexer& lexer, int& n) {
  lexer.skip_space();
  return lexer.read_number(n);
}

// Weekday names joined as in "Tuesday, Thursday".
void append_weekdays(CharArray& buffer, SmallIntSet weekdays) {
  const char* separator = "";
  for (int w = 1; w <= 7; w++) {
    if (!weekdays.contains(w)) continue;
    append(buffer, separator);
    append(buffer, WeekDay(w).Name());
    separator = ", ";
  }
}

}  // namespace

// -------------------------------------------------------------------- WeeksRep

WeeksRep::WeeksRep(int interval, Date anchor, SmallIntSet weekdays, int week_start)
    : DateSetRep(Kind::kWeeks), interval_(interval), weekdays_(), week_start_(week_start) {
  // A failed check is a programming error and not a bad file: Read tests the same limits first and
  // returns false.
  VOST_CHECK(interval >= 1 && interval <= kMaxInterval, kModule);
  VOST_CHECK(week_start >= 1 && week_start <= 7, kModule);
  // Drops members outside 1 to 7. SearchFrom and Simplify take the set's emptiness and size as the
  // number of real weekdays.
  for (int w = 1; w <= 7; w++)
    if (weekdays.contains(w)) weekdays_.insert(w);
  // Moves the anchor back to the day its week begins on. 4/1/2010 is a Monday, weekday 2: with
  // weeks from Monday it stays, with weeks from Sunday it goes back 1 day to 3/1/2010, and with
  // weeks from Saturday 2 days to 2/1/2010.
  const int back = static_cast<int>(floor_mod(weekday_of(anchor.DayNumber()) - week_start, 7));
  anchor_ = anchor - back;
}

std::unique_ptr<DateSetRep> WeeksRep::Clone() const {
  // Passing the stored anchor through the constructor again does not move it, as it already is the
  // first day of its week.
  return std::make_unique<WeeksRep>(interval_, anchor_, weekdays_, week_start_);
}

bool WeeksRep::Contains(Date d) const {
  // Whole weeks from the anchor's week, negative before it. With the anchor 4/1/2010 and interval
  // 2, 20/1/2010 is 16 days on, in week 2, and matches if its weekday is in the set.
  const int64_t week = floor_div(static_cast<int64_t>(d.DayNumber()) - anchor_.DayNumber(), 7);
  return floor_mod(week, interval_) == 0 && weekdays_.contains(weekday_of(d.DayNumber()));
}

// Finds the first matching date at or after `from`. Example: every 2nd week on Tuesday, anchored
// at Monday 4/1/2010, from Wednesday 6/1/2010: week 0 has no Tuesday left, week 1 is skipped, and
// week 2 gives 19/1/2010.
bool WeeksRep::SearchFrom(Date from, Date& result) const {
  if (weekdays_.empty() || from > Date::Last()) return false;
  const int64_t offset = static_cast<int64_t>(from.DayNumber()) - anchor_.DayNumber();
  int64_t week = floor_div(offset, 7);
  int64_t first = offset - week * 7;  // day of the week to begin with, 0..6
  // Two passes are enough. The first may start in the middle of a week and find nothing left
  // there; the second starts at the first day of a matching week, which holds at least one weekday
  // of the set.
  for (int pass = 0; pass < 2; pass++) {
    const int64_t r = floor_mod(week, interval_);
    if (r != 0) {
      // Moves to the next matching week. That is a later week than the one `from` lies in, so the
      // search starts at its first day.
      week += interval_ - r;
      first = 0;
    }
    // j counts days from the start of the week and not weekday numbers, so dates are tried in
    // rising order wherever the week begins.
    for (int64_t j = first; j < 7; j++) {
      const int64_t day = anchor_.DayNumber() + week * 7 + j;
      if (!weekdays_.contains(weekday_of(day))) continue;
      if (day > Date::Last().DayNumber()) return false;
      result = Date(static_cast<int32_t>(day));
      return true;
    }
    week++;
    first = 0;
  }
  return false;
}

// Returns a simpler rule for the same dates, or null when this one should stay. A rule left
// without a single date by the bounds and deletions becomes EmptyRep.
std::unique_ptr<DateSetRep> WeeksRep::Simplify(Date& start, Date& finish,
                                               const DeletedDates& deleted) const {
  Date f;
  if (!Search(Date::First(), f, start, finish, deleted)) return std::make_unique<EmptyRep>();
  // One weekday every n weeks is a plain step of 7 * n days, 14 for every 2nd week. f is itself a
  // date of the rule, so the steps counted from it keep the phase.
  if (weekdays_.size() == 1) return std::make_unique<DaysRep>(7 * interval_, f);
  // When every week counts, neither the anchor nor the day weeks begin on makes a difference, so
  // the weekdays in all twelve months say the same.
  if (interval_ == 1) {
    SmallIntSet months;
    for (int m = 1; m <= 12; m++) months.insert(m);
    return std::make_unique<WeekDaysRep>(weekdays_, months);
  }
  return nullptr;
}

// Gives "Every Tuesday, Thursday" for interval 1 and "Every 2nd Week on Tuesday, Thursday" for
// interval 2.
void WeeksRep::Describe(CharArray& buffer) const {
  append(buffer, "Every ");
  if (interval_ != 1) {
    AppendOrdinal(buffer, interval_);
    append(buffer, " Week on ");
  }
  append_weekdays(buffer, weekdays_);
}

// "Weeks 4/1/2010 2 2 Days  3 5": the anchor week's first day, the interval,
// the weekday weeks begin on, and the weekdays. The first week of 1900 may
// begin before the first date: then its first day that is a date stands for
// it.
void WeeksRep::Write(CharArray& buffer) const {
  append(buffer, "Weeks ");
  // With weeks from Sunday, the week of Monday 1/1/1900 begins on 31/12/1899, a date the reader
  // refuses. Writing 1/1/1900 loses nothing, because the constructor moves it back to the same
  // Sunday on reading.
  WriteDateText(buffer, anchor_ < Date::First() ? Date::First() : anchor_);
  append_number(buffer, interval_);
  append_number(buffer, week_start_);
  append(buffer, " Days ");
  WriteSetText(buffer, weekdays_);
}

bool WeeksRep::Read(Lexer& lexer) {
  Date anchor;
  int interval, week_start;
  SmallIntSet weekdays;
  // Everything goes into locals, and the limits are tested here so that a bad text returns false
  // and does not reach the constructor's checks.
  if (!ReadDateText(lexer, anchor) || !read_int(lexer, interval) || interval < 1 ||
      interval > kMaxInterval || !read_int(lexer, week_start) || week_start < 1 ||
      week_start > 7 || !read_keyword(lexer, "Days")) {
    return false;
  }
  lexer.skip_space();
  if (!ReadSetText(lexer, weekdays)) return false;
  // The constructor aligns the anchor and filters the weekdays, so a rule that was read has the
  // same form as one built in code.
  const WeeksRep read(interval, anchor, weekdays, week_start);
  interval_ = read.interval_;
  anchor_ = read.anchor_;
  weekdays_ = read.weekdays_;
  week_start_ = read.week_start_;
  return true;
}

// ------------------------------------------------------------ MonthWeekDaysRep

MonthWeekDaysRep::MonthWeekDaysRep(int interval, Date anchor, const SmallIntSet forward[7],
                                   const SmallIntSet backward[7])
    : DateSetRep(Kind::kMonthWeekDays), interval_(interval), anchor_(anchor) {
  VOST_CHECK(interval >= 1, kModule);
  // Only the month and the year of the anchor count. With the day fixed at 1, Write gives the same
  // text whichever day of the month was passed in.
  anchor_ = Date(1, anchor.GetMonth(), anchor.GetYear());
  for (int i = 0; i < 7; i++) {
    forward_[i] = forward[i];
    backward_[i] = backward[i];
  }
  // Has to come after both arrays are filled, as it rewrites them in place.
  Canonicalize();
}

// Gives each weekday a single form. In a forward set 1 to 5 are places in the month and 0 stands
// for all of them. A month has at most 31 days and so no weekday more than five times, which is
// why forward 1 to 5 turns into 0. The backward places then add nothing and are cleared. Other
// members are dropped, 0 in a backward set among them.
void MonthWeekDaysRep::Canonicalize() {
  for (int i = 0; i < 7; i++) {
    SmallIntSet f, b;
    for (int n = 0; n <= 5; n++)
      if (forward_[i].contains(n)) f.insert(n);
    for (int n = 1; n <= 5; n++)
      if (backward_[i].contains(n)) b.insert(n);
    bool all = true;
    for (int n = 1; n <= 5; n++) all = all && f.contains(n);
    if (all || f.contains(0)) {
      f.clear();
      f.insert(0);
      b.clear();
    }
    forward_[i] = f;
    backward_[i] = b;
  }
}

std::unique_ptr<DateSetRep> MonthWeekDaysRep::Clone() const {
  return std::make_unique<MonthWeekDaysRep>(interval_, anchor_, forward_, backward_);
}

// Intervals without a number of their own, such as 5, share 12. None of the results is 0, the type
// for which DateSet::ReadCount refuses a count.
int MonthWeekDaysRep::RepeatType() const {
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

// w is the weekday from 1 to 7, md the day of the month and n the month's length. Days 1 to 7 are
// the first place, 8 to 14 the second; backward, the last seven days are place 1. Friday 29/1/2010
// gives (29 - 1) / 7 + 1 = 5 and (31 - 29) / 7 + 1 = 1, so it is both the 5th and the last Friday.
bool MonthWeekDaysRep::Matches(int w, int md, int n) const {
  const SmallIntSet f = forward_[w - 1];
  return f.contains(0) || f.contains((md - 1) / 7 + 1) ||
         backward_[w - 1].contains((n - md) / 7 + 1);
}

bool MonthWeekDaysRep::Contains(Date d) const {
  int md, y;
  WeekDay wd;
  Month m;
  d.BreakDown(md, wd, m, y);
  // Months from the anchor, negative before it. With the anchor January 2010 and interval 3,
  // October 2009 is -3 and still matches.
  const int64_t months = (static_cast<int64_t>(y) - anchor_.GetYear()) * 12 +
                         (m.Index() - anchor_.GetMonth().Index());
  return floor_mod(months, interval_) == 0 && Matches(wd.Index(), md, m.Size(y));
}

bool MonthWeekDaysRep::SearchFrom(Date from, Date& result) const {
  // Without any place the loop below would walk through all the months up to 2400 for nothing.
  bool any = false;
  for (int i = 0; i < 7 && !any; i++) any = !forward_[i].empty() || !backward_[i].empty();
  if (!any || from > Date::Last()) return false;
  if (from < Date::First()) from = Date::First();
  int md, y;
  WeekDay wd;
  Month mo;
  from.BreakDown(md, wd, mo, y);
  int64_t months = (static_cast<int64_t>(y) - anchor_.GetYear()) * 12 +
                   (mo.Index() - anchor_.GetMonth().Index());
  // `months` gives the phase against the anchor, while this index gives the calendar month to step
  // through. It is 64 bits wide, so adding a large interval cannot overflow it.
  int64_t index = static_cast<int64_t>(y) * 12 + (mo.Index() - 1);  // months since year 0
  const int64_t last = 2400 * 12 + 11;
  const int64_t r = floor_mod(months, interval_);
  // Skips to the next matching month and starts at its first day. Anchored in January 2010 with
  // interval 3, a search from 15/2/2010 has r = 1, adds 2 and goes on at 1 April.
  if (r != 0) {
    index += interval_ - r;
    md = 1;
  }
  while (index <= last) {
    const int year = static_cast<int>(index / 12);
    const Month month(static_cast<int>(index % 12) + 1);
    const int n = month.Size(year);
    const Date first(1, month, year);
    // The weekday is worked out once per month and then moved along with the day, going from 7
    // back to 1.
    int w = weekday_of(first.DayNumber() + md - 1);
    for (int day = md; day <= n; day++, w = w % 7 + 1) {
      if (Matches(w, day, n)) {
        result = first + (day - 1);
        return true;
      }
    }
    // A matching month may hold no date of the rule, such as a 5th Monday in a month with four, so
    // the search goes on until December 2400.
    index += interval_;
    md = 1;
  }
  return false;
}

std::unique_ptr<DateSetRep> MonthWeekDaysRep::Simplify(Date& start, Date& finish,
                                                       const DeletedDates& deleted) const {
  Date f;
  if (!Search(Date::First(), f, start, finish, deleted)) return std::make_unique<EmptyRep>();
  // `every` counts weekdays taken in full and `places` the single places. The other variables keep
  // the last place seen and mean something only when `places` is 1.
  int places = 0, every = 0, weekday = 0, place = 0;
  bool backward = false;
  SmallIntSet weekdays;
  for (int w = 1; w <= 7; w++) {
    const SmallIntSet fw = forward_[w - 1], bw = backward_[w - 1];
    if (fw.empty() && bw.empty()) continue;
    weekdays.insert(w);
    if (fw.contains(0)) {
      every++;
      continue;
    }
    for (int n = 1; n <= 5; n++) {
      // The commas keep all four assignments under the one condition.
      if (fw.contains(n)) places++, weekday = w, place = n, backward = false;
      if (bw.contains(n)) places++, weekday = w, place = n, backward = true;
    }
  }
  // A single place on a single weekday is what ComplexMonthsRep expresses by itself, for example
  // the last Friday of each month.
  if (every == 0 && places == 1) {
    return std::make_unique<ComplexMonthsRep>(place, interval_, anchor_,
                                              ComplexMonthsRep::ByWeek, WeekDay(weekday),
                                              backward);
  }
  // With whole weekdays only, a monthly rule covers all twelve months and a rule of 12 months just
  // the anchor's month, so a set of months can replace the interval.
  if (places == 0 && (interval_ == 1 || interval_ == 12)) {
    SmallIntSet months;
    for (int m = 1; m <= 12; m++)
      if (interval_ == 1 || m == anchor_.GetMonth().Index()) months.insert(m);
    return std::make_unique<WeekDaysRep>(weekdays, months);
  }
  return nullptr;
}

// "1st and 3rd Sunday Every Month", "1st Monday, Last Friday Every 2nd
// Month", "Every Sunday, 2nd-Last Monday Every March".
void MonthWeekDaysRep::Describe(CharArray& buffer) const {
  const char* group_separator = "";
  for (int w = 1; w <= 7; w++) {
    const SmallIntSet fw = forward_[w - 1], bw = backward_[w - 1];
    if (fw.empty() && bw.empty()) continue;
    append(buffer, group_separator);
    group_separator = ", ";
    if (fw.contains(0)) {
      append(buffer, "Every ");
      append(buffer, WeekDay(w).Name());
      continue;
    }
    const int total = fw.size() + bw.size();
    int done = 0;
    // Puts " and " before the last place and a comma before the others. With three places this
    // gives "1st, 3rd and Last Monday".
    const auto separator = [&]() {
      if (done > 0) append(buffer, done == total - 1 ? " and " : ", ");
    };
    for (int n = 1; n <= 5; n++) {
      if (!fw.contains(n)) continue;
      separator();
      AppendOrdinal(buffer, n);
      done++;
    }
    // Counts down so that the places read in the order of the month, "2nd-Last" before "Last".
    for (int n = 5; n >= 1; n--) {
      if (!bw.contains(n)) continue;
      separator();
      if (n != 1) {
        AppendOrdinal(buffer, n);
        append(buffer, "-");
      }
      append(buffer, "Last");
      done++;
    }
    append(buffer, " ");
    append(buffer, WeekDay(w).Name());
  }
  if (interval_ == 1) {
    append(buffer, " Every Month");
  } else if (interval_ == 12) {
    append(buffer, " Every ");
    append(buffer, anchor_.GetMonth().Name());
  } else {
    append(buffer, " Every ");
    AppendOrdinal(buffer, interval_);
    append(buffer, " Month");
  }
}

// "MonthWeekDays 1/1/2010 1 Day 1 Forward  1 3 Backward": the anchor month's
// first day, the interval, then for each weekday with places its number and
// both sets of places.
void MonthWeekDaysRep::Write(CharArray& buffer) const {
  append(buffer, "MonthWeekDays ");
  WriteDateText(buffer, anchor_);
  append_number(buffer, interval_);
  for (int w = 1; w <= 7; w++) {
    const SmallIntSet fw = forward_[w - 1], bw = backward_[w - 1];
    // Weekdays without places are left out. Read starts from empty sets, so they come back empty.
    if (fw.empty() && bw.empty()) continue;
    append(buffer, " Day");
    append_number(buffer, w);
    append(buffer, " Forward ");
    WriteSetText(buffer, fw);
    append(buffer, " Backward ");
    WriteSetText(buffer, bw);
  }
}

bool MonthWeekDaysRep::Read(Lexer& lexer) {
  Date anchor;
  int interval;
  if (!ReadDateText(lexer, anchor) || !read_int(lexer, interval) || interval < 1) return false;
  SmallIntSet forward[7], backward[7];
  for (;;) {
    lexer.skip_space();
    // Remembers where the word begins. The groups have no end mark, so the first word other than
    // "Day", such as "End" or "Start", has to be put back for DateSet::Read.
    const int before = lexer.position();
    std::string_view id;
    if (!lexer.read_id_view(id)) return false;
    if (id != "Day") {
      lexer.set_position(before);
      break;
    }
    int w;
    if (!read_int(lexer, w) || w < 1 || w > 7 || !read_keyword(lexer, "Forward")) return false;
    lexer.skip_space();
    // Reading a set clears it first, so if a weekday is given twice, the later group replaces the
    // earlier one.
    if (!ReadSetText(lexer, forward[w - 1]) || !read_keyword(lexer, "Backward")) return false;
    lexer.skip_space();
    if (!ReadSetText(lexer, backward[w - 1])) return false;
  }
  // Runs the sets through Canonicalize and moves the anchor to the first of its month before
  // anything is stored. Up to here a failure has changed no field.
  const MonthWeekDaysRep read(interval, anchor, forward, backward);
  interval_ = read.interval_;
  anchor_ = read.anchor_;
  for (int i = 0; i < 7; i++) {
    forward_[i] = read.forward_[i];
    backward_[i] = read.backward_[i];
  }
  return true;
}

}  // namespace vost
