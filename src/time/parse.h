// Reads dates, times of day and time ranges out of free text such as
// "Meeting 3-4pm tomorrow" or "Dentist Jan 5 10:30": a tokenizer with a fixed
// keyword table, three small parsers that work on its tokens, and scans that
// find the first match and tell the text before and after it.
#ifndef VOST_TIME_PARSE_H_
#define VOST_TIME_PARSE_H_

#include "calendar/arrays.h"
#include "time/date.h"

namespace vost {

inline constexpr char kParseModule[] = "parse";

enum TokenType {
  kNumberToken = 0,     // a run of digits; value is the number
  kMonthToken = 1,      // value 1..12
  kWeekDayToken = 2,    // value 1..7, 1 = Sunday
  kTodayToken = 3,
  kTomorrowToken = 4,
  kYesterdayToken = 5,
  kAmPmToken = 6,       // value 0 before noon, 1 after noon
  kMidnightToken = 7,
  kNoonToken = 8,
  kZoneToken = 9,       // "EST", "+0100"
  kSlashToken = 10,
  kColonToken = 11,
  kDashToken = 12,      // "-", "--", "---" or "to"
  kOtherToken = 13,     // any other single character
  kEndToken = 14,       // after the last character; width 0
};

struct Token {
  const char* start;  // first character, inside the tokenized text
  int width;          // characters of the token plus the separators after it
  int type;           // a TokenType
  int value;          // see TokenType; 0 for the types without a value
};

using TokenArray = GrowArray<Token, kParseModule>;

// Seconds in half a day: noon.
constexpr int kHalfDay = 43200;

// Texts this long or longer are not scanned (token widths are ints).
constexpr long kMaxParseLength = 0x7ffffffe;

// Replaces the contents of `tokens` with the tokens of the NUL-terminated
// `text`, always ending with the end token. The widths add up to the length
// of the text, so every character belongs to exactly one token. The tokens
// point into `text`, which must outlive them. Any bytes are accepted; bytes
// outside 7-bit ASCII are single other tokens. Precondition: strlen(text) <
// kMaxParseLength.
void Tokenize(const char* text, TokenArray& tokens);

// The parsers read the tokens from position `i` (0 <= i < tokens.size(), the
// last token being the end token). On success they give the value and the
// number of tokens it took (at least 1); false means nothing of the kind
// starts at `i`, and leaves the outputs unspecified.
//
// A date: "12/25/2003", "25/12/03", "Jan 5", "5 Jan", "Jan. 5, 2004",
// "Monday Jan 5 2004", "today", "tomorrow", "yesterday". Relative words and
// missing or two-digit years are taken relative to `today`. Leading weekday
// names must all be the date's weekday. A time of day between a month day and
// its year ("Jan 5 10:30 2004") is taken into the match and dropped.
bool ParseDate(const TokenArray& tokens, int i, Date today, Date& date,
               int& used);

// A time of day in seconds since midnight, 0..86460 (minutes and seconds of
// 60 are let through): "10:30", "10:00:30 EST", "3pm", "12:30am", "noon".
// `definite` tells whether the time is known to lie on the 24-hour clock: it
// has am/pm, is midnight or noon, or its hour is 12 or more.
bool ParseTimeOfDay(const TokenArray& tokens, int i, int& seconds,
                    bool& definite, int& used);

// A time range in seconds since midnight, start <= finish: "3-4pm",
// "10am-2:00", "11:00-1:00" (11:00 to 13:00), "9:00 to 17:00". An hour
// without am/pm is moved past noon where the other end says it must be.
bool ParseTimeRange(const TokenArray& tokens, int i, int& start, int& finish,
                    int& used);

// Where a scan found its match: the text before it is the first
// `pre_length` characters, the match itself the next `match_length`
// characters (with the separators that follow it), and the text after it
// starts right behind, at pre_length + match_length, and runs to the end.
struct TextMatch {
  int pre_length;
  int match_length;
};

// The scans try their parser at every token position in turn and stop at the
// first that succeeds; false when none does (outputs untouched). They keep no
// state between calls and take time linear in the length of `text`, a
// NUL-terminated string. Texts of kMaxParseLength bytes or more hold nothing.
//
// `today` is the date that relative words and missing years refer to; the
// script commands pass Date::Today(), read once per scan.
bool FindDate(const char* text, Date today, Date& date, TextMatch& where);
bool FindTimeOfDay(const char* text, int& seconds, TextMatch& where);
bool FindTimeRange(const char* text, int& start, int& finish,
                   TextMatch& where);

}  // namespace vost

#endif  // VOST_TIME_PARSE_H_
