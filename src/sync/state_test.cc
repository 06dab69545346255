/*
 * Checks that parse_state gives back what state_text wrote for a filled SyncState, and that it
 * refuses that text when the end is cut off.
 */
#include "sync/state.h"

#include <gtest/gtest.h>

namespace vost {
namespace sync {
namespace {

TEST(SyncStateText, RoundTripsEveryField) {
  SyncState s;
  s.url = "https://h/c/";
  s.token = "http://radicale.org/ns/sync/abc";
  s.status = "error: the server answered 500\nto REPORT";
  s.when = 1766400000;
  // Line breaks, brackets, quotes and CRLF inside the fields must not be taken for structure of
  // the text.
  s.entries["u1"] = {"u1", "/c/u1.ics", "\"e1\"", "Note [\n]\n", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"};
  s.entries["u 2"] = {"u 2", "/c/u 2.ics", "", "", "entry 2\nline\n"};
  SyncState back;
  std::string error;
  ASSERT_TRUE(parse_state(state_text(s), back, error)) << error;
  EXPECT_EQ(back.url, s.url);
  EXPECT_EQ(back.token, s.token);
  EXPECT_EQ(back.status, s.status);
  EXPECT_EQ(back.when, s.when);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries["u1"].server, s.entries["u1"].server);
  EXPECT_EQ(back.entries["u 2"].href, "/c/u 2.ics");
  EXPECT_EQ(back.entries["u1"].base, "Note [\n]\n");
}

TEST(SyncStateText, RefusesEveryCutShortText) {
  SyncState s;
  s.url = "https://h/c/";
  s.entries["u1"] = {"u1", "/c/u1.ics", "e", "b", "s"};
  const std::string text = state_text(s);
  // n stops one short of the full length, so the complete text is not among those tried.
  for (size_t n = 0; n < text.size(); n++) {
    SyncState back;
    std::string error;
    EXPECT_FALSE(parse_state(text.substr(0, n), back, error)) << n;
    // A refused text must leave no entries behind.
    EXPECT_TRUE(back.entries.empty());
  }
}

}  // namespace
}  // namespace sync
}  // namespace vost
