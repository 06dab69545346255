#include "time/parse.h"

#include <cstdint>
#include <cstring>

namespace vost {

namespace {

// Characters are classified as in the C locale whatever the process locale
// is; bytes from 128 up are neither digits, letters nor white space.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(char c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}
bool is_separator(char c) { return c == '.' || c == ',' || is_space(c); }
char lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

struct Keyword {
  const char* text;  // lower case
  int min_length;
  int type;
  int value;
};

// Searched in this order; the first row that matches wins.
constexpr Keyword kKeywords[] = {
    {"today", 5, kTodayToken, 0},
    {"tomorrow", 5, kTomorrowToken, 0},
    {"yesterday", 5, kYesterdayToken, 0},
    {"january", 3, kMonthToken, 1},
    {"february", 3, kMonthToken, 2},
    {"march", 3, kMonthToken, 3},
    {"april", 3, kMonthToken, 4},
    {"may", 3, kMonthToken, 5},
    {"june", 3, kMonthToken, 6},
    {"july", 3, kMonthToken, 7},
    {"august", 3, kMonthToken, 8},
    {"september", 3, kMonthToken, 9},
    {"october", 3, kMonthToken, 10},
    {"november", 3, kMonthToken, 11},
    {"december", 3, kMonthToken, 12},
    {"sunday", 3, kWeekDayToken, 1},
    {"monday", 3, kWeekDayToken, 2},
    {"tuesday", 3, kWeekDayToken, 3},
    {"wednesday", 3, kWeekDayToken, 4},
    {"thursday", 3, kWeekDayToken, 5},
    {"friday", 3, kWeekDayToken, 6},
    {"saturday", 3, kWeekDayToken, 7},
    {"a.m.", 4, kAmPmToken, 0},
    {"am.", 3, kAmPmToken, 0},
    {"am", 2, kAmPmToken, 0},
    {"p.m.", 4, kAmPmToken, 1},
    {"pm.", 3, kAmPmToken, 1},
    {"pm", 2, kAmPmToken, 1},
    {"midnight", 8, kMidnightToken, 0},
    {"noon", 4, kNoonToken, 0},
    {"to", 2, kDashToken, 0},
};

// No keyword is longer; runs are measured only this far, so that a long word
// costs no more than a short one per character.
constexpr int kLongestKeyword = 9;

constexpr int kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];

// For each letter a..z, the rows of kKeywords that start with it, in table
// order, ended by -1. No letter starts more than five keywords (a sixth
// would index past a row, which stops the compile).
struct KeywordIndex {
  signed char rows[26][6];
  constexpr KeywordIndex() : rows() {
    for (auto& r : rows)
      for (signed char& x : r) x = -1;
    for (int k = 0; k < kKeywordCount; k++) {
      signed char* r = rows[kKeywords[k].text[0] - 'a'];
      int n = 0;
      while (r[n] >= 0) n++;
      r[n] = static_cast<signed char>(k);
    }
  }
};
constexpr KeywordIndex kKeywordIndex;

// The first keyword row that the `length` characters at `word` abbreviate:
// at least the row's minimum length, at most the keyword's own, and equal to
// its beginning ignoring case. Null when none does.
const Keyword* find_keyword(const char* word, int length) {
  const char first = lower(word[0]);  // a letter
  for (const signed char* r = kKeywordIndex.rows[first - 'a']; *r >= 0; r++) {
    const Keyword& k = kKeywords[*r];
    if (length < k.min_length) continue;
    int n = 1;
    while (n < length && k.text[n] != '\0' && lower(word[n]) == k.text[n]) n++;
    if (n == length) return &k;
  }
  return nullptr;
}

// Length of the run at `p` of characters that satisfy `in_run`, counted up to
// `limit` + 1 at most.
template <typename Pred>
int run_length(const char* p, int limit, Pred in_run) {
  int n = 0;
  while (n <= limit && in_run(p[n])) n++;
  return n;
}

// Reads the token that starts at `p` (not the end of the text) into `t`,
// leaving its width at the token's own length.
void read_token(const char* p, Token& t) {
  t.start = p;
  t.value = 0;
  const char c = *p;

  if (is_digit(c)) {
    int n = 0;
    int64_t value = 0;  // [0, 10 * (2^31 - 1) + 9]: stops growing past 2^31 - 1
    while (is_digit(p[n])) {
      if (value <= INT32_MAX) value = value * 10 + (p[n] - '0');
      n++;
    }
    t.type = kNumberToken;
    t.value = value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
    t.width = n;
    return;
  }

  if (is_letter(c)) {
    // "a.m." and "Sept." keep their dots when the dotted word is a keyword.
    const int dotted = run_length(p, kLongestKeyword, [](char x) {
      return is_letter(x) || x == '.';
    });
    const Keyword* k = dotted <= kLongestKeyword ? find_keyword(p, dotted) : nullptr;
    int n = dotted;
    if (k == nullptr) {
      n = run_length(p, kLongestKeyword, is_letter);
      if (n < dotted && n <= kLongestKeyword) k = find_keyword(p, n);
    }
    if (k != nullptr) {
      t.type = k->type;
      t.value = k->value;
      t.width = n;
      return;
    }
    if (n == 3 && is_upper(p[0]) && is_upper(p[1]) && is_upper(p[2])) {
      t.type = kZoneToken;
      t.width = 3;
      return;
    }
  } else if (c == '+' || c == '-') {
    if (run_length(p + 1, 3, is_digit) >= 3) {
      int n = 1;
      while (is_digit(p[n])) n++;
      t.type = kZoneToken;
      t.width = n;
      return;
    }
    if (c == '-') {
      int n = 1;
      while (n < 3 && p[n] == '-') n++;
      t.type = kDashToken;
      t.width = n;
      return;
    }
  }

  t.type = c == '/' ? kSlashToken : c == ':' ? kColonToken : kOtherToken;
  t.width = 1;
}

// The tokens with an end token that repeats at every position past the last,
// so that the rules may look ahead without counting.
class TokenView {
 public:
  explicit TokenView(const TokenArray& tokens)
      : tokens_(tokens), last_(tokens.size() - 1) {
    VOST_CHECK(last_ >= 0 && tokens[last_].type == kEndToken, kParseModule);
  }
  int type(int i) const { return tokens_[i < last_ ? i : last_].type; }
  int value(int i) const { return tokens_[i < last_ ? i : last_].value; }

 private:
  const TokenArray& tokens_;
  const int last_;
};

// ParseTimeOfDay on a view.
bool time_of_day(const TokenView& t, int i, int& seconds, bool& definite,
                 int& used) {
  if (t.type(i) == kMidnightToken || t.type(i) == kNoonToken) {
    seconds = t.type(i) == kNoonToken ? kHalfDay : 0;
    definite = true;
    used = 1;
    return true;
  }
  if (t.type(i) != kNumberToken) return false;
  int h = t.value(i);

  // 10:30, 10:30:15, each with optional am/pm and zone
  if (t.type(i + 1) == kColonToken && t.type(i + 2) == kNumberToken) {
    const int m = t.value(i + 2);
    int s = 0;
    int n = 3;
    if (t.type(i + n) == kColonToken && t.type(i + n + 1) == kNumberToken) {
      s = t.value(i + n + 1);
      n += 2;
    }
    const bool has_ampm = t.type(i + n) == kAmPmToken;
    const bool after_noon = has_ampm && t.value(i + n) == 1;
    if (has_ampm) n++;
    if (t.type(i + n) == kZoneToken) n++;  // read past, not applied
    const bool on_24_hour_clock = h >= 12;
    if (has_ampm) {
      if (h > 12) return false;
      if (h == 12) h = 0;
      if (after_noon) h += 12;
    }
    // A leap second and a minute of 60 are let through.
    if (h >= 24 || m > 60 || s > 60) return false;
    seconds = (h * 60 + m) * 60 + s;  // [0, 86460]
    definite = has_ampm || on_24_hour_clock;
    used = n;
    return true;
  }

  // 3pm
  if (t.type(i + 1) == kAmPmToken) {
    if (h > 12) return false;
    if (h == 12) h = 0;
    if (t.value(i + 1) == 1) h += 12;
    seconds = h * 3600;
    definite = true;
    used = 2;
    return true;
  }
  return false;
}

// Builds the date from parts read out of text: a year below 100 lies in
// today's century (03 is 2003 while today is in the 2000s), and the date
// must exist and lie within the accepted years.
bool valid_date(int month, int day, int year, Date today, Date& date) {
  if (year < 100) year += today.GetYear() / 100 * 100;
  if (year < kFirstYear || year > kLastYear) return false;
  if (month < 1 || month > 12) return false;
  const Month m(month);
  if (day < 1 || day > m.Size(year)) return false;
  date = Date(day, m, year);
  return true;
}

// A date that does not start with a weekday name.
bool date_without_weekday(const TokenView& t, int i, Date today, Date& date,
                          int& used) {
  switch (t.type(i)) {
    case kTodayToken:
      date = today;
      used = 1;
      return true;
    case kTomorrowToken:
      date = today + 1;
      used = 1;
      return true;
    case kYesterdayToken:
      date = today - 1;
      used = 1;
      return true;
    default:
      break;
  }

  // 12/25, 25/12 and 12/25/2003: the day comes first only where the first
  // number cannot be a month.
  if (t.type(i) == kNumberToken && t.type(i + 1) == kSlashToken &&
      t.type(i + 2) == kNumberToken) {
    const int a = t.value(i), b = t.value(i + 2);
    const int month = a > 12 ? b : a;
    const int day = a > 12 ? a : b;
    int year = today.GetYear();
    int n = 3;
    if (t.type(i + 3) == kSlashToken && t.type(i + 4) == kNumberToken) {
      year = t.value(i + 4);
      n = 5;
    }
    if (valid_date(month, day, year, today, date)) {
      used = n;
      return true;
    }
  }

  // Jan 5, then 5 Jan; either may go on with a time of day, which belongs
  // to the match but not to the date ("Jan 5 10:30 2004"), and a year.
  for (int day_first = 0; day_first <= 1; day_first++) {
    const int month_at = day_first ? i + 1 : i;
    const int day_at = day_first ? i : i + 1;
    if (t.type(month_at) != kMonthToken || t.type(day_at) != kNumberToken)
      continue;
    int n = 2;
    int seconds, time_used;
    bool definite;
    if (time_of_day(t, i + n, seconds, definite, time_used)) n += time_used;
    int year = today.GetYear();
    if (t.type(i + n) == kNumberToken) {
      year = t.value(i + n);
      n++;
    }
    if (valid_date(t.value(month_at), t.value(day_at), year, today, date)) {
      used = n;
      return true;
    }
  }
  return false;
}

// The first position from `i` on that holds no weekday name.
int first_after_weekdays(const TokenView& t, int i) {
  while (t.type(i) == kWeekDayToken) i++;
  return i;
}

// ParseTimeRange on a view. Half a day is added to an end that carries no
// am/pm where the other end shows it must lie after noon.
bool time_range(const TokenView& t, int i, int& start, int& finish,
                int& used) {
  int s, f, p, q;
  bool d1, d2;

  // 10:00-11:30, 10am-2:00, 9:00 to 5pm
  if (time_of_day(t, i, s, d1, p) && t.type(i + p) == kDashToken &&
      time_of_day(t, i + p + 1, f, d2, q)) {
    if (!d1 && !d2 && s > f && s < kHalfDay && f < kHalfDay) {
      f += kHalfDay;  // 11:00-1:00 ends at 13:00
    } else if (d1 && !d2 && s < kHalfDay && f < s) {
      f += kHalfDay;  // 10am-2:00 ends at 14:00
    } else if (!d1 && d2 && s < kHalfDay && f >= kHalfDay && s + kHalfDay <= f) {
      s += kHalfDay;  // 1:00-3:00pm starts at 13:00; 9:00-17:00 stays
    }
    if (s <= f) {
      start = s;
      finish = f;
      used = p + q + 1;
      return true;
    }
  }

  // 3-4pm, 12-1pm, 3 to 4:30
  if (t.type(i) == kNumberToken && t.value(i) >= 1 && t.value(i) <= 12 &&
      t.type(i + 1) == kDashToken && time_of_day(t, i + 2, f, d2, q)) {
    s = t.value(i) == 12 ? 0 : t.value(i) * 3600;
    if (!d2 && s > f && f < kHalfDay) f += kHalfDay;
    if (f - s > kHalfDay) s += kHalfDay;  // 3-4pm starts at 15:00
    if (s > f) return false;
    start = s;
    finish = f;
    used = q + 2;
    return true;
  }
  return false;
}

// Characters of tokens [from, to).
int width_of(const TokenArray& tokens, int from, int to) {
  int n = 0;
  for (int k = from; k < to; k++) n += tokens[k].width;
  return n;
}

// Tokenizes `text` for a scan; false for a text too long to measure in ints.
bool tokenize_for_scan(const char* text, TokenArray& tokens) {
  if (std::strlen(text) >= static_cast<size_t>(kMaxParseLength)) return false;
  Tokenize(text, tokens);
  return true;
}

}  // namespace

void Tokenize(const char* text, TokenArray& tokens) {
  tokens.clear();
  const char* p = text;
  while (*p != '\0') {
    Token t;
    read_token(p, t);
    p += t.width;
    while (is_separator(*p)) {
      p++;
      t.width++;
    }
    tokens.append(t);
  }
  tokens.append(Token{p, 0, kEndToken, 0});
}

bool ParseDate(const TokenArray& tokens, int i, Date today, Date& date,
               int& used) {
  VOST_CHECK(i >= 0 && i < tokens.size(), kParseModule);
  const TokenView t(tokens);
  const int j = first_after_weekdays(t, i);
  int n;
  if (!date_without_weekday(t, j, today, date, n)) return false;
  const int wday = date.GetWDay().Index();
  for (int k = i; k < j; k++)
    if (t.value(k) != wday) return false;
  used = n + (j - i);
  return true;
}

bool ParseTimeOfDay(const TokenArray& tokens, int i, int& seconds,
                    bool& definite, int& used) {
  VOST_CHECK(i >= 0 && i < tokens.size(), kParseModule);
  return time_of_day(TokenView(tokens), i, seconds, definite, used);
}

bool ParseTimeRange(const TokenArray& tokens, int i, int& start, int& finish,
                    int& used) {
  VOST_CHECK(i >= 0 && i < tokens.size(), kParseModule);
  return time_range(TokenView(tokens), i, start, finish, used);
}

bool FindDate(const char* text, Date today, Date& date, TextMatch& where) {
  TokenArray tokens;
  if (!tokenize_for_scan(text, tokens)) return false;
  const TokenView t(tokens);
  const int count = tokens.size();

  // Every position of a run of weekday names leads to the same date after
  // the run, so the run is read once: `run_end` is its first token after it,
  // `run_ok` whether a date starts there (`run_date`, `run_used`), and
  // `last_mismatch` the last weekday of the run that is not that date's.
  // A position in the run holds a date exactly when it lies after that.
  int run_end = -1, run_used = 0, last_mismatch = 0;
  bool run_ok = false;
  Date run_date;

  int pre = 0;
  for (int i = 0; i < count; i++) {
    Date d;
    int used;
    bool found;
    if (t.type(i) == kWeekDayToken) {
      if (i >= run_end) {
        run_end = first_after_weekdays(t, i);
        run_ok = date_without_weekday(t, run_end, today, run_date, run_used);
        last_mismatch = run_end - 1;
        if (run_ok) {
          const int wday = run_date.GetWDay().Index();
          last_mismatch = i - 1;
          for (int k = i; k < run_end; k++)
            if (t.value(k) != wday) last_mismatch = k;
        }
      }
      found = run_ok && i > last_mismatch;
      d = run_date;
      used = run_used + (run_end - i);
    } else {
      found = date_without_weekday(t, i, today, d, used);
    }
    if (found) {
      date = d;
      where.pre_length = pre;
      where.match_length = width_of(tokens, i, i + used);
      return true;
    }
    pre += tokens[i].width;
  }
  return false;
}

bool FindTimeOfDay(const char* text, int& seconds, TextMatch& where) {
  TokenArray tokens;
  if (!tokenize_for_scan(text, tokens)) return false;
  const TokenView t(tokens);
  int pre = 0;
  for (int i = 0; i < tokens.size(); i++) {
    int used;
    bool definite;
    if (time_of_day(t, i, seconds, definite, used)) {
      where.pre_length = pre;
      where.match_length = width_of(tokens, i, i + used);
      return true;
    }
    pre += tokens[i].width;
  }
  return false;
}

bool FindTimeRange(const char* text, int& start, int& finish,
                   TextMatch& where) {
  TokenArray tokens;
  if (!tokenize_for_scan(text, tokens)) return false;
  const TokenView t(tokens);
  int pre = 0;
  for (int i = 0; i < tokens.size(); i++) {
    int used;
    if (time_range(t, i, start, finish, used)) {
      where.pre_length = pre;
      where.match_length = width_of(tokens, i, i + used);
      return true;
    }
    pre += tokens[i].width;
  }
  return false;
}

}  // namespace vost
