/*
 * Tests the password lookup against real files and the choice of the file's path from the
 * environment. The fixture gives each lookup test a fresh temporary directory, where write()
 * creates the netrc file with a chosen mode; a test that skips write() covers the missing file.
 * The path test needs no files but changes the environment of the process, and doesn't restore it.
 */
#include "sync/credentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vost {
namespace sync {
namespace {

class NetrcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char dir[] = "/tmp/netrc-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/netrc";
  }
  void TearDown() override {
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  void write(const std::string& text, mode_t mode = 0600) {
    FILE* f = std::fopen(path_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    // Set explicitly, so that the mode doesn't depend on the umask.
    chmod(path_.c_str(), mode);
  }
  std::string dir_, path_;
};

TEST_F(NetrcTest, FindsTheEntryForHostAndUser) {
  // The macro body holds a complete entry for alice, which must not be found, and bob's entry
  // comes before hers for the same host.
  write("# comment\n"
        "machine other.org login alice password wrong\n"
        "machine dav.example.org\n  login bob\n  password bobs\n"
        "machine dav.example.org login alice password \"two words\"\n"
        "macdef init\ncd /\nmachine dav.example.org login alice password macro\n\n"
        "default login carol password fallback\n");
  struct Case {
    const char* host;
    const char* user;
    Lookup result;
    const char* password;
  } cases[] = {
      {"dav.example.org", "alice", Lookup::kFound, "two words"},
      {"dav.example.org", "bob", Lookup::kFound, "bobs"},
      {"other.org", "alice", Lookup::kFound, "wrong"},
      {"nowhere.org", "carol", Lookup::kFound, "fallback"},
      {"nowhere.org", "alice", Lookup::kNotFound, ""},
  };
  for (const Case& c : cases) {
    std::string password, error;
    EXPECT_EQ(netrc_password(path_, c.host, c.user, password, error), c.result) << c.host << c.user;
    EXPECT_EQ(password, c.password) << c.host << " " << c.user;
  }
}

TEST_F(NetrcTest, AMissingFileFindsNothing) {
  std::string password, error;
  EXPECT_EQ(netrc_password(path_, "h", "u", password, error), Lookup::kNotFound);
}

TEST_F(NetrcTest, RefusesAFileOthersMayRead) {
  write("machine h login u password p\n", 0640);
  std::string password, error;
  EXPECT_EQ(netrc_password(path_, "h", "u", password, error), Lookup::kError);
  EXPECT_EQ(error, "the password file " + path_ +
                       " may be read by other users and is not used: make it private with "
                       "chmod 600 " + path_);
  EXPECT_EQ(password, "");
}

TEST(NetrcPath, FollowsTheConfigurationDirectory) {
  // This variable would win over the two under test.
  unsetenv("VOST_NETRC");
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(netrc_path(), "/x/config/vost/netrc");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(netrc_path(), "/home/u/.config/vost/netrc");
}

}  // namespace
}  // namespace sync
}  // namespace vost
