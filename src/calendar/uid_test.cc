#include "calendar/uid.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vost {
namespace {

std::vector<std::string> members(const UidSet& set) {
  std::vector<std::string> out;
  set.for_each([&](const std::string& uid) { out.push_back(uid); });
  return out;
}

TEST(UidSetTest, InsertContainsRemove) {
  UidSet set;
  EXPECT_EQ(set.table().tsize(), 2);
  set.insert("PC7_0_0_1");
  set.insert("PC7_0_0_1");
  EXPECT_EQ(set.count(), 1);
  EXPECT_TRUE(set.contains("PC7_0_0_1"));
  EXPECT_FALSE(set.contains("pc7_0_0_1"));
  set.insert("PC7_0_0_2");
  EXPECT_EQ(set.table().tsize(), 4);
  set.remove("PC7_0_0_9");
  EXPECT_EQ(set.count(), 2);
  set.remove("PC7_0_0_1");
  EXPECT_FALSE(set.contains("PC7_0_0_1"));
  EXPECT_TRUE(set.contains("PC7_0_0_2"));
}

TEST(UidSetTest, ClearKeepsTheSize) {
  UidSet set;
  for (int i = 0; i < 5; i++) set.insert("u" + std::to_string(i));
  EXPECT_EQ(set.table().tsize(), 8);
  set.clear();
  EXPECT_EQ(set.count(), 0);
  EXPECT_EQ(set.table().tsize(), 8);
  EXPECT_TRUE(members(set).empty());
  set.insert("u1");
  EXPECT_EQ(members(set), std::vector<std::string>{"u1"});
}

TEST(UidSetTest, IterationIsInSlotOrder) {
  // Same probe walk as the option map: "a" 0, "c" 1, "b" 3 in four slots.
  UidSet set;
  set.insert("a");
  set.insert("b");
  set.insert("c");
  EXPECT_EQ(members(set), (std::vector<std::string>{"a", "c", "b"}));
}

TEST(UidSetTest, ManyInsertsAndRemovesKeepEveryMember) {
  UidSet set;
  std::set<std::string> model;
  unsigned r = 12345;
  for (int i = 0; i < 20000; i++) {
    r = r * 1103515245u + 12345u;
    const std::string uid = "h_" + std::to_string((r >> 8) % 300);
    if ((r >> 20) & 1) {
      set.insert(uid);
      model.insert(uid);
    } else {
      set.remove(uid);
      model.erase(uid);
    }
    ASSERT_EQ(set.count(), static_cast<int>(model.size()));
    ASSERT_GT(set.table().tsize(), set.count() + set.table().deletecount());
  }
  for (int i = 0; i < 300; i++) {
    const std::string uid = "h_" + std::to_string(i);
    EXPECT_EQ(set.contains(uid), model.count(uid) == 1) << uid;
  }
}

// Past the small sizes the set turns into the large table: never more than
// half its slots in use, whatever was inserted and removed, and it returns
// to the small scheme (and its slot order) once it shrinks that far.
TEST(UidSetTest, LargeSetsStayHalfEmpty) {
  UidSet set;
  for (int i = 0; i < 15; i++) set.insert("host_1_2_" + std::to_string(i));
  EXPECT_FALSE(set.table().large());
  EXPECT_EQ(set.table().tsize(), 16);
  set.insert("host_1_2_15");
  EXPECT_TRUE(set.table().large());
  for (int i = 16; i < 80000; i++) {
    set.insert("host_1_2_" + std::to_string(i));
    ASSERT_LE(2 * (set.count() + set.table().deletecount()), set.table().tsize()) << i;
  }
  EXPECT_EQ(set.count(), 80000);
  for (int i = 0; i < 80000; i += 7) ASSERT_TRUE(set.contains("host_1_2_" + std::to_string(i)));
  EXPECT_FALSE(set.contains("host_1_2_80000"));
  for (int i = 0; i < 80000; i++) {
    if (i % 5000 == 0) continue;
    set.remove("host_1_2_" + std::to_string(i));
    ASSERT_LE(2 * (set.count() + set.table().deletecount()), set.table().tsize()) << i;
  }
  EXPECT_EQ(set.count(), 16);
  for (int i = 0; i < 70000; i += 5000) set.remove("host_1_2_" + std::to_string(i));
  EXPECT_EQ(set.count(), 2);
  EXPECT_FALSE(set.table().large());
  EXPECT_TRUE(set.contains("host_1_2_70000"));
  EXPECT_TRUE(set.contains("host_1_2_75000"));
}

// The large table's hash reaches every bit: over a few thousand uids each of
// the 64 bits is both set and clear somewhere, and the home slots of a
// 4096-slot table are spread over all of it (the small scheme's hash never
// sets bits 28 and 29 and so uses only a quarter of a table).
TEST(UidSetTest, LargeHashUsesEveryBit) {
  uint64_t any = 0, all = ~uint64_t{0};
  std::vector<int> per_quarter(4, 0);
  for (int i = 0; i < 4096; i++) {
    const uint64_t h = large_string_hash("pc7_5f3a2b1c_1e2f_" + std::to_string(i));
    any |= h;
    all &= h;
    per_quarter[(h & 4095) >> 10]++;
  }
  EXPECT_EQ(any, ~uint64_t{0});
  EXPECT_EQ(all, uint64_t{0});
  for (int n : per_quarter) {
    EXPECT_GT(n, 900);
    EXPECT_LT(n, 1150);
  }
  EXPECT_NE(large_string_hash(std::string("a\0b", 3)), large_string_hash("a"));
}

// The uid generator and the user cache are set up once per process, so
// their first-use behaviour is tested in fresh processes: the test binary
// started again with VOST_UID_CHILD naming what to print. This runs before
// the tests do.
const bool uid_child = [] {
  const char* action = std::getenv("VOST_UID_CHILD");
  if (action == nullptr) return false;
  std::string out;
  if (std::strcmp(action, "uids") == 0) {
    for (int i = 0; i < 11; i++) out += new_uid() + "\n";
  } else if (std::strcmp(action, "user") == 0) {
    out = "[" + current_user() + "]";
    const bool system = std::getenv("USERNAME") == nullptr &&
                        current_user() == platform::user_name();
    setenv("USERNAME", "later", 1);  // computed once
    out += "[" + current_user() + "]";
    if (system) out += "system";
  }
  if (write(1, out.data(), out.size()) < 0) _exit(2);
  _exit(0);
}();

// Runs `action` in a fresh process of this binary, with USERNAME set to
// `user` (or unset when null), and answers what it printed.
std::string in_fresh_process(const char* action, const char* user) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    setenv("VOST_UID_CHILD", action, 1);
    if (user) {
      setenv("USERNAME", user, 1);
    } else {
      unsetenv("USERNAME");
    }
    execl("/proc/self/exe", "engine_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, n);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

TEST(NewUidTest, FormatAndCounter) {
  const std::string out = in_fresh_process("uids", "someone");
  std::string host = platform::host_name();
  if (host.empty()) host = "unknownhost";
  // host_<start>_<pid>_<counter> with lower-case hex and no leading zeros.
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t nl; (nl = out.find('\n', begin)) != std::string::npos; begin = nl + 1)
    lines.push_back(out.substr(begin, nl - begin));
  ASSERT_EQ(lines.size(), 11u) << out;
  const std::string prefix = lines[0].substr(0, lines[0].rfind('_') + 1);
  const char* counters[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a"};
  for (int i = 0; i < 11; i++) EXPECT_EQ(lines[i], prefix + counters[i]);
  ASSERT_EQ(prefix.compare(0, host.size() + 1, host + "_"), 0) << prefix;
  unsigned started = 0, process = 0;
  char tail = 0;
  ASSERT_EQ(std::sscanf(prefix.c_str() + host.size(), "_%x_%x%c", &started,
                        &process, &tail),
            3);
  EXPECT_EQ(tail, '_');
  EXPECT_NE(process, 0u);
  // The start time is now, give or take a minute.
  const unsigned now = static_cast<unsigned>(std::time(nullptr));
  EXPECT_LE(started, now);
  EXPECT_GE(started + 60, now);
  char hex[16];
  std::snprintf(hex, sizeof hex, "_%x_", started);
  EXPECT_EQ(prefix.compare(host.size(), std::string(hex).size(), hex), 0);
}

TEST(NewUidTest, DifferentRunsGiveDifferentUids) {
  std::set<std::string> seen;
  for (int run = 0; run < 5; run++) {
    const std::string uids = in_fresh_process("uids", "someone");
    const std::string first = uids.substr(0, uids.find('\n'));
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(seen.insert(first).second) << first;
  }
}

TEST(CurrentUserTest, TakesUSERNAMEEvenWhenEmpty) {
  EXPECT_EQ(in_fresh_process("user", ""), "[][]");
  EXPECT_EQ(in_fresh_process("user", "alice"), "[alice][alice]");
  // Without USERNAME: the system's answer, then kept.
  const std::string system = in_fresh_process("user", nullptr);
  EXPECT_NE(system.find("system"), std::string::npos) << system;
  EXPECT_NE(system.substr(0, 2), "[]");
}

}  // namespace
}  // namespace vost
