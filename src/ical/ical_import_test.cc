// Import: our own export comes back as the same calendar text; files of
// other shapes (all-day events, COUNT, EXDATE, time zones, RDATE, tasks,
// rules without an exact form, changed occurrences) come in as their
// expected items with the expected report; malformed files add nothing.
#include "ical/ical_import.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "calendar/calendar.h"
#include "calendar/file_format.h"
#include "calendar/lexer.h"
#include "ical/ical_export.h"
#include "ical/ical_test_util.h"
#include "tz/tz.h"

namespace vost {
namespace {

using testing::RandomItems;
using testing::ScopedTimeZone;

const Date kToday(10, Month(6), 2024);

bool NoneInUse(const std::string&) { return false; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const std::string& name) {
  return std::string(VOST_SOURCE_DIR) + "/tests/data/ical/" + name;
}

std::string CalendarText(std::vector<std::unique_ptr<Item>>& items) {
  Calendar calendar;
  for (auto& item : items) calendar.add_item(std::move(item));
  CharArray out;
  calendar.write(out);
  return std::string(out.data(), out.size());
}

// The report and the calendar text of an import, the uids that the import
// made up masked (they differ from run to run).
std::string Render(IcalImport& imported) {
  std::string out;
  for (const IcalNote& n : imported.notes) out += "note: " + n.summary + ": " + n.message + "\n";
  const std::string text = CalendarText(imported.items);
  static const std::regex made_up("(Uid|Series) \\[[^\\]@]*\\]");
  return out + std::regex_replace(text, made_up, "$1 [new]");
}

TEST(IcalImportTest, OwnExportImportsAsTheSameCalendarText) {
  RandomItems random(1994);
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 1200; i++) items.push_back(random.Make(i % 12));
  std::vector<const Item*> list;
  for (const auto& item : items) list.push_back(item.get());
  std::vector<IcalNote> notes;
  int written;
  const std::string ics = export_calendar_text(list, ical_now(), notes, written);
  ASSERT_EQ(written, 1200);
  const std::string before = CalendarText(items);

  IcalImport imported;
  std::string error;
  ASSERT_TRUE(import_calendar_text(ics, kToday, NoneInUse, imported, error)) << error;
  for (const IcalNote& n : imported.notes) ADD_FAILURE() << n.summary << ": " << n.message;
  EXPECT_EQ(CalendarText(imported.items), before);
}

// Without our X- properties (another program dropped them) the standard
// properties alone give every item back with the same days, kind of entry,
// times, todo state and alarms.
TEST(IcalImportTest, StandardPropertiesAloneGiveTheSameDays) {
  RandomItems random(4711);
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 1200; i++) items.push_back(random.Make(i % 11));  // no empty sets
  std::vector<const Item*> list;
  for (const auto& item : items) list.push_back(item.get());
  std::vector<IcalNote> notes;
  int written;
  const icaltimetype now = ical_now();
  int32_t day = 0, second = 0;
  tz::user()->to_local(icaltime_as_timet_with_zone(now, icaltimezone_get_utc_timezone()), day,
                       second);
  const Date exported(day);  // by the user's clock
  const std::string ours = export_calendar_text(list, now, notes, written);
  static const std::regex own_fields("X-VOST-[^\r]*\r\n( [^\r]*\r\n)*");
  const std::string theirs = std::regex_replace(ours, own_fields, "");
  ASSERT_EQ(theirs.find("X-VOST"), std::string::npos);

  IcalImport imported;
  std::string error;
  ASSERT_TRUE(import_calendar_text(theirs, kToday, NoneInUse, imported, error)) << error;
  // A set without days is written as its excluded first date, and read so.
  for (const IcalNote& n : imported.notes)
    if (n.message != "its only date is excluded: it is kept without dates")
      ADD_FAILURE() << n.summary << ": " << n.message;
  ASSERT_EQ(imported.items.size(), items.size());
  const Date from(1, Month(1), 1900), to(31, Month(12), 2030);
  for (size_t i = 0; i < items.size(); i++) {
    const Item& a = *items[i];
    const Item& b = *imported.items[i];
    CharArray text;
    a.dates().Write(text);
    EXPECT_EQ(testing::DaysOf(b.dates(), from, to), testing::DaysOf(a.dates(), from, to))
        << std::string(text.data(), text.size());
    EXPECT_EQ(b.uid(), a.uid());
    EXPECT_EQ(b.todo(), a.todo());
    EXPECT_EQ(b.done(), a.done());
    // The day a todo was done comes back; one done on a day not known was,
    // for all another program can tell, completed at the export.
    Date da = exported, db = Date::First();
    const bool known = a.completed_on(da);
    EXPECT_EQ(b.completed_on(db), a.done());
    if (a.done()) {
      EXPECT_EQ(db, known ? da : exported) << a.uid();
    }
    ASSERT_EQ(b.as_appointment() != nullptr, a.as_appointment() != nullptr);
    if (const Appointment* x = a.as_appointment()) {
      const Appointment* y = b.as_appointment();
      EXPECT_EQ(y->start(), x->start());
      EXPECT_EQ(y->length(), x->length());
      const int n = x->alarms() != nullptr ? x->alarms()->size() : 0;
      ASSERT_EQ(y->alarms() != nullptr ? y->alarms()->size() : 0, n);
      for (int k = 0; k < n; k++) EXPECT_EQ((*y->alarms())[k], (*x->alarms())[k]);
    }
  }
}

// Another program kept our X- properties but changed the repetition: the
// standard properties win over the stale date text.
TEST(IcalImportTest, DaysChangedElsewhereWinOverOurDateText) {
  Notice n;
  n.set_text("Yoga");
  n.dates().SetDayBasedRepeat(7, Date(6, Month(1), 2003));
  n.dates().SetStart(Date(6, Month(1), 2003));
  std::vector<IcalNote> notes;
  int written;
  std::string ics = export_calendar_text({&n}, ical_now(), notes, written);
  const std::string from = "RRULE:FREQ=WEEKLY\r\n";
  ASSERT_NE(ics.find(from), std::string::npos) << ics;
  ics.replace(ics.find(from), from.size(), "RRULE:FREQ=WEEKLY;COUNT=3\r\n");
  IcalImport imported;
  std::string error;
  ASSERT_TRUE(import_calendar_text(ics, kToday, NoneInUse, imported, error)) << error;
  ASSERT_EQ(imported.items.size(), 1u);
  EXPECT_EQ(testing::DaysOf(imported.items[0]->dates(), Date::First(), Date::Last()),
            (std::vector<Date>{Date(6, Month(1), 2003), Date(13, Month(1), 2003),
                               Date(20, Month(1), 2003)}));
  EXPECT_EQ(imported.items[0]->uid(), n.uid());
}

// The day a task was completed, from COMPLETED on the user's clock. COMPLETED
// wins over our own copy of the day (another program completed it anew); a
// task reopened elsewhere forgets the day; without COMPLETED our copy stays.
TEST(IcalImportTest, TheDayATaskWasCompletedComesFromCompleted) {
  struct Case {
    const char* zone;
    const char* lines;
    bool done;
    Date completed;  // Date::First() for none
  };
  const Date none = Date::First();
  const Case cases[] = {
      {"Europe/Berlin", "STATUS:COMPLETED\r\nCOMPLETED:20240105T101500Z\r\n", true,
       Date(5, Month(1), 2024)},
      {"Pacific/Kiritimati", "COMPLETED:20240105T101500Z\r\n", true, Date(6, Month(1), 2024)},
      {"Pacific/Honolulu", "COMPLETED:20240105T091500Z\r\n", true, Date(4, Month(1), 2024)},
      // In a zone: converted to the user's clock.
      {"Europe/Berlin", "COMPLETED;TZID=America/New_York:20240105T210000\r\n", true,
       Date(6, Month(1), 2024)},
      // Floating, as some programs write it: the day as it stands.
      {"Pacific/Honolulu", "COMPLETED:20240105T233000\r\n", true, Date(5, Month(1), 2024)},
      {"Europe/Berlin", "PERCENT-COMPLETE:100\r\n", true, none},
      {"Europe/Berlin", "STATUS:COMPLETED\r\nCOMPLETED:18991231T120000Z\r\n", true, none},
      {"Europe/Berlin",
       "STATUS:COMPLETED\r\nCOMPLETED:20240105T101500Z\r\n"
       "X-VOST-OPTION;X-VOST-NAME=Completed:2023-11-30\r\n",
       true, Date(5, Month(1), 2024)},
      {"Europe/Berlin", "STATUS:COMPLETED\r\nX-VOST-OPTION;X-VOST-NAME=Completed:2023-11-30\r\n",
       true, Date(30, Month(11), 2023)},
      {"Europe/Berlin",
       "STATUS:NEEDS-ACTION\r\nX-VOST-OPTION;X-VOST-NAME=Completed:2023-11-30\r\n", false, none},
  };
  for (const Case& c : cases) {
    ScopedTimeZone zone(c.zone);
    const std::string text = std::string(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VTODO\r\n"
        "UID:t1@other\r\nDTSTAMP:20240106T000000Z\r\nDTSTART;VALUE=DATE:20240102\r\n"
        "SUMMARY:Renew passport\r\n") + c.lines + "END:VTODO\r\nEND:VCALENDAR\r\n";
    IcalImport imported;
    std::string error;
    ASSERT_TRUE(import_calendar_text(text, kToday, NoneInUse, imported, error)) << error;
    ASSERT_EQ(imported.items.size(), 1u) << c.lines;
    const Item& item = *imported.items[0];
    EXPECT_EQ(item.done(), c.done) << c.lines;
    Date day = none;
    EXPECT_EQ(item.completed_on(day), c.completed != none) << c.zone << " " << c.lines;
    EXPECT_EQ(day, c.completed) << c.zone << " " << c.lines;
  }
}

// Each fixture against its expected report and calendar text, with the
// local time zone set to Central Europe's.
TEST(IcalImportTest, FilesOfOtherPrograms) {
  ScopedTimeZone zone("Europe/Berlin");
  for (const char* name :
       {"allday", "count", "exdate", "timezone", "rdate", "tasks", "rules", "overrides"}) {
    IcalImport imported;
    std::string error;
    ASSERT_TRUE(import_calendar_file(Fixture(std::string(name) + ".ics").c_str(), kToday,
                                     NoneInUse, imported, error))
        << name << ": " << error;
    if (std::getenv("VOST_WRITE_EXPECTED") != nullptr) {
      std::ofstream(Fixture(std::string(name) + ".expected"), std::ios::binary) << Render(imported);
      continue;
    }
    EXPECT_EQ(Render(imported), Slurp(Fixture(std::string(name) + ".expected"))) << name;
  }
}

TEST(IcalImportTest, MalformedFilesAddNothing) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      // What was refused, where and why, in place of libical's words.
      {Slurp(Fixture("malformed.ics")),
       "malformed iCalendar file: line 13, in the event \"Broken\": the DTSTART value "
       "\"notadate\" is not a valid date and time; nothing is imported"},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART:20240101\r\n"
       "RRULE:FREQ=SOMETIMES\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "malformed iCalendar file: line 6, in the event: the RRULE value \"FREQ=SOMETIMES\" is "
       "not a valid repetition rule; nothing is imported"},
      {"BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VTODO\nUID:1\nSUMMARY:Pay\n  rent\nDUE:2024\n 0101\n"
       "DURATION:PT1Q\nEND:VTODO\nEND:VCALENDAR\n",
       "malformed iCalendar file: line 9, in the task \"Pay rent\": the DURATION value \"PT1Q\" is "
       "not a valid duration; nothing is imported"},
      {"BEGIN:VCALENDAR\r\nthis is not a calendar line\r\nEND:VCALENDAR\r\n",
       "malformed iCalendar file: line 2: \"this is not a calendar line\" is neither a property "
       "nor the beginning of an entry; nothing is imported"},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Tea\r\n"
       "DTSTART;=x:20240101\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "malformed iCalendar file: line 6, in the event \"Tea\": the parameter \"=x\" cannot be read; "
       "nothing is imported"},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Tea\r\n"
       "DTSTART;VALUE=DATE:\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "malformed iCalendar file: line 6, in the event \"Tea\": the DTSTART property has no value; "
       "nothing is imported"},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Tea\r\n"
       "DTSTART:20240101T100000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1X\r\n"
       "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "malformed iCalendar file: line 9, in the alarm \"Tea\": the TRIGGER value \"-PT1X\" is "
       "not a valid duration; nothing is imported"},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\n",
       "not an iCalendar file, or one cut short: it holds no whole calendar (VCALENDAR)"},
      {"", "not an iCalendar file, or one cut short: it holds no whole calendar (VCALENDAR)"},
      {"Calendar [v2.0]\n", "not an iCalendar file, or one cut short: it holds no whole calendar (VCALENDAR)"},
      {std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n\0BEGIN:VEVENT", 46),
       "malformed iCalendar file: it holds a NUL byte"},
  };
  for (const Case& c : cases) {
    IcalImport imported;
    imported.notes.push_back({"stale", "stale"});
    std::string error;
    EXPECT_FALSE(import_calendar_text(c.text, kToday, NoneInUse, imported, error)) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(imported.items.empty());
    EXPECT_TRUE(imported.notes.empty());
  }
}

// Only a regular file of a bounded size is read: a device that never ends
// and a named pipe that never gets a writer are refused at once, as are a
// directory and a file too large.
TEST(IcalImportTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  char tmpl[] = "/tmp/ical_import_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string fifo = dir + "/pipe.ics";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir + "/big.ics";
  {
    std::ofstream out(big, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(kMaxIcalFileSize));
    out.put('\n');
  }
  const std::string no_regular =
      "not a regular file (a directory, a device or a pipe): nothing is imported";
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"/nonexistent/x.ics", "could not open file"},
      {"/dev/zero", no_regular},
      {fifo, no_regular},
      {dir, no_regular},
      {big, "file too large: an iCalendar file of more than 64 MB is not imported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    IcalImport imported;
    imported.notes.push_back({"stale", "stale"});
    std::string error;
    EXPECT_FALSE(import_calendar_file(c.path.c_str(), kToday, NoneInUse, imported, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(imported.notes.empty());
  }
  std::system(("rm -rf " + dir).c_str());
}

// Days and times that libical reads but that are none: reported, not
// imported; the file's other entries still are.
TEST(IcalImportTest, UnreadableDatesAreReported) {
  struct Case {
    const char* start;
    const char* note;
  } cases[] = {
      {"DTSTART:20240110T950000", "its time of day cannot be read: not imported"},
      {"DTSTART;VALUE=DATE:18500101", "its date is no day of the years 1900 to 2400: not imported"},
      {"DTSTART;VALUE=DATE:20240230", "its date is no day of the years 1900 to 2400: not imported"},
      {"DTSTART:24011231T100000", "its date is no day of the years 1900 to 2400: not imported"},
  };
  for (const Case& c : cases) {
    const std::string ics = std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n") +
                            "BEGIN:VEVENT\r\nUID:a@x\r\nDTSTAMP:20240101T000000Z\r\n" + c.start +
                            "\r\nSUMMARY:Odd\r\nEND:VEVENT\r\n" +
                            "BEGIN:VEVENT\r\nUID:b@x\r\nDTSTAMP:20240101T000000Z\r\n" +
                            "DTSTART;VALUE=DATE:20240101\r\nSUMMARY:Fine\r\nEND:VEVENT\r\n" +
                            "END:VCALENDAR\r\n";
    IcalImport imported;
    std::string error;
    ASSERT_TRUE(import_calendar_text(ics, kToday, NoneInUse, imported, error)) << c.start << error;
    ASSERT_EQ(imported.items.size(), 1u) << c.start;
    EXPECT_EQ(imported.items[0]->text(), "Fine");
    ASSERT_EQ(imported.notes.size(), 1u) << c.start;
    EXPECT_EQ(imported.notes[0].summary, "Odd");
    EXPECT_EQ(imported.notes[0].message, c.note) << c.start;
  }
}

// An import adds nothing that a calendar file cannot carry: an option whose
// value the file would read as the item's own dates stays out, with a
// note, and the calendar can still be saved.
TEST(IcalImportTest, WhatTheFileCannotCarryStaysOut) {
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
      "BEGIN:VEVENT\r\nUID:o1\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240301\r\n"
      "SUMMARY:Odd options\r\n"
      "X-VOST-OPTION;X-VOST-NAME=Dates:MonthDays Months End\r\n"
      "X-VOST-OPTION;X-VOST-NAME=Dates:Single 1/1/2000 End\r\n"
      "X-VOST-OPTION;X-VOST-NAME=Remind:4\r\n"
      "X-VOST-OPTION;X-VOST-NAME=a b:x\r\n"
      "X-VOST-OPTION;X-VOST-NAME=Room:12\r\n"
      "X-VOST-OPTION;X-VOST-NAME=Kept:Single 1/1/2000 End\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  IcalImport imported;
  std::string error;
  ASSERT_TRUE(import_calendar_text(ics, kToday, NoneInUse, imported, error)) << error;
  ASSERT_EQ(imported.items.size(), 1u);
  std::vector<std::string> notes;
  for (const IcalNote& n : imported.notes) notes.push_back(n.summary + ": " + n.message);
  EXPECT_EQ(notes, (std::vector<std::string>{"Odd options: its option Dates cannot be kept",
                                             "Odd options: its option Dates cannot be kept",
                                             "Odd options: its option Remind cannot be kept",
                                             "Odd options: its option a b cannot be kept"}));
  const Item& item = *imported.items[0];
  EXPECT_EQ(item.fetch_option("Dates"), nullptr);
  ASSERT_NE(item.fetch_option("Room"), nullptr);
  EXPECT_EQ(*item.fetch_option("Room"), "12");
  Calendar calendar;
  calendar.add_item(std::move(imported.items[0]));
  EXPECT_EQ(unwritable_reason(calendar), "");
}

// An all-day event that ends after 2400 (DTEND in the year 9999, say)
// shows up to the last day a calendar holds, and exports and imports again
// as the same days.
TEST(IcalImportTest, EndsPast2400AreClampedToTheLastDay) {
  for (const char* end : {"24010105", "99991231"}) {
    SCOPED_TRACE(end);
    const std::string ics = std::string(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
        "BEGIN:VEVENT\r\nUID:l1\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:23991230\r\n"
        "DTEND;VALUE=DATE:") + end + "\r\nSUMMARY:Long\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    IcalImport imported;
    std::string error;
    ASSERT_TRUE(import_calendar_text(ics, kToday, NoneInUse, imported, error)) << error;
    ASSERT_EQ(imported.items.size(), 1u);
    const Item& item = *imported.items[0];
    Date first;
    ASSERT_TRUE(item.dates().FirstOccurrence(first));
    EXPECT_EQ(first, Date(30, Month(12), 2399));
    EXPECT_GE(first.DayNumber() + item.span_days() - 1, Date::Last().DayNumber());
    ASSERT_EQ(imported.notes.size(), 1u);
    EXPECT_NE(imported.notes[0].message.find(
                  "days: it shows up to 31 December 2400, the last day a calendar holds"),
              std::string::npos)
        << imported.notes[0].message;
    std::vector<IcalNote> notes;
    int written;
    const std::string again =
        export_calendar_text({imported.items[0].get()}, ical_now(), notes, written);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(again.find("ERROR"), std::string::npos);
    IcalImport back;
    ASSERT_TRUE(import_calendar_text(again, kToday, NoneInUse, back, error)) << error;
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0]->span_days(), item.span_days());
    ASSERT_TRUE(back.items[0]->dates().FirstOccurrence(first));
    EXPECT_EQ(first, Date(30, Month(12), 2399));
  }
}

TEST(IcalImportTest, UidsInUseAndTwiceInTheFile) {
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
      "BEGIN:VEVENT\r\nUID:a@x\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240101\r\n"
      "SUMMARY:One\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b@x\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240102\r\n"
      "SUMMARY:Two\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b@x\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240103\r\n"
      "SUMMARY:Three\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:c]x\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240104\r\n"
      "SUMMARY:Four\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  IcalImport imported;
  std::string error;
  ASSERT_TRUE(import_calendar_text(
      ics, kToday, [](const std::string& uid) { return uid == "a@x"; }, imported, error));
  ASSERT_EQ(imported.items.size(), 3u);
  EXPECT_EQ(imported.items[0]->text(), "Two");
  EXPECT_EQ(imported.items[0]->uid(), "b@x");
  EXPECT_NE(imported.items[1]->uid(), "b@x");
  EXPECT_NE(imported.items[2]->uid(), "c]x");
  ASSERT_EQ(imported.notes.size(), 3u);
  EXPECT_EQ(imported.notes[0].summary, "One");
  EXPECT_EQ(imported.notes[0].message, "it is in the calendar already (the same UID): not imported");
  EXPECT_EQ(imported.notes[1].summary, "Three");
  EXPECT_EQ(imported.notes[1].message, "its UID is used twice in the file: this one gets a new one");
  EXPECT_EQ(imported.notes[2].summary, "Four");
  EXPECT_EQ(imported.notes[2].message, "its UID cannot be kept: it gets a new one");
}

}  // namespace
}  // namespace vost
