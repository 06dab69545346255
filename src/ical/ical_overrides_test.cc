// Changed occurrences in iCalendar: a series and its RECURRENCE-ID
// components come in as the series and linked items, go out as the same
// UID with RECURRENCE-IDs, and a round trip keeps every occurrence.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "calendar/series.h"
#include "ical/ical_export.h"
#include "ical/ical_import.h"
#include "ical/ical_test_util.h"

namespace vost {
namespace {

using testing::ScopedTimeZone;

const Date kToday(10, Month(6), 2024);

bool NoneInUse(const std::string&) { return false; }

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VOST_SOURCE_DIR) + "/tests/data/ical/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every occurrence of 2000..2030 as (text, own day, start or -1, zone).
using Occurrence = std::tuple<std::string, int32_t, int, std::string>;

std::multiset<Occurrence> Occurrences(const std::vector<std::unique_ptr<Item>>& items) {
  std::multiset<Occurrence> out;
  for (const auto& item : items) {
    const Appointment* a = item->as_appointment();
    Date d = Date(1, Month(1), 2000) - 1, next;
    while (item->dates().NextOccurrence(d, next) && next <= Date(31, Month(12), 2030)) {
      out.emplace(item->text(), next.DayNumber(), a != nullptr ? a->start() : -1,
                  item->timezone());
      d = next;
    }
  }
  return out;
}

std::vector<const Item*> Pointers(const std::vector<std::unique_ptr<Item>>& items) {
  std::vector<const Item*> out;
  for (const auto& item : items) out.push_back(item.get());
  return out;
}

TEST(IcalOverridesTest, RoundTripKeepsEveryOccurrenceAndTheLinks) {
  ScopedTimeZone zone("America/New_York");
  IcalImport first;
  std::string error;
  ASSERT_TRUE(import_calendar_text(Fixture("overrides.ics"), kToday, NoneInUse, first, error))
      << error;
  std::vector<IcalNote> notes;
  int written = 0;
  const std::string text = export_calendar_text(Pointers(first.items), ical_now(), notes, written);
  EXPECT_EQ(written, static_cast<int>(first.items.size()));
  EXPECT_TRUE(notes.empty());
  // The changed days go out under their series' UID, named by the series'
  // own start on the original day, and are no EXDATE of it.
  for (const char* line :
       {"UID:00959BC664CA650E933C892C@example.com\r\n",
        "RECURRENCE-ID;TZID=US/Eastern:20060104T120000\r\n",
        "RECURRENCE-ID;TZID=Europe/Berlin:20240312T090000\r\n",
        "RECURRENCE-ID;VALUE=DATE:20240408\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("EXDATE;TZID=US/Eastern:20060104"), std::string::npos) << text;
  EXPECT_EQ(text.find("X-VOST-NAME=Series"), std::string::npos) << text;

  IcalImport second;
  ASSERT_TRUE(import_calendar_text(text, kToday, NoneInUse, second, error)) << error;
  EXPECT_TRUE(second.notes.empty()) << second.notes[0].summary << ": " << second.notes[0].message;
  EXPECT_EQ(Occurrences(second.items), Occurrences(first.items));
  int linked = 0;
  for (const auto& item : second.items) {
    SeriesLink link;
    if (!series_link(*item, link)) continue;
    linked++;
    bool found = false;
    for (const auto& other : second.items)
      found |= other->uid() == link.uid && !other->dates().Contains(link.date);
    EXPECT_TRUE(found) << item->text();
  }
  EXPECT_EQ(linked, 4);
}

// The occurrences a RECURRENCE-ID names are those of the series' own
// clock, whatever zone the user is in and however it is written.
TEST(IcalOverridesTest, RecurrenceIdsInEveryFormNameTheSameDay) {
  struct Case {
    const char* rid;
    const char* zone;
  };
  const Case kCases[] = {
      {"RECURRENCE-ID;TZID=Europe/Berlin:20240312T090000", "Europe/Berlin"},
      {"RECURRENCE-ID:20240312T080000Z", "Europe/Berlin"},
      {"RECURRENCE-ID:20240312T080000Z", "America/New_York"},
      {"RECURRENCE-ID:20240312T080000Z", "Asia/Tokyo"},
      {"RECURRENCE-ID;TZID=America/New_York:20240312T040000", "Pacific/Auckland"},
  };
  for (const Case& c : kCases) {
    ScopedTimeZone zone(c.zone);
    const std::string text = std::string(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
        "BEGIN:VEVENT\r\nUID:z@x\r\nDTSTAMP:20240101T000000Z\r\n") +
        c.rid + "\r\nDTSTART;TZID=Europe/Berlin:20240312T150000\r\nDURATION:PT1H\r\n"
        "SUMMARY:Moved\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:z@x\r\nDTSTAMP:20240101T000000Z\r\n"
        "DTSTART;TZID=Europe/Berlin:20240305T090000\r\nDURATION:PT1H\r\n"
        "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    IcalImport imported;
    std::string error;
    ASSERT_TRUE(import_calendar_text(text, kToday, NoneInUse, imported, error)) << error;
    ASSERT_EQ(imported.items.size(), 2u) << c.rid;
    EXPECT_TRUE(imported.notes.empty()) << c.rid << " " << c.zone;
    EXPECT_FALSE(imported.items[0]->dates().Contains(Date(12, Month(3), 2024))) << c.rid;
    SeriesLink link;
    ASSERT_TRUE(series_link(*imported.items[1], link)) << c.rid;
    EXPECT_EQ(link.uid, "z@x");
    EXPECT_EQ(link.date, Date(12, Month(3), 2024)) << c.rid << " " << c.zone;
  }
}

// An all-day series is replaced by the date its RECURRENCE-ID is written
// with, also as midnight in a zone, whatever the user's zone.
TEST(IcalOverridesTest, AllDayOccurrencesAreNamedByTheirDate) {
  for (const char* zone : {"Europe/Berlin", "America/Los_Angeles", "Asia/Tokyo"}) {
    ScopedTimeZone user(zone);
    for (const char* rid : {"RECURRENCE-ID;VALUE=DATE:20240408",
                            "RECURRENCE-ID;TZID=Europe/Berlin:20240408T000000",
                            "RECURRENCE-ID:20240408T000000"}) {
      const std::string text = std::string(
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
          "BEGIN:VEVENT\r\nUID:d@x\r\nDTSTAMP:20240101T000000Z\r\n"
          "DTSTART;VALUE=DATE:20240401\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Market\r\n"
          "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:d@x\r\nDTSTAMP:20240101T000000Z\r\n") +
          rid + "\r\nDTSTART;VALUE=DATE:20240409\r\nSUMMARY:Market (Tuesday)\r\n"
          "END:VEVENT\r\nEND:VCALENDAR\r\n";
      IcalImport imported;
      std::string error;
      ASSERT_TRUE(import_calendar_text(text, kToday, NoneInUse, imported, error)) << error;
      ASSERT_EQ(imported.items.size(), 2u);
      SeriesLink link;
      ASSERT_TRUE(series_link(*imported.items[1], link)) << zone << " " << rid;
      EXPECT_EQ(link.date, Date(8, Month(4), 2024)) << zone << " " << rid;
      EXPECT_FALSE(imported.items[0]->dates().Contains(Date(8, Month(4), 2024)));
    }
  }
}

// This and the following days: the series ends the day before, the change
// goes on to the series' end; cancelled from a day on ends it there.
TEST(IcalOverridesTest, ThisAndFutureSplitsTheSeries) {
  ScopedTimeZone zone("Europe/Berlin");
  const auto import = [](const std::string& change, IcalImport& out) {
    const std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
        "BEGIN:VEVENT\r\nUID:f@x\r\nDTSTAMP:20240101T000000Z\r\n" + change +
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:f@x\r\nDTSTAMP:20240101T000000Z\r\n"
        "DTSTART:20240101T100000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=10\r\n"
        "SUMMARY:Daily\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    std::string error;
    ASSERT_TRUE(import_calendar_text(text, kToday, NoneInUse, out, error)) << error;
  };
  IcalImport moved;
  import("RECURRENCE-ID;RANGE=THISANDFUTURE:20240105T100000\r\n"
         "DTSTART:20240105T120000\r\nDURATION:PT30M\r\nSUMMARY:Daily later\r\n",
         moved);
  std::multiset<Occurrence> expected;
  for (int day = 1; day <= 10; day++)
    expected.emplace(day < 5 ? "Daily" : "Daily later", Date(day, Month(1), 2024).DayNumber(),
                     day < 5 ? 600 : 720, "");
  EXPECT_EQ(Occurrences(moved.items), expected);
  EXPECT_TRUE(moved.notes.empty());

  // Moved to other weekdays: every n days moves as a whole, and a later
  // changed day is still named by its old date.
  IcalImport weekday;
  std::string error;
  ASSERT_TRUE(import_calendar_text(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
      "BEGIN:VEVENT\r\nUID:w@x\r\nDTSTAMP:20240101T000000Z\r\n"
      "DTSTART:20240102T100000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=6\r\n"
      "SUMMARY:Tuesday\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:w@x\r\nDTSTAMP:20240101T000000Z\r\n"
      "RECURRENCE-ID;RANGE=THISANDFUTURE:20240116T100000\r\nDTSTART:20240117T100000\r\n"
      "DURATION:PT1H\r\nSUMMARY:Wednesday\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:w@x\r\nDTSTAMP:20240101T000000Z\r\n"
      "RECURRENCE-ID:20240130T100000\r\nDTSTART:20240201T090000\r\n"
      "DURATION:PT1H\r\nSUMMARY:Thursday once\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
      kToday, NoneInUse, weekday, error))
      << error;
  EXPECT_TRUE(weekday.notes.empty()) << weekday.notes[0].message;
  const std::multiset<Occurrence> weekdays = {
      {"Tuesday", Date(2, Month(1), 2024).DayNumber(), 600, ""},
      {"Tuesday", Date(9, Month(1), 2024).DayNumber(), 600, ""},
      {"Wednesday", Date(17, Month(1), 2024).DayNumber(), 600, ""},
      {"Wednesday", Date(24, Month(1), 2024).DayNumber(), 600, ""},
      {"Thursday once", Date(1, Month(2), 2024).DayNumber(), 540, ""},
      {"Wednesday", Date(7, Month(2), 2024).DayNumber(), 600, ""},
  };
  EXPECT_EQ(Occurrences(weekday.items), weekdays);

  IcalImport whole;
  import("RECURRENCE-ID;RANGE=THISANDFUTURE:20240101T100000\r\n"
         "DTSTART:20240101T080000\r\nDURATION:PT1H\r\nSUMMARY:Early\r\n",
         whole);
  ASSERT_EQ(whole.items.size(), 1u);
  EXPECT_EQ(whole.items[0]->uid(), "f@x");
  EXPECT_EQ(whole.items[0]->text(), "Early");
  EXPECT_EQ(Occurrences(whole.items).size(), 10u);

  IcalImport cancelled;
  import("RECURRENCE-ID;RANGE=THISANDFUTURE:20240108T100000\r\nSTATUS:CANCELLED\r\n"
         "DTSTART:20240108T100000\r\nSUMMARY:Daily\r\n",
         cancelled);
  ASSERT_EQ(cancelled.items.size(), 1u);
  EXPECT_EQ(Occurrences(cancelled.items).size(), 7u);
}

// A RECURRENCE-ID that names no occurrence of its series, or whose series
// is not in the file, is entered on its own with a note, and changes no
// series.
TEST(IcalOverridesTest, UnmatchedChangesAreEnteredOnTheirOwn) {
  ScopedTimeZone zone("Europe/Berlin");
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
      "BEGIN:VEVENT\r\nUID:u@x\r\nDTSTAMP:20240101T000000Z\r\n"
      "DTSTART:20240101T100000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
      "SUMMARY:Daily\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:u@x\r\nDTSTAMP:20240101T000000Z\r\nRECURRENCE-ID:20240102T110000\r\n"
      "DTSTART:20240102T110000\r\nDURATION:PT1H\r\nSUMMARY:Off the rule\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:gone@x\r\nDTSTAMP:20240101T000000Z\r\nRECURRENCE-ID:20240102T110000\r\n"
      "DTSTART:20240102T110000\r\nDURATION:PT1H\r\nSUMMARY:Lost series\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  IcalImport imported;
  std::string error;
  ASSERT_TRUE(import_calendar_text(text, kToday, NoneInUse, imported, error)) << error;
  ASSERT_EQ(imported.items.size(), 3u);
  EXPECT_EQ(Occurrences(imported.items).size(), 5u);
  ASSERT_EQ(imported.notes.size(), 2u);
  EXPECT_EQ(imported.notes[0].message,
            "it changes an occurrence of 2 January 2024 that its series does not have: entered "
            "on its own");
  EXPECT_EQ(imported.notes[1].message,
            "it is a changed occurrence of a series that is not in the file: entered on its own");
  SeriesLink link;
  EXPECT_FALSE(series_link(*imported.items[1], link));
}

// What RECURRENCE-ID cannot name goes out as an entry of its own: a day
// the series' rule no longer gives, a changed day made to repeat, a second
// item for a day already changed; the series then keeps its EXDATE.
TEST(IcalOverridesTest, LinksThatNameNoOccurrenceAreWrittenAsEntries) {
  Appointment series;
  series.set_text("Weekly");
  series.set_start(540);
  series.dates().SetDayBasedRepeat(7, Date(4, Month(3), 2024));
  series.dates().SetStart(Date(4, Month(3), 2024));
  const char* error = nullptr;
  std::unique_ptr<Item> kept = detach_occurrence(series, Date(11, Month(3), 2024), error);
  std::unique_ptr<Item> twice = kept->clone();
  std::unique_ptr<Item> off = kept->clone();
  set_series_link(*off, series.uid(), Date(12, Month(3), 2024));
  std::unique_ptr<Item> repeating = kept->clone();
  repeating->dates().SetDayBasedRepeat(1, Date(1, Month(5), 2024));
  std::vector<IcalNote> notes;
  int written = 0;
  const std::string text = export_calendar_text(
      {&series, kept.get(), twice.get(), off.get(), repeating.get()}, ical_now(), notes, written);
  EXPECT_EQ(written, 5);
  size_t ids = 0;
  for (size_t at = text.find("RECURRENCE-ID"); at != std::string::npos;
       at = text.find("RECURRENCE-ID", at + 1))
    ids++;
  EXPECT_EQ(ids, 1u) << text;
  EXPECT_EQ(text.find("EXDATE"), std::string::npos) << text;
  EXPECT_NE(text.find("UID:" + twice->uid()), std::string::npos);
  EXPECT_NE(text.find("UID:" + off->uid()), std::string::npos);
  EXPECT_NE(text.find("UID:" + repeating->uid()), std::string::npos);
}

}  // namespace
}  // namespace vost
