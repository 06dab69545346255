/*
 * Checks the POSIX services against the running system: the executable's path, the user's name
 * with and without USERNAME, and the read-only test on a temporary file as its mode changes.
 */
#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace vost {
namespace platform {
namespace {

TEST(PlatformTest, ExecutablePathIsAbsolute) {
  const std::string p = executable_path("fallback");
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p[0], '/');
  EXPECT_EQ(p.find('\\'), std::string::npos);
}

TEST(PlatformTest, UserNamePrefersUSERNAME) {
  const char* old = std::getenv("USERNAME");
  const std::string saved = old ? old : "";
  setenv("USERNAME", "alice", 1);
  EXPECT_EQ(user_name(), "alice");
  unsetenv("USERNAME");
  EXPECT_FALSE(user_name().empty());
  // Restored only if it was set before; otherwise it stays unset, as it was found.
  if (old) setenv("USERNAME", saved.c_str(), 1);
}

TEST(PlatformTest, ReadOnlyByModeBits) {
  char name[] = "/tmp/vost-ro-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_FALSE(file_is_read_only(name));
  chmod(name, 0444);
  EXPECT_TRUE(file_is_read_only(name));  // even for root: no write bit at all
  chmod(name, 0200);
  // Mode 0200 forbids reading, yet the file counts as writable because only write permission is
  // asked about.
  EXPECT_FALSE(file_is_read_only(name));
  unlink(name);
  EXPECT_FALSE(file_is_read_only(name));  // missing files are not read-only
}

}  // namespace
}  // namespace platform
}  // namespace vost
