// The date-set text form of calendar files, both directions, and the older
// date properties with their conversion (Part 4.4).
#include <cstdio>
#include <cstring>

#include "base/check.h"
#include "calendar/dateset.h"
#include "calendar/dateset_kinds.h"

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
// Waiting for the Lexer of Part 4.6 (calendar/lexer.h).

bool EmptyRep::Read(Lexer&) { return false; }
bool SingleRep::Read(Lexer&) { return false; }
bool DaysRep::Read(Lexer&) { return false; }
bool ComplexMonthsRep::Read(Lexer&) { return false; }
bool MonthsRep::Read(Lexer&) { return false; }
bool WeekDaysRep::Read(Lexer&) { return false; }
bool MonthDaysRep::Read(Lexer&) { return false; }
bool DateSet::Read(Lexer&) { return false; }

}  // namespace vost
