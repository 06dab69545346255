// Fuzz target of the free-text parser: tokenizes any bytes (up to the first
// NUL, as the text reaches the scans from a C string) and runs the three
// scans, checking that every result lies within the text, that the tokens
// cover it exactly, and that each scan agrees with its parser tried at every
// token position in turn.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "time/parse.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "parse_fuzz: %s\n", what);
    std::abort();
  }
}

// Offset of token `i` in `text`.
int offset(const vost::TokenArray& tokens, int i, const char* text) {
  return static_cast<int>(tokens[i].start - text);
}

// The match must lie within the text and start and end on token bounds:
// the first token used and the first token after it.
void check_match(const vost::TextMatch& m, int length, const vost::TokenArray& tokens,
                 int at, int used, const char* text) {
  require(m.pre_length >= 0 && m.match_length > 0, "negative or empty match");
  require(m.pre_length + m.match_length <= length, "match runs past the text");
  require(at >= 0, "scan found what no position holds");
  require(m.pre_length == offset(tokens, at, text), "text before is not the scan's");
  require(m.pre_length + m.match_length == offset(tokens, at + used, text),
          "text after is not the scan's");
}

void check_dates(const char* text, int length, const vost::TokenArray& tokens,
                 vost::Date today) {
  int at = -1, used = 0;
  vost::Date expect;
  for (int i = 0; i < tokens.size() && at < 0; i++)
    if (vost::ParseDate(tokens, i, today, expect, used)) at = i;
  vost::Date d;
  vost::TextMatch m;
  const bool found = vost::FindDate(text, today, d, m);
  require(found == (at >= 0), "date scan and parser disagree on finding");
  if (!found) return;
  check_match(m, length, tokens, at, used, text);
  require(d == expect, "date scan and parser disagree on the date");
  const bool relative = d >= today - 1 && d <= today + 1;
  require(relative || (d >= vost::Date::First() && d <= vost::Date::Last()),
          "date outside the accepted range");
}

void check_times(const char* text, int length, const vost::TokenArray& tokens) {
  int at = -1, used = 0, expect = 0;
  bool definite;
  for (int i = 0; i < tokens.size() && at < 0; i++)
    if (vost::ParseTimeOfDay(tokens, i, expect, definite, used)) at = i;
  int seconds;
  vost::TextMatch m;
  const bool found = vost::FindTimeOfDay(text, seconds, m);
  require(found == (at >= 0), "time scan and parser disagree on finding");
  if (!found) return;
  check_match(m, length, tokens, at, used, text);
  require(seconds == expect, "time scan and parser disagree on the time");
  require(seconds >= 0 && seconds <= 86460, "time of day out of range");
}

void check_ranges(const char* text, int length, const vost::TokenArray& tokens) {
  int at = -1, used = 0, expect_start = 0, expect_finish = 0;
  for (int i = 0; i < tokens.size() && at < 0; i++)
    if (vost::ParseTimeRange(tokens, i, expect_start, expect_finish, used)) at = i;
  int start, finish;
  vost::TextMatch m;
  const bool found = vost::FindTimeRange(text, start, finish, m);
  require(found == (at >= 0), "range scan and parser disagree on finding");
  if (!found) return;
  check_match(m, length, tokens, at, used, text);
  require(start == expect_start && finish == expect_finish,
          "range scan and parser disagree on the range");
  require(start >= 0 && start <= finish && finish <= 86460, "range out of order or range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::strlen(text.c_str()));
  const char* p = text.c_str();
  const int length = static_cast<int>(text.size());

  vost::TokenArray tokens;
  vost::Tokenize(p, tokens);
  require(tokens.size() >= 1 && tokens.last().type == vost::kEndToken, "no end token");
  int covered = 0;
  for (int i = 0; i < tokens.size(); i++) {
    const vost::Token& t = tokens[i];
    require(t.start == p + covered, "tokens leave a gap or overlap");
    require(t.type >= vost::kNumberToken && t.type <= vost::kEndToken, "bad token type");
    require((t.type == vost::kEndToken) == (i == tokens.size() - 1), "end token misplaced");
    require(t.width >= (t.type == vost::kEndToken ? 0 : 1), "empty token");
    covered += t.width;
  }
  require(covered == length, "tokens do not cover the text");

  check_dates(p, length, tokens, vost::Date(15, vost::Month(6), 2010));
  check_dates(p, length, tokens, vost::Date::Last());
  check_times(p, length, tokens);
  check_ranges(p, length, tokens);
  return 0;
}
