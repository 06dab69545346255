#include "sync/merge.h"

#include <gtest/gtest.h>

#include <string>

#include "ical/ical_export.h"
#include "ical/ical_test_util.h"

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
