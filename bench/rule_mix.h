// The deterministic rule mix the benchmarks expand: about 40% single dates,
// 15% every k days, 15% weekday sets (some limited to a few months), 10%
// monthly on a day, 10% n-th or last weekday or working day, 10% yearly;
// about 10% bounded and 5% with deleted dates, anchored between 1995 and
// 2030 as a calendar of today holds them.
#ifndef VOST_BENCH_RULE_MIX_H_
#define VOST_BENCH_RULE_MIX_H_

#include <cstdint>

#include "calendar/dateset.h"

namespace vost {
namespace bench {

// A small deterministic generator, so that every run makes the same rules.
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : x_(seed) {}
  uint32_t next() {
    x_ = x_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(x_ >> 33);
  }
  int uniform(int lo, int hi) { return lo + static_cast<int>(next() % (hi - lo + 1)); }
  bool chance(int percent) { return uniform(1, 100) <= percent; }

 private:
  uint64_t x_;
};

// Gives `s` the next rule of the mix, with its bounds and deletions.
inline void SetRule(Lcg& rng, DateSet& s) {
  const int lo = Date(1, Month(1), 1995).DayNumber();
  const int hi = Date(31, Month(12), 2030).DayNumber();
  const Date anchor(rng.uniform(lo, hi));
  const int kind = rng.uniform(0, 99);
  if (kind < 40) {
    s.SetDate(anchor);
  } else if (kind < 55) {
    static const int kIntervals[] = {1, 2, 3, 7, 7, 7, 14, 14, 10, 28};
    s.SetDayBasedRepeat(kIntervals[rng.uniform(0, 9)], anchor);
  } else if (kind < 70) {
    SmallIntSet weekdays, months;
    const int count = rng.uniform(1, 4);
    for (int i = 0; i < count; i++) weekdays.insert(rng.uniform(1, 7));
    if (rng.chance(30)) {  // limited to a few months
      const int first = rng.uniform(1, 10);
      for (int m = first; m < first + rng.uniform(1, 3); m++) months.insert(m);
    } else {
      for (int m = 1; m <= 12; m++) months.insert(m);
    }
    s.SetWeekSet(weekdays, months);
  } else if (kind < 80) {
    s.SetMonthDay(rng.uniform(1, 28), 1, anchor, false);
  } else if (kind < 90) {
    const bool backward = rng.chance(40);
    if (rng.chance(30)) {
      s.SetMonthWorkDay(rng.uniform(1, backward ? 3 : 5), 1, anchor, backward);
    } else {
      s.SetMonthWeekDay(rng.uniform(1, backward ? 2 : 4), WeekDay(rng.uniform(1, 7)), 1,
                        anchor, backward);
    }
  } else {
    s.SetMonthBasedRepeat(12, anchor);
  }
  if (rng.chance(10)) {  // bounded
    const int a = rng.uniform(lo, hi), b = rng.uniform(lo, hi);
    s.SetStart(Date(a < b ? a : b));
    s.SetFinish(Date(a < b ? b : a));
  }
  if (rng.chance(5)) {  // a few deleted dates, most of them occurrences
    Date d;
    bool ok = s.FirstOccurrence(d);
    for (int i = rng.uniform(1, 8); i > 0; i--) {
      if (!ok) break;
      for (int skip = rng.uniform(0, 20); ok && skip > 0; skip--) ok = s.NextOccurrence(d, d);
      if (ok) s.DeleteOccurrence(d);
    }
  }
}

}  // namespace bench
}  // namespace vost

#endif  // VOST_BENCH_RULE_MIX_H_
