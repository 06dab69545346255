#include "calendar/zoned.h"

#include <vector>

#include <gtest/gtest.h>

namespace vost {
namespace {

int32_t day(int y, int m, int d) { return Date(d, Month(m), y).DayNumber(); }

std::unique_ptr<Appointment> daily(int start, const char* zone) {
  auto appt = std::make_unique<Appointment>();
  appt->set_start(start);
  appt->dates().SetDayBasedRepeat(1, Date(day(2026, 1, 1)));
  if (zone) appt->set_timezone(zone);
  return appt;
}

TEST(ZonedTest, WhereAnOccurrenceShows) {
  const tz::Zone* berlin = tz::find("Europe/Berlin");
  const tz::Zone* new_york = tz::find("America/New_York");
  struct Case {
    const char* zone;  // the item's; null for floating
    const tz::Zone* user;
    int start;
    int y, m, d;
    int local_y, local_m, local_d, local_minute;
  } cases[] = {
      // A 23:00 call in New York is the next morning in Berlin: at 05:00,
      // at 04:00 in the weeks the two zones' summer times do not overlap.
      {"America/New_York", berlin, 23 * 60, 2026, 1, 20, 2026, 1, 21, 5 * 60},
      {"America/New_York", berlin, 23 * 60, 2026, 3, 20, 2026, 3, 21, 4 * 60},
      {"America/New_York", berlin, 23 * 60, 2026, 7, 20, 2026, 7, 21, 5 * 60},
      {"America/New_York", berlin, 23 * 60, 2026, 10, 30, 2026, 10, 31, 4 * 60},
      // Berlin at 01:00 is the evening before in New York.
      {"Europe/Berlin", new_york, 60, 2026, 7, 20, 2026, 7, 19, 19 * 60},
      // The skipped hour and the doubled one, in the item's own zone.
      {"Europe/Berlin", berlin, 150, 2026, 3, 29, 2026, 3, 29, 210},
      {"Europe/Berlin", berlin, 150, 2026, 10, 25, 2026, 10, 25, 150},
      {"Europe/Berlin", new_york, 150, 2026, 10, 25, 2026, 10, 24, 20 * 60 + 30},
      // Floating, and a zone the database does not know: the own date and start.
      {nullptr, new_york, 600, 2026, 7, 20, 2026, 7, 20, 600},
      {"Mars/Olympus", new_york, 600, 2026, 7, 20, 2026, 7, 20, 600},
      // Far from today, both ends of the calendar's range.
      {"America/New_York", berlin, 12 * 60, 2399, 7, 1, 2399, 7, 1, 18 * 60},
      {"America/New_York", berlin, 12 * 60, 1920, 7, 1, 1920, 7, 1, 17 * 60},
  };
  for (const Case& c : cases) {
    auto appt = daily(c.start, c.zone);
    const LocalStart where = local_start(*appt, item_zone(*appt), Date(day(c.y, c.m, c.d)), c.user);
    EXPECT_EQ(where.date, day(c.local_y, c.local_m, c.local_d))
        << (c.zone ? c.zone : "floating") << " " << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(where.minute, c.local_minute)
        << (c.zone ? c.zone : "floating") << " " << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(ZonedTest, NoticesAndFloatingItemsHaveNoZone) {
  Notice notice;
  notice.set_timezone("Europe/Berlin");
  EXPECT_EQ(item_zone(notice), nullptr);
  const LocalStart where = local_start(notice, nullptr, Date(100), tz::find("Asia/Tokyo"));
  EXPECT_EQ(where.date, 100);
  EXPECT_EQ(where.minute, -1);
  EXPECT_EQ(item_zone(*daily(600, nullptr)), nullptr);
  EXPECT_EQ(item_zone(*daily(600, "Europe/Berlin")), tz::find("Europe/Berlin"));
}

TEST(ZonedTest, OccurrencesOnLocalDates) {
  const tz::Zone* berlin = tz::find("Europe/Berlin");
  auto appt = daily(23 * 60, "America/New_York");
  appt->dates().SetStart(Date(day(2026, 1, 1)));
  appt->dates().SetFinish(Date(day(2026, 1, 10)));
  std::vector<int32_t> own, local;
  // The first occurrence (1 January, New York) shows on 2 January in
  // Berlin; the last, on 10 January, on 11 January.
  for_each_local(*appt, item_zone(*appt), day(2025, 12, 1), day(2026, 2, 1), Date(0), berlin,
                 [&](Date d, LocalStart w) {
                   own.push_back(d.DayNumber());
                   local.push_back(w.date);
                 });
  ASSERT_EQ(own.size(), 10u);
  for (size_t i = 0; i < own.size(); i++) {
    EXPECT_EQ(own[i], day(2026, 1, 1) + static_cast<int32_t>(i));
    EXPECT_EQ(local[i], own[i] + 1);
  }
  // A one-day range holds the occurrence of the day before.
  own.clear();
  for_each_local(*appt, item_zone(*appt), day(2026, 1, 11), day(2026, 1, 11), Date(0), berlin,
                 [&](Date d, LocalStart) { own.push_back(d.DayNumber()); });
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0], day(2026, 1, 10));
  Date d;
  LocalStart where;
  EXPECT_FALSE(shown_on(*appt, item_zone(*appt), day(2026, 1, 1), Date(0), berlin, d, where));
  ASSERT_TRUE(shown_on(*appt, item_zone(*appt), day(2026, 1, 2), Date(0), berlin, d, where));
  EXPECT_EQ(d.DayNumber(), day(2026, 1, 1));
  EXPECT_EQ(where.minute, 5 * 60);
}

}  // namespace
}  // namespace vost
