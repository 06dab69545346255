// Speed of the free-text scans over a kilobyte of ordinary prose that holds
// no date, time or range, so that every token position is tried.
#include <benchmark/benchmark.h>

#include <string>

#include "time/parse.h"

namespace {

// About 1 KB of notes without any digit, month or weekday word; it still has
// words that start keyword look-ups ("to", "mar", "a.m" inside words).
std::string prose_kilobyte() {
  const std::string paragraph =
      "Remember to bring the slides and the printed handouts for the review "
      "with the design team, and ask whether the projector in the large room "
      "has been repaired. Call the caterer about lunch options, confirm the "
      "vegetarian choices, and send the agenda around before the meeting so "
      "that everyone can prepare questions. Marta wants the summary of last "
      "quarter's figures; Samuel will present the roadmap and the open "
      "issues. Book a taxi back to the station, pick up the parcel at the "
      "post office, water the plants, and phone the dentist to move the "
      "appointment. ";
  std::string text;
  while (text.size() < 1024) text += paragraph;
  text.resize(1024);
  return text;
}

const vost::Date kToday(15, vost::Month(6), 2010);

void BM_FindDateNoDate(benchmark::State& state) {
  const std::string text = prose_kilobyte();
  {
    vost::Date d;
    vost::TextMatch m;
    if (vost::FindDate(text.c_str(), kToday, d, m)) state.SkipWithError("the text holds a date");
  }
  for (auto _ : state) {
    vost::Date d;
    vost::TextMatch m;
    benchmark::DoNotOptimize(vost::FindDate(text.c_str(), kToday, d, m));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindDateNoDate);

void BM_FindTimeOfDayNoTime(benchmark::State& state) {
  const std::string text = prose_kilobyte();
  for (auto _ : state) {
    int seconds;
    vost::TextMatch m;
    benchmark::DoNotOptimize(vost::FindTimeOfDay(text.c_str(), seconds, m));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindTimeOfDayNoTime);

void BM_FindTimeRangeNoRange(benchmark::State& state) {
  const std::string text = prose_kilobyte();
  for (auto _ : state) {
    int start, finish;
    vost::TextMatch m;
    benchmark::DoNotOptimize(vost::FindTimeRange(text.c_str(), start, finish, m));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindTimeRangeNoRange);

// The tokenizer alone, for comparison with the scans.
void BM_TokenizeKilobyte(benchmark::State& state) {
  const std::string text = prose_kilobyte();
  vost::TokenArray tokens;
  for (auto _ : state) {
    vost::Tokenize(text.c_str(), tokens);
    benchmark::DoNotOptimize(tokens.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TokenizeKilobyte);

// A typical item text: short, with the match near its end.
void BM_FindTimeRangeShort(benchmark::State& state) {
  const char text[] = "Project meeting with the design team 3-4pm";
  for (auto _ : state) {
    int start, finish;
    vost::TextMatch m;
    benchmark::DoNotOptimize(vost::FindTimeRange(text, start, finish, m));
  }
}
BENCHMARK(BM_FindTimeRangeShort);

}  // namespace
