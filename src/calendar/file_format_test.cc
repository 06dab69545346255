/*
 * Checks the calendar reader and writer against each other and against exact bytes. Most tests
 * take text through a Lexer into a Calendar, look at what it holds, write it out and compare.
 * Others build a calendar in memory and compare the saving rules (is_writable_...,
 * unwritable_reason) with what happens when that calendar is really written and read back. Failure
 * messages come from Lexer::last_message(), which is shared rather than kept per lexer, so each
 * one has to be checked before the next read. The uid tests likewise depend on a counter shared by
 * the whole process.
 */
#include "calendar/file_format.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "calendar/lexer.h"
#include "calendar/uid.h"

namespace vost {
namespace {

using namespace std::string_literals;

// Opened in binary so that line ends reach the byte-for-byte comparisons unchanged. A file that
// cannot be opened gives an empty string rather than an error, which is why the first test asserts
// that its text is not empty.
std::string fixture(const char* name) {
  std::ifstream in(std::string(VOST_SOURCE_DIR) + "/tests/data/" + name,
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The length is passed along with the pointer, so a text with a NUL byte inside is read to its
// end. The lexer is gone when this returns, but the reason for a failure can still be had from the
// static Lexer::last_message().
bool read_text(const std::string& text, Calendar& cal) {
  Lexer lexer(text.data(), static_cast<int>(text.size()));
  return cal.read(lexer);
}

// Takes a non-const calendar because writing changes it: items with a freshly drawn uid become
// uid_persistent. The string is built from pointer and size so that NUL bytes survive, and a null
// data() is replaced by "" because std::string must not be given a null pointer.
std::string write_text(Calendar& cal) {
  CharArray out;
  cal.write(out);
  return std::string(out.data() ? out.data() : "", out.size());
}

// Reads `text`, which must succeed, and answers what writing it gives.
std::string rewritten(const std::string& text) {
  // EXPECT and not ASSERT, since a gtest ASSERT can only be used in a function that returns void.
  // After a failed read the test is marked as failed and whatever the calendar holds is still
  // written.
  Calendar cal;
  EXPECT_TRUE(read_text(text, cal)) << Lexer::last_message() << "\n" << text;
  return write_text(cal);
}

// Both the start of most inputs and the exact header the writer gives for version 2. The newline
// belongs to it, so records can be appended directly.
const char kHeader[] = "Calendar [v2.0]\n";

// Looks at the parsed values as well as the bytes: a reader that kept everything as unparsed text
// could also write the same file back.
TEST(FileFormatTest, WorkedExampleRoundTripsByteForByte) {
  const std::string text = fixture("example_v2.vtn");
  ASSERT_FALSE(text.empty());
  Calendar cal;
  ASSERT_TRUE(read_text(text, cal)) << Lexer::last_message();
  EXPECT_EQ(cal.major_version(), 2);
  EXPECT_EQ(*cal.option("AmPm"), "0");
  EXPECT_EQ(*cal.option("PrintCmd"), "lpr -m");
  ASSERT_EQ(cal.include_count(), 1);
  EXPECT_EQ(cal.include_at(0), "team.vtn");
  EXPECT_TRUE(cal.is_hidden("PC9_0_0_4"));
  ASSERT_EQ(cal.item_count(), 2);

  const Appointment* a = cal.item_at(0)->as_appointment();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->start(), 600);
  EXPECT_EQ(a->length(), 60);
  ASSERT_NE(a->alarms(), nullptr);
  ASSERT_EQ(a->alarms()->size(), 3);
  EXPECT_EQ((*a->alarms())[1], 5);
  EXPECT_EQ(a->uid(), "PC7_0_0_0");
  EXPECT_TRUE(a->uid_persistent());
  EXPECT_EQ(a->owner(), "alice");
  EXPECT_EQ(a->text(), "Review [draft] with Bob");
  EXPECT_EQ(a->hilite(), "always");
  EXPECT_TRUE(a->dates().Contains(Date(7, Month(3), 1994)));
  EXPECT_TRUE(a->dates().Contains(Date(27, Month(6), 1994)));
  // 30 June plus 3 days is 3 July 1994, a Sunday, while 7 March and 27 June above are both
  // Mondays. The negative check shows that the repeat does not simply cover every day.
  EXPECT_FALSE(a->dates().Contains(Date(30, Month(6), 1994) + 3));

  const Notice* n = cal.item_at(1)->as_notice();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->length(), 30);
  EXPECT_EQ(n->text(), "Birthday");
  EXPECT_EQ(n->remind(), 5);
  EXPECT_EQ(n->hilite(), "holiday");
  EXPECT_TRUE(n->todo());
  EXPECT_FALSE(n->done());
  EXPECT_EQ(*n->fetch_option("Priority"), "high");
  EXPECT_TRUE(n->dates().Contains(Date(28, Month(3), 2001)));

  const std::string once = write_text(cal);
  EXPECT_EQ(once, text);
  // A second cycle, this time from the writer's own output instead of the fixture.
  EXPECT_EQ(rewritten(once), text);
}

TEST(FileFormatTest, VersionOneWritesBackAsVersionOne) {
  const std::string v1 = fixture("example_v1.vtn");
  const std::string v2 = fixture("example_v2.vtn");
  EXPECT_EQ(rewritten(v1), v1);

  // The same calendar in both forms: counted texts and include names in 1,
  // escaped ones in 2.
  Calendar cal;
  ASSERT_TRUE(read_text(v2, cal));
  // Changes only the form that the next write uses; the items and options stay as they were read.
  // The read below then replaces the contents of the same calendar, and its version goes back from
  // the file's header.
  cal.set_version(1, 0);
  EXPECT_EQ(write_text(cal), v1);
  ASSERT_TRUE(read_text(v1, cal));
  EXPECT_EQ(cal.major_version(), 1);
  EXPECT_EQ(cal.item_at(0)->text(), "Review [draft] with Bob");
  cal.set_version(2, 0);
  EXPECT_EQ(write_text(cal), v2);

  // A version 1 file keeps its minor version.
  const std::string v15 = "Calendar [v1.5]\n";
  EXPECT_EQ(rewritten(v15), v15);
}

// The message depends on how far the header gets. A wrong or missing keyword, or a text that ends
// right after it, is "file does not contain calendar"; once something follows the keyword, any
// fault is "illegal version". Blanks are allowed around the numbers, as in "[v 2. 1]", and text
// after the minor number is skipped up to the "]", as in "[v2.7 beta]".
TEST(FileFormatTest, Headers) {
  struct Case {
    const char* text;
    const char* error;  // null: reads
    int major, minor;
  };
  const Case cases[] = {
      {"Calendar [v2.0]", nullptr, 2, 0},
      {"Calendar[v2.0]", nullptr, 2, 0},
      {"\n\t Calendar \r\n [v2.7 beta]\n", nullptr, 2, 7},
      {"Calendar [v1.3]", nullptr, 1, 3},
      {"Calendar [v0.9]", nullptr, 0, 9},
      {"Calendar [v 2. 1]", nullptr, 2, 1},
      {"", "file does not contain calendar", 0, 0},
      {" \n\t", "file does not contain calendar", 0, 0},
      {"Calendar", "file does not contain calendar", 0, 0},
      {"Calendar  ", "file does not contain calendar", 0, 0},
      {"Calender [v2.0]", "file does not contain calendar", 0, 0},
      {"Cal", "file does not contain calendar", 0, 0},
      {"Appt [v2.0]", "file does not contain calendar", 0, 0},
      {"Calendar [v3.0]", "illegal version", 0, 0},
      {"Calendar [v-1.0]", "illegal version", 0, 0},
      {"Calendar [v2.-1]", "illegal version", 0, 0},
      {"Calendar [v2]", "illegal version", 0, 0},
      {"Calendar [2.0]", "illegal version", 0, 0},
      {"Calendar v2.0]", "illegal version", 0, 0},
      {"Calendar [v2.0", "illegal version", 0, 0},
      {"Calendar [v2.x]", "illegal version", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Calendar cal;
    const bool ok = read_text(c.text, cal);
    EXPECT_EQ(ok, c.error == nullptr);
    if (c.error) {
      // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
      EXPECT_STREQ(Lexer::last_message(), c.error);
    } else {
      EXPECT_EQ(cal.major_version(), c.major);
      EXPECT_EQ(cal.minor_version(), c.minor);
      EXPECT_EQ(cal.item_count(), 0);
    }
  }
  // Version 0 and any version 2 are written as 2.0.
  EXPECT_EQ(rewritten("Calendar [v0.3]"), kHeader);
  // The minor version is read as 7, as the table above checks, but it is not kept on writing,
  // unlike that of a version 1 file.
  EXPECT_EQ(rewritten("Calendar [v2.7 beta]"), kHeader);
}

// Each message names the stage that gave up, so where a text is cut matters. "AmPm [0" has a
// complete value and lacks only the bracket, which gives "incomplete item"; "AmPm [0\" ends within
// an escape, which fails the value itself. Inside an item the closing bracket counts as part of
// the property, so "Hilite [abc" is a property error. A counted text must match its count exactly:
// "[2 [abc]]" fails because the third byte stands where "]" should be.
TEST(FileFormatTest, EveryFailureMessage) {
  struct Case {
    const char* body;  // after the header
    const char* error;
  };
  const Case cases[] = {
      {"123 [x]", "error reading item header"},
      {"AmPm 0]", "error reading item header"},
      {"AmPm", "error reading item header"},
      {"[x]", "error reading item header"},
      {"IncludeCalendar [a\\", "error reading included file name"},
      {"IncludeCalendar [", "error reading included file name"},
      {"Include [-1 []]", "error reading included file name"},
      {"Include [x [a]]", "error reading included file name"},
      {"Include [5 [ab]]", "error reading included file name"},
      {"Include [2 [abc]]", "error reading included file name"},
      {"Include [2 ab]]", "error reading included file name"},
      {"Hide [", "error reading hidden item uid"},
      {"Hide [  \n", "error reading hidden item uid"},
      {"AmPm [", "error reading calendar property"},
      {"AmPm [0\\", "error reading calendar property"},
      {"AmPm [0", "incomplete item"},
      {"AmPm [0] x", "error reading item header"},
      {"Hide [x", "incomplete item"},
      {"Include [1 [a]", "incomplete item"},
      {"Include [1 [a] x", "incomplete item"},
      {"IncludeCalendar [a", "incomplete item"},
      {"Note [", "incomplete item"},
      {"Note [ Length [30]", "incomplete item"},
      {"Note [ Length [30] ", "incomplete item"},
      {"Note [ 12 [x]]", "error reading item property name"},
      {"Note [ Length 30]]", "error reading item property name"},
      {"Note [ Length", "error reading item property name"},
      {"Note [ Length [x]]", "error reading item property"},
      {"Note [ Length []]", "error reading item property"},
      {"Note [ Length [1 2]]", "error reading item property"},
      {"Note [ Length [1", "error reading item property"},
      {"Note [ Remind [x]]", "error reading item property"},
      {"Note [ Todo [x]]", "error reading item property"},
      {"Note [ Done [ 1 ]]", "error reading item property"},
      {"Note [ Owner [abc\\", "error reading item property"},
      {"Note [ Owner [", "error reading item property"},
      {"Note [ Hilite [abc", "error reading item property"},
      {"Note [ Contents [abc", "error reading item property"},
      {"Note [ Uid [", "error reading item property"},
      {"Note [ Uid [abc", "error reading item property"},
      {"Note [ Text [5 [ab]]]\n", "error reading item property"},
      {"Note [ Text [-1 []]]", "error reading item property"},
      {"Note [ Text [x]]", "error reading item property"},
      {"Note [ Priority [high", "error reading item property"},
      {"Note [ Priority [a\\", "error reading item property"},
      {"Note [ Dates [", "error reading item property"},
      {"Note [ Dates [Bogus\\", "error reading item property"},
      {"Note [ Dates [Single 1/1/2000 End x]]", "error reading item property"},
      {"Appt [ Start [x]]", "error reading item property"},
      {"Appt [ Alarms [1 -2]]", "error reading item property"},
      {"Appt [ Alarms [1 2", "error reading item property"},
      {"Appt [ Alarms [1 x]]", "error reading item property"},
      {"Note [ Wdays [1 40]]", "error reading item property"},
      {"Note [ Mdays [x]]", "error reading item property"},
      {"Note [ Months [1", "error reading item property"},
      {"Note [ Years [1995]]", "error reading item property"},
      {"Note [ Deleted [1 2]]", "error reading item property"},
      {"Note [ EveryYear [x]]", "error reading item property"},
      {"Note [] x", "error reading item header"},
      {"Note []]", "error reading item header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Calendar cal;
    // The header is always good here, so the failure has to come from the record after it.
    EXPECT_FALSE(read_text(std::string(kHeader) + c.body, cal));
    EXPECT_STREQ(Lexer::last_message(), c.error);
  }
}

TEST(FileFormatTest, RecordsAndOptions) {
  Calendar cal;
  ASSERT_TRUE(read_text(std::string(kHeader) +
                            "PrintCmd [lpr]\n"
                            "Include [5 [a]]b]]]\n"
                            "IncludeCalendar [c:\\\\cal\\\\x.vtn]\n"
                            "Hide [  u1 ]\n"
                            "Hide [u1 ]Hide [u1 ]\n"
                            "AmPm [1]AmPm [ 0 ]\n"
                            "_x9 []\n",
                        cal))
      << Lexer::last_message();
  EXPECT_EQ(*cal.option("PrintCmd"), "lpr");
  EXPECT_EQ(*cal.option("AmPm"), " 0 ");  // the later one, spaces and all
  EXPECT_EQ(*cal.option("_x9"), "");
  ASSERT_EQ(cal.include_count(), 2);
  // The count decides where a name ends, not the brackets: in "[5 [a]]b]]]" the five bytes are
  // "a]]b]", and the last two brackets close the name and the record.
  EXPECT_EQ(cal.include_at(0), "a]]b]");
  EXPECT_EQ(cal.include_at(1), "c:\\cal\\x.vtn");
  // Blanks before a uid are skipped but those after it belong to it, so "[  u1 ]" and "[u1 ]" are
  // the same uid, "u1 " with its space. The three Hide records therefore leave a count of 1.
  EXPECT_TRUE(cal.is_hidden("u1 "));
  EXPECT_EQ(cal.hidden().count(), 1);
  // Options come first, sorted; include names escaped; uids raw.
  EXPECT_EQ(write_text(cal),
            "Calendar [v2.0]\n"
            "AmPm [ 0 ]\n"
            "PrintCmd [lpr]\n"
            "_x9 []\n"
            "IncludeCalendar [a\\]\\]b\\]]\n"
            "IncludeCalendar [c:\\\\cal\\\\x.vtn]\n"
            "Hide [u1 ]\n");
}

// The order is neither sorted nor that of hiding: a, b, c comes out as a, c, b, while c, b, a
// comes out as c, a, b. Changing how the table places its entries would reorder the lines of
// existing files, and this test would fail.
TEST(FileFormatTest, HiddenUidsAreWrittenInSlotOrder) {
  Calendar cal;
  cal.hide("a");
  cal.hide("b");
  cal.hide("c");
  EXPECT_EQ(write_text(cal), "Calendar [v2.0]\nHide [a]\nHide [c]\nHide [b]\n");
  // Read in another order, the table decides again.
  EXPECT_EQ(rewritten("Calendar [v2.0]\nHide [c]\nHide [b]\nHide [a]\n"),
            "Calendar [v2.0]\nHide [c]\nHide [a]\nHide [b]\n");
}

// Up to fifteen hidden uids keep the slot order of the small table, so a
// file that hides a few items is written as it always was; a file of
// thousands writes each one once, and reads back the same.
TEST(FileFormatTest, HiddenUidsFewAndMany) {
  // Hidden from 14 down to 0. The order of hiding affects the slots, so the expected list below
  // holds for this sequence only.
  std::string few = kHeader;
  for (int i = 14; i >= 0; i--) few += "Hide [PC7_0_0_" + std::to_string(i) + "]\n";
  Calendar cal;
  ASSERT_TRUE(read_text(few, cal));
  // Makes sure that these fifteen still use the small table; otherwise the order checked below
  // would say nothing about it.
  ASSERT_FALSE(cal.hidden().table().large());
  // The order the small table has always written them in.
  std::string expected = kHeader;
  for (int i : {14, 0, 1, 9, 4, 12, 11, 13, 6, 5, 7, 10, 3, 2, 8})
    expected += "Hide [PC7_0_0_" + std::to_string(i) + "]\n";
  EXPECT_EQ(write_text(cal), expected);

  std::string many = kHeader;
  for (int i = 0; i < 5000; i++) many += "Hide [PC7_0_0_" + std::to_string(i) + "]\n";
  Calendar big;
  ASSERT_TRUE(read_text(many, big));
  EXPECT_EQ(big.hidden().count(), 5000);
  const std::string text = write_text(big);
  // Sizes are compared because the lines may come out in another order. A uid that was dropped or
  // written twice would change the total, and the lookups at the end show that each one is still
  // there.
  EXPECT_EQ(text.size(), many.size());
  Calendar again;
  ASSERT_TRUE(read_text(text, again));
  EXPECT_EQ(again.hidden().count(), 5000);
  for (int i = 0; i < 5000; i++) ASSERT_TRUE(again.is_hidden("PC7_0_0_" + std::to_string(i)));
}

// One record for each reading rule. The "s" suffix on one of the joined literals applies to the
// whole literal, which keeps the NUL byte in the Text; as a plain char pointer the input would
// stop there.
TEST(FileFormatTest, ItemProperties) {
  Calendar cal;
  ASSERT_TRUE(read_text(std::string(kHeader) +
                            "Note [Start [600] Alarms [1 2]\n"
                            "  Uid [ abc ] Owner [ abc] Hilite [never]\r\n"
                            "  Text [4 [a\0]b]] Remind[-3] Todo[ ] Done[\n]"s
                            "  Remind [7]]\n"
                            "Appt [Alarms []Start [ +5 ]Length [99999999999]]\n"
                            "Appt [Alarms [ 0\n5\t60 ]]\n",
                        cal))
      << Lexer::last_message();
  ASSERT_EQ(cal.item_count(), 3);
  const Item* n = cal.item_at(0);
  ASSERT_NE(n->as_notice(), nullptr);
  EXPECT_EQ(*n->fetch_option("Start"), "600");  // not a notice property
  EXPECT_EQ(*n->fetch_option("Alarms"), "1 2");
  // A uid loses the blanks before it but keeps those after it; an owner, as the next check shows,
  // keeps its leading blank too.
  EXPECT_EQ(n->uid(), "abc ");
  EXPECT_EQ(n->owner(), " abc");
  EXPECT_EQ(n->hilite(), "never");
  // Four bytes counted from the inner bracket: "a", NUL, "]" and "b". The length is given here as
  // well, or the expected string would end at the NUL.
  EXPECT_EQ(n->text(), std::string("a\0]b", 4));
  // Remind stands twice in the record, first -3 and then 7; the later one wins.
  EXPECT_EQ(n->remind(), 7);
  EXPECT_TRUE(n->todo());
  EXPECT_TRUE(n->done());

  const Appointment* a = cal.item_at(1)->as_appointment();
  ASSERT_NE(a, nullptr);
  // An empty "Alarms []" gives a list with no entries, which is not the same as a null one. The
  // writer keeps the two apart, so the reader has to as well.
  ASSERT_NE(a->alarms(), nullptr);
  EXPECT_EQ(a->alarms()->size(), 0);
  EXPECT_EQ(a->start(), 5);
  // 99999999999 does not fit an int and is held at the largest one, 2147483647, instead of failing
  // the read or wrapping round.
  EXPECT_EQ(a->length(), 2147483647);
  const Appointment* b = cal.item_at(2)->as_appointment();
  ASSERT_EQ(b->alarms()->size(), 3);
  EXPECT_EQ((*b->alarms())[2], 60);
}

TEST(FileFormatTest, ItemWriting) {
  Calendar cal;
  std::unique_ptr<Appointment> a(new Appointment);
  // Taken before the move into the calendar, after which the pointer is null. The uid is drawn
  // anew on each run, so the expected text has to be put together around it.
  const std::string uid = a->uid();
  a->set_text("x]\\[");
  a->set_hilite("a]b");
  cal.add_item(std::move(a));
  std::unique_ptr<Appointment> b(new Appointment);
  // Sets an empty list rather than no list, which shows in the output as "Alarms []"; the first
  // appointment has no such line.
  b->set_alarms(nullptr, 0);
  b->set_todo(true);
  b->set_done(true);
  b->set_owner("o[");
  // Stored in reverse so that the output, Alpha before Zed, can only come from sorting.
  b->store_option("Zed", "z");
  b->store_option("Alpha", "]");
  const std::string uid_b = b->uid();
  cal.add_item(std::move(b));
  EXPECT_FALSE(cal.item_at(0)->uid_persistent());
  const std::string text = write_text(cal);
  EXPECT_EQ(text,
            "Calendar [v2.0]\n"
            "Appt [\n"
            "Start [30]\n"
            "Length [30]\n"
            "Uid [" + uid + "]\n"
            "Contents [x\\]\\\\\\[]\n"
            "Remind [1]\n"
            "Hilite [a\\]b]\n"
            "Dates [Empty End\n]\n"
            "]\n"
            "Appt [\n"
            "Start [30]\n"
            "Length [30]\n"
            "Alarms []\n"
            "Uid [" + uid_b + "]\n"
            "Owner [o\\[]\n"
            "Contents []\n"
            "Remind [1]\n"
            "Hilite [always]\n"
            "Todo []\n"
            "Done []\n"
            "Dates [Empty End\n]\n"
            "Alpha [\\]]\n"
            "Zed [z]\n"
            "]\n");
  // Writing is what made the uid persistent; before write_text the same check was false. Once a
  // uid stands in a file it has to stay with its item.
  EXPECT_TRUE(cal.item_at(0)->uid_persistent());
  EXPECT_EQ(rewritten(text), text);

  // Version 1 writes the text counted and unchanged.
  cal.set_version(1, 2);
  // The text x]\[ is four bytes, so version 1 gives "Text [4 [x]\[]]" where version 2 escaped
  // three of them. An empty text is still written, with the count 0.
  const std::string v1 = write_text(cal);
  EXPECT_NE(v1.find("Calendar [v1.2]\n"), std::string::npos);
  EXPECT_NE(v1.find("Text [4 [x]\\[]]\n"), std::string::npos);
  EXPECT_NE(v1.find("Text [0 []]\n"), std::string::npos);
  EXPECT_EQ(rewritten(v1), v1);
}

TEST(FileFormatTest, DoneWithoutTodoSurvivesReadAndClone) {
  Calendar cal;
  ASSERT_TRUE(read_text(std::string(kHeader) + "Note [Done []]", cal));
  const Item* n = cal.item_at(0);
  EXPECT_FALSE(n->todo());
  EXPECT_TRUE(n->done());
  EXPECT_TRUE(n->clone()->done());
}

// "Yearly" is no date form the reader knows, so the read succeeds, the item's own dates stay empty
// and the text is kept as an option. On writing, the item's Dates line comes first and the kept
// one after it; reading them in that order gives the same state again, which the last check
// confirms.
TEST(FileFormatTest, UnreadableDatesAreKeptAsAnOption) {
  const std::string text = std::string(kHeader) +
                           "Note [Uid [u1] Dates [Yearly 5/1/2000 \\[x\\] End]]\n";
  Calendar cal;
  ASSERT_TRUE(read_text(text, cal)) << Lexer::last_message();
  const Item* n = cal.item_at(0);
  EXPECT_TRUE(n->dates().IsEmpty());
  ASSERT_NE(n->fetch_option("Dates"), nullptr);
  EXPECT_EQ(*n->fetch_option("Dates"), "Yearly 5/1/2000 [x] End");
  const std::string once = write_text(cal);
  EXPECT_EQ(once,
            "Calendar [v2.0]\n"
            "Note [\n"
            "Length [30]\n"
            "Uid [u1]\n"
            "Contents []\n"
            "Remind [1]\n"
            "Hilite [always]\n"
            "Dates [Empty End\n]\n"
            "Dates [Yearly 5/1/2000 \\[x\\] End]\n"
            "]\n");
  EXPECT_EQ(rewritten(once), once);
}

// An unreadable date text whose escapes, once dropped, leave a readable
// one is kept as it stands in the file: written unescaped it would turn into
// the item's dates, or, with text after its End, fail the next read.
TEST(FileFormatTest, KeptDatesNeverTurnReadable) {
  // What is kept depends on what unescaping would give. Dropping the backslash from "Single
  // 1/1/2000 \End" leaves a valid date text, so the value keeps it; "\[End" turns into "[End",
  // which is still no date text, so it is unescaped as usual.
  const struct {
    const char* value;  // as in the file
    const char* kept;   // the option's value
  } cases[] = {
      {"Single 1/1/2000 \\End", "Single 1/1/2000 \\End"},
      {"Days 1/1/2000 1 \\ Deleted 2/1/2000 End [x", "Days 1/1/2000 1 \\ Deleted 2/1/2000 End [x"},
      {"Single 1/1/2000 E\\nd", "Single 1/1/2000 E\\nd"},
      {"Single 1/1/2000 \\[End", "Single 1/1/2000 [End"},  // still no date text
      {"Days 1/1/2000 1 \\\\ End", "Days 1/1/2000 1 \\ End"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = std::string(kHeader) + "Note [Uid [u1]\nDates [" +
                             c.value + "]\n]\n";
    Calendar cal;
    ASSERT_TRUE(read_text(text, cal)) << Lexer::last_message();
    const Item* n = cal.item_at(0);
    EXPECT_TRUE(n->dates().IsEmpty());
    ASSERT_NE(n->fetch_option("Dates"), nullptr);
    EXPECT_EQ(*n->fetch_option("Dates"), c.kept);
    EXPECT_EQ(unwritable_reason(cal), "");
    const std::string once = write_text(cal);
    // Several reads of the same text have to give the same option and bytes each time, with no
    // dates appearing on the item.
    for (int cycle = 0; cycle < 3; cycle++) {
      Calendar again;
      ASSERT_TRUE(read_text(once, again)) << once;
      EXPECT_TRUE(again.item_at(0)->dates().IsEmpty());
      EXPECT_EQ(*again.item_at(0)->fetch_option("Dates"), c.kept);
      EXPECT_EQ(write_text(again), once);
    }
  }

  // A script may store any value: one that is a date text cannot be saved.
  Calendar cal;
  std::unique_ptr<Item> n(new Notice);
  n->set_text("Birthday\nparty");
  // This value would be read as the item's own dates, so the option would be gone after a reload.
  // The message names the item by the first line of its text only, "Birthday" and not "party".
  n->store_option("Dates", "Single 1/1/2000 End");
  const std::string uid = n->uid();
  cal.add_item(std::move(n));
  EXPECT_EQ(unwritable_reason(cal), "item option name cannot be written: option \"Dates\" of the item "
                                    "\"Birthday\" (uid " + uid + ")");
  // Replaces the value under the same name. As "Yearly" cannot be read as dates, the option now
  // survives a reload and the calendar can be saved.
  cal.item_at(0)->store_option("Dates", "Yearly 1/1/2000 End");
  EXPECT_EQ(unwritable_reason(cal), "");
}

TEST(FileFormatTest, FailedDatesLeaveTheDateSetAsItWas) {
  // The second Dates fails after a Deleted line; the deleted date must not
  // stick, or every load would add it again.
  const std::string text =
      std::string(kHeader) +
      "Note [Uid [u1]\n"
      "Dates [Days 1/1/2000 1\nFinish 10/1/2000 End\n]\n"
      "Dates [Days 1/1/2000 2\nDeleted 5/1/2000\nStart 3/1/2000 Bogus End]\n"
      "]\n";
  Calendar cal;
  ASSERT_TRUE(read_text(text, cal)) << Lexer::last_message();
  // Dates are day/month/year. The first Dates gives each day from 1 to 10 January. The second
  // would repeat every 2 days and delete the 5th before it fails at "Bogus"; had any of that been
  // applied, the 5th or the even days would be missing from the loop below.
  const DateSet& d = cal.item_at(0)->dates();
  for (int day = 1; day <= 10; day++)
    EXPECT_TRUE(d.Contains(Date(day, Month(1), 2000))) << day;
  EXPECT_FALSE(d.Contains(Date(11, Month(1), 2000)));
  std::string once = write_text(cal);
  for (int cycle = 0; cycle < 3; cycle++) EXPECT_EQ(rewritten(once), once);
}

// These properties are read but not written in their old form, so the result is compared with a
// second fixture rather than with the input.
TEST(FileFormatTest, OlderDatePropertiesWriteBackAsDates) {
  EXPECT_EQ(rewritten(fixture("older_v1.vtn")),
            fixture("older_v1.expected.vtn"));
}

// An item draws a uid when it is made, before its own Uid property replaces it. The counter is the
// hexadecimal part after the last "_": 50 items and the closing new_uid() advance it by 51. The
// sum only holds if nothing else draws a uid in between.
TEST(FileFormatTest, EveryItemReadDrawsAUid) {
  std::string text = kHeader;
  for (int i = 0; i < 50; i++) text += "Note [Uid [x" + std::to_string(i) + "]]\n";
  const std::string before = new_uid();
  Calendar cal;
  ASSERT_TRUE(read_text(text, cal));
  EXPECT_EQ(cal.item_count(), 50);
  const std::string after = new_uid();
  const unsigned b = std::stoul(before.substr(before.rfind('_') + 1), nullptr, 16);
  const unsigned a = std::stoul(after.substr(after.rfind('_') + 1), nullptr, 16);
  EXPECT_EQ(a - b, 51u);
}

// A record without a Uid gets the uid it drew when it was read, between
// those drawn for the items around it; a record with one keeps its own.
TEST(FileFormatTest, AnItemWithoutUidGetsTheUidItDrew) {
  const std::string text = std::string(kHeader) +
                           "Note [Uid [x0]]\nNote [Contents [no uid]]\nNote [Uid []]\n"
                           "Appt [Contents [none either]]\n";
  const std::string before = new_uid();
  const std::string prefix = before.substr(0, before.rfind('_') + 1);
  const unsigned b = std::stoul(before.substr(before.rfind('_') + 1), nullptr, 16);
  // Builds the uid that the counter value n gives, on the prefix of the one just drawn. Sixteen
  // bytes are ample, as a 32-bit number has at most eight hexadecimal digits.
  auto uid = [&prefix](unsigned n) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", n);
    return prefix + hex;
  };
  Calendar cal;
  ASSERT_TRUE(read_text(text, cal));
  ASSERT_EQ(cal.item_count(), 4);
  EXPECT_EQ(cal.item_at(0)->uid(), "x0");
  EXPECT_TRUE(cal.item_at(0)->uid_persistent());
  // The first note drew b + 1 and replaced it with "x0", so the second has b + 2. The third drew b
  // + 3 and gave it up for the empty uid in its record, which leaves b + 4 for the appointment.
  EXPECT_EQ(cal.item_at(1)->uid(), uid(b + 2));
  // Not persistent until it has been written, since the file holds no uid for this item yet.
  EXPECT_FALSE(cal.item_at(1)->uid_persistent());
  // "Uid []" counts as a uid that is present, though empty; the drawn one is not put back.
  EXPECT_EQ(cal.item_at(2)->uid(), "");
  EXPECT_TRUE(cal.item_at(2)->uid_persistent());
  EXPECT_EQ(cal.item_at(3)->uid(), uid(b + 4));
  EXPECT_EQ(new_uid(), uid(b + 5));
}

// The first text fails only at its last record, after an option and a whole note were read. The
// second read goes into the same calendar, so a zero item count shows that this note was not
// carried along, and the other checks that the old option, include and read-only flag are gone
// too.
TEST(FileFormatTest, ReadIsAllOrNothingAndStartsClean) {
  Calendar cal;
  cal.set_option("Old", "1");
  cal.add_include("old.vtn");
  cal.set_read_only(true);
  ASSERT_FALSE(read_text(std::string(kHeader) + "AmPm [0]\nNote [Uid [x]]\nNote [", cal));
  ASSERT_TRUE(read_text(std::string(kHeader) + "AmPm [0]\n", cal));
  EXPECT_EQ(cal.option("Old"), nullptr);
  EXPECT_EQ(cal.include_count(), 0);
  EXPECT_EQ(cal.item_count(), 0);
  EXPECT_FALSE(cal.read_only());
}

TEST(FileFormatTest, FileReadingFailures) {
  // A missing file reads as an empty calendar; one that exists but cannot
  // be read fails with the lexer's message.
  {
    // This constructor takes a path, not a text. The option set beforehand has to disappear: a
    // missing file replaces the contents with an empty calendar and does not leave them alone.
    Lexer lexer("/nonexistent-dir-vost/cal.vtn");
    Calendar cal;
    cal.set_option("x", "1");
    EXPECT_TRUE(cal.read(lexer));
    EXPECT_EQ(cal.options().count(), 0);
  }
  {
    // A directory can be opened but not read, which leads to the read error and not to the open
    // error of the next case.
    Lexer lexer("/");
    Calendar cal;
    EXPECT_FALSE(cal.read(lexer));
    EXPECT_STREQ(Lexer::last_message(), "could not read file: read error");
  }
  {
    // The path fails because a part of it is no directory, which is not treated as a missing file.
    // Read as an empty calendar, it would hide a real error from the caller.
    Lexer lexer("/etc/passwd/x");  // a file where a directory should be
    Calendar cal;
    EXPECT_FALSE(cal.read(lexer));
    EXPECT_STREQ(Lexer::last_message(), "could not open file");
  }
}

// Every name an option could have, per kind, against what the reader makes
// of it: the rule says writable exactly when the option reads back as
// itself and leaves the rest of the calendar as it was.
TEST(FileFormatTest, OptionNameRuleMatchesTheReader) {
  // The three flags say whether the name may be used on a calendar, an appointment and a note. The
  // kinds differ only in Start and Alarms, which are properties of an appointment but ordinary
  // names on a note. Names are case-sensitive, so "start" is free, and "Calendar" is allowed
  // because it is a keyword in the header only.
  struct Case {
    const char* name;
    bool calendar, appt, note;
  };
  const Case cases[] = {
      // Item properties.
      {"Start", true, false, true},       {"Length", true, false, false},
      {"Alarms", true, false, true},      {"Remind", true, false, false},
      {"Owner", true, false, false},      {"Uid", true, false, false},
      {"Contents", true, false, false},   {"Text", true, false, false},
      {"Dates", true, true, true},        {"Wdays", true, false, false},
      {"Mdays", true, false, false},      {"Months", true, false, false},
      {"EveryYear", true, false, false},  {"Years", true, false, false},
      {"Deleted", true, false, false},    {"Hilite", true, false, false},
      {"Todo", true, false, false},       {"Done", true, false, false},
      {"RepeatCount", true, true, true},
      // Record keywords.
      {"Appt", false, true, true},        {"Note", false, true, true},
      {"Include", false, true, true},     {"IncludeCalendar", false, true, true},
      {"Hide", false, true, true},        {"Calendar", true, true, true},
      // Ordinary names, and names that are no identifier.
      {"Location", true, true, true},     {"Notes", true, true, true},
      {"PrintCmd", true, true, true},     {"_x1", true, true, true},
      {"start", true, true, true},        {"", false, false, false},
      {"1a", false, false, false},        {"a b", false, false, false},
      {"-calendar", false, false, false}, {"\xE9t\xE9", false, false, false},
      {"a]", false, false, false},
  };
  // Neither a date text nor a count, so "Dates" and "RepeatCount" pass with it; OptionValueRule
  // covers the values that do not.
  const std::string value = "v 1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Calendar cal;
      cal.set_option(c.name, value);
      EXPECT_EQ(is_writable_calendar_option_name(c.name), c.calendar);
      Calendar back;
      // A successful read is not enough. "Hide [v 1]" reads without error but as a hidden uid, so
      // the option must be found again with its value, and alone.
      const bool same = read_text(write_text(cal), back) && back.item_count() == 0 &&
                        back.include_count() == 0 && back.options().count() == 1 &&
                        back.option(c.name) != nullptr && *back.option(c.name) == value;
      EXPECT_EQ(same, c.calendar);
    }
    for (const bool appt : {true, false}) {
      std::unique_ptr<Item> item;
      if (appt) {
        item.reset(new Appointment);
      } else {
        item.reset(new Notice);
      }
      item->set_text("x");
      item->store_option(c.name, value);
      const bool expected = appt ? c.appt : c.note;
      EXPECT_EQ(is_writable_item_option(*item, c.name, value), expected) << appt;
      EXPECT_EQ(is_writable_item_option_name(*item, c.name), expected) << appt;
      // A script may set any of them but the two the reader keeps only for
      // texts it could not read.
      const bool reserved = std::string(c.name) == "Dates" || std::string(c.name) == "RepeatCount";
      // Narrower than the writable rule by just the two reserved names: a file may carry them for
      // texts that could not be read, but a script may not set them.
      EXPECT_EQ(is_storable_item_option(*item, c.name, value), expected && !reserved) << appt;
      Calendar cal;
      cal.add_item(std::move(item));
      Calendar back;
      bool same = read_text(write_text(cal), back) && back.item_count() == 1 &&
                  back.options().count() == 0;
      if (same) {
        const Item& b = *back.item_at(0);
        // The text is checked because an option named "Contents" would be read as the item's text.
        // The order of the conditions matters: options() is used only after fetch_option has found
        // the name, so the item is known to have options.
        same = b.text() == "x" && b.fetch_option(c.name) != nullptr &&
               *b.fetch_option(c.name) == value && b.options()->count() == 1;
      }
      EXPECT_EQ(same, expected) << appt;
      EXPECT_EQ(unwritable_reason(cal).empty(), expected) << appt;
    }
  }
}

// Two names are writable or not by their value: a "Dates" or "RepeatCount"
// whose value the reader takes for the item's own dates or count is not.
TEST(FileFormatTest, OptionValueRule) {
  // A daily repeat from 1 to 3 January 2030, three days in all. This is what the value "3
  // 3/1/2030" below describes, a count of 3 ending on 3 January, so the reader takes it as the
  // item's count and not as an option.
  Notice n;
  n.dates().SetDayBasedRepeat(1, Date(1, Month(1), 2030));
  n.dates().SetFinish(Date(3, Month(1), 2030));
  struct Case {
    const char* name;
    const char* value;
    bool writable;
  } cases[] = {
      {"Dates", "MonthDays Months End", false},  // the imported line of a bug report
      {"Dates", "Single 1/1/2000 End", false},
      {"Dates", "Yearly 1/1/2000 End", true},
      {"Dates", "", true},
      {"Dates", "anything", true},
      {"RepeatCount", "3 3/1/2030", false},
      {"RepeatCount", "three", true},
      {"Remind", "3", false},
      {"Where", "Single 1/1/2000 End", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    EXPECT_EQ(is_writable_item_option(n, c.name, c.value), c.writable);
    Calendar cal;
    // Each case works on a clone, so n keeps its dates but never gets an option, and no case sees
    // the option of the one before.
    std::unique_ptr<Item> copy = n.clone();
    copy->store_option(c.name, c.value);
    cal.add_item(std::move(copy));
    Calendar back;
    // item_at(0) is reached only after a successful read, and the value is compared only once the
    // option is known to exist; several cases stop early here.
    const bool same = read_text(write_text(cal), back) &&
                      back.item_at(0)->fetch_option(c.name) != nullptr &&
                      *back.item_at(0)->fetch_option(c.name) == c.value;
    EXPECT_EQ(same, c.writable);
  }
  // An item with a count of its own cannot keep a RepeatCount option.
  Notice counted;
  counted.dates().SetDayBasedRepeat(1, Date(1, Month(1), 2030));
  counted.dates().SetFinish(Date(3, Month(1), 2030));
  // The count is accepted because it agrees with the three days set above. "three" was writable
  // for n, which has the same dates but no count, so the count alone makes the difference in the
  // next check.
  ASSERT_TRUE(counted.dates().ReadCount("3 3/1/2030"));
  EXPECT_FALSE(is_writable_item_option(counted, "RepeatCount", "three"));
}

// Tests the name rules on their own, without writing a file, then the uid rule and the reasons
// given for a whole calendar.
TEST(FileFormatTest, WritableNames) {
  Appointment a;
  Notice n;
  struct Case {
    const char* name;
    bool calendar, appt, note;
  };
  const Case cases[] = {
      {"PrintCmd", true, true, true},  {"_x1", true, true, true},
      {"", false, false, false},       {"-calendar", false, false, false},
      {"a b", false, false, false},    {"1a", false, false, false},
      {"\xE9t\xE9", false, false, false},
      {"Appt", false, true, true},     {"Note", false, true, true},
      {"Include", false, true, true},  {"IncludeCalendar", false, true, true},
      {"Hide", false, true, true},     {"Remind", true, false, false},
      {"Todo", true, false, false},    {"Wdays", true, false, false},
      {"Start", true, false, true},    {"Alarms", true, false, true},
      {"Length", true, false, false},  {"Dates", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_writable_calendar_option_name(c.name), c.calendar);
    EXPECT_EQ(is_writable_item_option_name(a, c.name), c.appt);
    EXPECT_EQ(is_writable_item_option_name(n, c.name), c.note);
  }
  EXPECT_TRUE(is_writable_uid("PC7_0_0_1"));
  EXPECT_TRUE(is_writable_uid(""));
  // Only blanks at the start are lost on reading, so this uid comes back unchanged, while " ab"
  // would come back as "ab". A "]" would end the uid early, as uids are written without escapes.
  EXPECT_TRUE(is_writable_uid("a b "));
  EXPECT_FALSE(is_writable_uid(" ab"));
  EXPECT_FALSE(is_writable_uid("a]b"));

  // The writer writes such names as they stand; read back, they turn into
  // records or properties, which is why saving refuses them.
  {
    Calendar odd;
    odd.set_option("Hide", "x");
    std::unique_ptr<Item> note(new Notice);
    note->store_option("Remind", "4");
    odd.add_item(std::move(note));
    const std::string text = write_text(odd);
    EXPECT_NE(text.find("\nHide [x]\n"), std::string::npos);
    // The option is the last line before the item's closing bracket, so it comes after the item's
    // own "Remind [1]". As the later property wins, the item reads back with 4 and the option is
    // gone.
    EXPECT_NE(text.find("\nRemind [4]\n]\n"), std::string::npos);
    Calendar back;
    ASSERT_TRUE(read_text(text, back));
    EXPECT_TRUE(back.is_hidden("x"));
    EXPECT_EQ(back.option("Hide"), nullptr);
    EXPECT_EQ(back.item_at(0)->remind(), 4);
    EXPECT_EQ(back.item_at(0)->fetch_option("Remind"), nullptr);
  }

  Calendar cal;
  EXPECT_EQ(unwritable_reason(cal), "");
  cal.set_option("-calendar", "f");
  EXPECT_EQ(unwritable_reason(cal), "calendar option name cannot be written");
  cal.remove_option("-calendar");
  std::unique_ptr<Item> item(new Notice);
  item->store_option("Remind", "3");
  // Kept because the unique_ptr is null after the move. The calendar owns the item from then on,
  // so the pointer stays good as long as the item stays in it.
  Item* raw = item.get();
  cal.add_item(std::move(item));
  EXPECT_EQ(unwritable_reason(cal), "item option name cannot be written: option \"Remind\" of the "
                                    "item \"\" (uid " + raw->uid() + ")");
  // Each obstacle is taken away before the next is added, so every check sees one reason and does
  // not depend on which would be reported first.
  raw->remove_option("Remind");
  // Written raw, this uid would be read back without its leading space and so hide "x" instead.
  cal.hide(" x");
  EXPECT_EQ(unwritable_reason(cal), "hidden uid cannot be written");
}

}  // namespace
}  // namespace vost
