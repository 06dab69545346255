// Repetition type names and the English descriptions of the rule kinds
// Display texts only; nothing parses them back.
#include <cstdio>
#include <cstring>

#include "calendar/dateset.h"
#include "calendar/dateset_kinds.h"
#include "calendar/work_calendar.h"

namespace vost {

namespace {

// Builds the English text of each rule kind by appending fragments to a caller's buffer. The
// Describe methods choose the wording from the rule's fields and leave numbers and full dates to
// the two local helpers. Text is added after whatever the caller passes in, so pieces must be
// appended in reading order.
void append(CharArray& buffer, const char* text) {
  buffer.concat(text, static_cast<int>(std::strlen(text)));
}

// n with its English suffix: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 101st.
void append_ordinal(CharArray& buffer, int n) {
  const char* suffix = "th";
  // The tens digit decides first: 111 gives 11 % 10 = 1 and keeps "th", while 101 gives 0 and goes
  // on to "st". Division truncates toward zero, so negative numbers leave negative remainders,
  // hence the -1 to -3 cases.
  if ((n / 10) % 10 != 1 && (n / 10) % 10 != -1) {
    switch (n % 10) {
      case 1: case -1: suffix = "st"; break;
      case 2: case -2: suffix = "nd"; break;
      case 3: case -3: suffix = "rd"; break;
      default: break;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d%s", n, suffix);
  append(buffer, text);
}

// "Monday January 5, 1998".
void append_full_date(CharArray& buffer, Date d) {
  int mday, year;
  WeekDay wday;
  Month month;
  d.BreakDown(mday, wday, month, year);
  char text[96];
  std::snprintf(text, sizeof text, "%s %s %d, %d", wday.Name(), month.Name(), mday, year);
  append(buffer, text);
}

}  // namespace

const char* RepeatTypeName(int code) {
  static const char* const kNames[12] = {
      "",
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
  };
  // The bound must match the table size. Code 12, which RepeatType() returns for intervals without
  // a name of their own, lands here too.
  if (code < 0 || code > 11) return "Complex";
  return kNames[code];
}

void EmptyRep::Describe(CharArray& buffer) const { append(buffer, "Empty"); }

void SingleRep::Describe(CharArray& buffer) const { append_full_date(buffer, date_); }

void DaysRep::Describe(CharArray& buffer) const {
  const int n = interval_;
  if (n == 1) {
    append(buffer, "Daily");
  } else if (n == 7) {
    append(buffer, "Every ");
    append(buffer, anchor_.GetWDay().Name());
  } else if (n == 14 || n == 21 || n == 28) {
    // The interval is a whole number of weeks, so 14 / 7 = 2 gives "Friday Every 2nd Week". The
    // anchor supplies just the weekday; its date is not shown.
    append(buffer, anchor_.GetWDay().Name());
    append(buffer, " Every ");
    append_ordinal(buffer, n / 7);
    append(buffer, " Week");
  } else {
    // Other intervals, even 35, are counted in days and need the anchor date to tell which days
    // match.
    append(buffer, "Every ");
    append_ordinal(buffer, n);
    append(buffer, " Day From ");
    append_full_date(buffer, anchor_);
  }
}

void ComplexMonthsRep::Describe(CharArray& buffer) const {
  // Which day.
  if (backward_) {
    // A backward count of 1 is plain "Last"; 2 becomes "2nd-Last".
    if (count_ != 1) {
      append_ordinal(buffer, count_);
      append(buffer, "-");
    }
    append(buffer, "Last");
  } else {
    append_ordinal(buffer, count_);
  }
  // What is counted.
  switch (mtype_) {
    case ByDay: append(buffer, " of"); break;
    case ByWorkDay: append(buffer, " Working Day"); break;
    case ByWeek:
      append(buffer, " ");
      append(buffer, weekday_.Name());
      break;
  }
  // How often.
  if (interval_ == 1) {
    append(buffer, " Every Month");
  } else if (interval_ == 12) {
    append(buffer, " Every ");
    // A yearly rule names the anchor's month. Longer multiples such as 24 take the numbered form
    // below, without the month.
    append(buffer, Month(amonth_).Name());
  } else {
    append(buffer, " Every ");
    append_ordinal(buffer, interval_);
    append(buffer, " Month");
  }
  if (mtype_ == ByWorkDay && work_ != nullptr && work_->skip_holidays())
    append(buffer, ", skipping holidays");
}

void WeekDaysRep::Describe(CharArray& buffer) const {
  append(buffer, "Every");
  const char* separator = " ";
  for (int w = 1; w <= 7; w++) {
    // Walking 1 to 7 gives Sunday-first order and passes over stray members such as 0 or 9. The
    // months of the rule do not appear in the text.
    if (!weekdays_.contains(w)) continue;
    append(buffer, separator);
    append(buffer, WeekDay(w).Name());
    separator = ", ";
  }
}

void MonthDaysRep::Describe(CharArray& buffer) const {
  append(buffer, "Complex Monthly Repetition");
}

// Gives other source files access to the helper, which has internal linkage here.
void AppendOrdinal(CharArray& buffer, int n) { append_ordinal(buffer, n); }

}  // namespace vost
