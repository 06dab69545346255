#include "calendar/calfile.h"

#include <algorithm>
#include <dirent.h>
#include <grp.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/lexer.h"
#include "calendar/options.h"
#include "platform/files.h"

namespace vost {
namespace {

const char kSmall[] = "Calendar [v2.0]\nAmPm [0]\n";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

ino_t inode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    }
    closedir(d);
  }
  return names;
}

int temp_file_count(const std::string& dir) {
  int n = 0;
  for (const std::string& name : listing(dir))
    if (name.find(".vost-save-") != std::string::npos) n++;
  return n;
}

class CalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vost-calfile-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    platform::file_faults() = platform::FileFaults();
  }
  void TearDown() override {
    platform::file_faults() = platform::FileFaults();
    const std::string cmd = "chmod -R u+rwx '" + dir_ + "'; rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(CalFileTest, MissingFileLoadsEmptyAndFirstSaveMakesNoBackup) {
  const std::string name = path("cal.vtn");
  CalFile file(false, name.c_str());
  EXPECT_EQ(file.backup_name(), name + "~");
  ASSERT_TRUE(file.load());
  EXPECT_EQ(file.calendar()->item_count(), 0);
  EXPECT_FALSE(file.time_known());
  EXPECT_FALSE(file.stale());  // never saved, still missing
  EXPECT_FALSE(file.calendar()->read_only());

  file.calendar()->set_option("AmPm", "0");
  file.mark_dirty();
  ASSERT_TRUE(file.save()) << storage_message();
  EXPECT_FALSE(file.is_dirty());
  EXPECT_TRUE(file.time_known());
  EXPECT_EQ(slurp(name), kSmall);
  EXPECT_FALSE(exists(name + "~"));

  const std::string first = slurp(name);
  file.calendar()->set_option("AmPm", "1");
  ASSERT_TRUE(file.save());
  EXPECT_EQ(slurp(name + "~"), first);
  EXPECT_EQ(slurp(name), "Calendar [v2.0]\nAmPm [1]\n");
  EXPECT_EQ(temp_file_count(dir_), 0);
}

TEST_F(CalFileTest, NewFileGetsTheUsualMode) {
  const mode_t old = umask(022);
  CalFile file(false, path("new.vtn").c_str());
  ASSERT_TRUE(file.save());
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(path("new.vtn").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(CalFileTest, LoadAndReread) {
  const std::string name = path("cal.vtn");
  spit(name, std::string(kSmall) + "Note [Uid [u1]]\n");
  CalFile file(false, name.c_str());
  file.mark_dirty();
  ASSERT_TRUE(file.load());
  EXPECT_FALSE(file.is_dirty());
  ASSERT_EQ(file.calendar()->item_count(), 1);
  EXPECT_TRUE(file.time_known());
  EXPECT_FALSE(file.stale());

  Calendar* before = file.calendar();
  spit(name, "Calendar [v1.0]\n");
  std::unique_ptr<Calendar> old = file.reread();
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old.get(), before);
  EXPECT_EQ(file.calendar()->item_count(), 0);
  EXPECT_EQ(file.calendar()->major_version(), 1);
}

TEST_F(CalFileTest, FailedLoadKeepsEverything) {
  const std::string name = path("cal.vtn");
  spit(name, std::string(kSmall) + "Note [Uid [u1]]\n");
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  Calendar* before = file.calendar();
  file.mark_dirty();
  spit(name, std::string(kSmall) + "Note [");
  EXPECT_EQ(file.reread(), nullptr);
  EXPECT_STREQ(storage_message(), "incomplete item");
  EXPECT_FALSE(file.load());
  EXPECT_EQ(file.calendar(), before);
  EXPECT_EQ(file.calendar()->item_count(), 1);
  EXPECT_TRUE(file.is_dirty());
}

// Each reading failure, in a small file, reaches the storage message.
TEST_F(CalFileTest, EveryReadingFailureReachesTheStorageMessage) {
  struct Case {
    const char* fixture;
    const char* message;
  };
  const Case cases[] = {
      {"empty.vtn", "file does not contain calendar"},
      {"no_calendar.vtn", "file does not contain calendar"},
      {"bad_version.vtn", "illegal version"},
      {"bad_record_keyword.vtn", "error reading item header"},
      {"bad_include.vtn", "error reading included file name"},
      {"bad_hide.vtn", "error reading hidden item uid"},
      {"bad_option.vtn", "error reading calendar property"},
      {"unclosed_record.vtn", "incomplete item"},
      {"incomplete_item.vtn", "incomplete item"},
      {"bad_property_name.vtn", "error reading item property name"},
      {"bad_property.vtn", "error reading item property"},
      {"bad_older_property.vtn", "error reading item property"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string name =
        std::string(VOST_SOURCE_DIR) + "/tests/data/bad/" + c.fixture;
    ASSERT_TRUE(exists(name));
    CalFile file(false, name.c_str());
    EXPECT_FALSE(file.load());
    EXPECT_STREQ(storage_message(), c.message);
  }
}

// A file that exists but cannot be read must not load as an empty calendar
// that the next save would write over it.
TEST_F(CalFileTest, UnreadableFilesFailTheLoad) {
  {
    CalFile file(false, dir_.c_str());  // a directory
    EXPECT_FALSE(file.load());
    EXPECT_STREQ(storage_message(), "could not read file: read error");
  }
  {
    spit(path("plain"), "x");
    CalFile file(false, (path("plain") + "/cal.vtn").c_str());
    EXPECT_FALSE(file.load());
    EXPECT_STREQ(storage_message(), "could not open file");
  }
  if (geteuid() != 0) {
    spit(path("locked.vtn"), kSmall);
    chmod(path("locked.vtn").c_str(), 0);
    CalFile file(false, path("locked.vtn").c_str());
    EXPECT_FALSE(file.load());
    EXPECT_STREQ(storage_message(), "could not open file");
  }
  // sysfs files claim a size of a page and deliver a few bytes.
  const char* sysfs = "/sys/devices/system/cpu/online";
  struct stat st;
  if (stat(sysfs, &st) == 0 && st.st_size == 4096) {
    CalFile file(false, sysfs);
    EXPECT_FALSE(file.load());
    EXPECT_STREQ(storage_message(), "could not read file:Early EOF");
  }
}

TEST_F(CalFileTest, StaleSeesEveryRewrite) {
  const std::string name = path("cal.vtn");
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.save());
  EXPECT_FALSE(file.stale());
  const std::string saved = slurp(name);

  // Same size, same second: only the nanoseconds differ.
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  spit(name, std::string(saved.size(), 'x'));
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_nsec = (st.st_mtim.tv_nsec + 1) % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  EXPECT_TRUE(file.stale());

  // Same time to the nanosecond, other size.
  ASSERT_TRUE(file.save());
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  spit(name, saved + "\n");
  times[0] = st.st_atim;
  times[1] = st.st_mtim;
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  EXPECT_TRUE(file.stale());

  // Replaced by another file with the same size and time, other bytes.
  ASSERT_TRUE(file.save());
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  std::string other = slurp(name);
  other.back() = ' ';  // the same calendar in other bytes
  spit(path("other"), other);
  times[0] = st.st_atim;
  times[1] = st.st_mtim;
  ASSERT_EQ(utimensat(AT_FDCWD, path("other").c_str(), times, 0), 0);
  ASSERT_EQ(rename(path("other").c_str(), name.c_str()), 0);
  EXPECT_TRUE(file.stale());

  ASSERT_TRUE(file.load());
  EXPECT_FALSE(file.stale());
  unlink(name.c_str());
  EXPECT_TRUE(file.stale());

  // A file that appears after a missing one was loaded.
  CalFile later(false, path("later.vtn").c_str());
  ASSERT_TRUE(later.load());
  EXPECT_FALSE(later.stale());
  spit(path("later.vtn"), kSmall);
  EXPECT_TRUE(later.stale());
}

// A new stamp on the same bytes is no change: a touch, a backup tool that
// copies the file back, a sync that rewrites it unchanged, after a load and
// after a save. Different bytes of the same size are.
TEST_F(CalFileTest, StaleComparesTheBytes) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  for (bool after_save : {false, true}) {
    CalFile file(false, name.c_str());
    ASSERT_TRUE(file.load());
    if (after_save) {
      file.calendar()->set_option("AmPm", "1");
      ASSERT_TRUE(file.save());
    }
    const std::string text = slurp(name);
    const struct {
      const char* what;
      std::string bytes;
      bool replace;  // by another file, renamed over it
      bool stale;
    } kCases[] = {
        {"touch", text, false, false},
        {"copied back", text, true, false},
        {"same size, other bytes", std::string(text.size(), 'x'), false, true},
        {"back to the same bytes", text, false, false},
    };
    for (const auto& c : kCases) {
      struct timespec times[2];
      ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &times[0]), 0);
      times[1] = times[0];
      times[1].tv_sec += 10;
      const std::string target = c.replace ? path("copy") : name;
      spit(target, c.bytes);
      ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
      if (c.replace) {
        ASSERT_EQ(rename(target.c_str(), name.c_str()), 0);
      }
      EXPECT_EQ(file.stale(), c.stale) << c.what << (after_save ? " after a save" : "");
      EXPECT_EQ(file.stale(), c.stale) << c.what << ", asked again";
    }
  }
}

// A touch that changed nothing, then, within the same second, a rewrite in
// place of the same size whose time is set back to the touch's: the stamp
// matches the one the touch left, the bytes do not.
TEST_F(CalFileTest, StaleAfterATouchStillSeesALaterRewrite) {
  const std::string name = path("cal.vtn");
  spit(name, "Calendar [v2.0]\nAmPm [0]\n");
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  struct timespec times[2];
  ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &times[0]), 0);
  times[0].tv_sec += 100;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  EXPECT_FALSE(file.stale());
  std::fstream out(name, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(22);
  out << '1';
  out.close();
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  EXPECT_TRUE(file.stale());
}

TEST_F(CalFileTest, ReadOnlyFlagFollowsTheFile) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  CalFile main_file(false, name.c_str());
  CalFile included(true, name.c_str());
  EXPECT_TRUE(included.calendar()->read_only());
  ASSERT_TRUE(main_file.load());
  ASSERT_TRUE(included.load());
  EXPECT_FALSE(main_file.calendar()->read_only());
  EXPECT_TRUE(included.calendar()->read_only());

  chmod(name.c_str(), 0444);
  main_file.stale();
  EXPECT_TRUE(main_file.calendar()->read_only());
  chmod(name.c_str(), 0644);
  main_file.stale();
  included.stale();
  EXPECT_FALSE(main_file.calendar()->read_only());
  EXPECT_TRUE(included.calendar()->read_only());

  chmod(name.c_str(), 0444);
  ASSERT_TRUE(main_file.load());
  EXPECT_TRUE(main_file.calendar()->read_only());
}

// A rename would replace even a file without write permission (and root
// may write anything), so save refuses what counts as read-only.
TEST_F(CalFileTest, SaveRefusesAReadOnlyFile) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  chmod(name.c_str(), 0444);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  file.mark_dirty();
  EXPECT_FALSE(file.save());
  EXPECT_STREQ(storage_message(), "could not open file for writing calendar");
  EXPECT_TRUE(file.is_dirty());
  EXPECT_EQ(slurp(name), kSmall);
  EXPECT_FALSE(exists(name + "~"));
}

TEST_F(CalFileTest, SaveIntoAMissingDirectoryFails) {
  CalFile file(false, path("no/such/dir/cal.vtn").c_str());
  ASSERT_TRUE(file.load());
  file.mark_dirty();
  EXPECT_FALSE(file.save());
  EXPECT_STREQ(storage_message(), "could not open file for writing calendar");
  EXPECT_TRUE(file.is_dirty());
}

TEST_F(CalFileTest, SaveKeepsModeAndReplacesTheFileWhole) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  chmod(name.c_str(), 0640);
  const ino_t before = inode_of(name);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  ASSERT_TRUE(file.save());
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(st.st_ino, before);  // a new file took its place
  EXPECT_EQ(slurp(name + "~"), kSmall);
  EXPECT_EQ(temp_file_count(dir_), 0);
}

TEST_F(CalFileTest, SymbolicLinkStaysALink) {
  ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
  const std::string target = path("real/cal.vtn");
  spit(target, kSmall);
  const std::string link = path("cal.vtn");
  ASSERT_EQ(symlink("real/cal.vtn", link.c_str()), 0);
  CalFile file(false, link.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  ASSERT_TRUE(file.save());
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(slurp(target), "Calendar [v2.0]\nAmPm [1]\n");
  EXPECT_EQ(slurp(link + "~"), kSmall);  // the backup sits by the name given
  EXPECT_EQ(temp_file_count(path("real")), 0);
  EXPECT_FALSE(file.stale());

  // A link to a file that does not exist yet creates that file.
  ASSERT_EQ(symlink("real/new.vtn", path("new.vtn").c_str()), 0);
  CalFile fresh(false, path("new.vtn").c_str());
  ASSERT_TRUE(fresh.save());
  ASSERT_EQ(lstat(path("new.vtn").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(slurp(path("real/new.vtn")), "Calendar [v2.0]\n");
}

TEST_F(CalFileTest, HardLinkedFileIsRewrittenInPlace) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  ASSERT_EQ(link(name.c_str(), path("other-name").c_str()), 0);
  const ino_t before = inode_of(name);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  ASSERT_TRUE(file.save());
  EXPECT_EQ(inode_of(name), before);
  EXPECT_EQ(slurp(path("other-name")), "Calendar [v2.0]\nAmPm [1]\n");
  EXPECT_EQ(slurp(name + "~"), kSmall);
}

// Without temporary files (a directory that takes no new files) the file
// is rewritten in place, but only behind a backup that is whole on disk: a
// backup written in place where one exists, else no save at all.
TEST_F(CalFileTest, WithoutTemporaryFilesTheFileIsRewrittenInPlaceBehindItsBackup) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  const ino_t before = inode_of(name);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  file.mark_dirty();
  platform::file_faults().no_temporary_files = true;
  EXPECT_FALSE(file.save());
  EXPECT_EQ(std::string(storage_message()),
            "could not save " + name + ": it has to be rewritten in place, and its backup " +
                name + "~ could not be written (no new file can be made beside it); without a "
                "backup it is left as it was");
  EXPECT_TRUE(file.is_dirty());
  EXPECT_EQ(slurp(name), kSmall);
  EXPECT_FALSE(exists(name + "~"));

  spit(name + "~", "an older backup");
  ASSERT_TRUE(file.save()) << storage_message();
  EXPECT_EQ(inode_of(name), before);
  EXPECT_EQ(slurp(name), "Calendar [v2.0]\nAmPm [1]\n");
  EXPECT_EQ(slurp(name + "~"), kSmall);
  EXPECT_FALSE(exists(file.marker_name()));
  EXPECT_FALSE(file.is_dirty());
}

TEST_F(CalFileTest, UnwritableDirectoryRefusesARewriteWithoutBackup) {
  if (geteuid() == 0) GTEST_SKIP() << "root may create files anywhere";
  ASSERT_EQ(mkdir(path("shut").c_str(), 0755), 0);
  const std::string name = path("shut/cal.vtn");
  spit(name, kSmall);
  chmod(path("shut").c_str(), 0555);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  EXPECT_FALSE(file.save());
  EXPECT_NE(std::string(storage_message()).find("without a backup it is left as it was"),
            std::string::npos)
      << storage_message();
  EXPECT_EQ(slurp(name), kSmall);
}

// A full disk names the file and leaves it whole, on either path.
TEST_F(CalFileTest, WriteErrorLeavesTheFileAsItWas) {
  const std::string name = path("cal.vtn");
  const std::string full = "the disk is full: could not save " + name + " (it is unchanged)";
  spit(name, kSmall);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  file.mark_dirty();
  platform::file_faults().fail_writes_after = 10;
  EXPECT_FALSE(file.save());
  EXPECT_EQ(std::string(storage_message()), full);
  EXPECT_TRUE(file.is_dirty());
  EXPECT_EQ(slurp(name), kSmall);
  EXPECT_EQ(temp_file_count(dir_), 0);

  // In place: the backup cannot be written whole, so the file is left
  // alone rather than risk both.
  platform::file_faults().no_temporary_files = true;
  spit(name + "~", "an older backup");
  EXPECT_FALSE(file.save());
  EXPECT_NE(std::string(storage_message()).find("(the disk is full); without a backup"),
            std::string::npos)
      << storage_message();
  EXPECT_EQ(slurp(name), kSmall);

  // The backup and the marker made, the rewrite itself runs out of room:
  // the old bytes go back at once.
  file.calendar()->set_option("PrintCmd", std::string(400, 'p'));
  platform::file_faults().fail_writes_after = 200;
  EXPECT_FALSE(file.save());
  EXPECT_EQ(std::string(storage_message()), full);
  EXPECT_EQ(slurp(name), kSmall);
  EXPECT_EQ(slurp(name + "~"), kSmall);
  EXPECT_FALSE(exists(file.marker_name()));
  EXPECT_TRUE(file.is_dirty());
}

TEST_F(CalFileTest, RealWriteErrorIsReported) {
  // A file size limit makes the system refuse the write itself.
  const std::string name = path("cal.vtn");
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    CalFile file(false, name.c_str());
    file.calendar()->set_option("AmPm", "1");
    const bool ok = file.save();
    _exit(!ok && std::strcmp(storage_message(), "error writing calendar file") == 0
              ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(exists(name));
  EXPECT_EQ(temp_file_count(dir_), 0);
}

TEST_F(CalFileTest, LeftoverTemporaryFilesOfDeadSavesAreRemoved) {
  const std::string name = path("cal.vtn");
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.save());
  // A process that is gone, and one that still runs (this one's parent).
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  for (char* p = host; *p; p++)
    if (*p == '-' || *p == '/') *p = '_';
  const std::string prefix = path(".cal.vtn.vost-save-") + host + "-";
  const std::string stale = prefix + std::to_string(dead) + "-abcdef";
  const std::string live = prefix + std::to_string(getppid()) + "-abcdef";
  const std::string unrelated = path(".other.vtn.vost-save-") + host + "-" +
                                std::to_string(dead) + "-abcdef";
  spit(stale, "torn");
  spit(live, "in progress");
  spit(unrelated, "not ours");
  ASSERT_TRUE(file.save());
  EXPECT_FALSE(exists(stale));
  EXPECT_TRUE(exists(live));
  EXPECT_TRUE(exists(unrelated));
}

TEST_F(CalFileTest, NamesThatCannotBeReadBackAreRefused) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("-calendar", "f");
  EXPECT_FALSE(file.save());
  EXPECT_STREQ(storage_message(), "calendar option name cannot be written");
  EXPECT_EQ(slurp(name), kSmall);
  file.calendar()->remove_option("-calendar");
  EXPECT_TRUE(file.save());
}

TEST_F(CalFileTest, NameWithoutDirectory) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  {
    CalFile file(false, "cal.vtn");
    EXPECT_EQ(file.backup_name(), "cal.vtn~");
    EXPECT_TRUE(file.save());
    EXPECT_TRUE(file.save());
  }
  EXPECT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(exists(path("cal.vtn")));
  EXPECT_TRUE(exists(path("cal.vtn~")));
  EXPECT_EQ(temp_file_count(dir_), 0);
}

// Nobody who can make names in the directory can turn a save against
// another file: a link at the backup name is replaced, never followed, and
// so is a second hard link; the marker of an in-place rewrite likewise.
TEST_F(CalFileTest, LinksAtTheBackupNameAreReplacedNotFollowed) {
  const std::string name = path("cal.vtn");
  const std::string victim = path("victim.tcl");
  spit(name, kSmall);
  spit(victim, "precious");
  chmod(name.c_str(), 0600);
  for (const char* how : {"symbolic", "hard"}) {
    unlink((name + "~").c_str());
    if (how[0] == 's') {
      ASSERT_EQ(symlink(victim.c_str(), (name + "~").c_str()), 0);
    } else {
      ASSERT_EQ(link(victim.c_str(), (name + "~").c_str()), 0);
    }
    CalFile file(false, name.c_str());
    ASSERT_TRUE(file.load());
    file.calendar()->set_option("AmPm", how);
    ASSERT_TRUE(file.save()) << storage_message();
    EXPECT_EQ(slurp(victim), "precious") << how;
    struct stat st;
    ASSERT_EQ(lstat((name + "~").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << how;
    EXPECT_EQ(st.st_nlink, 1u) << how;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << how;  // no more open than the file
    EXPECT_NE(slurp(name + "~").find("Calendar [v2.0]"), std::string::npos) << how;
  }

  // The in-place path (a second name for the calendar file) with links at
  // both the backup and the marker name.
  ASSERT_EQ(link(name.c_str(), path("other-name").c_str()), 0);
  unlink((name + "~").c_str());
  ASSERT_EQ(symlink(victim.c_str(), (name + "~").c_str()), 0);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  // A link, or a marker cut short, at the marker name is no marker: the
  // load takes it away and reads the file.
  ASSERT_EQ(symlink(victim.c_str(), file.marker_name().c_str()), 0);
  ASSERT_TRUE(file.load()) << storage_message();
  EXPECT_FALSE(exists(file.marker_name()));
  spit(file.marker_name(), "vost in-place save of");
  ASSERT_TRUE(file.load()) << storage_message();
  EXPECT_FALSE(exists(file.marker_name()));
  EXPECT_EQ(slurp(victim), "precious");
  ASSERT_EQ(symlink(victim.c_str(), file.marker_name().c_str()), 0);
  file.calendar()->set_option("AmPm", "0");
  ASSERT_TRUE(file.save()) << storage_message();
  EXPECT_EQ(slurp(victim), "precious");
  EXPECT_FALSE(exists(file.marker_name()));
  EXPECT_EQ(slurp(path("other-name")), "Calendar [v2.0]\nAmPm [0]\n");
}

TEST_F(CalFileTest, ALinkAtTheBackupNameThatCannotBeReplacedIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may create files anywhere";
  ASSERT_EQ(mkdir(path("shut").c_str(), 0755), 0);
  const std::string name = path("shut/cal.vtn");
  const std::string victim = path("victim.tcl");
  spit(name, kSmall);
  spit(victim, "precious");
  ASSERT_EQ(symlink(victim.c_str(), (name + "~").c_str()), 0);
  chmod(path("shut").c_str(), 0555);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  EXPECT_FALSE(file.save());
  EXPECT_EQ(slurp(victim), "precious");
  EXPECT_EQ(slurp(name), kSmall);
}

// What a load does with the marker of an in-place rewrite that was cut
// short, for each state the files can be left in.
TEST_F(CalFileTest, LoadFinishesAnInterruptedRewrite) {
  const std::string name = path("cal.vtn");
  const std::string old_text = kSmall;
  const std::string new_text = "Calendar [v2.0]\nAmPm [1]\nPrintCmd [lpr]\n";
  // The marker a save writes, taken from a real one.
  std::string marker;
  {
    spit(name, old_text);
    ASSERT_EQ(link(name.c_str(), path("second").c_str()), 0);
    CalFile file(false, name.c_str());
    ASSERT_TRUE(file.load());
    file.calendar()->set_option("AmPm", "1");
    file.calendar()->set_option("PrintCmd", "lpr");
    // A marker that cannot be made stops the save before the file is
    // touched.
    platform::file_faults().fail_writes_after = 30;
    spit(name + "~", old_text);
    ASSERT_FALSE(file.save());
    platform::file_faults() = platform::FileFaults();
    EXPECT_EQ(slurp(name), old_text);  // put back at once
    ASSERT_TRUE(file.save()) << storage_message();
    EXPECT_EQ(slurp(name), new_text);
    unlink(path("second").c_str());
    char buf[200];
    std::snprintf(buf, sizeof buf, "vost in-place save of %s\n", name.c_str());
    marker = buf;
  }
  const struct {
    const char* what;
    std::string file, backup;
    bool loads;
    std::string text;  // what the file holds afterwards
    bool told;         // the user hears of it
  } kCases[] = {
      {"the rewrite finished", new_text, old_text, true, new_text, false},
      {"it had not begun", old_text, old_text, true, old_text, false},
      {"torn", new_text.substr(0, 20), old_text, true, old_text, true},
      {"emptied", "", old_text, true, old_text, true},
      {"torn, and the backup is not the old text", new_text.substr(0, 20), "other", false,
       new_text.substr(0, 20), false},
  };
  char sizes[200];
  auto hex = [](const std::string& t) {
    char b[40];
    std::snprintf(b, sizeof b, "%zu %016llx", t.size(),
                  static_cast<unsigned long long>(large_string_hash(t)));
    return std::string(b);
  };
  std::snprintf(sizes, sizeof sizes, "new %s\nold %s\n", hex(new_text).c_str(),
                hex(old_text).c_str());
  for (const auto& c : kCases) {
    spit(name, c.file);
    spit(name + "~", c.backup);
    CalFile file(false, name.c_str());
    spit(file.marker_name(), marker + sizes);
    EXPECT_EQ(file.load(), c.loads) << c.what << ": " << storage_message();
    EXPECT_EQ(slurp(name), c.text) << c.what;
    EXPECT_EQ(exists(file.marker_name()), !c.loads) << c.what;
    const std::string told = file.take_recovery_message();
    EXPECT_EQ(!told.empty(), c.told) << c.what;
    if (c.told) {
      EXPECT_EQ(told, "a save of " + name + " was cut short; its previous contents were "
                      "restored from " + name + "~, and the changes of that save are lost");
      EXPECT_EQ(file.take_recovery_message(), "");  // told once
      EXPECT_EQ(*file.calendar()->option("AmPm"), "0");
    }
    if (!c.loads) {
      EXPECT_EQ(std::string(storage_message()),
                name + " may be incomplete: a save of it was cut short, and " + name +
                    "~ does not hold its previous contents; check both files, then remove " +
                    file.marker_name());
    }
    unlink(file.marker_name().c_str());
  }
}

// The text of the kill test's calendar with `seq` as its Seq option:
// several hundred items, so that a save takes long enough to be killed in.
std::string kill_test_text(int seq) {
  std::string text = "Calendar [v2.0]\nSeq [" + std::to_string(seq) + "]\n";
  for (int i = 0; i < 400; i++) {
    text += "Appt [\nStart [600]\nLength [60]\nAlarms [ 0 5]\nUid [k_0_0_" +
            std::to_string(i) +
            "]\nContents [Meeting number " + std::to_string(i) +
            " about the plans for the next quarter]\nRemind [1]\n"
            "Hilite [always]\nDates [Days 7/3/1994 7\nFinish 30/6/2030 End\n]\n]\n";
  }
  return text;
}

struct KillResult {
  int runs = 0;
  int bad = 0;         // the file was torn, empty or unreadable
  int progressed = 0;  // the child had saved at least once
  int leftovers = 0;   // temporary files found after a kill
  int marked = 0;      // kills that left the marker of an in-place rewrite
  int restored = 0;    // loads that put the old contents back
};

// How the file to save is set up: alone, with a second hard link, or owned
// by another user whom the saving process cannot give a new file to.
enum class KillSetup { kAlone, kHardLink, kForeignOwner };

constexpr uid_t kOwner = 4242, kSaver = 4244;
constexpr gid_t kGroup = 4243;

// A child saves the calendar in a loop, counting Seq up, and is killed at a
// random moment; after each kill a load (which finishes what the kill cut
// short) must find one complete version.
KillResult run_kill_test(const std::string& dir, int runs, KillSetup setup) {
  const std::string name = dir + "/cal.vtn";
  spit(name, kill_test_text(0));
  if (setup == KillSetup::kHardLink) link(name.c_str(), (dir + "/second-name").c_str());
  if (setup == KillSetup::kForeignOwner) {
    chmod(dir.c_str(), 0777);
    chown(name.c_str(), kOwner, kGroup);
    chmod(name.c_str(), 0664);
  }
  std::mt19937 random(4711);
  // The kills come at a random moment within a window that follows how
  // long a save takes here (a loaded machine, the sanitizers): it widens
  // after a kill that came before the first save was done and narrows
  // after one that came later, so that about four kills in five meet a
  // child that has saved, however fast the machine is.
  constexpr uint32_t kShortestWindow = 20000, kLongestWindow = 1000000;  // microseconds
  uint32_t window = kShortestWindow;
  KillResult result;
  for (int run = 0; run < runs; run++) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (setup == KillSetup::kForeignOwner) {
        const gid_t groups[] = {kGroup};
        if (setgroups(1, groups) != 0 || setgid(kGroup) != 0 || setuid(kSaver) != 0) _exit(5);
      }
      CalFile file(false, name.c_str());
      if (!file.load()) _exit(3);
      const std::string* seq = file.calendar()->option("Seq");
      int n = seq ? std::atoi(seq->c_str()) : 0;
      for (;;) {
        file.calendar()->set_option("Seq", std::to_string(++n));
        if (!file.save()) _exit(4);
      }
    }
    usleep(static_cast<useconds_t>(random() % window));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    result.runs++;
    if (WIFEXITED(status)) {  // the child failed on its own
      std::printf("kill test: the saving child gave up (%d)\n", WEXITSTATUS(status));
      result.bad++;
      continue;
    }
    result.leftovers += temp_file_count(dir);
    CalFile check(false, name.c_str());
    if (exists(check.marker_name())) result.marked++;
    const std::string* seq = nullptr;
    if (check.load()) seq = check.calendar()->option("Seq");
    if (!check.take_recovery_message().empty()) result.restored++;
    const std::string now = slurp(name);
    const int n = seq ? std::atoi(seq->c_str()) : -1;
    if (n < 0 || now != kill_test_text(n)) {
      std::printf("kill test: %s after kill %d: %s\n", n < 0 ? "unreadable" : "torn", run,
                  n < 0 ? storage_message() : "");
      result.bad++;
      spit(name, kill_test_text(0));
      unlink(check.marker_name().c_str());
      continue;
    }
    if (n > 0) result.progressed++;
    window = n > 0 ? std::max(kShortestWindow, window / 10 * 9)
                   : std::min(kLongestWindow, window / 2 * 3);
    const std::string backup = slurp(name + "~");
    if (!backup.empty() && n > 0 && backup != kill_test_text(n - 1) &&
        backup != kill_test_text(n)) {
      result.bad++;
    }
  }
  if (setup == KillSetup::kHardLink) {
    EXPECT_EQ(inode_of(name), inode_of(dir + "/second-name"));
  }
  if (setup == KillSetup::kForeignOwner) {
    struct stat st;
    EXPECT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
  }
  return result;
}

// Kills per setup: few in the regular run, VOST_KILL_RUNS when set.
int kill_runs(int otherwise) {
  const char* runs = std::getenv("VOST_KILL_RUNS");
  return runs ? std::atoi(runs) : otherwise;
}

void check_kills(const char* what, const KillResult& r) {
  std::printf("kill test, %s: %d runs, %d torn or unreadable, %d with saves done, "
              "%d left a rewrite's marker, %d restored from the backup, "
              "%d leftover temporary files met\n",
              what, r.runs, r.bad, r.progressed, r.marked, r.restored, r.leftovers);
  EXPECT_EQ(r.bad, 0) << what;
  EXPECT_GT(r.progressed, r.runs / 4) << what;  // most kills met a saving child
}

TEST_F(CalFileTest, KilledSaveLeavesOldOrNewContents) {
  check_kills("replaced whole", run_kill_test(dir_, kill_runs(200), KillSetup::kAlone));
  // The next save clears what the killed ones left.
  CalFile file(false, (dir_ + "/cal.vtn").c_str());
  ASSERT_TRUE(file.load());
  ASSERT_TRUE(file.save());
  EXPECT_EQ(temp_file_count(dir_), 0);
}

TEST_F(CalFileTest, KilledInPlaceRewriteOfAHardLinkedFileIsRolledBack) {
  check_kills("hard link, in place", run_kill_test(dir_, kill_runs(60), KillSetup::kHardLink));
}

TEST_F(CalFileTest, KilledInPlaceRewriteOfAForeignFileIsRolledBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
  check_kills("foreign owner, in place",
              run_kill_test(dir_, kill_runs(60), KillSetup::kForeignOwner));
}

}  // namespace
}  // namespace vost
