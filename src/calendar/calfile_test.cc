#include "calendar/calfile.h"

#include <algorithm>
#include <dirent.h>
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

  // Replaced by another file with the same size and time.
  ASSERT_TRUE(file.save());
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  spit(path("other"), slurp(name));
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

TEST_F(CalFileTest, WithoutTemporaryFilesTheFileIsRewrittenInPlace) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  const ino_t before = inode_of(name);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  platform::file_faults().no_temporary_files = true;
  ASSERT_TRUE(file.save()) << storage_message();
  EXPECT_EQ(inode_of(name), before);
  EXPECT_EQ(slurp(name), "Calendar [v2.0]\nAmPm [1]\n");
  EXPECT_EQ(slurp(name + "~"), kSmall);
}

TEST_F(CalFileTest, UnwritableDirectoryFallsBackToRewritingInPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "root may create files anywhere";
  ASSERT_EQ(mkdir(path("shut").c_str(), 0755), 0);
  const std::string name = path("shut/cal.vtn");
  spit(name, kSmall);
  chmod(path("shut").c_str(), 0555);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  ASSERT_TRUE(file.save()) << storage_message();
  EXPECT_EQ(slurp(name), "Calendar [v2.0]\nAmPm [1]\n");
}

TEST_F(CalFileTest, WriteErrorLeavesTheFileAsItWas) {
  const std::string name = path("cal.vtn");
  spit(name, kSmall);
  CalFile file(false, name.c_str());
  ASSERT_TRUE(file.load());
  file.calendar()->set_option("AmPm", "1");
  file.mark_dirty();
  platform::file_faults().fail_writes_after = 10;
  EXPECT_FALSE(file.save());
  EXPECT_STREQ(storage_message(), "error writing calendar file");
  EXPECT_TRUE(file.is_dirty());
  EXPECT_EQ(slurp(name), kSmall);
  EXPECT_EQ(temp_file_count(dir_), 0);

  // In place: when the backup already failed part-way, the file is left
  // alone rather than risk both.
  platform::file_faults().no_temporary_files = true;
  EXPECT_FALSE(file.save());
  EXPECT_STREQ(storage_message(), "error writing calendar file");
  EXPECT_EQ(slurp(name), kSmall);

  // With the backup made, the file may be cut short; the backup has the
  // old text.
  file.calendar()->set_option("PrintCmd", "a command line longer than that");
  platform::file_faults().fail_writes_after = static_cast<long long>(sizeof kSmall) + 4;
  EXPECT_FALSE(file.save());
  EXPECT_STREQ(storage_message(), "error writing calendar file");
  EXPECT_EQ(slurp(name).size(), sizeof kSmall + 4);
  EXPECT_EQ(slurp(name + "~"), kSmall);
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
};

// A child saves the calendar in a loop, counting Seq up, and is killed at a
// random moment; after each kill the file must hold one complete version.
KillResult run_kill_test(const std::string& dir, int runs, bool in_place) {
  const std::string name = dir + "/cal.vtn";
  spit(name, kill_test_text(0));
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
      platform::file_faults().no_temporary_files = in_place;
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
      result.bad++;
      continue;
    }
    result.leftovers += temp_file_count(dir);
    const std::string now = slurp(name);
    CalFile check(false, name.c_str());
    const std::string* seq = nullptr;
    if (check.load()) seq = check.calendar()->option("Seq");
    const int n = seq ? std::atoi(seq->c_str()) : -1;
    if (n < 0 || now != kill_test_text(n)) {
      result.bad++;
      spit(name, kill_test_text(0));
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
  return result;
}

TEST_F(CalFileTest, KilledSaveLeavesOldOrNewContents) {
  const KillResult r = run_kill_test(dir_, 200, false);
  std::printf("kill test: %d runs, %d torn or unreadable, %d with saves done, "
              "%d leftover temporary files met\n",
              r.runs, r.bad, r.progressed, r.leftovers);
  EXPECT_EQ(r.bad, 0);
  EXPECT_GT(r.progressed, r.runs / 4);  // most kills met a saving child
  // The next save clears what the killed ones left.
  CalFile file(false, (dir_ + "/cal.vtn").c_str());
  ASSERT_TRUE(file.load());
  ASSERT_TRUE(file.save());
  EXPECT_EQ(temp_file_count(dir_), 0);
}

// For comparison only (run with --gtest_also_run_disabled_tests): the same
// kills against a plain rewrite in place tear the file.
TEST_F(CalFileTest, DISABLED_KilledInPlaceRewriteTears) {
  const KillResult r = run_kill_test(dir_, 200, true);
  std::printf("in place: %d runs, %d torn or unreadable\n", r.runs, r.bad);
}

}  // namespace
}  // namespace vost
