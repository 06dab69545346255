// The deterministic rule mix the benchmarks expand: about 40% single dates,
// 15% every k days, 15% weekday sets (some limited to a few months), 10%
// monthly on a day, 10% n-th or last weekday or working day, 10% yearly;
// about 10% bounded and 5% with deleted dates, anchored between 1995 and
// 2030 as a calendar of today holds them.
#ifndef VOST_BENCH_RULE_MIX_H_
#define VOST_BENCH_RULE_MIX_H_

#include <cstdint>
#include <string>
#include <vector>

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

// A date as another reminder program writes it: "4 Mar 2090".
inline std::string RemindDate(Date d) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::to_string(d.GetMDay()) + " " + kMonths[d.GetMonth().Index() - 1] + " " +
         std::to_string(d.GetYear());
}

// Gives `s` the next rule of the mix, with its bounds and deletions. With
// `remind`, also the same rule as the date parts of another reminder
// program's REM lines (one line each; a rule limited to some months needs
// one per month), as near as that program says it: deleted dates are left
// out, and a repetition every k days starts in 1990.
inline void SetRule(Lcg& rng, DateSet& s, std::vector<std::string>* remind = nullptr) {
  static const char* const kDays[] = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonthNames[] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::vector<std::string> lines;
  const int lo = Date(1, Month(1), 1995).DayNumber();
  const int hi = Date(31, Month(12), 2030).DayNumber();
  const Date anchor(rng.uniform(lo, hi));
  const int kind = rng.uniform(0, 99);
  if (kind < 40) {
    s.SetDate(anchor);
    lines.push_back(RemindDate(anchor));
  } else if (kind < 55) {
    static const int kIntervals[] = {1, 2, 3, 7, 7, 7, 14, 14, 10, 28};
    const int k = kIntervals[rng.uniform(0, 9)];
    s.SetDayBasedRepeat(k, anchor);
    const int base = Date(1, Month(1), 1990).DayNumber();
    const int first = anchor.DayNumber() - (anchor.DayNumber() - base) / k * k;
    lines.push_back(RemindDate(Date(first)) + " *" + std::to_string(k));
  } else if (kind < 70) {
    SmallIntSet weekdays, months;
    const int count = rng.uniform(1, 4);
    for (int i = 0; i < count; i++) weekdays.insert(rng.uniform(1, 7));
    std::string days;
    for (int w = 1; w <= 7; w++)
      if (weekdays.contains(w)) days += std::string(kDays[w]) + " ";
    if (rng.chance(30)) {  // limited to a few months
      const int first = rng.uniform(1, 10);
      for (int m = first; m < first + rng.uniform(1, 3); m++) {
        months.insert(m);
        lines.push_back(days + kMonthNames[m]);
      }
    } else {
      for (int m = 1; m <= 12; m++) months.insert(m);
      lines.push_back(days.substr(0, days.size() - 1));
    }
    s.SetWeekSet(weekdays, months);
  } else if (kind < 80) {
    const int day = rng.uniform(1, 28);
    s.SetMonthDay(day, 1, anchor, false);
    lines.push_back(std::to_string(day));
  } else if (kind < 90) {
    const bool backward = rng.chance(40);
    if (rng.chance(30)) {
      const int n = rng.uniform(1, backward ? 3 : 5);
      s.SetMonthWorkDay(n, 1, anchor, backward);
      lines.push_back(backward ? "Mon Tue Wed Thu Fri 1 --" + std::to_string(n)
                               : "Mon Tue Wed Thu Fri " + std::to_string(n));
    } else {
      // In the order the mix has always drawn them.
      const int wd = rng.uniform(1, 7);
      const int n = rng.uniform(1, backward ? 2 : 4);
      s.SetMonthWeekDay(n, WeekDay(wd), 1, anchor, backward);
      lines.push_back(std::string(kDays[wd]) + " " +
                      (backward ? "1 --" + std::to_string(7 * n) : std::to_string(1 + 7 * (n - 1))));
    }
  } else {
    s.SetMonthBasedRepeat(12, anchor);
    lines.push_back(std::to_string(anchor.GetMDay()) + " " +
                    kMonthNames[anchor.GetMonth().Index()]);
  }
  if (rng.chance(10)) {  // bounded
    const int a = rng.uniform(lo, hi), b = rng.uniform(lo, hi);
    s.SetStart(Date(a < b ? a : b));
    s.SetFinish(Date(a < b ? b : a));
    if (kind >= 40)
      for (std::string& line : lines)
        line += " FROM " + RemindDate(Date(a < b ? a : b)) + " UNTIL " + RemindDate(Date(a < b ? b : a));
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
  if (remind != nullptr) *remind = lines;
}

}  // namespace bench
}  // namespace vost

#endif  // VOST_BENCH_RULE_MIX_H_
