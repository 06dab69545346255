// Speed of the day-number arithmetic: split, weekday and construction.
#include <benchmark/benchmark.h>

#include "time/date.h"

namespace {

// The argument is the first day number, here either end of the range 0 to 182986.
void BM_DateSplit(benchmark::State& state) {
  int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    int mday, year;
    vost::WeekDay w;
    vost::Month m;
    vost::Date(n).BreakDown(mday, w, m, year);
    benchmark::DoNotOptimize(mday);
    benchmark::DoNotOptimize(year);
    n += 7919;  // hop across the whole range
    // One subtraction is enough, as the step is smaller than the range: 182986 + 7919 = 190905
    // wraps to 7918.
    if (n > 182986) n -= 182987;
  }
}
BENCHMARK(BM_DateSplit)->Arg(0)->Arg(182986);

void BM_DateWeekDay(benchmark::State& state) {
  int32_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vost::Date(n).GetWDay());
    n += 7919;
    if (n > 182986) n -= 182987;
  }
}
BENCHMARK(BM_DateWeekDay);

// Day, month and year advance together, so successive dates differ in all three; days stop at 28
// to be valid in each month.
void BM_DateMake(benchmark::State& state) {
  int y = 1900, m = 1, d = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vost::Date(d, vost::Month(m), y).DayNumber());
    if (++d > 28) d = 1;
    if (++m > 12) m = 1;
    if (++y > 2400) y = 1900;
  }
}
BENCHMARK(BM_DateMake);

}  // namespace
