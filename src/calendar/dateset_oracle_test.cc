// A brute-force oracle over thousands of random rules of every kind: in a
// random window, FirstOccurrence and NextOccurrence produce exactly the days
// whose rule contains them within the bounds and outside the deleted list;
// normalization never changes that set; and the text form carries it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "calendar/dateset.h"
#include "calendar/dateset_kinds.h"
#include "calendar/lexer.h"

namespace vost {
namespace {

const int kLast = Date::Last().DayNumber();

// What the generator asked for, for the kinds of format 2.1, so that the
// oracle can judge them from the request itself and not from the rule object.
struct Request {
  enum { kOther, kWeeks, kMonthWeekDays } kind = kOther;
  int interval = 1;
  Date anchor;
  SmallIntSet weekdays;
  int week_start = 2;
  std::vector<std::pair<int, int>> places;  // weekday, place (0 every, -n n-th last)
};

class RandomRules {
 public:
  explicit RandomRules(uint32_t seed) : rng_(seed) {}

  const Request& request() const { return request_; }

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }
  Date AnyDate() { return Date(Uniform(0, kLast)); }

  SmallIntSet Members(int lo, int hi, int stray_percent) {
    SmallIntSet s;
    switch (Uniform(0, 4)) {
      case 0:  // all
        for (int i = lo; i <= hi; i++) s.insert(i);
        break;
      case 1: {  // one run
        const int a = Uniform(lo, hi), b = Uniform(a, std::min(hi, a + Uniform(0, 5)));
        for (int i = a; i <= b; i++) s.insert(i);
        break;
      }
      case 2:  // one member
        s.insert(Uniform(lo, hi));
        break;
      default:  // anything
        for (int i = lo; i <= hi; i++) {
          if (Chance(40)) s.insert(i);
        }
        break;
    }
    if (Chance(stray_percent)) s.insert(Chance(50) || hi == 31 ? 0 : Uniform(hi + 1, 31));
    if (Chance(3)) s.remove(Uniform(lo, hi));
    return s;
  }

  int MonthInterval() {
    static const int kCommon[] = {1, 1, 1, 2, 3, 4, 6, 12, 12, 5, 7, 24, 48};
    return Chance(85) ? kCommon[Uniform(0, 12)] : Uniform(1, 150);
  }
  int Count(int typical_max, int odd_max) {
    return Chance(90) ? Uniform(1, typical_max) : Uniform(-1, odd_max);
  }

  // A random rule, restricted by random bounds and deletions.
  void Make(DateSet& s) {
    const Date anchor = AnyDate();
    request_ = Request();
    switch (Uniform(0, 12)) {
      case 0:
        if (Chance(30)) {
          s.SetEmpty();
        } else {
          s.SetDate(anchor);
        }
        break;
      case 1:
        s.SetDate(anchor);
        break;
      case 2: {
        static const int kCommon[] = {1, 2, 3, 7, 14, 21, 28, 10, 30};
        s.SetDayBasedRepeat(Chance(80) ? kCommon[Uniform(0, 8)] : Uniform(1, 2000), anchor);
        break;
      }
      case 3:
        s.SetMonthBasedRepeat(MonthInterval(), anchor);
        break;
      case 4:
        s.SetMonthDay(Count(31, 40), MonthInterval(), anchor, Chance(40));
        break;
      case 5:
        s.SetMonthWorkDay(Count(23, 30), MonthInterval(), anchor, Chance(50));
        break;
      case 6:
        s.SetMonthWeekDay(Count(5, 8), WeekDay(Uniform(1, 7)), MonthInterval(), anchor,
                          Chance(50));
        break;
      case 7:
      case 8:
        s.SetWeekSet(Members(1, 7, 10), Members(1, 12, 10));
        break;
      case 9:
        s.SetMonthSet(Members(1, 31, 10), Members(1, 12, 10));
        break;
      case 10: {
        static const int kCommon[] = {1, 2, 2, 2, 3, 4, 52};
        request_.kind = Request::kWeeks;
        request_.interval = Chance(90) ? kCommon[Uniform(0, 6)] : Uniform(1, 3000);
        request_.anchor = anchor;
        request_.weekdays = Members(1, 7, 0);
        request_.week_start = Chance(70) ? 2 : Uniform(1, 7);
        s.SetWeeksRepeat(request_.interval, anchor, request_.weekdays, request_.week_start);
        break;
      }
      default: {
        request_.kind = Request::kMonthWeekDays;
        request_.interval = MonthInterval();
        request_.anchor = anchor;
        SmallIntSet forward[7], backward[7];
        for (int k = Uniform(0, 4); k >= 0; k--) {
          const int w = Uniform(1, 7);
          const int place = Chance(10) ? 0 : Chance(70) ? Uniform(1, 5) : -Uniform(1, 5);
          request_.places.push_back({w, place});
          if (place >= 0) {
            forward[w - 1].insert(place);
          } else {
            backward[w - 1].insert(-place);
          }
        }
        s.SetMonthWeekDays(request_.interval, anchor, forward, backward);
        break;
      }
    }
    // Bounds: often in one year, so that the clipping to the month run runs.
    const int shape = Uniform(0, 5);
    if (shape == 1 || shape == 3) s.SetStart(AnyDate());
    if (shape == 2 || shape == 3) s.SetFinish(AnyDate());
    if (shape >= 4) {
      const int y = Uniform(1900, 2400);
      const Date a(Uniform(1, 28), Month(Uniform(1, 12)), y);
      const Date b(Uniform(1, 28), Month(Uniform(1, 12)), y);
      s.SetStart(Chance(50) ? std::min(a, b) : Date(1, Month(1), y));
      s.SetFinish(Chance(50) ? std::max(a, b) : Date(31, Month(12), y));
    }
    // Deletions: occurrences near the start, and dates that are none.
    if (Chance(40)) {
      const int n = Chance(80) ? Uniform(1, 6) : Uniform(10, 60);
      Date d;
      bool ok = s.FirstOccurrence(d);
      for (int i = 0; i < n; i++) {
        if (ok && Chance(70)) {
          s.DeleteOccurrence(d);
          for (int skip = Uniform(0, 3); ok && skip >= 0; skip--) ok = s.NextOccurrence(d, d);
        } else {
          s.DeleteOccurrence(Chance(50) ? AnyDate() : (ok ? d : AnyDate()) - Uniform(-5, 40));
        }
      }
    }
  }

  // A window of days; often around the start bound, sometimes the whole range.
  void Window(const DateSet& s, Date& from, Date& to) {
    Date first;
    if (Chance(35) && s.FirstOccurrence(first)) {
      from = Date(std::max(0, first.DayNumber() - Uniform(0, 400)));
    } else if (Chance(25)) {
      from = Date(std::max(0, s.start().DayNumber() - Uniform(0, 60)));
    } else if (Chance(5)) {
      from = Date::First();
    } else {
      from = AnyDate();
    }
    to = Date(std::min(kLast, from.DayNumber() + (Chance(90) ? Uniform(0, 500) : Uniform(0, 6000))));
  }

 private:
  std::mt19937 rng_;
  Request request_;
};

// Whether the rule that `r` asked for holds d, worked out day by day with the
// date type's own weekdays and months.
bool Requested(const Request& r, Date d) {
  const auto week_of = [&](Date x) {
    return x - (x.GetWDay().Index() - r.week_start + 7) % 7;
  };
  const auto floor_mod = [](long a, long b) { return ((a % b) + b) % b; };
  if (r.kind == Request::kWeeks) {
    const long weeks = (week_of(d) - week_of(r.anchor)) / 7;
    return r.weekdays.contains(d.GetWDay().Index()) && floor_mod(weeks, r.interval) == 0;
  }
  const long months = (d.GetYear() - r.anchor.GetYear()) * 12L +
                      (d.GetMonth().Index() - r.anchor.GetMonth().Index());
  if (floor_mod(months, r.interval) != 0) return false;
  const int w = d.GetWDay().Index();
  int before = 0, after = 0;  // the same weekday earlier and later in the month
  for (Date x = d - 7; x.GetMonth().Index() == d.GetMonth().Index() && x >= Date::First(); x -= 7)
    before++;
  for (Date x = d + 7; x.GetMonth().Index() == d.GetMonth().Index(); x += 7) after++;
  for (const auto& [weekday, place] : r.places) {
    if (weekday != w) continue;
    if (place == 0 || place == before + 1 || place == -(after + 1)) return true;
  }
  return false;
}

// The oracle: every day of [from, to] that the raw rule contains within the
// raw bounds and outside the raw deleted list (scanned plainly).
// For the kinds of format 2.1 the request itself is the judge while `s` still
// holds the rule as made (a copy normalizes its source, which later windows
// then see in its simpler form).
std::vector<Date> Oracle(const DateSet& s, Date from, Date to, const Request& request) {
  std::vector<Date> out;
  const DateSetRep::Kind k = s.rep().kind();
  const bool requested = (request.kind == Request::kWeeks && k == DateSetRep::Kind::kWeeks) ||
                         (request.kind == Request::kMonthWeekDays &&
                          k == DateSetRep::Kind::kMonthWeekDays);
  const int lo = std::max(from.DayNumber(), s.start().DayNumber());
  const int hi = std::min(to.DayNumber(), s.finish().DayNumber());
  for (int n = lo; n <= hi; n++) {
    const Date d(n);
    if (requested ? !Requested(request, d) : !s.rep().Contains(d)) continue;
    bool deleted = false;
    for (int i = 0; i < s.deleted().size() && !deleted; i++) deleted = s.deleted()[i] == d;
    if (!deleted) out.push_back(d);
  }
  return out;
}

// The same days through FirstOccurrence and NextOccurrence.
std::vector<Date> Expand(const DateSet& s, Date from, Date to) {
  std::vector<Date> out;
  Date d;
  bool ok = from == Date::First() ? s.FirstOccurrence(d) : s.NextOccurrence(from - 1, d);
  while (ok && d <= to) {
    out.push_back(d);
    ok = s.NextOccurrence(d, d);
  }
  return out;
}

std::string Describe(const DateSet& s) {
  CharArray text;
  s.rep().Write(text);
  std::string out(text.data() ? text.data() : "", text.size());
  char bounds[64];
  std::snprintf(bounds, sizeof bounds, " start %d finish %d deleted %d", s.start().DayNumber(),
                s.finish().DayNumber(), s.deleted().size());
  return out + bounds;
}

std::string Text(const DateSet& s) {
  CharArray text;
  s.Write(text);
  return std::string(text.data() ? text.data() : "", text.size());
}

TEST(DateSetOracleTest, RandomRules) {
  RandomRules random(20030303);
  int nonempty = 0, simplified = 0, weeks = 0, places = 0;
  for (int rule = 0; rule < 10000; rule++) {
    DateSet s;
    random.Make(s);
    ASSERT_FALSE(s.normalized());
    const std::string what = Describe(s);
    const DateSetRep::Kind kind_before = s.rep().kind();
    for (int w = 0; w < 4; w++) {
      Date from, to;
      random.Window(s, from, to);
      const std::vector<Date> want = Oracle(s, from, to, random.request());
      ASSERT_EQ(Expand(s, from, to), want) << "rule " << rule << ": " << what;
      // A copy normalizes; the original keeps its raw form for the next window.
      DateSet n(s);
      ASSERT_TRUE(n.normalized());
      ASSERT_EQ(Expand(n, from, to), want) << "normalized rule " << rule << ": " << what
                                           << " -> " << Describe(n);
      for (int d = from.DayNumber(); d <= to.DayNumber(); d++) {
        ASSERT_EQ(n.Contains(Date(d)), std::binary_search(want.begin(), want.end(), Date(d)))
            << "rule " << rule << " day " << d;
      }
      nonempty += !want.empty();
      simplified += w == 0 && n.rep().kind() != kind_before;
      weeks += !want.empty() && kind_before == DateSetRep::Kind::kWeeks &&
               n.rep().kind() == kind_before;
      places += !want.empty() && kind_before == DateSetRep::Kind::kMonthWeekDays &&
                n.rep().kind() == kind_before;
    }
  }
  // Both kinds of format 2.1 are met in forms that no simpler kind holds.
  EXPECT_GT(weeks, 500);
  EXPECT_GT(places, 500);
  // The mix must really exercise non-trivial sets and simplification.
  EXPECT_GT(nonempty, 12000);  // of 40,000 windows
  EXPECT_GT(simplified, 1000);
}

TEST(DateSetOracleTest, NormalFormInvariants) {
  RandomRules random(1994);
  for (int rule = 0; rule < 3000; rule++) {
    DateSet s;
    random.Make(s);
    s.Normalize();
    const DateSetRep::Kind k = s.rep().kind();
    if (k == DateSetRep::Kind::kEmpty || k == DateSetRep::Kind::kSingle) {
      EXPECT_EQ(s.start(), Date::First());
      EXPECT_EQ(s.finish(), Date::Last());
      EXPECT_EQ(s.deleted().size(), 0);
    }
    Date d;
    if (s.start() != Date::First()) {
      ASSERT_TRUE(s.rep().SearchFrom(Date::First(), d));
      EXPECT_LE(d, s.start());  // step 6 may set start to the first occurrence
    }
    if (s.finish() != Date::Last()) {
      EXPECT_TRUE(s.rep().SearchFrom(s.finish() + 1, d));
    }
    Date f;
    if (s.FirstOccurrence(f)) {
      EXPECT_EQ(s.deleted().count_before(f), 0);
    }
  }
}

TEST(DateSetOracleTest, TextRoundTrip) {
  // Written, read back and written again, a set keeps its dates, and the text
  // reaches a fixed point after at most one more cycle.
  RandomRules random(4242);
  for (int rule = 0; rule < 4000; rule++) {
    DateSet s;
    random.Make(s);
    const std::string t1 = Text(s);
    Lexer lexer(t1.data(), static_cast<int>(t1.size()));
    DateSet r;
    ASSERT_TRUE(r.Read(lexer)) << t1;
    Date from, to;
    random.Window(s, from, to);
    ASSERT_EQ(Expand(r, from, to), Expand(s, from, to)) << t1;
    const std::string t2 = Text(r);
    Lexer lexer2(t2.data(), static_cast<int>(t2.size()));
    DateSet r2;
    ASSERT_TRUE(r2.Read(lexer2)) << t2;
    const std::string t3 = Text(r2);
    ASSERT_EQ(t3, t2) << t1;
  }
}

}  // namespace
}  // namespace vost
