/*
 * Checks how zone names and zone definitions in calendar files turn into zones the program can
 * keep, and how those zones go back out. Some tests call the lookup functions directly; the others
 * run a whole calendar text through import, or through export and import again, and compare the
 * zone, the start minute and the days. Definitions are put together from text by small helpers,
 * and each runs through libical's parser before it is reduced to a rule. Where the user's zone
 * could sway a result, the test sets it first to one that would give a different wall-clock time
 * if the importer converted.
 */
#include "ical/ical_zones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ical/ical_export.h"
#include "ical/ical_import.h"
#include "ical/ical_test_util.h"

namespace vost {
namespace {

// Imports `text` on 1 January 2026 into `in`, with no uid in use yet.
bool Import(const std::string& text, IcalImport& in, std::string& error) {
  // A fixed date in place of today's keeps the clock of the test machine from reaching the
  // importer through this argument.
  return import_calendar_text(text, Date(1, Month(1), 2026),
                              [](const std::string&) { return false; }, in, error);
}

// The null cases matter as much as the others: "Mars/Olympus" has the shape of a database name, so
// the shape alone must not be enough, and "Eastern" must stay unknown for its file's own
// definition to be used.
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
      // An assertion that leaves the test, since the next line dereferences z; the cases after a
      // failing one are then not run.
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
  // Minutes from midnight: 1380, late enough that in winter the call falls at 05:00 on the next
  // day in Berlin. A slip into the user's zone would therefore change the day as well as the time.
  appt.set_start(23 * 60);
  appt.dates().SetDayBasedRepeat(7, Date(5, Month(1), 2026));
  appt.dates().SetStart(Date(5, Month(1), 2026));
  // The last Monday of the series. New York is then on summer time, four hours behind UTC, so the
  // end of that day, 23:59:59, is 03:59:59 UTC on 31 March, the UNTIL expected below.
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
  // The line ends are part of the patterns, so a value with something more after it does not
  // match. The UTC appointment must use the Z form, without a TZID.
  for (const char* line : {"BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n",
                           "DTSTART;TZID=America/New_York:20260105T230000\r\n",
                           "RRULE:FREQ=WEEKLY;UNTIL=20260331T035959Z\r\n",
                           "DTSTART:20260105T120000Z\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The definition has to come ahead of the event whose TZID refers to it.
  EXPECT_LT(text.find("BEGIN:VTIMEZONE"), text.find("BEGIN:VEVENT"));

  IcalImport back;
  std::string error;
  ASSERT_TRUE(Import(text, back, error)) << error;
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[0]->timezone(), "America/New_York");
  EXPECT_EQ(back.items[0]->as_appointment()->start(), 23 * 60);
  EXPECT_EQ(back.items[1]->timezone(), "UTC");
  EXPECT_EQ(back.items[1]->as_appointment()->start(), 12 * 60);
}

// What other programs write: a Windows zone name with the file's own
// definition, read as the zone the CLDR table names, at its own wall time.
TEST(IcalZonesTest, WindowsNamesImportAsTheirZone) {
  // At 09:00 in Berlin on 2 March it is 17:00 in Tokyo, so a start converted to the user's zone
  // would be 1020 instead of the 540 expected below.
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
  ASSERT_TRUE(Import(text, in, error)) << error;
  // The import can drop the event without leaving a note, so the message looks at the first note
  // only when there is one.
  ASSERT_EQ(in.items.size(), 1u) << (in.notes.empty() ? "" : in.notes[0].message);
  EXPECT_EQ(in.items[0]->timezone(), "Europe/Berlin");
  EXPECT_EQ(in.items[0]->as_appointment()->start(), 9 * 60);
  EXPECT_TRUE(in.notes.empty());
}

// A VTIMEZONE text of two yearly parts, or of `parts` as given.
std::string Definition(const std::string& tzid, const std::string& parts) {
  // `parts` must be whole lines that end in CRLF, as Part() returns them, because END:VTIMEZONE is
  // put directly after it.
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\nBEGIN:VTIMEZONE\r\nTZID:" + tzid +
         "\r\n" + parts + "END:VTIMEZONE\r\nEND:VCALENDAR\r\n";
}

// One STANDARD or DAYLIGHT part: `from` is the offset before the change and `to` the one after it.
// An empty `rule` or `name` leaves out its line; without an RRULE the change happens once, at
// `start`.
std::string Part(const char* kind, const char* start, const char* rule, const char* from,
                 const char* to, const char* name) {
  std::string out = std::string("BEGIN:") + kind + "\r\nDTSTART:" + start + "\r\n";
  if (*rule != '\0') out += std::string("RRULE:") + rule + "\r\n";
  out += std::string("TZOFFSETFROM:") + from + "\r\nTZOFFSETTO:" + to + "\r\n";
  if (*name != '\0') out += std::string("TZNAME:") + name + "\r\n";
  return out + "END:" + kind + "\r\n";
}

// The rule a file's own zone definition is kept as, or "" when it is not
// kept (its offsets differ from any one yearly rule).
std::string RuleOf(const std::string& text, int first_year) {
  // Text that cannot be parsed gives words that equal no expected rule, so it cannot pass for the
  // "" of a definition that is not kept.
  icalcomponent* calendar = icalparser_parse_string(text.c_str());
  if (calendar == nullptr) return "parse error";
  icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
  icaltimezone* zone = icaltimezone_new();
  // The zone owns the component it is given and frees it below, while `c` still belongs to the
  // calendar, which is freed too. Without the clone the same component would be freed twice.
  icaltimezone_set_component(zone, icalcomponent_new_clone(c));
  const tz::Zone* z = zone_of_definition(zone, first_year);
  // The name is copied out before the zone and the calendar are freed.
  std::string out = z != nullptr ? z->name() : "";
  icaltimezone_free(zone, 1);
  icalcomponent_free(calendar);
  return out;
}

TEST(IcalZonesTest, DefinitionsOnlyTheFileHasAreKeptAsRules) {
  // Summer time until 2010, then one offset all year.
  const std::string was_daylight = Definition(
      "Was Daylight",
      Part("STANDARD", "19701025T030000",
           "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10;UNTIL=20101031T010000Z", "+0400",
           "+0300", "ABC") +
          Part("DAYLIGHT", "19700329T020000",
               "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3;UNTIL=20100328T230000Z",
               "+0300", "+0400", "ABD") +
          Part("STANDARD", "20110327T020000", "", "+0300", "+0400", "ABE"));
  struct Case {
    const char* what;
    std::string text;
    // The same definition can pass or fail by this year. From 2015 "Was Daylight" has only its
    // last offset, +0400, and becomes "ABE-4"; from 2005 the yearly changes up to 2010 count as
    // well, and no single rule gives both.
    int first_year;
    // POSIX counts offsets westward, so -0500 is written 5 and +1000 is written -10. A part
    // without a TZNAME gets its offset in angle brackets as its name. M10.1.0/2 is the first
    // Sunday of October at 02:00, which is what BYDAY=SU on the days 1 to 7 amounts to; week 5
    // stands for the last one. The change to summer time comes first, also when it falls later in
    // the year than the change back.
    const char* rule;
  } cases[] = {
      {"Lotus Notes' Eastern",
       Definition(
           "Eastern",
           Part("STANDARD", "19501105T020000",
                "FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=1SU;BYMONTH=11", "-0400",
                "-0500", "EST") +
               Part("DAYLIGHT", "19500312T020000",
                    "FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=2SU;BYMONTH=3",
                    "-0500", "-0400", "EDT")),
       2020, "EST5EDT4,M3.2.0/2,M11.1.0/2"},
      {"days of the month for the week, no names, a southern summer",
       Definition(
           "(GMT+10:00) Canberra, Melbourne, Sydney",
           Part("STANDARD", "20000402T030000",
                "FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=1,2,3,4,5,6,7;BYDAY=SU",
                "+1100", "+1000", "") +
               Part("DAYLIGHT", "20001001T020000",
                    "FREQ=YEARLY;BYMONTH=10;BYMONTHDAY=1,2,3,4,5,6,7;BYDAY=SU",
                    "+1000", "+1100", "")),
       2010, "<+1000>-10<+1100>-11,M10.1.0/2,M4.1.0/3"},
      {"the last week, at half past",
       Definition("My Zone", Part("STANDARD", "19701025T033000",
                                  "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10", "+0200",
                                  "+0100", "XST") +
                                 Part("DAYLIGHT", "19700329T023000",
                                      "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3",
                                      "+0100", "+0200", "XDT")),
       1990, "XST-1XDT-2,M3.5.0/2:30,M10.5.0/3:30"},
      {"one offset, quoted",
       Definition("Custom India", Part("STANDARD", "16010101T000000", "",
                                       "+0530", "+0530", "")),
       2026, "<+0530>-5:30"},
      {"a rule that ended, then one offset", was_daylight, 2015, "ABE-4"},
      {"the same, asked from a year the old rule held", was_daylight, 2005, ""},
      {"two changes a year that no POSIX rule holds",
       Definition("Odd", Part("STANDARD", "19701025T030000",
                              "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10", "+0200",
                              "+0100", "OST") +
                             Part("DAYLIGHT", "19700329T020000",
                                  "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=29",
                                  "+0100", "+0200", "ODT")),
       2020, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RuleOf(c.text, c.first_year), c.rule) << c.what;
}

// Kept as a rule, a zone the file defines goes on placing every occurrence
// where the file's definition puts it, and goes out with a definition made
// from the rule that reads back the same.
TEST(IcalZonesTest, AFileOnlyZoneImportsAndGoesOutAsItsRule) {
  // The first call, 11:00 at five hours behind UTC, is 17:00 in Berlin. The six weeks run from 2
  // March to 6 April and so cross the clock change of 8 March in the file's zone and that of 29
  // March in Berlin.
  testing::ScopedTimeZone user("Europe/Berlin");
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lotus Development Corporation//x//EN\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:Eastern\r\n" +
      Part("STANDARD", "19501105T020000", "FREQ=YEARLY;BYDAY=1SU;BYMONTH=11", "-0400", "-0500",
           "EST") +
      Part("DAYLIGHT", "19500312T020000", "FREQ=YEARLY;BYDAY=2SU;BYMONTH=3", "-0500", "-0400",
           "EDT") +
      "END:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:l1\r\nSUMMARY:Weekly call\r\n"
      "DTSTART;TZID=\"Eastern\":20260302T110000\r\nDTEND;TZID=\"Eastern\":20260302T113000\r\n"
      "RRULE:FREQ=WEEKLY;COUNT=6\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  IcalImport in;
  std::string error;
  ASSERT_TRUE(Import(text, in, error)) << error;
  ASSERT_EQ(in.items.size(), 1u);
  // The streamed message is evaluated only when the check fails, and then there is a first note to
  // read.
  EXPECT_TRUE(in.notes.empty()) << in.notes[0].message;
  const Item& item = *in.items[0];
  // The parts here have no BYHOUR, so the 2 o'clock of the rule comes from the time in their
  // DTSTART. The event's TZID is quoted and the definition's is not, yet they must match.
  EXPECT_EQ(item.timezone(), "EST5EDT4,M3.2.0/2,M11.1.0/2");
  EXPECT_EQ(item.as_appointment()->start(), 11 * 60);
  std::vector<IcalNote> notes;
  int written = 0;
  const std::string out = export_calendar_text({&item}, ical_now(), notes, written);
  EXPECT_TRUE(notes.empty()) << notes[0].message;
  // Made from M3.2.0 of the rule: month 3, second week, day 0, a Sunday.
  EXPECT_NE(out.find("RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3"), std::string::npos) << out;
  IcalImport back;
  ASSERT_TRUE(Import(out, back, error)) << error;
  ASSERT_EQ(back.items.size(), 1u);
  EXPECT_EQ(back.items[0]->timezone(), item.timezone());
  // An equal zone name would not show a lost or shifted occurrence, so the days of the whole
  // series are compared too.
  EXPECT_EQ(testing::DaysOf(back.items[0]->dates(), Date::First(), Date::Last()),
            testing::DaysOf(item.dates(), Date::First(), Date::Last()));
}

// Beside a floating start, a date left out in UTC names the start's own
// wall time (as libical reads it), whatever the user's zone.
TEST(IcalZonesTest, UtcExdatesOfAFloatingStart) {
  // Berlin is two hours ahead of UTC on these days. Converted to the user's zone, 01:00 UTC would
  // be 03:00 and would miss the 01:00 start, and nothing would be left out.
  testing::ScopedTimeZone user("Europe/Berlin");
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\nBEGIN:VEVENT\r\nUID:f1\r\n"
      "SUMMARY:Daily\r\nDTSTART:19960401T010000\r\nDTEND:19960401T020000\r\n"
      "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:19960402T010000Z,19960403T010000Z\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  IcalImport in;
  std::string error;
  ASSERT_TRUE(Import(text, in, error)) << error;
  ASSERT_EQ(in.items.size(), 1u);
  // A floating start keeps no zone at all, not the user's.
  EXPECT_EQ(in.items[0]->timezone(), "");
  // Five days from 1 April less the 2nd and the 3rd.
  EXPECT_EQ(testing::DaysOf(in.items[0]->dates(), Date::First(), Date::Last()),
            (std::vector<Date>{Date(1, Month(4), 1996), Date(4, Month(4), 1996),
                               Date(5, Month(4), 1996)}));
}

}  // namespace
}  // namespace vost
