#include "ical/ical_zones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ical/ical_export.h"
#include "ical/ical_import.h"
#include "ical/ical_test_util.h"

namespace vost {
namespace {

TEST(IcalZonesTest, TzidsOfOtherPrograms) {
  struct Case {
    const char* tzid;
    const char* zone;  // null: none of the database
  } cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {"/freeassociation.sourceforge.net/Europe/Berlin", "Europe/Berlin"},
      {"/mozilla.org/20050126_1/America/New_York", "America/New_York"},
      {"W. Europe Standard Time", "Europe/Berlin"},
      {"Eastern Standard Time", "America/New_York"},
      {"Central Standard Time", "America/Chicago"},
      {"India Standard Time", "Asia/Kolkata"},
      {"\"Europe/Paris\"", "Europe/Paris"},
      {"Eastern", nullptr},
      {"US-Eastern", nullptr},
      {"Mars/Olympus", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const tz::Zone* z = zone_of_tzid(c.tzid);
    if (c.zone == nullptr) {
      EXPECT_EQ(z, nullptr) << c.tzid;
    } else {
      ASSERT_NE(z, nullptr) << c.tzid;
      EXPECT_EQ(z->name(), c.zone) << c.tzid;
    }
  }
}

// A zoned appointment goes out with its TZID, the zone's definition and a
// UTC UNTIL, and comes back in the same zone at the same wall-clock time.
TEST(IcalZonesTest, ZonedAppointmentsGoOutAndComeBack) {
  testing::ScopedTimeZone user("Europe/Berlin");
  Appointment appt;
  appt.set_text("Call");
  appt.set_start(23 * 60);
  appt.dates().SetDayBasedRepeat(7, Date(5, Month(1), 2026));
  appt.dates().SetStart(Date(5, Month(1), 2026));
  appt.dates().SetFinish(Date(30, Month(3), 2026));
  appt.set_timezone("America/New_York");
  Appointment utc;
  utc.set_text("Noon");
  utc.set_start(12 * 60);
  utc.dates().SetDate(Date(5, Month(1), 2026));
  utc.set_timezone("UTC");
  std::vector<IcalNote> notes;
  int written = 0;
  const std::string text =
      export_calendar_text({&appt, &utc}, ical_now(), notes, written);
  EXPECT_EQ(written, 2);
  EXPECT_TRUE(notes.empty());
  for (const char* line : {"BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n",
                           "DTSTART;TZID=America/New_York:20260105T230000\r\n",
                           "RRULE:FREQ=WEEKLY;UNTIL=20260331T035959Z\r\n",
                           "DTSTART:20260105T120000Z\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_LT(text.find("BEGIN:VTIMEZONE"), text.find("BEGIN:VEVENT"));

  IcalImport back;
  std::string error;
  ASSERT_TRUE(import_calendar_text(text, Date(1, Month(1), 2026),
                                   [](const std::string&) { return false; }, back, error))
      << error;
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[0]->timezone(), "America/New_York");
  EXPECT_EQ(back.items[0]->as_appointment()->start(), 23 * 60);
  EXPECT_EQ(back.items[1]->timezone(), "UTC");
  EXPECT_EQ(back.items[1]->as_appointment()->start(), 12 * 60);
}

// What other programs write: a Windows zone name with the file's own
// definition, read as the zone the CLDR table names, at its own wall time.
TEST(IcalZonesTest, WindowsNamesImportAsTheirZone) {
  testing::ScopedTimeZone user("Asia/Tokyo");
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
      "BEGIN:STANDARD\r\nDTSTART:16011028T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n"
      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
      "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
      "BEGIN:VEVENT\r\nUID:w1\r\nSUMMARY:Jour fixe\r\n"
      "DTSTART;TZID=W. Europe Standard Time:20260302T090000\r\n"
      "DTEND;TZID=W. Europe Standard Time:20260302T100000\r\n"
      "RRULE:FREQ=WEEKLY;COUNT=6\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  IcalImport in;
  std::string error;
  ASSERT_TRUE(import_calendar_text(text, Date(1, Month(1), 2026),
                                   [](const std::string&) { return false; }, in, error))
      << error;
  ASSERT_EQ(in.items.size(), 1u) << (in.notes.empty() ? "" : in.notes[0].message);
  EXPECT_EQ(in.items[0]->timezone(), "Europe/Berlin");
  EXPECT_EQ(in.items[0]->as_appointment()->start(), 9 * 60);
  EXPECT_TRUE(in.notes.empty());
}

// Beside a floating start, a date left out in UTC names the start's own
// wall time (as libical reads it), whatever the user's zone.
TEST(IcalZonesTest, UtcExdatesOfAFloatingStart) {
  testing::ScopedTimeZone user("Europe/Berlin");
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\nBEGIN:VEVENT\r\nUID:f1\r\n"
      "SUMMARY:Daily\r\nDTSTART:19960401T010000\r\nDTEND:19960401T020000\r\n"
      "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:19960402T010000Z,19960403T010000Z\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  IcalImport in;
  std::string error;
  ASSERT_TRUE(import_calendar_text(text, Date(1, Month(1), 2026),
                                   [](const std::string&) { return false; }, in, error))
      << error;
  ASSERT_EQ(in.items.size(), 1u);
  EXPECT_EQ(in.items[0]->timezone(), "");
  EXPECT_EQ(testing::DaysOf(in.items[0]->dates(), Date::First(), Date::Last()),
            (std::vector<Date>{Date(1, Month(4), 1996), Date(4, Month(4), 1996),
                               Date(5, Month(4), 1996)}));
}

}  // namespace
}  // namespace vost
