#include "calendar/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vost {
namespace {

std::string written(const OptionMap& map) {
  CharArray out;
  map.write(out);
  return std::string(out.data() ? out.data() : "", out.size());
}

std::vector<std::string> slot_order(const OptionMap& map) {
  std::vector<std::string> names;
  map.for_each([&](const std::string& name, const std::string&) {
    names.push_back(name);
  });
  return names;
}

TEST(StringHashTest, KnownValues) {
  struct Case {
    std::string s;
    uint32_t h;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 97},
      {"ab", 1650},
      {"\xE9", 0x0FFFFF19u},          // bytes above 0x7F count as negative
      {"AmPm", 0x41u * 4096 + 0x6Du * 256 + 0x50u * 16 + 0x6Du},
      {std::string("ab\0cd", 5), 1650},  // stops at a NUL
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(string_hash(c.s), c.h);
  }
  // The fold keeps every hash below 2^28.
  std::string longer;
  for (int i = 0; i < 200; i++) {
    longer.push_back(static_cast<char>('a' + i % 26));
    EXPECT_LT(string_hash(longer), 1u << 28);
  }
  // A fold step computed by hand: "abcdefgh" overflows into the top nibble.
  uint32_t h = 0;
  for (char c : std::string("abcdefgh")) {
    h = (h << 4) + static_cast<uint32_t>(c);
    const uint32_t g = h & 0xF0000000u;
    if (g) h = h ^ (g >> 24) ^ g;
  }
  EXPECT_EQ(string_hash("abcdefgh"), h);
}

TEST(StringTableTest, CreationSizes) {
  const int expected[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 16}};
  for (const auto& e : expected) {
    StringTable t(e[0], false);
    EXPECT_EQ(t.tsize(), e[1]) << e[0];
    EXPECT_EQ(1 << t.slot_bits(), t.tsize());
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.deletecount(), 0);
  }
}

TEST(OptionMapTest, GrowsWhenFull) {
  OptionMap map;
  EXPECT_EQ(map.table().tsize(), 2);
  const int sizes[] = {2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 8; i++) {
    map.store("opt" + std::to_string(i), std::to_string(i));
    EXPECT_EQ(map.table().tsize(), sizes[i]) << i;
    EXPECT_EQ(map.count(), i + 1);
  }
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(*map.fetch("opt" + std::to_string(i)), std::to_string(i));
}

TEST(OptionMapTest, StoreReplaces) {
  OptionMap map;
  map.store("AmPm", "1");
  map.store("AmPm", "0");
  EXPECT_EQ(map.count(), 1);
  EXPECT_EQ(*map.fetch("AmPm"), "0");
  EXPECT_EQ(map.fetch("ampm"), nullptr);  // case matters
  EXPECT_EQ(map.fetch("Am"), nullptr);
}

TEST(OptionMapTest, ShrinksAndGrowsBack) {
  OptionMap map;
  map.store("x", "1");
  EXPECT_EQ(map.table().tsize(), 2);
  map.remove("absent");
  EXPECT_EQ(map.count(), 1);
  map.remove("x");
  EXPECT_EQ(map.count(), 0);
  EXPECT_EQ(map.table().tsize(), 1);
  EXPECT_EQ(map.table().deletecount(), 0);
  EXPECT_EQ(map.fetch("x"), nullptr);
  map.store("y", "2");
  EXPECT_EQ(map.table().tsize(), 2);
  EXPECT_EQ(*map.fetch("y"), "2");

  // Eight entries in 16 slots; removing down to five keeps 16 (3 * 6 >= 16),
  // the removal that leaves five shrinks to 8 (3 * 5 < 16).
  OptionMap big;
  for (int i = 0; i < 8; i++) big.store("k" + std::to_string(i), "v");
  EXPECT_EQ(big.table().tsize(), 16);
  big.remove("k0");
  big.remove("k1");
  EXPECT_EQ(big.table().tsize(), 16);
  EXPECT_EQ(big.table().deletecount(), 2);
  big.remove("k2");
  EXPECT_EQ(big.table().tsize(), 8);
  EXPECT_EQ(big.table().deletecount(), 0);
  for (int i = 3; i < 8; i++) EXPECT_NE(big.fetch("k" + std::to_string(i)), nullptr);
}

TEST(OptionMapTest, DeletedSlotsAreSkippedAndNotReused) {
  // In a table of 8 slots every short key has home slot 0 and steps by a
  // prime chosen by its hash, so entries collide and probe.
  OptionMap map;
  for (const char* k : {"a", "b", "c", "d"}) map.store(k, k);
  ASSERT_EQ(map.table().tsize(), 8);
  map.remove("a");  // 3 * 3 >= 8: no shrink, the slot turns deleted
  EXPECT_EQ(map.table().deletecount(), 1);
  for (const char* k : {"b", "c", "d"}) EXPECT_EQ(*map.fetch(k), k);
  map.store("a", "again");
  EXPECT_EQ(map.table().deletecount(), 1);  // went to an empty slot
  EXPECT_EQ(*map.fetch("a"), "again");
}

TEST(OptionMapTest, SlotOrderFollowsTheProbeSequence) {
  // Worked by hand: a table of 4 after the second store. "b" (98) has home
  // slot 0 and step PRIME[98 % 13 = 7] = 23; "a" (97): step PRIME[6] = 19.
  OptionMap map;
  map.store("a", "1");  // tsize 2: slot 0; rehash to 4 after "b"
  map.store("b", "2");  // tsize 2: slot 0 full, (0 + 23) & 1 = 1
  // Rehash into 4 in old slot order: "a" -> 0, "b" -> (0 + 23) & 3 = 3.
  EXPECT_EQ(map.table().tsize(), 4);
  EXPECT_EQ(slot_order(map), (std::vector<std::string>{"a", "b"}));
  map.store("c", "3");  // 99: step PRIME[8] = 29; 0 -> 1
  EXPECT_EQ(slot_order(map), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_TRUE(map.table().is_full(1));
  EXPECT_TRUE(map.table().is_full(3));
  EXPECT_FALSE(map.table().is_full(2));
}

TEST(OptionMapTest, WriteSortsAndEscapes) {
  OptionMap map;
  map.store("PrintCmd", "lpr -m");
  map.store("AmPm", "0");
  EXPECT_EQ(written(map), "AmPm [0]\nPrintCmd [lpr -m]\n");

  OptionMap odd;
  odd.store("v", "a]b\\c");
  odd.store("e", "");
  odd.store("ab", "x");
  odd.store("a", "y");
  odd.store("\xE9t\xE9", "z");  // above every ASCII name
  odd.store("Z", "upper");      // upper case before lower case
  EXPECT_EQ(written(odd),
            "Z [upper]\na [y]\nab [x]\ne []\nv [a\\]b\\\\c]\n\xE9t\xE9 [z]\n");
  EXPECT_EQ(written(OptionMap()), "");
}

TEST(OptionMapTest, ValuesMayHoldAnyBytes) {
  OptionMap map;
  const std::string value("a\0b\n[", 5);
  map.store("k", value);
  EXPECT_EQ(*map.fetch("k"), value);
}

TEST(DefaultOptionsTest, BuiltInTable) {
  const OptionMap& d = DefaultOptions();
  EXPECT_EQ(d.count(), 9);
  const char* expected[][2] = {
      {"DefaultEarlyWarning", "1"}, {"DefaultAlarms", "0 5 10 15"},
      {"DayviewTimeStart", "8"},    {"DayviewTimeFinish", "18"},
      {"ItemWidth", "9"},           {"NoticeHeight", "6"},
      {"AmPm", "1"},                {"MondayFirst", "0"},
      {"AllowOverflow", "1"},
  };
  for (const auto& e : expected) {
    ASSERT_NE(d.fetch(e[0]), nullptr) << e[0];
    EXPECT_EQ(*d.fetch(e[0]), e[1]);
  }
  EXPECT_EQ(&DefaultOptions(), &d);
}

}  // namespace
}  // namespace vost
