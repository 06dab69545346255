#include "sync/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "calendar/series.h"
#include "ical/ical_export.h"
#include "ical/ical_test_util.h"
#include "ical/ical_util.h"

namespace vost {
namespace sync {
namespace {

const char kServer[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n"
    "BEGIN:VEVENT\r\nUID:m1@other\r\nDTSTAMP:20260101T000000Z\r\nSEQUENCE:3\r\n"
    "DTSTART:20261223T100000\r\nDTEND:20261223T110000\r\nSUMMARY:Review\r\n"
    "ORGANIZER:mailto:a@example.org\r\nATTENDEE;CN=Bob:mailto:b@example.org\r\n"
    "CATEGORIES:WORK\r\nX-OTHER-PROG:keep\r\n"
    "BEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER:-PT1H\r\nSUMMARY:s\r\nDESCRIPTION:d\r\n"
    "ATTENDEE:mailto:a@example.org\r\nEND:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:m1@other\r\nRECURRENCE-ID:20261230T100000\r\nDTSTAMP:20260101T000000Z\r\n"
    "DTSTART:20261230T120000\r\nDTEND:20261230T130000\r\nSUMMARY:Moved\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

std::string appt(const std::string& text, int start, int length) {
  return "Appt [\nStart [" + std::to_string(start) + "]\nLength [" + std::to_string(length) +
         "]\nUid [m1@other]\nContents [" + text +
         "]\nRemind [1]\nHilite [always]\nDates [Single 23/12/2026 End\n]\n]\n";
}

bool has(const std::string& text, const std::string& line) {
  return text.find(line + "\r\n") != std::string::npos;
}

TEST(MergeEdit, ChangesOnlyWhatTheUserChanged) {
  const auto before = item_from_record(appt("Review", 600, 60), false);
  ASSERT_NE(before, nullptr);
  const auto renamed = item_from_record(appt("Review with Carol", 600, 60), false);
  std::string out, error;
  ASSERT_TRUE(merge_edit(kServer, *before, *renamed, out, error)) << error;
  for (const char* kept : {"UID:m1@other", "DTSTART:20261223T100000", "DTEND:20261223T110000",
                           "ORGANIZER:mailto:a@example.org", "CATEGORIES:WORK",
                           "X-OTHER-PROG:keep", "ACTION:EMAIL", "SEQUENCE:3",
                           "RECURRENCE-ID:20261230T100000", "SUMMARY:Moved",
                           "SUMMARY:Review with Carol"})
    EXPECT_TRUE(has(out, kept)) << kept << "\n" << out;
  EXPECT_TRUE(out.find("ATTENDEE;CN=Bob:mailto:b@example.org") != std::string::npos) << out;
  EXPECT_FALSE(has(out, "SUMMARY:Review"));
}

TEST(MergeEdit, ANewTimeReplacesTheEndAndCountsASequence) {
  const auto before = item_from_record(appt("Review", 600, 60), false);
  const auto moved = item_from_record(appt("Review", 660, 90), false);
  std::string out, error;
  ASSERT_TRUE(merge_edit(kServer, *before, *moved, out, error)) << error;
  EXPECT_TRUE(has(out, "DTSTART:20261223T110000")) << out;
  EXPECT_FALSE(has(out, "DTEND:20261223T110000")) << out;
  EXPECT_TRUE(has(out, "DURATION:PT90M") || has(out, "DTEND:20261223T123000")) << out;
  EXPECT_TRUE(has(out, "SEQUENCE:4")) << out;
  EXPECT_TRUE(has(out, "X-OTHER-PROG:keep"));
}

// A task ticked done here goes up COMPLETED at noon (UTC) of the day it
// was done, or, where that day is not known, at the merge: never at the
// fixed moment the comparison uses.
TEST(MergeEdit, ATaskDoneHereIsCompletedOnItsDay) {
  const char server[] =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n"
      "BEGIN:VTODO\r\nUID:t1@other\r\nDTSTAMP:20260101T000000Z\r\n"
      "DTSTART;VALUE=DATE:20261223\r\nDUE;VALUE=DATE:20261223\r\nSUMMARY:Taxes\r\n"
      "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
  const std::string open_task =
      "Note [\nLength [30]\nUid [t1@other]\nContents [Taxes]\nRemind [1]\nHilite [always]\n"
      "Todo []\nDates [Single 23/12/2026 End\n]\n]\n";
  const auto before = item_from_record(open_task, true);
  ASSERT_NE(before, nullptr);
  const auto unknown_day = before->clone();
  unknown_day->set_done(true);
  const auto known_day = before->clone();
  known_day->set_done(true);
  known_day->set_completed(Date(20, Month(12), 2026));

  testing::ScopedTimeZone zone("Europe/Berlin");
  std::string out, error;
  ASSERT_TRUE(merge_edit(server, *before, *known_day, out, error)) << error;
  EXPECT_TRUE(has(out, "STATUS:COMPLETED")) << out;
  EXPECT_TRUE(has(out, "COMPLETED:20261220T110000Z")) << out;

  // Without a known day, the merge's moment, which reads back as no day;
  // ticked done today, never a moment still to come, and today read back.
  const auto today = before->clone();
  today->set_done(true);
  today->set_completed(Date::Today());
  for (const Item* after : {unknown_day.get(), today.get()}) {
    ASSERT_TRUE(merge_edit(server, *before, *after, out, error)) << error;
    EXPECT_TRUE(has(out, "STATUS:COMPLETED")) << out;
    const size_t at = out.find("\r\nCOMPLETED:");
    ASSERT_NE(at, std::string::npos) << out;
    const icaltimetype completed = icaltime_from_string(out.substr(at + 12, 16).c_str());
    const icaltimetype now = ical_now();
    EXPECT_LE(icaltime_compare(completed, now), 0) << out;
    if (after == unknown_day.get())
      EXPECT_LT(icaltime_as_timet(now) - icaltime_as_timet(completed), 60) << out;
    std::vector<std::unique_ptr<Item>> items;
    ASSERT_TRUE(entry_items(out, items, error)) << error;
    ASSERT_EQ(items.size(), 1u);
    Date back;
    EXPECT_EQ(items[0]->completed_on(back), after == today.get()) << out;
    if (after == today.get()) EXPECT_EQ(back, Date::Today());
  }
}

// A weekly series on the server with two days changed by another program.
const char kSeries[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n"
    "BEGIN:VEVENT\r\nUID:w1@other\r\nDTSTAMP:20260101T000000Z\r\nSEQUENCE:1\r\n"
    "DTSTART:20261223T100000\r\nDTEND:20261223T110000\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\n"
    "SUMMARY:Standup\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:w1@other\r\nRECURRENCE-ID:20261230T100000\r\n"
    "DTSTAMP:20260101T000000Z\r\nDTSTART:20261230T120000\r\nDTEND:20261230T130000\r\n"
    "SUMMARY:Moved by Bob\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:w1@other\r\nRECURRENCE-ID:20270106T100000\r\n"
    "DTSTAMP:20260101T000000Z\r\nDTSTART:20270106T100000\r\nDTEND:20270106T110000\r\n"
    "SUMMARY:Longer agenda\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

void CollectStart(icalcomponent*, icaltime_span* span, void* data) {
  const time_t t = span->start;
  struct tm tm;
  gmtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d00", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min);
  static_cast<std::vector<std::string>*>(data)->push_back(buf);
}

// What a reader that follows RFC 5545 shows of the text: the series'
// occurrences by libical's expansion, each one a changed occurrence names
// by its RECURRENCE-ID replaced by it ("start summary", in order). A
// changed occurrence that names no occurrence is not shown.
std::vector<std::string> Shown(const std::string& text) {
  std::vector<std::string> out;
  icalcomponent* cal = icalparser_parse_string(text.c_str());
  if (cal == nullptr) return {"unreadable"};
  icalcomponent* master = nullptr;
  std::map<std::string, icalcomponent*> changed;
  for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    if (icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
      changed[icaltime_as_ical_string(icalproperty_get_recurrenceid(rid))] = c;
    else
      master = c;
  }
  std::vector<std::string> starts;
  if (master != nullptr)
    icalcomponent_foreach_recurrence(master, icaltime_from_string("20260101T000000"),
                                     icaltime_from_string("20280101T000000"), CollectStart,
                                     &starts);
  for (const std::string& s : starts) {
    const auto c = changed.find(s);
    if (c == changed.end())
      out.push_back(s + " " + icalcomponent_get_summary(master));
    else
      out.push_back(std::string(icaltime_as_ical_string(icalcomponent_get_dtstart(c->second))) +
                    " " + icalcomponent_get_summary(c->second));
  }
  std::sort(out.begin(), out.end());
  icalcomponent_free(cal);
  return out;
}

// The days of the item from December 2026 to February 2027.
std::vector<int32_t> Days(const Item& item) {
  std::vector<int32_t> out;
  for (Date d(1, Month(12), 2026); d <= Date(28, Month(2), 2027); d = d + 1)
    if (item.dates().Contains(d)) out.push_back(d.DayNumber());
  return out;
}

// The items of the server text `text`, the series under the UID `uid` as
// the sync gives them.
std::vector<std::unique_ptr<Item>> Read(const std::string& text) {
  std::vector<std::unique_ptr<Item>> items;
  std::string error;
  EXPECT_TRUE(entry_items(text, items, error)) << error;
  if (!items.empty()) {
    EXPECT_TRUE(link_entry_items(items, "w1@other"));
  }
  return items;
}

// A local edit of the series never hides or loses what another program
// changed on single days: those days are never EXDATEs, and a new time of
// day takes their RECURRENCE-IDs along to the same days.
TEST(MergeEdit, KeepsTheChangedOccurrencesOfTheSeries) {
  const auto items = Read(kSeries);
  std::string error;
  ASSERT_EQ(items.size(), 3u);
  const Item& before = *items[0];
  struct Case {
    const char* name;
    void (*edit)(Item&);
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"renamed", [](Item& i) { i.set_text("Standup (room 2)"); },
       {"20261223T100000 Standup (room 2)", "20261230T120000 Moved by Bob",
        "20270106T100000 Longer agenda", "20270113T100000 Standup (room 2)",
        "20270120T100000 Standup (room 2)"}},
      {"a later time", [](Item& i) { i.as_appointment()->set_start(11 * 60); },
       {"20261223T110000 Standup", "20261230T120000 Moved by Bob",
        "20270106T100000 Longer agenda", "20270113T110000 Standup",
        "20270120T110000 Standup"}},
      {"one more day deleted",
       [](Item& i) { i.dates().DeleteOccurrence(Date(13, Month(1), 2027)); },
       {"20261223T100000 Standup", "20261230T120000 Moved by Bob",
        "20270106T100000 Longer agenda", "20270120T100000 Standup"}},
      {"an earlier time and a day less",
       [](Item& i) {
         i.as_appointment()->set_start(9 * 60);
         i.dates().SetFinish(Date(13, Month(1), 2027));
       },
       {"20261223T090000 Standup", "20261230T120000 Moved by Bob",
        "20270106T100000 Longer agenda", "20270113T090000 Standup"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Item> after = before.clone();
    ASSERT_TRUE(set_item_uid(*after, "w1@other"));
    c.edit(*after);
    std::string out;
    ASSERT_TRUE(merge_edit(kSeries, before, *after, out, error)) << error;
    EXPECT_EQ(Shown(out), c.shown) << out;
    EXPECT_EQ(out.find("EXDATE:20261230"), std::string::npos) << out;
    // Read back here, the changed days are linked to the series again.
    const auto back = Read(out);
    ASSERT_EQ(back.size(), 3u) << out;
    EXPECT_EQ(back[0]->text(), after->text());
    EXPECT_EQ(Days(*back[0]), Days(*after)) << out;
    EXPECT_EQ(back[0]->as_appointment()->start(), after->as_appointment()->start());
    EXPECT_EQ(back[0]->as_appointment()->length(), 60) << out;
    for (size_t k = 1; k < back.size(); k++) EXPECT_EQ(*back[k]->fetch_option("Series"), "w1@other");
  }
}

// A changed day deleted here is cancelled on the server: its component goes
// and the day becomes an EXDATE; the other one stays.
TEST(MergeEdit, ADeletedChangedDayGoesWithItsComponent) {
  const auto items = Read(kSeries);
  std::string error;
  OccurrenceEdits edits;
  edits.dropped = {Date(30, Month(12), 2026)};
  std::string out;
  ASSERT_TRUE(merge_edit(kSeries, *items[0], *items[0], out, error, &edits)) << error;
  EXPECT_EQ(Shown(out), (std::vector<std::string>{"20261223T100000 Standup",
                                                  "20270106T100000 Longer agenda",
                                                  "20270113T100000 Standup",
                                                  "20270120T100000 Standup"}))
      << out;
  EXPECT_EQ(out.find("Moved by Bob"), std::string::npos) << out;
  EXPECT_TRUE(has(out, "SEQUENCE:2")) << out;
}

// A day the new rule no longer gives keeps its changed occurrence as the
// other program wrote it: read back here it is an entry of its own on its
// day, as it was before the sync.
TEST(MergeEdit, AChangedDayOffTheNewRuleIsKept) {
  const auto items = Read(kSeries);
  std::string error;
  std::unique_ptr<Item> after = items[0]->clone();
  after->dates().SetDayBasedRepeat(14, Date(23, Month(12), 2026));
  std::string out;
  ASSERT_TRUE(merge_edit(kSeries, *items[0], *after, out, error)) << error;
  EXPECT_TRUE(has(out, "RECURRENCE-ID:20261230T100000")) << out;
  EXPECT_TRUE(has(out, "SUMMARY:Moved by Bob")) << out;
  EXPECT_EQ(out.find("EXDATE:20261230"), std::string::npos) << out;
  const auto back = Read(out);
  bool moved = false;
  for (const auto& b : back) moved |= b->text() == "Moved by Bob" && b->dates().Contains(Date(30, Month(12), 2026));
  EXPECT_TRUE(moved) << out;
}

// A day of the series changed here goes up inside the series' entry,
// named by RECURRENCE-ID, and comes back as a changed day of the series.
TEST(MergeEdit, ADayChangedHereJoinsTheEntry) {
  const auto items = Read(kSeries);
  ASSERT_EQ(items.size(), 3u);
  std::unique_ptr<Item> after = items[0]->clone();
  ASSERT_TRUE(set_item_uid(*after, "w1@other"));
  const char* why = nullptr;
  std::unique_ptr<Item> day = detach_occurrence(*after, Date(13, Month(1), 2027), why);
  ASSERT_NE(day, nullptr) << why;
  day->as_appointment()->set_start(14 * 60);
  day->set_text("Standup at two");
  OccurrenceEdits edits;
  edits.added = {day.get()};
  std::string out, error;
  ASSERT_TRUE(merge_edit(kSeries, *items[0], *after, out, error, &edits)) << error;
  EXPECT_EQ(Shown(out), (std::vector<std::string>{
                            "20261223T100000 Standup", "20261230T120000 Moved by Bob",
                            "20270106T100000 Longer agenda", "20270113T140000 Standup at two",
                            "20270120T100000 Standup"}))
      << out;
  EXPECT_TRUE(has(out, "RECURRENCE-ID:20270113T100000")) << out;
  EXPECT_EQ(out.find("EXDATE"), std::string::npos) << out;
  EXPECT_EQ(out.find(day->uid()), std::string::npos) << out;
  const auto back = Read(out);
  ASSERT_EQ(back.size(), 4u) << out;
  EXPECT_EQ(back[3]->text(), "Standup at two");
  EXPECT_EQ(*back[3]->fetch_option("Series"), "w1@other");
  EXPECT_EQ(*back[3]->fetch_option("SeriesDate"), "13/1/2027");
  EXPECT_EQ(Days(*back[0]), Days(*after));
  // A day the server holds a changed occurrence of already is refused.
  std::unique_ptr<Item> twice = day->clone();
  set_series_link(*twice, "w1@other", Date(30, Month(12), 2026));
  twice->dates().SetDate(Date(30, Month(12), 2026));
  edits.added = {twice.get()};
  EXPECT_FALSE(merge_edit(kSeries, *items[0], *after, out, error, &edits));
  EXPECT_EQ(error, "the server holds a changed occurrence of that day already");
}

// A changed day edited here: the edit goes to its component, which keeps
// what only the server's text holds.
TEST(MergeEdit, AChangedDayEditedHereChangesItsComponent) {
  const auto items = Read(kSeries);
  ASSERT_EQ(items.size(), 3u);
  std::unique_ptr<Item> edited = items[1]->clone();
  edited->set_text("Moved, room 5");
  OccurrenceEdits edits;
  edits.edited = {{items[1].get(), edited.get()}};
  std::string out, error;
  ASSERT_TRUE(merge_edit(kSeries, *items[0], *items[0], out, error, &edits)) << error;
  EXPECT_EQ(Shown(out), (std::vector<std::string>{
                            "20261223T100000 Standup", "20261230T120000 Moved, room 5",
                            "20270106T100000 Longer agenda", "20270113T100000 Standup",
                            "20270120T100000 Standup"}))
      << out;
  EXPECT_TRUE(has(out, "RECURRENCE-ID:20261230T100000")) << out;
  const auto back = Read(out);
  ASSERT_EQ(back.size(), 3u) << out;
  EXPECT_EQ(back[1]->text(), "Moved, room 5");
}

// The whole entry written from here (where the server's text cannot be
// merged into) carries the changed days as RECURRENCE-ID components.
TEST(EntryText, CarriesTheChangedDaysOfTheSeries) {
  const auto items = Read(kSeries);
  ASSERT_EQ(items.size(), 3u);
  std::string out, error;
  ASSERT_TRUE(entry_text(*items[0], out, error, {items[1].get(), items[2].get()})) << error;
  EXPECT_EQ(Shown(out), (std::vector<std::string>{
                            "20261223T100000 Standup", "20261230T120000 Moved by Bob",
                            "20270106T100000 Longer agenda", "20270113T100000 Standup",
                            "20270120T100000 Standup"}))
      << out;
  EXPECT_EQ(out.find("EXDATE"), std::string::npos) << out;
  ASSERT_TRUE(entry_text(*items[0], out, error)) << error;
  EXPECT_TRUE(has(out, "EXDATE:20261230T100000")) << out;
}

TEST(MergeEdit, RefusesATextWithoutAnEntry) {
  const auto item = item_from_record(appt("Review", 600, 60), false);
  std::string out, error;
  EXPECT_FALSE(merge_edit("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", *item, *item,
                          out, error));
  EXPECT_EQ(error, "the server's text of the entry holds no event or task");
}

TEST(EntryItems, GivesTheEntryFirstAndItsChangedOccurrenceBeside) {
  std::vector<std::unique_ptr<Item>> items;
  std::string error;
  ASSERT_TRUE(entry_items(kServer, items, error)) << error;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->text(), "Review");
  EXPECT_EQ(items[1]->text(), "Moved");
  EXPECT_EQ(entry_uid(kServer), "m1@other");
}

TEST(ItemRecord, RoundTrips) {
  const std::string record = appt("Review \\[x\\]", 600, 60);
  auto item = item_from_record(record, false);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item_record(*item), record);
}

}  // namespace
}  // namespace sync
}  // namespace vost
