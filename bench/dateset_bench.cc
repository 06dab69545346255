// Speed of expanding recurrence sets: a deterministic mix of 10,000 rules
// (the mix of issue 3) expanded over one month, one year and ten years the way
// the calendar's occurrence loops do it (NextOccurrence from the day before
// the window until past its end), reported as occurrences and time per
// occurrence; then the cost of a long deleted list, and each kind alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "calendar/dateset.h"

namespace {

using vost::Date;
using vost::DateSet;
using vost::Month;
using vost::SmallIntSet;
using vost::WeekDay;

// A small deterministic generator, so that every run expands the same rules.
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

// Rules anchored between 1995 and 2030, as a calendar of today holds them.
std::vector<DateSet> MakeMix(int n) {
  Lcg rng(20030303);
  const int lo = Date(1, Month(1), 1995).DayNumber();
  const int hi = Date(31, Month(12), 2030).DayNumber();
  std::vector<DateSet> sets(n);
  for (DateSet& s : sets) {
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
    s.Normalize();  // as the first query after loading a calendar does
  }
  return sets;
}

// Every occurrence of every set in [from, to]; the number of them.
int64_t Expand(const std::vector<DateSet>& sets, Date from, Date to) {
  int64_t occurrences = 0;
  for (const DateSet& s : sets) {
    Date d;
    bool ok = s.NextOccurrence(from - 1, d);
    while (ok && d <= to) {
      occurrences++;
      benchmark::DoNotOptimize(d);
      ok = s.NextOccurrence(d, d);
    }
  }
  return occurrences;
}

void Report(benchmark::State& state, int64_t occurrences) {
  state.counters["occurrences"] = static_cast<double>(occurrences);
  state.counters["per_occurrence"] = benchmark::Counter(
      static_cast<double>(occurrences),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Argument: the window in months from 1 January 2015 (1, 12, 120).
void BM_ExpandMix(benchmark::State& state) {
  static const std::vector<DateSet> sets = MakeMix(10000);
  const Date from(1, Month(1), 2015);
  const int months = static_cast<int>(state.range(0));
  const Date to = Date(1, Month(1 + months % 12), 2015 + months / 12) - 1;
  int64_t occurrences = 0;
  for (auto _ : state) occurrences = Expand(sets, from, to);
  Report(state, occurrences);
}
BENCHMARK(BM_ExpandMix)->Arg(1)->Arg(12)->Arg(120)->Unit(benchmark::kMillisecond);

// One item over ten years with no deleted dates and with 10,000 of them.
// First argument, the rule: 0 daily, 1 Monday to Saturday. Second: 0 no
// deleted dates, 1 10,000. The daily rule loses every third day from 1970 on
// (82 years: a third of the window's occurrences, the rest of the list outside
// it), so each remaining occurrence also pays for skipping deleted ones; the
// Monday-to-Saturday rule loses the Sundays from 1900 on (190 years), which
// are no occurrences, so that only the lookups cost.
void BM_ExpandDeleted(benchmark::State& state) {
  DateSet s;
  const bool weekdays = state.range(0) == 1;
  if (weekdays) {
    SmallIntSet days, months;
    for (int w = 2; w <= 7; w++) days.insert(w);
    for (int m = 1; m <= 12; m++) months.insert(m);
    s.SetWeekSet(days, months);
  } else {
    s.SetDayBasedRepeat(1, Date(0));
  }
  const Date base(1, Month(1), 1970);
  for (int i = 0; i < 10000 && state.range(1) == 1; i++) {
    s.DeleteOccurrence(weekdays ? Date(6) + 7 * i : base + 3 * i);  // 7 January 1900: a Sunday
  }
  s.Normalize();
  const std::vector<DateSet> one(1, s);
  const Date from(1, Month(1), 2015), to(31, Month(12), 2024);
  int64_t occurrences = 0;
  for (auto _ : state) occurrences = Expand(one, from, to);
  Report(state, occurrences);
}
BENCHMARK(BM_ExpandDeleted)->ArgsProduct({{0, 1}, {0, 1}});

// Each kind alone, 100 rules over ten years. Argument: 0 single, 1 every 7
// days, 2 Monday/Wednesday/Friday, 3 weekdays of three months, 4 the 15th
// monthly, 5 the 2nd-last Friday, 6 the 3rd working day, 7 yearly, 8 the 1st
// and 15th of every month.
void BM_ExpandKind(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  std::vector<DateSet> sets(100);
  Lcg rng(7);
  SmallIntSet all_months, spring, mwf, days;
  for (int m = 1; m <= 12; m++) all_months.insert(m);
  for (int m = 3; m <= 5; m++) spring.insert(m);
  for (int w : {2, 4, 6}) mwf.insert(w);
  for (int d : {1, 15}) days.insert(d);
  for (DateSet& s : sets) {
    const Date anchor(rng.uniform(Date(1, Month(1), 2010).DayNumber(),
                                  Date(1, Month(1), 2020).DayNumber()));
    switch (kind) {
      case 0: s.SetDate(anchor); break;
      case 1: s.SetDayBasedRepeat(7, anchor); break;
      case 2: s.SetWeekSet(mwf, all_months); break;
      case 3: s.SetWeekSet(mwf, spring); break;
      case 4: s.SetMonthDay(15, 1, anchor, false); break;
      case 5: s.SetMonthWeekDay(2, WeekDay(6), 1, anchor, true); break;
      case 6: s.SetMonthWorkDay(3, 1, anchor, false); break;
      case 7: s.SetMonthBasedRepeat(12, anchor); break;
      default: s.SetMonthSet(days, all_months); break;
    }
    s.Normalize();
  }
  const Date from(1, Month(1), 2015), to(31, Month(12), 2024);
  int64_t occurrences = 0;
  for (auto _ : state) occurrences = Expand(sets, from, to);
  Report(state, occurrences);
}
BENCHMARK(BM_ExpandKind)->DenseRange(0, 8);

}  // namespace
