// Speed of expanding recurrence sets: a deterministic mix of 10,000 rules
// (singles, every k days, weekday sets, monthly and yearly rules) expanded over one month, one year and ten years the way
// the calendar's occurrence loops do it (NextOccurrence from the day before
// the window until past its end), reported as occurrences and time per
// occurrence; then the cost of a long deleted list, and each kind alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "calendar/dateset.h"
#include "rule_mix.h"

namespace {

using vost::Date;
using vost::DateSet;
using vost::Month;
using vost::SmallIntSet;
using vost::WeekDay;

using vost::bench::Lcg;

// The mix, normalized as the first query after loading a calendar does.
std::vector<DateSet> MakeMix(int n) {
  Lcg rng(20030303);
  std::vector<DateSet> sets(n);
  for (DateSet& s : sets) {
    vost::bench::SetRule(rng, s);
    s.Normalize();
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
