/*
 * Runs a table of command lines through split_command_line and compares each resulting argument
 * vector with the expected one.
 */
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace vost {
namespace platform {
namespace {

TEST(SplitCommandLineTest, Cases) {
  // Backslashes before a quote are halved: four give two and leave the quote to open a group,
  // three give one and a literal quote.
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {R"(prog a "b c" d)", {"prog", "a", "b c", "d"}},
      {R"(prog "a""b")", {"prog", "a\"b"}},
      {R"(prog a\\"b c")", {"prog", "a\\b c"}},
      {R"(prog a\"b)", {"prog", "a\"b"}},
      {R"(prog a\b)", {"prog", "a\\b"}},
      {"prog a b  \t ", {"prog", "a", "b"}},
      {"  \tprog", {"prog"}},
      {"", {}},
      {"   ", {}},
      {R"(prog "")", {"prog", ""}},
      {R"(prog a\\\"b)", {"prog", "a\\\"b"}},
      {R"(prog a\\\\"b c" d)", {"prog", "a\\\\b c", "d"}},
      {"prog \"tab\there\"", {"prog", "tab\there"}},
      {R"(prog "open to the end)", {"prog", "open to the end"}},
      {R"(C:\Program Files\x.exe)", {"C:\\Program", "Files\\x.exe"}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch; the streamed line tells which case failed.
  for (const Case& c : cases)
    EXPECT_EQ(split_command_line(c.line), c.args) << c.line;
}

}  // namespace
}  // namespace platform
}  // namespace vost
