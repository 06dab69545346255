// The date-set text form of calendar files, both directions, and the older
// date properties with their conversion.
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

void append(CharArray& buffer, const char* text) {
  buffer.concat(text, static_cast<int>(std::strlen(text)));
}

void append_int(CharArray& buffer, const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  append(buffer, text);
}

// "%d/%d/%d": day, month, year.
void write_date(CharArray& buffer, Date d) {
  int mday, year;
  WeekDay wday;
  Month month;
  d.BreakDown(mday, wday, month, year);
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%d", mday, month.Index(), year);
  append(buffer, text);
}

// " %d" for each member from 0 up to 31.
void write_set(CharArray& buffer, SmallIntSet s) {
  for (int i = 0; i < 32; i++) {
    if (s.contains(i)) append_int(buffer, " %d", i);
  }
}

bool in_range(Date d) { return d >= Date::First() && d <= Date::Last(); }

}  // namespace

void EmptyRep::Write(CharArray& buffer) const { append(buffer, "Empty"); }

void SingleRep::Write(CharArray& buffer) const {
  append(buffer, "Single ");
  write_date(buffer, date_);
}

void DaysRep::Write(CharArray& buffer) const {
  append(buffer, "Days ");
  write_date(buffer, anchor_);
  append_int(buffer, " %d", interval_);
}

void ComplexMonthsRep::Write(CharArray& buffer) const {
  char text[64];
  std::snprintf(text, sizeof text, "ComplexMonths %d %d ", interval_, count_);
  append(buffer, text);
  write_date(buffer, anchor_);
  append(buffer, backward_ ? " Backward " : " Forward ");
  switch (mtype_) {
    case ByDay: append(buffer, "ByDay"); break;
    case ByWorkDay: append(buffer, "ByWorkDay"); break;
    case ByWeek: append_int(buffer, "ByWeek %d", weekday_.Index()); break;
  }
}

void MonthsRep::Write(CharArray& buffer) const {
  VOST_CHECK(mtype_ == ByDay, kDateSetModule);
  VOST_CHECK(!backward_, kDateSetModule);
  VOST_CHECK(anchor_.GetMDay() == count_, kDateSetModule);
  append(buffer, "Months ");
  write_date(buffer, anchor_);
  append_int(buffer, " %d", interval_);
}

void WeekDaysRep::Write(CharArray& buffer) const {
  append(buffer, "WeekDays ");
  write_set(buffer, weekdays_);
  append(buffer, " Months ");
  write_set(buffer, months_);
}

void MonthDaysRep::Write(CharArray& buffer) const {
  append(buffer, "MonthDays ");
  write_set(buffer, days_);
  append(buffer, " Months ");
  write_set(buffer, months_);
}

void DateSet::Write(CharArray& buffer) const {
  Normalize();
  rep_->Write(buffer);
  // A bound beyond the accepted range bounds no date that can occur, and a
  // deleted date beyond it deletes none: leaving them out keeps every written
  // date one that Read accepts.
  if (start_ != Date::First() && in_range(start_)) {
    append(buffer, "\nStart ");
    write_date(buffer, start_);
  }
  if (finish_ != Date::Last() && in_range(finish_)) {
    append(buffer, "\nFinish ");
    write_date(buffer, finish_);
  }
  for (int i = 0; i < deleted_.size(); i++) {
    if (!in_range(deleted_[i])) continue;
    append(buffer, "\nDeleted ");
    write_date(buffer, deleted_[i]);
  }
  append(buffer, " End\n");
}

// ---------------------------------------------------------------- reading

namespace {

// A date text, "%d/%d/%d", within 1900..2400 and with a day
// that exists. Range failures set no lexer message.
bool read_date(Lexer& lexer, Date& result) {
  if (!lexer.skip_space()) return false;
  int day, month, year;
  if (!lexer.read_number(day) || !lexer.expect('/') || !lexer.read_number(month) ||
      !lexer.expect('/') || !lexer.read_number(year)) {
    return false;
  }
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > Month(month).Size(year)) {
    return false;
  }
  result = Date(day, Month(month), year);
  return true;
}

// A set: a run of members up to the first byte that is no digit,
// which stays unread. The end of the data fails.
bool read_set(Lexer& lexer, SmallIntSet& set) {
  set.clear();
  for (;;) {
    lexer.skip_space();
    char c;
    if (!lexer.peek(c)) return false;
    if (c < '0' || c > '9') return true;
    int n;
    if (!lexer.read_number(n)) return false;
    if (n < 0 || n > 31) {
      lexer.fail("illegal smallintset member");
      return false;
    }
    set.insert(n);
  }
}

// Skips whitespace and reads an identifier equal to `keyword`.
bool read_keyword(Lexer& lexer, const char* keyword) {
  lexer.skip_space();
  std::string_view id;
  return lexer.read_id_view(id) && id == keyword;
}

// The interval of Days, Months and ComplexMonths: a number of at least 1.
bool read_interval(Lexer& lexer, int& interval) {
  lexer.skip_space();
  return lexer.read_number(interval) && interval >= 1;
}

// The two sets of WeekDays and MonthDays, with the keyword Months between.
bool read_two_sets(Lexer& lexer, SmallIntSet& first, SmallIntSet& months) {
  lexer.skip_space();
  if (!read_set(lexer, first)) return false;
  if (!read_keyword(lexer, "Months")) return false;
  lexer.skip_space();
  return read_set(lexer, months);
}

// Days from 1 January 1900 to the first of month m (1..12) of any year y,
// proleptic Gregorian, without overflow.
int64_t first_of_month_any_year(int64_t y, int m) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;                                 // [0, 399]
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;        // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;         // [0, 146096]
  return era * 146097 + doe - 693901;  // 1 March of year 0 is day -693901
}

}  // namespace

bool EmptyRep::Read(Lexer&) { return true; }

bool SingleRep::Read(Lexer& lexer) { return read_date(lexer, date_); }

bool DaysRep::Read(Lexer& lexer) {
  Date anchor;
  int interval;
  if (!read_date(lexer, anchor) || !read_interval(lexer, interval)) return false;
  anchor_ = anchor;
  interval_ = interval;
  return true;
}

bool ComplexMonthsRep::Read(Lexer& lexer) {
  int interval, count;
  Date anchor;
  if (!read_interval(lexer, interval)) return false;
  lexer.skip_space();
  if (!lexer.read_number(count)) return false;
  if (!read_date(lexer, anchor)) return false;
  std::string_view id;
  lexer.skip_space();
  if (!lexer.read_id_view(id)) return false;
  bool backward;
  if (is_word(id, "Backward")) {
    backward = true;
  } else if (is_word(id, "Forward")) {
    backward = false;
  } else {
    return false;
  }
  lexer.skip_space();
  if (!lexer.read_id_view(id)) return false;
  MType mtype;
  WeekDay weekday = WeekDay::First();
  if (is_word(id, "ByDay")) {
    mtype = ByDay;
  } else if (is_word(id, "ByWorkDay")) {
    mtype = ByWorkDay;
  } else if (is_word(id, "ByWeek")) {
    mtype = ByWeek;
    int w;
    lexer.skip_space();
    if (!lexer.read_number(w) || w < 1 || w > 7) return false;
    weekday = WeekDay::First() + (w - 1);
  } else {
    return false;
  }
  count_ = count;
  interval_ = interval;
  SetAnchor(anchor);
  mtype_ = mtype;
  weekday_ = weekday;
  backward_ = backward;
  return true;
}

bool MonthsRep::Read(Lexer& lexer) {
  Date anchor;
  int interval;
  if (!read_date(lexer, anchor) || !read_interval(lexer, interval)) return false;
  interval_ = interval;
  SetAnchor(anchor);
  count_ = anchor.GetMDay();
  mtype_ = ByDay;
  weekday_ = WeekDay::First();
  backward_ = false;
  return true;
}

bool WeekDaysRep::Read(Lexer& lexer) { return read_two_sets(lexer, weekdays_, months_); }

bool MonthDaysRep::Read(Lexer& lexer) { return read_two_sets(lexer, days_, months_); }

bool DateSet::Read(Lexer& lexer) {
  // Everything is read into locals first and lands only at `End`, so that a
  // text that cannot be read leaves the set exactly as it was. A partly read
  // rule would stay with the item while the file keeps the text as an
  // option, and every later load would apply its deletions once more.
  std::string_view id;
  if (!lexer.skip_space() || !lexer.read_id_view(id)) return false;
  std::unique_ptr<DateSetRep> rep;
  if (is_word(id, "Empty")) {
    rep = std::make_unique<EmptyRep>();
  } else if (is_word(id, "Single")) {
    rep = std::make_unique<SingleRep>(Date::First());
  } else if (is_word(id, "Days")) {
    rep = std::make_unique<DaysRep>(1, Date::First());
  } else if (is_word(id, "Months")) {
    rep = std::make_unique<MonthsRep>(1, Date::First());
  } else if (is_word(id, "ComplexMonths")) {
    rep = std::make_unique<ComplexMonthsRep>(1, 1, Date::First(), ComplexMonthsRep::ByDay,
                                             WeekDay::First(), false);
  } else if (is_word(id, "WeekDays")) {
    rep = std::make_unique<WeekDaysRep>(SmallIntSet(), SmallIntSet());
  } else if (is_word(id, "MonthDays")) {
    rep = std::make_unique<MonthDaysRep>(SmallIntSet(), SmallIntSet());
  } else if (is_word(id, "Weeks")) {
    rep = std::make_unique<WeeksRep>(1, Date::First(), SmallIntSet());
  } else if (is_word(id, "MonthWeekDays")) {
    const SmallIntSet none[7];
    rep = std::make_unique<MonthWeekDaysRep>(1, Date::First(), none, none);
  } else {
    return false;
  }
  if (!rep->Read(lexer)) return false;

  Date start = start_, finish = finish_;
  DeletedDates deleted = deleted_;
  for (;;) {
    if (!lexer.skip_space() || !lexer.read_id_view(id)) return false;
    if (is_word(id, "End")) break;
    if (is_word(id, "Start")) {
      if (!read_date(lexer, start)) return false;
    } else if (is_word(id, "Finish")) {
      if (!read_date(lexer, finish)) return false;
    } else if (is_word(id, "Deleted")) {
      Date d;
      if (!read_date(lexer, d)) return false;
      deleted.append(d);
    } else {
      return false;
    }
  }
  rep_ = std::move(rep);
  AttachWork();
  start_ = start;
  finish_ = finish;
  deleted_ = deleted;
  count_ = 0;
  normalized_ = false;
  return true;
}

bool ReadDateText(Lexer& lexer, Date& result) { return read_date(lexer, result); }
void WriteDateText(CharArray& buffer, Date d) { write_date(buffer, d); }
bool ReadSetText(Lexer& lexer, SmallIntSet& set) { return read_set(lexer, set); }
void WriteSetText(CharArray& buffer, SmallIntSet set) { write_set(buffer, set); }

// ------------------------------------------------------- counted ends

void DateSet::WriteCount(CharArray& buffer) const {
  Normalize();
  append_int(buffer, "%d ", count_);
  write_date(buffer, finish_);
}

bool DateSet::ReadCount(std::string_view text) {
  Lexer lexer(text.data(), static_cast<int>(text.size()));
  int n;
  Date finish;
  if (!lexer.skip_space() || !lexer.read_number(n) || n < 1 || !read_date(lexer, finish))
    return false;
  lexer.skip_space();
  if (lexer.status() != Lexer::kAtEnd) return false;
  Normalize();
  if (finish != finish_ || rep_->RepeatType() == 0) return false;
  count_ = n;
  return true;
}

// ------------------------------------------------------ older properties

bool OldDateProperties::IsOldDateProperty(const char* name) {
  static const char* const kNames[] = {"Wdays", "Mdays", "Months", "EveryYear", "Years",
                                       "Deleted"};
  for (const char* n : kNames) {
    if (std::strcmp(name, n) == 0) return true;
  }
  return false;
}

bool OldDateProperties::ReadProperty(const char* name, Lexer& lexer) {
  if (std::strcmp(name, "Wdays") == 0) return ReadWdays(lexer);
  if (std::strcmp(name, "Mdays") == 0) return ReadMdays(lexer);
  if (std::strcmp(name, "Months") == 0) return ReadMonths(lexer);
  if (std::strcmp(name, "EveryYear") == 0) return ReadEveryYear(lexer);
  if (std::strcmp(name, "Years") == 0) return ReadYears(lexer);
  if (std::strcmp(name, "Deleted") == 0) return ReadDeleted(lexer);
  return false;
}

bool OldDateProperties::ReadWdays(Lexer& lexer) {
  SmallIntSet set;
  if (!read_set(lexer, set)) {
    lexer.fail("error reading weekdays");
    return false;
  }
  seen_ = true;
  weekday_form_ = true;
  first_set_ = set;
  return true;
}

bool OldDateProperties::ReadMdays(Lexer& lexer) {
  SmallIntSet set;
  if (!read_set(lexer, set)) {
    lexer.fail("error reading monthdays");
    return false;
  }
  seen_ = true;
  weekday_form_ = false;
  first_set_ = set;
  return true;
}

bool OldDateProperties::ReadMonths(Lexer& lexer) {
  SmallIntSet set;
  if (!read_set(lexer, set)) {
    lexer.fail("error reading set of months");
    return false;
  }
  seen_ = true;
  month_set_ = set;
  return true;
}

bool OldDateProperties::ReadEveryYear(Lexer&) {
  seen_ = true;
  every_year_ = true;
  return true;
}

bool OldDateProperties::ReadYears(Lexer& lexer) {
  int first, last;
  lexer.skip_space();
  if (!lexer.read_number(first)) {
    lexer.fail("error reading range of years");
    return false;
  }
  lexer.skip_space();
  if (!lexer.read_number(last)) {
    lexer.fail("error reading range of years");
    return false;
  }
  seen_ = true;
  every_year_ = false;
  first_year_ = first;
  last_year_ = last;
  return true;
}

bool OldDateProperties::ReadDeleted(Lexer& lexer) {
  int d, m, y;
  bool ok = true;
  lexer.skip_space();
  ok = ok && lexer.read_number(d);
  if (ok) lexer.skip_space();
  ok = ok && lexer.read_number(m);
  if (ok) lexer.skip_space();
  ok = ok && lexer.read_number(y);
  if (!ok) {
    lexer.fail("error reading deletion date");
    return false;
  }
  seen_ = true;
  // (d, January advanced by m - 1 months, y), unchecked: the month wraps
  // round within the year and the day runs on, in 64 bits.
  int month = static_cast<int>((static_cast<int64_t>(m) - 1) % 12);  // (-12, 12)
  if (month < 0) month += 12;
  deleted_.push_back(first_of_month_any_year(y, month + 1) + d - 1);
  return true;
}

void OldDateProperties::Convert(DateSet& set) const {
  if (!seen_) return;
  if (weekday_form_) {
    set.SetWeekSet(first_set_, month_set_);
  } else {
    set.SetMonthSet(first_set_, month_set_);
  }
  if (!every_year_) {
    // Bounds stay within 1900..2400, where they bound the same dates as the
    // years given, so that the writer never writes a date the reader refuses.
    if (first_year_ > kLastYear || last_year_ < kFirstYear) {
      set.SetEmpty();
      return;
    }
    set.SetStart(first_year_ < kFirstYear ? Date::First() : Date(1, Month(1), first_year_));
    set.SetFinish(last_year_ > kLastYear ? Date::Last() : Date(31, Month(12), last_year_));
  }
  for (int64_t n : deleted_) {
    if (n >= Date::First().DayNumber() && n <= Date::Last().DayNumber()) {
      set.DeleteOccurrence(Date(static_cast<int32_t>(n)));
    }
  }
}

}  // namespace vost
