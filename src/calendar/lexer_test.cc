/*
 * Drives the lexer over short in-memory strings and then over real files in a temporary directory.
 * Many checks pair what a reader answers with the position or status it leaves behind, because a
 * false answer can mean two things: the data ran out quietly, or the lexer failed and set a
 * message. The message is shared by all lexers and never cleared, so it is compared right after an
 * operation that should have set it, or to show that it did not change. The escaping tests close
 * the loop by reading back what write_escaped() produced.
 */
#include "calendar/lexer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace vost {
namespace {

// The lexer keeps its own copy of the bytes, so s may be a temporary. Lexer cannot be copied;
// returning it works because the object is built directly in the caller's variable.
Lexer over(const std::string& s) {
  return Lexer(s.data(), static_cast<int>(s.size()));
}

std::string escaped(const std::string& s) {
  CharArray out;
  Lexer::write_escaped(out, s);
  return std::string(out.data() ? out.data() : "", out.size());
}

TEST(LexerTest, StatusFollowsThePosition) {
  Lexer empty = over("");
  EXPECT_EQ(empty.status(), Lexer::kAtEnd);
  Lexer lex = over("ab");
  EXPECT_EQ(lex.status(), Lexer::kReady);
  lex.fail("boom");
  EXPECT_EQ(lex.status(), Lexer::kFailed);
  EXPECT_STREQ(Lexer::last_message(), "boom");
  // fail() had put the position at 3, one past the limit of 2; setting it to 1 is enough to make
  // the lexer ready again, with b next.
  lex.set_position(1);
  EXPECT_EQ(lex.status(), Lexer::kReady);
  char c;
  ASSERT_TRUE(lex.peek(c));
  EXPECT_EQ(c, 'b');
}

TEST(LexerTest, FailuresAreSticky) {
  Lexer lex = over("abc 12 [x]");
  lex.fail("first");
  std::string_view s;
  int n;
  char c;
  // The ten bytes put the failed position at 11. Each of these readers finds nothing left there
  // and returns without calling fail(), so the message stays "first".
  EXPECT_FALSE(lex.skip_space());
  EXPECT_FALSE(lex.peek(c));
  EXPECT_FALSE(lex.read_id(s));
  EXPECT_FALSE(lex.read_number(n));
  EXPECT_FALSE(lex.read_until(']', s));
  EXPECT_FALSE(lex.read_bytes(1, s));
  EXPECT_FALSE(lex.read_escaped(s));
  EXPECT_FALSE(lex.expect_text("abc"));
  EXPECT_EQ(lex.status(), Lexer::kFailed);
  EXPECT_STREQ(Lexer::last_message(), "first");
  EXPECT_FALSE(lex.expect('a'));  // expect fails again, with its own message
  EXPECT_STREQ(Lexer::last_message(), "unexpected character");
}

// The view readers answer what the copying ones answer, end at the same
// place, fail with the same message; a view without escapes points into
// the data.
TEST(LexerTest, ViewReadersAgreeWithTheCopyingOnes) {
  enum Kind { kId, kUntil, kEscaped };
  const struct {
    Kind kind;
    std::string input;
    bool ok;
    std::string text;     // when ok
    const char* message;  // when not ok and failed; null: at the end
    bool in_place;        // the view points into the data
  } kCases[] = {
      {kId, "_a1 b", true, "_a1", nullptr, true},
      {kId, "Dates[", true, "Dates", nullptr, true},
      {kId, "1a", false, "", "illegal character when expecting id", false},
      {kId, "", false, "", nullptr, false},
      {kUntil, "vm_1_2_3]x", true, "vm_1_2_3", nullptr, true},
      {kUntil, "no end", true, "no end", nullptr, true},
      {kUntil, "]", true, "", nullptr, true},
      {kEscaped, "plain text]", true, "plain text", nullptr, true},
      {kEscaped, "a \\[b\\] \\\\c]d", true, "a [b] \\c", nullptr, false},
      {kEscaped, "to the end", true, "to the end", nullptr, true},
      {kEscaped, "trailing \\", false, "", nullptr, false},
  };
  // Two rows contain a backslash, which makes read_escaped_view() hand over to read_escaped(). The
  // one with brackets then answers from the scratch buffer, so in_place is false; the trailing one
  // leaves both lexers at the end, with no message to compare.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    Lexer copying = over(c.input), viewing = over(c.input);
    std::string_view a, b;
    Lexer::last_message();
    bool got_a = false, got_b = false;
    switch (c.kind) {
      case kId:
        got_a = copying.read_id(a);
        got_b = viewing.read_id_view(b);
        break;
      case kUntil:
        got_a = copying.read_until(']', a);
        got_b = viewing.read_until_view(']', b);
        break;
      case kEscaped:
        got_a = copying.read_escaped(a);
        got_b = viewing.read_escaped_view(b);
        break;
    }
    EXPECT_EQ(got_a, c.ok);
    EXPECT_EQ(got_b, c.ok);
    EXPECT_EQ(viewing.position(), copying.position());
    EXPECT_EQ(viewing.status(), copying.status());
    if (c.ok) {
      EXPECT_EQ(a, c.text);
      EXPECT_EQ(b, c.text);
      const std::string_view all = viewing.contents();
      const bool inside = b.data() >= all.data() && b.data() <= all.data() + all.size();
      EXPECT_EQ(inside, c.in_place);
    } else if (c.message != nullptr) {
      EXPECT_EQ(viewing.status(), Lexer::kFailed);
      EXPECT_STREQ(Lexer::last_message(), c.message);
    }
  }
  // A view of the data outlives the next read.
  Lexer lex = over("First [Second]");
  std::string_view first, second;
  ASSERT_TRUE(lex.read_id_view(first));
  lex.skip_space();
  ASSERT_TRUE(lex.expect('['));
  ASSERT_TRUE(lex.read_escaped(second));
  EXPECT_EQ(first, "First");
  EXPECT_EQ(second, "Second");
  // After a failure they answer false like the others.
  lex.fail("first");
  EXPECT_FALSE(lex.read_id_view(first));
  EXPECT_FALSE(lex.read_until_view(']', first));
  EXPECT_FALSE(lex.read_escaped_view(first));
  EXPECT_STREQ(Lexer::last_message(), "first");
}

TEST(LexerTest, SkipSpaceAndPeek) {
  Lexer lex = over(" \t\r\n\v\fx \r\n");
  ASSERT_TRUE(lex.skip_space());
  char c;
  ASSERT_TRUE(lex.peek(c));
  EXPECT_EQ(c, 'x');
  ASSERT_TRUE(lex.expect('x'));
  EXPECT_FALSE(lex.skip_space());
  EXPECT_EQ(lex.status(), Lexer::kAtEnd);
  EXPECT_FALSE(lex.peek(c));
  // Bytes 0x80-0xFF are not whitespace.
  Lexer high = over("\xA0x");
  // 0xA0 is negative where char is signed; the class lookup converts it to unsigned char first.
  // The answer is true since a byte remains, though nothing was skipped.
  ASSERT_TRUE(high.skip_space());
  EXPECT_EQ(high.position(), 0);
}

TEST(LexerTest, Expect) {
  Lexer lex = over("[");
  EXPECT_TRUE(lex.expect('['));
  EXPECT_EQ(lex.status(), Lexer::kAtEnd);
  Lexer::last_message();
  EXPECT_FALSE(lex.expect(']'));  // at the end
  EXPECT_EQ(lex.status(), Lexer::kFailed);
  EXPECT_STREQ(Lexer::last_message(), "unexpected character");
  Lexer other = over("x");
  EXPECT_FALSE(other.expect(']'));
  EXPECT_STREQ(Lexer::last_message(), "unexpected character");
}

TEST(LexerTest, ExpectText) {
  Lexer lex = over("Calendar [v2.0]");
  EXPECT_TRUE(lex.expect_text("Calendar"));
  EXPECT_EQ(lex.position(), 8);
  Lexer short_one = over("Cal");
  Lexer::last_message();
  // Three bytes are left for a word of eight, so no comparison is made, although those three do
  // match.
  EXPECT_FALSE(short_one.expect_text("Calendar"));
  EXPECT_EQ(short_one.status(), Lexer::kAtEnd);  // no failure, no message
  Lexer wrong = over("Calender [v2.0]");
  EXPECT_FALSE(wrong.expect_text("Calendar"));
  EXPECT_EQ(wrong.status(), Lexer::kFailed);
  EXPECT_STREQ(Lexer::last_message(), "unexpected string");
}

TEST(LexerTest, ReadId) {
  Lexer lex = over("_a1 b");
  std::string_view id;
  ASSERT_TRUE(lex.read_id(id));
  EXPECT_EQ(id, "_a1");
  // The zero byte comes from the scratch copy; in the data itself a space follows the identifier.
  EXPECT_EQ(id.data()[id.size()], '\0');
  EXPECT_EQ(lex.position(), 3);
  Lexer bad = over("1a");
  EXPECT_FALSE(bad.read_id(id));
  EXPECT_EQ(bad.status(), Lexer::kFailed);
  EXPECT_STREQ(Lexer::last_message(), "illegal character when expecting id");
  Lexer end = over("");
  EXPECT_FALSE(end.read_id(id));
  EXPECT_EQ(end.status(), Lexer::kAtEnd);
  Lexer whole = over("Appt");
  ASSERT_TRUE(whole.read_id(id));
  EXPECT_EQ(id, "Appt");
  EXPECT_EQ(whole.status(), Lexer::kAtEnd);
}

TEST(LexerTest, ReadUntilKeepsSpaces) {
  Lexer lex = over(" x ]");
  std::string_view s;
  ASSERT_TRUE(lex.read_until(']', s));
  EXPECT_EQ(s, " x ");
  char c;
  ASSERT_TRUE(lex.peek(c));
  EXPECT_EQ(c, ']');
  Lexer no_end = over("abc");
  ASSERT_TRUE(no_end.read_until(']', s));
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(no_end.status(), Lexer::kAtEnd);
}

TEST(LexerTest, ReadNumber) {
  struct Case {
    const char* text;
    bool ok;
    int value;
    int end;  // position afterwards
  };
  // In 99999999999 the value passes the bound at the tenth digit and stays at 2147483647, but the
  // eleventh is still consumed, hence end 11. The negative bound is one larger, so -2147483648 is
  // read exactly. A sign must touch its digits, so "- 1" fails, and leading zeros do not switch to
  // octal: 007 is 7.
  const Case cases[] = {
      {"-12]", true, -12, 3},
      {"+7 ", true, 7, 2},
      {" \n 42x", true, 42, 5},
      {"99999999999", true, 2147483647, 11},
      {"2147483647", true, 2147483647, 10},
      {"2147483648", true, 2147483647, 10},
      {"-2147483648", true, -2147483647 - 1, 11},
      {"-99999999999999999999", true, -2147483647 - 1, 21},
      {"007", true, 7, 3},
      {"]", false, 0, 0},
      {"-", false, 0, 0},
      {"- 1", false, 0, 0},
      {"   ", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Lexer lex = over(c.text);
    int v = 0;
    EXPECT_EQ(lex.read_number(v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(lex.position(), c.end);
    } else {
      EXPECT_EQ(lex.status(), Lexer::kFailed);
      EXPECT_STREQ(Lexer::last_message(), "error while reading number");
    }
  }
  // Nothing at all to read is the quiet end, whereas the row of three spaces above is a failure:
  // the check for the end comes before whitespace is skipped.
  Lexer end = over("");
  int v;
  EXPECT_FALSE(end.read_number(v));
  EXPECT_EQ(end.status(), Lexer::kAtEnd);
}

TEST(LexerTest, ReadBytes) {
  Lexer lex = over("a]]]");
  std::string_view s;
  ASSERT_TRUE(lex.read_bytes(3, s));
  EXPECT_EQ(s, "a]]");
  char c;
  ASSERT_TRUE(lex.peek(c));
  EXPECT_EQ(c, ']');
  // Zero bytes can be read here because one byte is still unread; the position does not move.
  ASSERT_TRUE(lex.read_bytes(0, s));
  EXPECT_EQ(s, "");
  Lexer short_one = over("ab");
  Lexer::last_message();
  EXPECT_FALSE(short_one.read_bytes(3, s));
  EXPECT_EQ(short_one.status(), Lexer::kAtEnd);
  // The length is given because the literal would otherwise be cut at its NUL.
  Lexer nul = over(std::string("a\0b]", 4));
  ASSERT_TRUE(nul.read_bytes(3, s));
  EXPECT_EQ(s, std::string("a\0b", 3));
}

TEST(LexerTest, ReadEscaped) {
  Lexer lex = over("a\\]b\\\\c]");
  std::string_view s;
  // The input is a\]b\\c] once the C++ escapes are undone. The first bracket is data; the last one
  // ends the string and stays unread at position 7.
  ASSERT_TRUE(lex.read_escaped(s));
  EXPECT_EQ(s, "a]b\\c");
  EXPECT_EQ(lex.position(), 7);
  Lexer open = over("abc");
  ASSERT_TRUE(open.read_escaped(s));
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(open.status(), Lexer::kAtEnd);
  Lexer trailing = over("ab\\");
  EXPECT_FALSE(trailing.read_escaped(s));
  EXPECT_EQ(trailing.status(), Lexer::kAtEnd);
  Lexer empty = over("]");
  ASSERT_TRUE(empty.read_escaped(s));
  EXPECT_EQ(s, "");
  Lexer crlf = over(" a\r\n]");  // whitespace inside strings is kept
  ASSERT_TRUE(crlf.read_escaped(s));
  EXPECT_EQ(s, " a\r\n");
  Lexer other = over("\\x\\[");  // any escaped byte stands for itself
  ASSERT_TRUE(other.read_escaped(s));
  EXPECT_EQ(s, "x[");
}

TEST(LexerTest, EscapedFormRoundTrips) {
  EXPECT_EQ(escaped(""), "");
  EXPECT_EQ(escaped("]"), "\\]");
  EXPECT_EQ(escaped("a]b\\c"), "a\\]b\\\\c");
  EXPECT_EQ(escaped("Review [draft]"), "Review \\[draft\\]");
  std::string all;
  for (int i = 0; i < 256; i++) all.push_back(static_cast<char>(i));
  // Three of the 256 bytes gain a backslash, which makes 259 before the closing bracket. The NUL
  // among them shows that neither direction stops at a zero byte.
  const std::string text = escaped(all) + "]";
  Lexer lex = over(text);
  std::string_view s;
  ASSERT_TRUE(lex.read_escaped(s));
  EXPECT_EQ(std::string(s), all);
  char c;
  ASSERT_TRUE(lex.peek(c));
  EXPECT_EQ(c, ']');
}

// Gives each test a fresh directory of its own and removes it afterwards with whatever files the
// test left in it.
class LexerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/vost-lexer-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // Takes the file of mode 0 as well: deleting a file needs write permission on its directory,
    // not on the file.
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string write(const char* name, const std::string& contents) {
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    return path;
  }
  std::string dir_;
};

TEST_F(LexerFileTest, ReadsTheWholeFile) {
  // 15 characters, then CR, LF, NUL and 0xFF make 19. They would expose line-end translation, a
  // stop at NUL, or 0xFF taken for the end of the file.
  const std::string bytes("Calendar [v2.0]\r\n\0\xff", 19);
  Lexer lex(write("cal", bytes).c_str());
  EXPECT_FALSE(lex.file_missing());
  EXPECT_EQ(lex.status(), Lexer::kReady);
  std::string_view s;
  ASSERT_TRUE(lex.read_bytes(19, s));
  EXPECT_EQ(std::string(s), bytes);
  EXPECT_EQ(lex.status(), Lexer::kAtEnd);
}

TEST_F(LexerFileTest, EmptyFileIsAtEnd) {
  Lexer lex(write("empty", "").c_str());
  // The size is 0, so the read loop does not run and no early end is reported.
  EXPECT_EQ(lex.status(), Lexer::kAtEnd);
  EXPECT_FALSE(lex.file_missing());
}

TEST_F(LexerFileTest, MissingFile) {
  Lexer lex((dir_ + "/nothing").c_str());
  EXPECT_EQ(lex.status(), Lexer::kFailed);
  EXPECT_TRUE(lex.file_missing());
  EXPECT_STREQ(Lexer::last_message(), "could not open file");
}

TEST_F(LexerFileTest, UnreadableFileIsNotMissing) {
  const std::string path = write("locked", "Calendar [v2.0]\n");
  chmod(path.c_str(), 0);
  // Root can open the file in spite of its mode, so this part runs for other users only.
  if (geteuid() != 0) {
    Lexer lex(path.c_str());
    EXPECT_EQ(lex.status(), Lexer::kFailed);
    EXPECT_FALSE(lex.file_missing());
    EXPECT_STREQ(Lexer::last_message(), "could not open file");
  }
  // A directory opens but cannot be read.
  Lexer dir(dir_.c_str());
  EXPECT_EQ(dir.status(), Lexer::kFailed);
  // file_missing() is decided when the file is opened, and that succeeded here.
  EXPECT_FALSE(dir.file_missing());
  EXPECT_STREQ(Lexer::last_message(), "could not read file: read error");
}

}  // namespace
}  // namespace vost
