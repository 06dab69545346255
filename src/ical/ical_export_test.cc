// Export checked against libical as a peer: it reads the exported file, and
// its own recurrence expansion of each event and task lists the same days
// (and, for appointments, the same start times) as the items' date sets over
// ten years. Also the shape of what other programs read, and write failures.
#include "ical/ical_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "ical/ical_dates.h"
#include "ical/ical_import.h"
#include "ical/ical_test_util.h"
#include "platform/files.h"

namespace vost {
namespace {

using testing::DaysOf;
using testing::RandomItems;

const Date kFrom(1, Month(1), 2000);
const Date kTo(31, Month(12), 2009);

struct Seen {
  std::vector<Date> days;
  std::vector<int> minutes;
};

void Collect(icalcomponent*, icaltime_span* span, void* data) {
  const time_t t = span->start;
  struct tm tm;
  gmtime_r(&t, &tm);
  auto* seen = static_cast<Seen*>(data);
  seen->days.push_back(Date(tm.tm_mday, Month(tm.tm_mon + 1), tm.tm_year + 1900));
  seen->minutes.push_back(tm.tm_hour * 60 + tm.tm_min);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

icaltimetype Stamp() { return icaltime_from_string("20240102T030405Z"); }

TEST(IcalExportTest, LibicalExpandsTheExportedFileAsWeDo) {
  RandomItems random(5545);
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 2400; i++) items.push_back(random.Make(i % 12));
  std::vector<const Item*> list;
  for (const auto& item : items) list.push_back(item.get());
  std::vector<IcalNote> notes;
  int written = 0;
  const std::string text = export_calendar_text(list, Stamp(), notes, written);
  ASSERT_EQ(written, 2400);
  EXPECT_TRUE(notes.empty());

  IcalComponent calendar(icalparser_parse_string(text.c_str()));
  ASSERT_NE(calendar, nullptr);
  std::vector<icalcomponent*> components;
  for (icalcomponent* c = icalcomponent_get_first_component(calendar.get(), ICAL_ANY_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(calendar.get(), ICAL_ANY_COMPONENT))
    components.push_back(c);
  ASSERT_EQ(components.size(), items.size());
  std::map<int, int> with_days;  // per kind, items with days in the window
  for (size_t i = 0; i < items.size(); i++) {
    const Item& item = *items[i];
    EXPECT_EQ(icalcomponent_isa(components[i]),
              item.todo() ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT);
    EXPECT_STREQ(icalcomponent_get_uid(components[i]), item.uid().c_str());
    Seen seen;
    // A margin on both sides: libical leaves out instances that run past
    // the end of the window it is given.
    icalcomponent_foreach_recurrence(components[i], ical_date(kFrom - 2), ical_date(kTo + 3), Collect,
                                     &seen);
    Seen in;
    for (size_t k = 0; k < seen.days.size(); k++) {
      if (seen.days[k] < kFrom || seen.days[k] > kTo) continue;
      in.days.push_back(seen.days[k]);
      in.minutes.push_back(seen.minutes[k]);
    }
    CharArray dates;
    item.dates().Write(dates);
    const std::vector<Date> ours = DaysOf(item.dates(), kFrom, kTo);
    ASSERT_TRUE(in.days == ours) << std::string(dates.data(), dates.size())
                                 << icalcomponent_as_ical_string(components[i])
                                 << "\nonly libical's:" << testing::DaysMissing(in.days, ours)
                                 << "\nonly ours:" << testing::DaysMissing(ours, in.days);
    const Appointment* a = item.as_appointment();
    for (int m : in.minutes) ASSERT_EQ(m, a != nullptr ? a->start() : 0);
    if (!ours.empty()) with_days[static_cast<int>(i % 12)]++;
  }
  for (int kind = 0; kind < 11; kind++) EXPECT_GT(with_days[kind], 10) << "kind " << kind;
}

// The first line of the exported text (unfolded) that starts with
// `prefix`, or "".
std::string Line(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == ' ' && !lines.empty()) {
      lines.back() += line.substr(1);
    } else {
      lines.push_back(line);
    }
  }
  for (const std::string& l : lines)
    if (l.compare(0, prefix.size(), prefix) == 0) return l;
  return "";
}

std::string ExportOne(const Item& item) {
  std::vector<IcalNote> notes;
  int written;
  return export_calendar_text({&item}, Stamp(), notes, written);
}

// A done task is COMPLETED at noon (UTC) of the day it was ticked done by
// the user's clock, and another program's reading of COMPLETED alone (our
// own fields dropped) gives that day back in the same zone.
TEST(IcalExportTest, CompletedIsNoonOfTheDayItWasDone) {
  struct Case {
    const char* zone;
    Date day;
    const char* completed;
  };
  const Case cases[] = {
      {"Europe/Berlin", Date(24, Month(12), 2023), "COMPLETED:20231224T110000Z"},  // CET
      {"Europe/Berlin", Date(15, Month(7), 2023), "COMPLETED:20230715T100000Z"},   // CEST
      {"Europe/Berlin", Date(26, Month(3), 2023), "COMPLETED:20230326T100000Z"},   // to summer
      {"America/New_York", Date(1, Month(1), 2024), "COMPLETED:20240101T170000Z"},
      {"Pacific/Auckland", Date(2, Month(1), 2024), "COMPLETED:20240101T230000Z"},  // UTC: 1 Jan
      {"UTC", Date(29, Month(2), 2000), "COMPLETED:20000229T120000Z"},
      // Done on the export's own day, before noon there: the export's moment.
      {"Europe/Berlin", Date(2, Month(1), 2024), "COMPLETED:20240102T030405Z"},
      // A day after the export's (a clock that ran ahead): noon all the same.
      {"Europe/Berlin", Date(3, Month(1), 2024), "COMPLETED:20240103T110000Z"},
  };
  static const std::regex own_fields("X-VOST-[^\r]*\r\n( [^\r]*\r\n)*");
  for (const Case& c : cases) {
    testing::ScopedTimeZone zone(c.zone);
    Notice task;
    task.set_text("Pay rent");
    task.dates().SetDate(Date(3, Month(3), 2003));
    task.set_todo(true);
    task.set_done(true);
    task.set_completed(c.day);
    const std::string text = ExportOne(task);
    EXPECT_EQ(Line(text, "COMPLETED"), c.completed) << c.zone;
    EXPECT_EQ(Line(text, "STATUS"), "STATUS:COMPLETED") << c.zone;
    const std::string theirs = std::regex_replace(text, own_fields, "");
    ASSERT_EQ(theirs.find("X-VOST"), std::string::npos);
    IcalImport imported;
    std::string error;
    ASSERT_TRUE(import_calendar_text(theirs, Date(1, Month(1), 2024),
                                     [](const std::string&) { return false; }, imported, error))
        << error;
    ASSERT_EQ(imported.items.size(), 1u);
    Date back;
    ASSERT_TRUE(imported.items[0]->completed_on(back)) << c.zone;
    EXPECT_EQ(back, c.day) << c.zone;
  }
}

TEST(IcalExportTest, WhatOtherProgramsRead) {
  const Date mar3(3, Month(3), 2003);
  Notice birthday;
  birthday.set_text("Birthday");
  birthday.dates().SetMonthBasedRepeat(12, Date(28, Month(3), 1994));
  birthday.dates().SetStart(Date(28, Month(3), 1994));
  birthday.dates().DeleteOccurrence(Date(28, Month(3), 1995));
  std::string text = ExportOne(birthday);
  EXPECT_EQ(Line(text, "BEGIN:VCALENDAR"), "BEGIN:VCALENDAR");
  EXPECT_EQ(Line(text, "VERSION"), "VERSION:2.0");
  EXPECT_EQ(Line(text, "DTSTART"), "DTSTART;VALUE=DATE:19940328");
  EXPECT_EQ(Line(text, "DTEND"), "DTEND;VALUE=DATE:19940329");
  EXPECT_EQ(Line(text, "RRULE"), "RRULE:FREQ=YEARLY;BYMONTHDAY=28;BYMONTH=3");
  EXPECT_EQ(Line(text, "EXDATE"), "EXDATE;VALUE=DATE:19950328");
  EXPECT_EQ(Line(text, "SUMMARY"), "SUMMARY:Birthday");
  EXPECT_EQ(Line(text, "UID"), "UID:" + birthday.uid());
  EXPECT_EQ(Line(text, "DTSTAMP"), "DTSTAMP:20240102T030405Z");
  EXPECT_NE(text.find("\r\n"), std::string::npos);

  Appointment meeting;
  meeting.set_text("Team meeting\nroom 5");
  meeting.set_start(9 * 60 + 30);
  meeting.set_length(90);
  meeting.dates().SetMonthWorkDay(1, 1, mar3, true);
  meeting.dates().SetStart(mar3);
  meeting.dates().SetFinish(Date(30, Month(6), 2003));
  meeting.dates().DeleteOccurrence(Date(30, Month(4), 2003));
  const int alarms[] = {0, 15};
  meeting.set_alarms(alarms, 2);
  meeting.set_remind(3);
  meeting.set_hilite("never");
  meeting.set_owner("alice");
  meeting.store_option("Priority", "high");
  text = ExportOne(meeting);
  EXPECT_EQ(Line(text, "DTSTART"), "DTSTART:20030331T093000");  // floating local time
  EXPECT_EQ(Line(text, "DURATION"), "DURATION:PT90M");
  EXPECT_EQ(Line(text, "RRULE"),
            "RRULE:FREQ=MONTHLY;UNTIL=20030630T235959;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1");
  EXPECT_EQ(Line(text, "EXDATE"), "EXDATE:20030430T093000");
  EXPECT_EQ(Line(text, "SUMMARY"), "SUMMARY:Team meeting");
  EXPECT_EQ(Line(text, "DESCRIPTION"), "DESCRIPTION:Team meeting\\nroom 5");
  EXPECT_EQ(Line(text, "TRIGGER:-"), "TRIGGER:-PT15M");
  EXPECT_EQ(Line(text, "TRIGGER:P"), "TRIGGER:PT0S");
  EXPECT_EQ(Line(text, "ACTION"), "ACTION:DISPLAY");
  EXPECT_EQ(Line(text, "X-VOST-REMIND"), "X-VOST-REMIND:3");
  EXPECT_EQ(Line(text, "X-VOST-HILITE"), "X-VOST-HILITE:never");
  EXPECT_EQ(Line(text, "X-VOST-OWNER"), "X-VOST-OWNER:alice");
  EXPECT_EQ(Line(text, "X-VOST-OPTION"), "X-VOST-OPTION;X-VOST-NAME=Priority:high");
  EXPECT_EQ(Line(text, "X-VOST-ALARMS"), "X-VOST-ALARMS:0 15");

  Notice task;
  task.set_text("Pay rent");
  task.dates().SetDate(mar3);
  task.set_todo(true);
  text = ExportOne(task);
  EXPECT_EQ(Line(text, "BEGIN:VTODO"), "BEGIN:VTODO");
  EXPECT_EQ(Line(text, "STATUS"), "STATUS:NEEDS-ACTION");
  EXPECT_EQ(Line(text, "DUE"), "DUE;VALUE=DATE:20030303");
  EXPECT_EQ(Line(text, "COMPLETED"), "");
  task.set_done(true);
  // Done without a known day (an older file): completed at the export.
  text = ExportOne(task);
  EXPECT_EQ(Line(text, "STATUS"), "STATUS:COMPLETED");
  EXPECT_EQ(Line(text, "COMPLETED"), "COMPLETED:20240102T030405Z");
  EXPECT_EQ(Line(text, "PERCENT-COMPLETE"), "PERCENT-COMPLETE:100");

  Appointment call;
  call.dates().SetDate(mar3);
  call.set_start(600);
  call.set_length(45);
  call.set_todo(true);
  text = ExportOne(call);
  EXPECT_EQ(Line(text, "DTSTART"), "DTSTART:20030303T100000");
  EXPECT_EQ(Line(text, "DUE"), "DUE:20030303T104500");

  // Defaults are not written.
  Notice plain;
  plain.dates().SetDate(mar3);
  text = ExportOne(plain);
  for (const char* x : {"X-VOST-REMIND", "X-VOST-HILITE", "X-VOST-OWNER", "X-VOST-LENGTH",
                        "X-VOST-OPTION", "X-VOST-ALARMS", "X-VOST-TEXT", "RRULE", "EXDATE"})
    EXPECT_EQ(Line(text, x), "") << x;
  EXPECT_EQ(Line(text, "X-VOST-DATES"), "X-VOST-DATES:Single 3/3/2003 End\\n");
}

// Location and notes are LOCATION and DESCRIPTION (the summary stays the
// text's first line); a counted end is COUNT; the rules of several weekdays
// every n-th week and of several places in a month are one RRULE each. Read
// back, with or without our X- properties, they are the same again.
TEST(IcalExportTest, LocationNotesCountsAndWiderRules) {
  Appointment a;
  a.set_text("Course\nroom 5");
  a.set_location("Hall 2; east");
  a.set_notes("Bring the slides\nand the key");
  a.set_start(600);
  a.set_length(60);
  SmallIntSet tue_thu;
  tue_thu.insert(3);
  tue_thu.insert(5);
  a.dates().SetWeeksRepeat(2, Date(7, Month(1), 2025), tue_thu, 2);
  a.dates().SetStart(Date(7, Month(1), 2025));
  a.dates().SetCount(6);
  std::string text = ExportOne(a);
  EXPECT_EQ(Line(text, "SUMMARY"), "SUMMARY:Course");
  EXPECT_EQ(Line(text, "DESCRIPTION"), "DESCRIPTION:Bring the slides\\nand the key");
  EXPECT_EQ(Line(text, "LOCATION"), "LOCATION:Hall 2\\; east");
  EXPECT_EQ(Line(text, "RRULE"), "RRULE:FREQ=WEEKLY;COUNT=6;INTERVAL=2;BYDAY=TU,TH");
  EXPECT_EQ(Line(text, "X-VOST-OPTION"), "");

  Notice n;
  n.set_text("Club");
  SmallIntSet none[7], first_third[7];
  first_third[0].insert(1);
  first_third[0].insert(3);
  n.dates().SetMonthWeekDays(1, Date(1, Month(1), 2025), first_third, none);
  n.dates().SetStart(Date(1, Month(1), 2025));
  text = ExportOne(n);
  EXPECT_EQ(Line(text, "RRULE"), "RRULE:FREQ=MONTHLY;BYDAY=1SU,3SU");
  EXPECT_EQ(Line(text, "DESCRIPTION"), "");

  static const std::regex own_fields("X-VOST-[^\r]*\r\n( [^\r]*\r\n)*");
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "with our X- properties" : "standard properties alone");
    std::vector<const Item*> list{&a, &n};
    std::vector<IcalNote> notes;
    int written;
    std::string ics = export_calendar_text(list, Stamp(), notes, written);
    if (!own) ics = std::regex_replace(ics, own_fields, "");
    IcalImport imported;
    std::string error;
    ASSERT_TRUE(import_calendar_text(ics, Date(1, Month(1), 2025), [](const std::string&) {
      return false;
    }, imported, error)) << error;
    ASSERT_EQ(imported.items.size(), 2u);
    const Item& b = *imported.items[0];
    EXPECT_EQ(b.text(), own ? a.text() : "Course");
    EXPECT_EQ(b.location(), a.location());
    EXPECT_EQ(b.notes(), a.notes());
    EXPECT_EQ(b.dates().count(), 6);
    EXPECT_EQ(b.dates().rep().kind(), DateSetRep::Kind::kWeeks);
    EXPECT_EQ(testing::DaysOf(b.dates(), kFrom, Date(31, Month(12), 2026)),
              testing::DaysOf(a.dates(), kFrom, Date(31, Month(12), 2026)));
    const Item& c = *imported.items[1];
    EXPECT_EQ(c.dates().rep().kind(), DateSetRep::Kind::kMonthWeekDays);
    EXPECT_EQ(c.notes(), "");
  }
}

// Text that iCalendar cannot carry as it is (bytes that are no UTF-8,
// control characters) is written in its nearest clean form, and exactly in
// hex beside it.
TEST(IcalExportTest, TextThatTextValuesCannotCarry) {
  Notice n;
  n.dates().SetDate(Date(100));
  n.set_text("caf\xe9\r\nbell\x07");
  const std::string text = ExportOne(n);
  EXPECT_EQ(Line(text, "SUMMARY"), "SUMMARY:caf\xc3\xa9");
  EXPECT_EQ(Line(text, "DESCRIPTION"), "DESCRIPTION:caf\xc3\xa9\\nbell ");
  EXPECT_EQ(Line(text, "X-VOST-TEXT"), "X-VOST-TEXT;X-VOST-ENCODING=HEX:636166e90d0a62656c6c07");
}

TEST(IcalExportTest, ItemsThatCannotBeWrittenAreReported) {
  Appointment bad;
  bad.set_text("Odd\nsecond line");
  bad.set_start(1500);  // from a hand-edited file
  bad.dates().SetDate(Date(100));
  Notice good;
  good.dates().SetDate(Date(100));
  std::vector<IcalNote> notes;
  int written;
  const std::string text = export_calendar_text({&bad, &good}, Stamp(), notes, written);
  EXPECT_EQ(written, 1);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].summary, "Odd");
  EXPECT_EQ(notes[0].message, "its start time lies outside the day: not exported");
}

// A repetition whose finish lies past the last day a calendar holds (an
// import of an older version made one) repeats to that day: no UNTIL, never
// libical's "ERROR: No Value".
TEST(IcalExportTest, FinishPastTheLastDayIsNoBound) {
  for (const int past : {4, 1315658326 - 182986}) {
    SCOPED_TRACE(past);
    Notice n;
    n.dates().SetDayBasedRepeat(1, Date::Last() - 10);
    n.dates().SetStart(Date::Last() - 10);
    n.dates().SetFinish(Date::Last() + past);
    const std::string text = ExportOne(n);
    EXPECT_EQ(Line(text, "RRULE"), "RRULE:FREQ=DAILY");
    EXPECT_EQ(text.find("ERROR"), std::string::npos);
  }
}

class IcalExportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ical_export_XXXXXX";
    dir_ = mkdtemp(tmpl);
    platform::file_faults() = platform::FileFaults();
  }
  void TearDown() override {
    platform::file_faults() = platform::FileFaults();
    std::system(("rm -rf " + dir_).c_str());
  }
  std::string dir_;
};

TEST_F(IcalExportFileTest, WritesTheFileOrLeavesItAsItWas) {
  Notice n;
  n.dates().SetDate(Date(100));
  std::vector<IcalNote> notes;
  int written;
  std::string error;
  const std::string path = dir_ + "/out.ics";
  ASSERT_TRUE(export_calendar_file(path.c_str(), {&n}, Stamp(), notes, written, error)) << error;
  const std::string first = Slurp(path);
  EXPECT_EQ(Line(first, "DTSTART"), "DTSTART;VALUE=DATE:19000411");

  platform::file_faults().fail_writes_after = 10;
  Notice other;
  other.dates().SetDate(Date(200));
  EXPECT_FALSE(export_calendar_file(path.c_str(), {&other}, Stamp(), notes, written, error));
  EXPECT_EQ(error, "error writing file");
  EXPECT_EQ(Slurp(path), first);

  platform::file_faults() = platform::FileFaults();
  EXPECT_FALSE(export_calendar_file((dir_ + "/missing/out.ics").c_str(), {&n}, Stamp(), notes,
                                    written, error));
  EXPECT_EQ(error, "could not open file for writing");
}

}  // namespace
}  // namespace vost
