// A WorkCalendar says which days the working-day rules ("the 1st working day
// of every month") count: the weekdays of the user's working week, less the
// holidays when the calendar asks for that. Without one, a working day is
// Monday to Friday, holidays or not.
#ifndef VOST_CALENDAR_WORK_CALENDAR_H_
#define VOST_CALENDAR_WORK_CALENDAR_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vost {

class Calendar;
class Item;

class WorkCalendar {
 public:
  // Weekday bits: bit w for weekday w (1 = Sunday .. 7 = Saturday).
  static constexpr uint32_t kMondayToFriday = 0x7C;
  // The calendar options that choose the working week ("WorkWeek [2 3 4 5
  // 6]", the weekday numbers) and whether working days skip holidays
  // ("WorkDaysSkipHolidays [1]").
  static constexpr const char* kWorkWeekOption = "WorkWeek";
  static constexpr const char* kSkipHolidaysOption = "WorkDaysSkipHolidays";

  WorkCalendar(uint32_t weekdays, bool skip_holidays)
      : weekdays_(weekdays), skip_holidays_(skip_holidays) {}

  uint32_t weekdays() const { return weekdays_; }
  bool skip_holidays() const { return skip_holidays_; }
  // Monday to Friday without holidays: the rules' own closed forms hold.
  bool is_default() const { return weekdays_ == kMondayToFriday && !skip_holidays_; }

  // Marks day number `day` (in 1900..2400) as a holiday.
  void add_holiday(int64_t day);
  bool is_holiday(int64_t day) const {
    if (day < base_ || day >= base_ + 64 * static_cast<int64_t>(holidays_.size())) return false;
    const int64_t i = day - base_;
    return (holidays_[static_cast<size_t>(i / 64)] >> (i % 64)) & 1;
  }
  // Whether day number `day`, a `weekday` (1..7), is a working day.
  bool is_work_day(int64_t day, int weekday) const {
    if (((weekdays_ >> weekday) & 1) == 0) return false;
    return !skip_holidays_ || !is_holiday(day);
  }
  // The number of holidays marked.
  int holiday_count() const { return holiday_count_; }

  // The working week an option value names: weekday numbers 1..7 separated
  // by blanks ("2 3 4 5 6"), at least one. False for anything else.
  static bool ParseWorkWeek(const std::string& text, uint32_t* weekdays);

 private:
  uint32_t weekdays_;
  bool skip_holidays_;
  int64_t base_ = 0;                // day number of bit 0
  std::vector<uint64_t> holidays_;  // one bit per day, from base_
  int holiday_count_ = 0;
};

// The work calendar that a main calendar's options ask for, with the
// holidays of `calendars`: the dates of their notices whose highlight mode is
// "holiday", each of which `counts` accepts (the caller leaves out hidden
// items). Null when the options ask for Monday to Friday without skipping
// holidays (or are missing or unreadable): every rule then counts as before.
// `work_week` and `skip_holidays` are the option values, or null.
std::shared_ptr<const WorkCalendar> MakeWorkCalendar(
    const std::string* work_week, const std::string* skip_holidays,
    const std::vector<const Calendar*>& calendars,
    const std::function<bool(const Item&)>& counts);

}  // namespace vost

#endif  // VOST_CALENDAR_WORK_CALENDAR_H_
