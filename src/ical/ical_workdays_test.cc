// Export of working-day rules under a work calendar: libical's expansion of
// what is written gives exactly the set's days up to the stated horizon,
// for other working weeks (the RRULE alone) and for holidays (the RRULE with
// RDATE and EXDATE corrections, and a note for the report).
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calendar/item.h"
#include "calendar/work_calendar.h"
#include "ical/ical_dates.h"
#include "ical/ical_export.h"
#include "ical/ical_test_util.h"
#include "ical/ical_util.h"

namespace vost {
namespace {

// The days of the exported notice over [from, to]: libical's expansion of
// its RRULE from its DTSTART, less its EXDATEs, with its RDATEs; and the
// note for the report.
std::vector<Date> Exported(const Notice& notice, Date from, Date to, std::string* note) {
  ical_setup();
  std::string why;
  const icaltimetype stamp = icaltime_from_timet_with_zone(0, 0, icaltimezone_get_utc_timezone());
  IcalComponent c = item_to_component(notice, stamp, why, note);
  EXPECT_NE(c, nullptr) << why;
  if (c == nullptr) return {};
  // Read back from the text, as a receiving program reads it.
  char* text = icalcomponent_as_ical_string_r(c.get());
  c = IcalComponent(icalparser_parse_string(text));
  std::free(text);
  EXPECT_NE(c, nullptr);
  if (c == nullptr) return {};
  std::set<int32_t> days;
  const icaltimetype start = icalcomponent_get_dtstart(c.get());
  days.insert(date_of(start).DayNumber());
  if (icalproperty* p = icalcomponent_get_first_property(c.get(), ICAL_RRULE_PROPERTY)) {
    icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(p), start);
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
         t = icalrecur_iterator_next(it)) {
      if (date_of(t) > to) break;
      days.insert(date_of(t).DayNumber());
    }
    icalrecur_iterator_free(it);
  }
  for (icalproperty* p = icalcomponent_get_first_property(c.get(), ICAL_EXDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(c.get(), ICAL_EXDATE_PROPERTY))
    days.erase(date_of(icalproperty_get_exdate(p)).DayNumber());
  for (icalproperty* p = icalcomponent_get_first_property(c.get(), ICAL_RDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(c.get(), ICAL_RDATE_PROPERTY))
    days.insert(date_of(icalproperty_get_rdate(p).time).DayNumber());
  std::vector<Date> in;
  for (int32_t d : days)
    if (d >= from.DayNumber() && d <= to.DayNumber()) in.push_back(Date(d));
  return in;
}

TEST(IcalWorkDaysTest, LibicalExpandsTheCorrectedRuleAsWeDo) {
  std::mt19937 rng(1222);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const Date today = Date::Today();
  const Date from(1, Month(1), today.GetYear());
  const Date horizon(31, Month(12), today.GetYear() + 10);
  int corrected = 0;
  for (int round = 0; round < 60; round++) {
    uint32_t weekdays = round % 3 == 0 ? WorkCalendar::kMondayToFriday : 0x3Eu;  // or Sun-Thu
    const bool skip = round % 4 != 3;
    auto work = std::make_shared<WorkCalendar>(weekdays, skip);
    // Holidays on many first and last days of months, where the rules look.
    for (int i = 0; i < 80; i++) {
      const Date month_start(1, Month(uniform(1, 12)), today.GetYear() + uniform(0, 10));
      work->add_holiday(month_start.DayNumber() + uniform(0, 3));
      work->add_holiday(month_start.DayNumber() - 1 - uniform(0, 3));
    }
    Notice n;
    n.set_text("Payroll");
    n.dates().SetMonthWorkDay(uniform(1, 3), uniform(1, 3), from + uniform(0, 60), uniform(0, 1));
    if (round % 2 == 0) n.dates().SetStart(from);
    if (round % 5 == 0) n.dates().SetFinish(from + uniform(400, 2000));
    n.dates().SetWorkCalendar(work);
    std::string note;
    const std::vector<Date> theirs = Exported(n, from, horizon, &note);
    const std::vector<Date> ours = testing::DaysOf(n.dates(), from, horizon);
    ASSERT_EQ(theirs, ours) << "round " << round << ": missing " << testing::DaysMissing(ours, theirs)
                            << ", extra " << testing::DaysMissing(theirs, ours);
    if (!note.empty()) {
      corrected++;
      EXPECT_NE(note.find("days moved by holidays (RDATE, EXDATE) up to"), std::string::npos) << note;
    }
    if (!skip) {
      EXPECT_EQ(note, "") << "round " << round;
    }
  }
  EXPECT_GT(corrected, 10);
}

TEST(IcalWorkDaysTest, NoHolidayOnAPickedDayWritesThePlainRule) {
  const Date jan1(1, Month(1), Date::Today().GetYear() + 1);
  auto work = std::make_shared<WorkCalendar>(0x3Eu, true);  // Sunday to Thursday
  work->add_holiday(jan1.DayNumber() + 15);                 // mid-month: never picked
  Notice n;
  n.dates().SetMonthWorkDay(1, 1, jan1, false);
  n.dates().SetWorkCalendar(work);
  std::string note, why;
  const icaltimetype stamp = icaltime_from_timet_with_zone(0, 0, icaltimezone_get_utc_timezone());
  IcalComponent c = item_to_component(n, stamp, why, &note);
  ASSERT_NE(c, nullptr);
  icalproperty* rrule = icalcomponent_get_first_property(c.get(), ICAL_RRULE_PROPERTY);
  ASSERT_NE(rrule, nullptr);
  EXPECT_EQ(std::string(icalproperty_get_value_as_string(rrule)),
            "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,SU;BYSETPOS=1");
  EXPECT_EQ(icalcomponent_get_first_property(c.get(), ICAL_RDATE_PROPERTY), nullptr);
  EXPECT_EQ(icalcomponent_get_first_property(c.get(), ICAL_EXDATE_PROPERTY), nullptr);
  EXPECT_EQ(note, "");
}

}  // namespace
}  // namespace vost
