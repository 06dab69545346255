// Replacing a whole file through a temporary file and a rename: the modes it
// gives, the links it keeps, and that a failure leaves the old file as it was.
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vost {
namespace platform {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives permission bits without the file type, following links. A failed stat gives 0, which
// matches none of the modes expected here, so a missing file fails its check.
unsigned mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

// Gives each test a directory of its own, a umask of 022 and no faults. The umask and the faults
// belong to the whole process, so TearDown puts both back before the next test runs.
class ReplaceWholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp overwrites the X's with the name it chose.
    char dir[] = "/tmp/vost-files-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    file_faults() = FileFaults();
    mask_ = umask(022);
  }
  void TearDown() override {
    umask(mask_);
    file_faults() = FileFaults();
    // The chmod comes first because rm cannot empty a directory that lacks write or search
    // permission. With ";" between them, rm runs whatever chmod gives, and its status is the one
    // checked.
    const std::string cmd = "chmod -R u+rwx '" + dir_ + "'; rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  // Lists hidden names too, so a leftover temporary file such as ".f.vost-save-..." shows up. The
  // order is readdir's, so a test expecting several names would have to sort them first.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir_.c_str())) {
      while (const dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          out.push_back(e->d_name);
      closedir(d);
    }
    return out;
  }
  ReplaceResult put(const std::string& p, const std::string& text, int mode,
                    WriteDetail* detail = nullptr) {
    return replace_whole_file(p.c_str(), text.data(), text.size(), mode, detail);
  }

  std::string dir_;
  // The umask found by SetUp. The initial value counts only if SetUp stops before saving one,
  // since TearDown runs even then.
  mode_t mask_ = 022;
};

TEST_F(ReplaceWholeFileTest, ModeIsGivenKeptOrTheNewFileDefault) {
  struct Case {
    const char* what;
    int before;  // the old file's mode, -1 for no old file
    int mode;    // asked for, -1 for none
    unsigned after;
  };
  // With the umask at 022, a request for 0666 gives 0666 & ~022 = 0644, while 0600 loses nothing.
  // The 0444 case shows that an old file without a write bit can still be replaced and stays
  // read-only.
  const Case cases[] = {
      {"new file", -1, -1, 0644},      {"new private file", -1, 0600, 0600},
      {"kept", 0640, -1, 0640},        {"kept read-only", 0444, -1, 0444},
      {"made private", 0644, 0600, 0600}, {"umask applies", -1, 0666, 0644},
  };
  for (const Case& c : cases) {
    const std::string p = path("f");
    // Removes the previous case's file, whose mode would otherwise be kept; on the first round
    // there is nothing to remove.
    unlink(p.c_str());
    if (c.before >= 0) {
      // The unnamed stream closes at the end of this statement, so the bytes are on file before
      // chmod. Setting 0444 first could make the open fail.
      std::ofstream(p) << "old\n";
      ASSERT_EQ(chmod(p.c_str(), static_cast<mode_t>(c.before)), 0);
    }
    ASSERT_EQ(put(p, "new\n", c.mode), ReplaceResult::kDone) << c.what;
    EXPECT_EQ(slurp(p), "new\n") << c.what;
    EXPECT_EQ(mode_of(p), c.after) << c.what;
    EXPECT_EQ(names(), std::vector<std::string>{"f"}) << c.what;
  }
}

TEST_F(ReplaceWholeFileTest, BytesArriveAsTheyAre) {
  std::string bytes;
  for (int i = 0; i < 256; i++) bytes += static_cast<char>(i);
  // Makes 256 + 300000 = 300256 bytes. The zero byte at the front shows that the length counts,
  // not a terminator, and the empty write below must leave none of them behind.
  bytes += std::string(300000, 'x');  // past any one write
  ASSERT_EQ(put(path("b"), bytes, -1), ReplaceResult::kDone);
  EXPECT_EQ(slurp(path("b")), bytes);
  ASSERT_EQ(put(path("b"), "", -1), ReplaceResult::kDone);
  EXPECT_EQ(slurp(path("b")), "");
}

TEST_F(ReplaceWholeFileTest, SymbolicLinkStaysALink) {
  std::ofstream(path("real")) << "old";
  // The target is relative, so it resolves in the link's own directory. Below, lstat looks at the
  // link itself, where stat would report the file behind it.
  ASSERT_EQ(symlink("real", path("link").c_str()), 0);
  ASSERT_EQ(put(path("link"), "new", -1), ReplaceResult::kDone);
  struct stat st;
  ASSERT_EQ(lstat(path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(slurp(path("real")), "new");
}

TEST_F(ReplaceWholeFileTest, FailureLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* what;
    bool no_temporary_files;
    long long fail_writes_after;
    ReplaceResult result;
    int error;
  };
  // A limit of 0 fails before the first byte and 5 fails with part of the text written; -1 sets no
  // limit, so the last case fails for want of a temporary file alone.
  const Case cases[] = {
      {"disk full at once", false, 0, ReplaceResult::kWriteError, ENOSPC},
      {"disk full part-way", false, 5, ReplaceResult::kWriteError, ENOSPC},
      {"no file can be made beside it", true, -1, ReplaceResult::kCannotOpen, EACCES},
  };
  for (const Case& c : cases) {
    std::ofstream(path("keep")) << "old contents\n";
    ASSERT_EQ(chmod(path("keep").c_str(), 0640), 0);
    file_faults().no_temporary_files = c.no_temporary_files;
    file_faults().fail_writes_after = c.fail_writes_after;
    WriteDetail detail;
    // Asks for 0600 while the old file has 0640, so a failed call that had already changed the
    // mode would be caught below.
    EXPECT_EQ(put(path("keep"), "new contents, longer than the old\n", 0600, &detail), c.result)
        << c.what;
    file_faults() = FileFaults();
    EXPECT_EQ(detail.error, c.error) << c.what;
    EXPECT_EQ(slurp(path("keep")), "old contents\n") << c.what;
    EXPECT_EQ(mode_of(path("keep")), 0640u) << c.what;
    EXPECT_EQ(names(), std::vector<std::string>{"keep"}) << c.what;
  }
}

// Tells two refusals apart: a directory at the name sets not_regular, while a missing parent
// directory leaves it false and reports ENOENT. Neither may create anything.
TEST_F(ReplaceWholeFileTest, NoFileAtTheNameIsRefused) {
  ASSERT_EQ(mkdir(path("dir").c_str(), 0755), 0);
  WriteDetail detail;
  EXPECT_EQ(put(path("dir"), "x", -1, &detail), ReplaceResult::kCannotOpen);
  EXPECT_TRUE(detail.not_regular);

  WriteDetail missing;
  EXPECT_EQ(put(path("no-such-dir/f"), "x", -1, &missing), ReplaceResult::kCannotOpen);
  EXPECT_FALSE(missing.not_regular);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(names(), std::vector<std::string>{"dir"});
}

TEST_F(ReplaceWholeFileTest, LeftoversOfAKilledWriteGo) {
  std::ofstream(path("f")) << "old";
  // The temporary file a write of a process that no longer runs left.
  std::string host = host_name();
  // "-" separates the parts of a temporary file's name, so the host part may not contain it: a
  // host "my-pc" gives ".f.vost-save-my_pc-999999999-abcdef".
  for (char& c : host)
    if (c == '/' || c == '-') c = '_';
  std::ofstream(path((".f.vost-save-" + host + "-999999999-abcdef").c_str())) << "half";
  ASSERT_EQ(put(path("f"), "new", -1), ReplaceResult::kDone);
  EXPECT_EQ(names(), std::vector<std::string>{"f"});
  EXPECT_EQ(slurp(path("f")), "new");
}

}  // namespace
}  // namespace platform
}  // namespace vost
