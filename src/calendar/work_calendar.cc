// Work calendars: the working week from its option, and the holiday dates
// gathered from the holiday notices of a calendar and its includes.
#include "calendar/work_calendar.h"

#include <cstdlib>
#include <cstring>

#include "calendar/calendar.h"
#include "calendar/item.h"
#include "time/date.h"

namespace vost {

void WorkCalendar::add_holiday(int64_t day) {
  if (day < 0 || day > Date::Last().DayNumber()) return;
  if (holidays_.empty()) {
    base_ = 0;
    holidays_.assign(static_cast<size_t>(Date::Last().DayNumber() / 64 + 1), 0);
  }
  uint64_t& word = holidays_[static_cast<size_t>(day / 64)];
  const uint64_t bit = uint64_t{1} << (day % 64);
  if ((word & bit) == 0) holiday_count_++;
  word |= bit;
}

bool WorkCalendar::ParseWorkWeek(const std::string& text, uint32_t* weekdays) {
  uint32_t bits = 0;
  const char* p = text.c_str();
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\n') p++;
    if (*p == '\0') break;
    if (*p < '1' || *p > '7' || (p[1] != '\0' && p[1] != ' ' && p[1] != '\t' && p[1] != '\n'))
      return false;
    bits |= 1u << (*p - '0');
    p++;
  }
  if (bits == 0) return false;
  *weekdays = bits;
  return true;
}

namespace {

// Whether an option value says yes, as the calendar's boolean options do.
bool IsTrue(const std::string* value) {
  if (value == nullptr) return false;
  const std::string& v = *value;
  return v == "1" || v == "true" || v == "yes" || v == "on";
}

}  // namespace

std::shared_ptr<const WorkCalendar> MakeWorkCalendar(
    const std::string* work_week, const std::string* skip_holidays,
    const std::vector<const Calendar*>& calendars,
    const std::function<bool(const Item&)>& counts) {
  uint32_t weekdays = WorkCalendar::kMondayToFriday;
  if (work_week != nullptr && !WorkCalendar::ParseWorkWeek(*work_week, &weekdays))
    weekdays = WorkCalendar::kMondayToFriday;
  const bool skip = IsTrue(skip_holidays);
  if (weekdays == WorkCalendar::kMondayToFriday && !skip) return nullptr;

  auto work = std::make_shared<WorkCalendar>(weekdays, skip);
  if (!skip) return work;
  for (const Calendar* calendar : calendars) {
    for (int i = 0; i < calendar->item_count(); i++) {
      const Item& item = *calendar->item_at(i);
      if (item.as_notice() == nullptr || item.hilite() != "holiday" || !counts(item)) continue;
      // The holiday's own dates, as they are without any work calendar (a
      // holiday that repeats by working days counts Monday to Friday).
      DateSet dates = item.dates();
      dates.SetWorkCalendar(nullptr);
      Date d;
      if (!dates.FirstOccurrence(d)) continue;
      do {
        work->add_holiday(d.DayNumber());
      } while (dates.NextOccurrence(d, d));
    }
  }
  return work;
}

}  // namespace vost
