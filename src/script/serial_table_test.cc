#include "script/serial_table.h"

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vost {
namespace {

struct Thing {
  uint64_t serial;
};

// Compares every lookup the table can be asked against a plain map, for
// serials that were never given out too.
void ExpectSame(const SerialTable<Thing>& table, const std::map<uint64_t, Thing*>& oracle,
                uint64_t last_serial) {
  ASSERT_EQ(table.size(), oracle.size());
  for (uint64_t s = 1; s <= last_serial + 2; s++) {
    auto it = oracle.find(s);
    ASSERT_EQ(table.find(s), it == oracle.end() ? nullptr : it->second) << "serial " << s;
  }
  std::vector<Thing*> all = table.objects();
  std::vector<Thing*> want;
  for (const auto& entry : oracle) want.push_back(entry.second);
  std::sort(all.begin(), all.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(all, want);
}

TEST(SerialTableTest, EmptyTableFindsNothing) {
  SerialTable<Thing> table;
  EXPECT_EQ(table.find(1), nullptr);
  table.erase(1);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_TRUE(table.objects().empty());
}

// The ways the item objects come and go: whole files read and dropped again
// (a reread, a closed calendar), single items made and deleted in any
// order, and a few that outlive many rereads; with and without room made
// ahead, and deletions that wrap around the end of the table.
TEST(SerialTableTest, AgreesWithAMapWhateverComesAndGoes) {
  struct Case {
    const char* name;
    int rounds;
    int batch;       // objects made together, as the items of a file read
    int singles;     // then objects made and deleted one at a time
    bool reserve;    // room made for the batch ahead
    double keep;     // share of a batch that outlives the next round
  } kCases[] = {
      {"rereads of one file", 6, 1000, 0, true, 0.0},
      {"rereads with survivors", 6, 700, 50, true, 0.1},
      {"no room made ahead", 4, 300, 100, false, 0.3},
      {"single objects only", 3, 0, 2000, false, 0.5},
      {"small table, heavy churn", 40, 12, 20, false, 0.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    SerialTable<Thing> table;
    std::map<uint64_t, Thing*> oracle;
    std::vector<std::unique_ptr<Thing>> things;
    uint64_t serial = 0;
    const auto make = [&] {
      things.push_back(std::make_unique<Thing>(Thing{++serial}));
      table.insert(serial, things.back().get());
      oracle[serial] = things.back().get();
    };
    const auto drop = [&](uint64_t s) {
      table.erase(s);
      oracle.erase(s);
    };
    for (int round = 0; round < c.rounds; round++) {
      std::vector<uint64_t> previous;
      for (const auto& entry : oracle) previous.push_back(entry.first);
      if (c.reserve) table.reserve(table.size() + static_cast<size_t>(c.batch));
      for (int i = 0; i < c.batch; i++) make();
      // The earlier objects go, in a random order, but for the survivors.
      std::shuffle(previous.begin(), previous.end(), random);
      for (uint64_t s : previous)
        if (std::uniform_real_distribution<double>(0, 1)(random) >= c.keep) drop(s);
      for (int i = 0; i < c.singles; i++) {
        if (oracle.empty() || random() % 2 == 0) {
          make();
        } else {
          auto it = oracle.begin();
          std::advance(it, static_cast<long>(random() % oracle.size()));
          drop(it->first);
        }
      }
      ExpectSame(table, oracle, serial);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Dropping what is not there changes nothing.
    table.erase(serial + 1);
    table.erase(0);
    ExpectSame(table, oracle, serial);
    // Emptied, the table finds nothing and takes objects again.
    std::vector<uint64_t> rest;
    for (const auto& entry : oracle) rest.push_back(entry.first);
    for (uint64_t s : rest) drop(s);
    ExpectSame(table, oracle, serial);
    make();
    ExpectSame(table, oracle, serial);
  }
}

}  // namespace
}  // namespace vost
