/*
 * Checks the text form of listing entries from the smallest piece up: times and ranges, the lines
 * of a text, the tail of a file name, then whole entries. Tables of literal strings pin exact
 * output, while two tests compare with a second source: printf for the clock, and
 * listing_text_lines for the texts of entries. Those lines have literals of their own in another
 * test, so a mistake that both sides of that comparison share can still show there.
 */
#include "calendar/listing_text.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/item.h"

namespace vost {
namespace {

TEST(ListingTextTest, TimesAndRanges) {
  struct Case {
    int start, length;
    bool ampm;
    const char* want;
  };
  // Only an end of exactly 1440 gets the special word: 1380 + 60 gives "midnight", while 1380 +
  // 120 = 1500 wraps to 60 and reads "1:00am".
  const Case cases[] = {
      {0, 30, true, "12:00am-12:30am"},    {540, 60, true, "9:00am-10:00am"},
      {719, 2, true, "11:59am-12:01pm"},   {1020, 90, true, "5:00pm-6:30pm"},
      {0, 1440, true, "12:00am-midnight"}, {1380, 60, true, "11:00pm-midnight"},
      {1380, 120, true, "11:00pm-1:00am"}, {0, 1440, false, "00:00-24:00"},
      {545, 60, false, "09:05-10:05"},     {1439, 1, false, "23:59-24:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(listing_time_range(c.start, c.length, c.ampm), c.want)
        << c.start << " " << c.length << " " << c.ampm;
  // Minutes outside the day wrap both ways: 1501 becomes 61, and -60 becomes 1380.
  EXPECT_EQ(listing_time(1440 + 61, true), "1:01am");
  EXPECT_EQ(listing_time(-60, false), "23:00");
}

// Every minute of three days on both clocks reads as the C library
// formats it.
TEST(ListingTextTest, EveryMinuteAsPrintfWritesIt) {
  for (int minutes = -1440; minutes < 2 * 1440; minutes++) {
    const int m = ((minutes % 1440) + 1440) % 1440, h = m / 60;
    char twelve[16], day[16];
    std::snprintf(twelve, sizeof twelve, "%d:%02d%s", h % 12 == 0 ? 12 : h % 12, m % 60,
                  h < 12 ? "am" : "pm");
    std::snprintf(day, sizeof day, "%02d:%02d", h, m % 60);
    ASSERT_EQ(listing_time(minutes, true), twelve) << minutes;
    ASSERT_EQ(listing_time(minutes, false), day) << minutes;
    Appointment appt;
    appt.set_start(m);
    // The length runs from 0 to 4319, so ends past the day come up, and so does an end of exactly
    // 1440, as at minutes = -720 (start 720, length 720).
    appt.set_length(minutes + 1440);
    for (bool ampm : {true, false})
      ASSERT_EQ(listing_time_width(appt, ampm),
                static_cast<int>(listing_time_range(m, minutes + 1440, ampm).size()));
  }
}

// A text of one plain line and texts that need cleaning give the lines of
// listing_text_lines, with and without options beside them.
TEST(ListingTextTest, EntryTextsAsTheirLines) {
  // "Plain" and "~" (0x7e, the highest last byte shows_as_itself accepts) are appended as they
  // stand; "caf\xc3\xa9" ends in a higher byte, so it goes through listing_text_lines and comes
  // back unchanged.
  const char* const kTexts[] = {
      "Plain",        "ends in a space ", "tab\tinside", "caf\xc3\xa9",   "nbsp\xc2\xa0",
      "",             "   ",              "\x7f",       "a\xc0\x80" "b", "two\nlines",
      "x",            "[bracket]",        "~"};
  for (const char* text : kTexts) {
    for (bool with_location : {false, true}) {
      SCOPED_TRACE(std::string(text) + (with_location ? " with a location" : ""));
      Notice note;
      note.set_text(text);
      if (with_location) note.set_location(" Room 4 ");
      std::string want;
      const std::vector<std::string> lines = listing_text_lines(text);
      want += "    " + lines[0] + "\n";
      for (size_t i = 1; i < lines.size(); i++) want += "    " + lines[i] + "\n";
      if (with_location) want += "    Location: Room 4\n";
      std::string out;
      append_listing_entry(out, note, 0, false, nullptr);
      EXPECT_EQ(out, want);
    }
  }
}

TEST(ListingTextTest, TextLines) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  // Trimming works back from the end of the whole text, so "first  " keeps its spaces. Literals
  // are split after some escapes because a following hex digit, such as the c after "\x01", would
  // be read as part of the escape.
  const Case cases[] = {
      {"", {"(no text)"}},
      {" \t\n \xc2\xa0", {"(no text)"}},
      {"a\tb", {"a    b"}},
      {"x\r\ny\n\n", {"x", "y"}},
      {"\x01" "c\x7f" "d\xc0\x80", {"cd"}},
      {"end \xe3\x80\x80\xe2\x80\x8b", {"end"}},
      {"first  \n  second", {"first  ", "  second"}},
      {"caf\xc3\xa9", {"caf\xc3\xa9"}},
      {"latin\xa0", {"latin"}},  // a lone byte is the character of its value
      {"\xe2\x80", {"\xe2\x80"}},  // a sequence cut short stays
  };
  for (const Case& c : cases) EXPECT_EQ(listing_text_lines(c.text), c.want) << c.text;
}

TEST(ListingTextTest, FileTail) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/a/shared.cal", "shared.cal"}, {"shared.cal", "shared.cal"}, {"a/b/", "b"},
      {"/", ""}, {"", ""}, {"a//b", "b"}, {"~/x.cal", "x.cal"}, {"~x", "~x"},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(file_tail(name), want) << name;
}

TEST(ListingTextTest, Entries) {
  Appointment appt;
  appt.set_start(540);
  appt.set_length(60);
  appt.set_text("Planning\n\tnotes  \nend");
  appt.set_todo(true);
  appt.set_done(true);
  const std::string file = "/x/team.cal";
  std::string out;
  // The range is 14 long, so 2 spaces fill the column to 16 and 2 more follow it. Later lines are
  // indented by 4 + 18 + 4 = 26, the last 4 for "[x] ", and the tab adds 4 before "notes".
  append_listing_entry(out, appt, 16, true, &file);
  EXPECT_EQ(out,
            "    9:00am-10:00am    [x] Planning  [team.cal]\n"
            "                              notes\n"
            "                          end\n");
  Notice note;
  note.set_text("Birthday");
  out.clear();
  // A notice has no range, so the column is blank: 4 + 14 + 2 = 20 spaces.
  append_listing_entry(out, note, 14, true, nullptr);
  EXPECT_EQ(out, "                    Birthday\n");
  out.clear();
  append_listing_entry(out, note, 0, true, nullptr);
  EXPECT_EQ(out, "    Birthday\n");
  EXPECT_EQ(listing_time_width(appt, true), 14);
  EXPECT_EQ(listing_time_width(note, true), 0);
}

}  // namespace
}  // namespace vost
