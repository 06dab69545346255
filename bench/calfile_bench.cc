// Speed of reading and writing calendar files of 1,000 and 10,000 items
// (notices and appointments, every rule kind, options, deleted dates), in
// memory and through the file system, and the memory a loaded 10,000-item
// calendar takes.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "calendar/calendar.h"
#include "calendar/calfile.h"
#include "calendar/lexer.h"

namespace {

using vost::Date;
using vost::Month;

// A calendar of `n` items, the same for every run.
std::unique_ptr<vost::Calendar> generate(int n) {
  // The seed is fixed and the C++ standard defines this generator's sequence, so the same `n`
  // draws the same numbers; adding or moving a draw changes the items that follow.
  std::mt19937 random(12345);
  // Both ends are included: pick(1, 8) is 1 + random() % 8, so 1 to 8.
  const auto pick = [&](int lo, int hi) {
    return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
  };
  std::unique_ptr<vost::Calendar> cal(new vost::Calendar);
  cal->set_option("AmPm", "0");
  cal->set_option("PrintCmd", "lpr -P office");
  cal->add_include("team.vtn");
  for (int i = 0; i < n; i++) {
    std::unique_ptr<vost::Item> item;
    // Item types go by threes and the rule kinds below by eights; 3 and 8 share no factor, so
    // within 24 items both types meet all eight kinds.
    if (i % 3 == 0) {
      std::unique_ptr<vost::Notice> notice(new vost::Notice);
      notice->set_length(pick(10, 60));
      item = std::move(notice);
    } else {
      std::unique_ptr<vost::Appointment> appt(new vost::Appointment);
      appt->set_start(pick(0, 23) * 60);
      appt->set_length(pick(1, 8) * 15);
      const int alarms[] = {0, 5, 15};
      // The second argument is how many leading entries count: 2 gives 0 and 5, and 3 is the most
      // the array holds.
      appt->set_alarms(alarms, pick(0, 3));
      item = std::move(appt);
    }
    item->set_text("Meeting [" + std::to_string(i) +
                   "] about the plans for the next quarter\nRoom 4");
    if (i % 4 == 0) item->set_owner("alice");
    item->set_remind(pick(0, 7));
    if (i % 10 == 0) item->set_todo(true);
    if (i % 7 == 0) item->store_option("Priority", "high");
    // Days stop at 28 so that the date exists in February too.
    const Date anchor(pick(1, 28), Month(pick(1, 12)), pick(1990, 2030));
    vost::DateSet& d = item->dates();
    switch (i % 8) {
      case 0: d.SetDate(anchor); break;
      case 1: d.SetDayBasedRepeat(pick(1, 14), anchor); break;
      case 2: d.SetMonthBasedRepeat(pick(1, 12), anchor); break;
      case 3: d.SetMonthDay(pick(1, 3), pick(1, 3), anchor, true); break;
      case 4: d.SetMonthWorkDay(pick(1, 3), 1, anchor, false); break;
      case 5: d.SetMonthWeekDay(pick(1, 4), vost::WeekDay(pick(1, 7)), 1, anchor, pick(0, 1)); break;
      case 6: {
        vost::SmallIntSet days, months;
        // Both draws may give the same weekday, so the set holds one or two.
        days.insert(pick(1, 7));
        days.insert(pick(1, 7));
        for (int m = 1; m <= 12; m++) months.insert(m);
        d.SetWeekSet(days, months);
        break;
      }
      default: {
        vost::SmallIntSet days, months;
        days.insert(pick(1, 28));
        months.insert(pick(1, 12));
        months.insert(pick(1, 12));
        d.SetMonthSet(days, months);
        break;
      }
    }
    // Single dates are left out, having no occurrence after their anchor to delete. Of the others,
    // the even kinds 2, 4 and 6 get an end, set before the search so that it sees the bounded
    // rule.
    if (i % 8 != 0) {
      if (i % 2 == 0) d.SetFinish(anchor + pick(100, 2000));
      Date next;
      // The search starts after the anchor, so the anchor itself is not deleted.
      if (d.NextOccurrence(anchor, next)) d.DeleteOccurrence(next);
      if (i % 5 == 0 && d.NextOccurrence(next, next)) d.DeleteOccurrence(next);
    }
    cal->add_item(std::move(item));
  }
  for (int i = 0; i < n / 100; i++) cal->hide("host_0_0_" + std::to_string(i));
  return cal;
}

// Generates the text on first use and keeps it for the whole run, so the benchmarks of one size
// share the same input. There are two slots, one for sizes up to 1,000 and one for larger ones; a
// second size in the same slot would get the first one's text.
const std::string& text_of(int n) {
  static std::string texts[2];
  std::string& t = texts[n > 1000 ? 1 : 0];
  if (t.empty()) {
    vost::CharArray out;
    generate(n)->write(out);
    t.assign(out.data(), static_cast<size_t>(out.size()));
  }
  return t;
}

// Creates a file holding `text` and returns its name; the caller unlinks it. mkstemp fills in the
// X's and creates the file, which is then reopened by name.
std::string temp_file(const std::string& text) {
  char name[] = "/tmp/vost-bench-XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before anyone loads it.
  std::ofstream(name, std::ios::binary) << text;
  return name;
}

// Call it after the timing loop, when iterations() is final. `bytes` and `items` are per
// iteration: 50 iterations of 1,000 items count 50,000, which kIsRate divides by the elapsed time.
void report(benchmark::State& state, size_t bytes, int items) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes));
  state.counters["items/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * items, benchmark::Counter::kIsRate);
  state.counters["KB"] = static_cast<double>(bytes) / 1024.0;
}

// Parsing text already in memory.
void BM_Read(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& text = text_of(n);
  for (auto _ : state) {
    // A new calendar and lexer per pass, since the lexer is used up by reading; freeing the
    // calendar is timed too.
    vost::Calendar cal;
    vost::Lexer lexer(text.data(), static_cast<int>(text.size()));
    if (!cal.read(lexer)) state.SkipWithError(vost::Lexer::last_message());
    benchmark::DoNotOptimize(cal.item_count());
  }
  report(state, text.size(), n);
}
BENCHMARK(BM_Read)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Producing the text in memory.
void BM_Write(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& text = text_of(n);
  // Parsed once outside the loop, so only write() and its fresh output buffer are timed.
  vost::Calendar cal;
  vost::Lexer lexer(text.data(), static_cast<int>(text.size()));
  cal.read(lexer);
  size_t bytes = 0;
  for (auto _ : state) {
    vost::CharArray out;
    cal.write(out);
    bytes = static_cast<size_t>(out.size());
    benchmark::DoNotOptimize(out.data());
  }
  report(state, bytes, n);
}
BENCHMARK(BM_Write)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// CalFile load: the file read into memory, then parsed.
void BM_Load(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& text = text_of(n);
  const std::string name = temp_file(text);
  for (auto _ : state) {
    vost::CalFile file(false, name.c_str());
    if (!file.load()) state.SkipWithError(vost::storage_message());
  }
  unlink(name.c_str());
  report(state, text.size(), n);
}
// Real time, because waiting for the file system does not show up as CPU time.
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// CalFile save: the backup copy, the text, a temporary file flushed to
// disk and renamed, and the directory flushed.
void BM_Save(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& text = text_of(n);
  const std::string name = temp_file(text);
  vost::CalFile file(false, name.c_str());
  file.load();
  for (auto _ : state) {
    if (!file.save()) state.SkipWithError(vost::storage_message());
  }
  unlink(name.c_str());
  // The backup that saving leaves beside the file has to go as well.
  unlink((name + "~").c_str());
  report(state, text.size(), n);
}
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory in KB, or 0 when it cannot be read. The second field of statm counts pages: with
// 4,096-byte pages, 250 of them give 250 * 4 = 1,000 KB.
long resident_kb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The heap a loaded 10,000-item calendar holds, and the growth of the
// resident set while loading it.
void BM_LoadedMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string name = temp_file(text_of(n));
  double heap_mb = 0, rss_mb = 0;
  for (auto _ : state) {
    // Returns free heap pages to the system first; otherwise the load could reuse pages already
    // resident and the growth would look too small.
    malloc_trim(0);
    const size_t heap_before = mallinfo2().uordblks;
    const long rss_before = resident_kb();
    std::unique_ptr<vost::CalFile> file(new vost::CalFile(false, name.c_str()));
    file->load();
    // Both readings come while `file` is alive, as its destruction at the end of the pass releases
    // the calendar.
    heap_mb = static_cast<double>(mallinfo2().uordblks - heap_before) / (1024.0 * 1024.0);
    rss_mb = static_cast<double>(resident_kb() - rss_before) / 1024.0;
    benchmark::DoNotOptimize(file->calendar()->item_count());
  }
  unlink(name.c_str());
  state.counters["heap_MB"] = heap_mb;
  state.counters["rss_growth_MB"] = rss_mb;
}
// One pass only: the figures are overwritten rather than averaged, and a later pass would start
// from a heap already used by an earlier load.
BENCHMARK(BM_LoadedMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
