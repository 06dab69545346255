// The clock, its test source and the pinned day.
#include "time/clock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace vost {

namespace {

int64_t (*source)() = nullptr;

}  // namespace

int64_t clock_seconds() {
  if (source != nullptr) return source();
  return static_cast<int64_t>(std::time(nullptr));
}

void set_clock_source(int64_t (*seconds)()) { source = seconds; }

bool pinned_today(Date& today) {
  const char* pinned = std::getenv("VOST_TODAY");
  if (pinned == nullptr) return false;
  char* end;
  // strtol reports overflow through errno and does not reset it on success, so an error left by an
  // earlier call would reject a good value.
  errno = 0;
  const long n = std::strtol(pinned, &end, 10);
  // An empty string leaves end at pinned, and "12x" leaves it at the x; today is untouched on each
  // refusal.
  if (errno != 0 || end == pinned || *end != '\0' || n < Date::First().DayNumber() ||
      n > Date::Last().DayNumber())
    return false;
  today = Date(static_cast<int32_t>(n));
  return true;
}

}  // namespace vost
