// Working days that skip holidays: a year's occurrences of a 10,000-item
// calendar (the usual rule mix, a tenth of the items repeating on a working
// day of the month), once with Monday to Friday and once with 200 holidays
// to skip. The goal: the holidays cost at most 1.3 times the plain year.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "rule_mix.h"
#include "calendar/dateset.h"
#include "calendar/work_calendar.h"

namespace vost {
namespace {

constexpr int kItems = 10000;

// The mix, with every tenth set a working-day rule; with `holidays`, 200
// holidays over 2026 and 2027 and every set sharing the work calendar (as
// the calendar object hands it to every item).
const std::vector<DateSet>& Sets(bool holidays) {
  static std::vector<DateSet> plain, skipping;
  std::vector<DateSet>& sets = holidays ? skipping : plain;
  if (!sets.empty()) return sets;
  bench::Lcg rng(2026);
  std::shared_ptr<WorkCalendar> work;
  if (holidays) {
    work = std::make_shared<WorkCalendar>(WorkCalendar::kMondayToFriday, true);
    bench::Lcg days(1222);
    const int from = Date(1, Month(1), 2026).DayNumber();
    for (int i = 0; i < 200; i++) work->add_holiday(from + days.uniform(0, 729));
  }
  sets.resize(kItems);
  for (int i = 0; i < kItems; i++) {
    if (i % 10 == 0) {
      sets[i].SetMonthWorkDay(rng.uniform(1, 3), rng.uniform(1, 3),
                              Date(rng.uniform(Date(1, Month(1), 1995).DayNumber(),
                                               Date(1, Month(1), 2026).DayNumber())),
                              rng.chance(50));
    } else {
      bench::SetRule(rng, sets[i]);
    }
    if (work) sets[i].SetWorkCalendar(work);
  }
  return sets;
}

void BM_YearOfOccurrences(benchmark::State& state) {
  const std::vector<DateSet>& sets = Sets(state.range(0) != 0);
  const Date from(1, Month(1), 2026), to(31, Month(12), 2026);
  int64_t occurrences = 0;
  for (auto _ : state) {
    for (const DateSet& s : sets) {
      Date d;
      for (bool more = s.NextOccurrence(from - 1, d); more && d <= to;
           more = s.NextOccurrence(d, d))
        occurrences++;
    }
  }
  state.counters["occurrences"] =
      benchmark::Counter(static_cast<double>(occurrences), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_YearOfOccurrences)->Arg(0)->Arg(1)->ArgNames({"holidays"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vost
