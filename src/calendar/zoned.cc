// Placing zoned appointments on the user's clock.
#include "calendar/zoned.h"

namespace vost {

const tz::Zone* item_zone(const Item& item) {
  if (item.as_appointment() == nullptr) return nullptr;
  const std::string* name = item.fetch_option(Item::kTimezoneOption);
  if (name == nullptr || name->empty()) return nullptr;
  return tz::named(*name);
}

LocalStart local_start(const Item& item, const tz::Zone* zone, Date own, const tz::Zone* user) {
  const Appointment* appt = item.as_appointment();
  if (appt == nullptr) return LocalStart{own.DayNumber(), -1};
  if (zone == nullptr || user == nullptr) return LocalStart{own.DayNumber(), appt->start()};
  // to_utc takes seconds after midnight, while start() is in minutes: 09:30 is 570, passed as
  // 34200.
  const int64_t at = zone->to_utc(own.DayNumber(), static_cast<int64_t>(appt->start()) * 60);
  int32_t day, second;
  user->to_local(at, day, second);
  return LocalStart{day, second / 60};
}

bool shown_on(const Item& item, const tz::Zone* zone, int32_t local, Date today,
              const tz::Zone* user, Date& own, LocalStart& where) {
  bool found = false;
  for_each_local(item, zone, local, local, today, user, [&](Date d, LocalStart w) {
    // The walk cannot be stopped from here, so later matches are passed over and the earliest own
    // date wins.
    if (found) return;
    own = d;
    where = w;
    found = true;
  });
  return found;
}

bool covering_start(const Item& item, const tz::Zone* zone, int32_t local, Date today,
                    const tz::Zone* user, Date& own, LocalStart& where) {
  const Appointment* appt = item.as_appointment();
  // In another zone an appointment may begin a day before its own span
  // reaches back, its start being later on the user's clock.
  const int back = item.span_days() - 1 + (zone != nullptr ? 1 : 0);
  // Going back from `local` itself, the latest local start date that covers it is the one
  // reported.
  for (int j = 0; j <= back; j++) {
    const int64_t day = static_cast<int64_t>(local) - j;
    if (day < Date::First().DayNumber()) break;
    if (!shown_on(item, zone, static_cast<int32_t>(day), today, user, own, where)) continue;
    // The end must lie past the midnight that opens `local`, j days after the start date. With j =
    // 1, a start at 1380 lasting 60 ends at 1440 and does not cover the day; lasting 90, it ends
    // at 1470 and does.
    if (j > 0 && appt != nullptr && int64_t{where.minute} + appt->length() <= int64_t{j} * 1440)
      continue;
    return true;
  }
  return false;
}

}  // namespace vost
