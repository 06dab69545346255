// The generated calendar the benchmarks read: `n` items of the rule mix
// (rule_mix.h), 60% notices and 40% appointments with short texts, early
// warnings of up to a week and a few todo items, always the same for the
// same `n`; and, for comparisons, the same reminders as another reminder
// program's file.
#ifndef VOST_BENCH_CALENDAR_MIX_H_
#define VOST_BENCH_CALENDAR_MIX_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/item.h"
#include "rule_mix.h"

namespace vost {
namespace bench {

// Writes the calendar of `n` items to `path`, and with `remind_path` the
// same items as REM lines there. False when a file cannot be written.
inline bool WriteCalendar(const std::string& path, int n,
                          const std::string* remind_path = nullptr) {
  static const char* const kWords[] = {"Meeting", "Birthday", "Dentist", "Review", "Call",
                                       "Lunch",   "Payday",   "Backup",  "Report", "Gym",
                                       "Team",    "Budget",   "Rent",    "Visit",  "Trip"};
  Lcg rng(20030303);
  Calendar calendar;
  std::string rem;
  for (int i = 0; i < n; i++) {
    std::unique_ptr<Item> item;
    std::string at;
    if (rng.chance(60)) {
      item.reset(new Notice);
    } else {
      auto* appt = new Appointment;
      appt->set_start(rng.uniform(7 * 4, 19 * 4) * 15);
      appt->set_length(rng.uniform(1, 8) * 15);
      char buf[48];
      std::snprintf(buf, sizeof buf, " AT %d:%02d DURATION %d:%02d", appt->start() / 60,
                    appt->start() % 60, appt->length() / 60, appt->length() % 60);
      at = buf;
      item.reset(appt);
    }
    std::string text = kWords[rng.uniform(0, 14)];
    if (rng.chance(70)) text += " " + std::to_string(rng.uniform(1, 200));
    item->set_text(text);
    item->set_remind(rng.uniform(0, 7));
    const int mode = rng.uniform(0, 99);
    item->set_hilite(mode < 80 ? "always" : mode < 90 ? "holiday" : mode < 95 ? "expire" : "never");
    if (rng.chance(3)) {
      item->set_todo(true);
      item->set_done(rng.chance(50));
    }
    std::vector<std::string> lines;
    SetRule(rng, item->dates(), remind_path != nullptr ? &lines : nullptr);
    for (const std::string& line : lines) rem += "REM " + line + at + " MSG " + text + "\n";
    calendar.add_item(std::move(item));
  }
  CharArray out;
  calendar.write(out);
  auto write = [](const std::string& name, const char* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
  };
  if (!write(path, out.data(), static_cast<size_t>(out.size()))) return false;
  return remind_path == nullptr || write(*remind_path, rem.data(), rem.size());
}

}  // namespace bench
}  // namespace vost

#endif  // VOST_BENCH_CALENDAR_MIX_H_
