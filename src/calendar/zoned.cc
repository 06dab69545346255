// Placing zoned appointments on the user's clock.
#include "calendar/zoned.h"

namespace vost {

const tz::Zone* item_zone(const Item& item) {
  if (item.as_appointment() == nullptr) return nullptr;
  const std::string* name = item.fetch_option(Item::kTimezoneOption);
  if (name == nullptr || name->empty()) return nullptr;
  return tz::find(*name);
}

LocalStart local_start(const Item& item, const tz::Zone* zone, Date own, const tz::Zone* user) {
  const Appointment* appt = item.as_appointment();
  if (appt == nullptr) return LocalStart{own.DayNumber(), -1};
  if (zone == nullptr || user == nullptr) return LocalStart{own.DayNumber(), appt->start()};
  const int64_t at = zone->to_utc(own.DayNumber(), static_cast<int64_t>(appt->start()) * 60);
  int32_t day, second;
  user->to_local(at, day, second);
  return LocalStart{day, second / 60};
}

bool shown_on(const Item& item, const tz::Zone* zone, int32_t local, Date today,
              const tz::Zone* user, Date& own, LocalStart& where) {
  bool found = false;
  for_each_local(item, zone, local, local, today, user, [&](Date d, LocalStart w) {
    if (found) return;
    own = d;
    where = w;
    found = true;
  });
  return found;
}

}  // namespace vost
