#include "script/display_order.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vost {
namespace {

void ExpectSameOrder(const std::vector<uint64_t>& keys) {
  std::vector<uint32_t> fast, literal;
  const uint32_t n = static_cast<uint32_t>(keys.size());
  selection_order(keys.data(), n, fast);
  literal_selection_order(keys.data(), n, literal);
  ASSERT_EQ(fast, literal) << "n " << n;
}

// Random lists whose keys come from `distinct` values spread `stride` apart
// (few values: many ties; a wide stride takes the comparison sort).
TEST(DisplayOrderTest, MatchesTheSelectionSortWithManyTies) {
  std::mt19937_64 rng(12345);
  const struct {
    uint32_t max_n;
    uint64_t distinct;
    uint64_t stride;
    int trials;
  } kCases[] = {
      {40, 2, 1, 3000},        {40, 5, 1, 3000},         {200, 3, 1, 1000},
      {200, 30, 1, 1000},      {600, 8, 1ull << 52, 300}, {600, 50, 1ull << 20, 300},
      {600, 50, 1ull << 33, 300},
      {3000, 20, 1, 30},       {3000, 3000, 7, 30},      {3000, 4, 0x100000001ull, 30},
  };
  for (const auto& c : kCases) {
    for (int t = 0; t < c.trials; t++) {
      const uint32_t n = static_cast<uint32_t>(rng() % (c.max_n + 1));
      std::vector<uint64_t> keys(n);
      for (uint64_t& k : keys) k = (rng() % c.distinct) * c.stride;
      ExpectSameOrder(keys);
    }
  }
}

// Keys built as the queries build them: a date in the high half, a rank of
// the item in the low half, entries item by item with dates ascending.
TEST(DisplayOrderTest, MatchesTheSelectionSortOnOccurrenceLists) {
  std::mt19937_64 rng(777);
  for (int t = 0; t < 200; t++) {
    std::vector<uint64_t> keys;
    const int items = 1 + static_cast<int>(rng() % 60);
    for (int item = 0; item < items; item++) {
      const uint64_t rank = rng() % 6;  // few ranks: items that tie
      uint64_t date = 40000 + rng() % 20;
      const int count = static_cast<int>(rng() % 8);
      for (int k = 0; k < count; k++) {
        keys.push_back((date << 32) | rank);
        date += 1 + rng() % 5;
      }
    }
    ExpectSameOrder(keys);
  }
}

TEST(DisplayOrderTest, EdgeLists) {
  ExpectSameOrder({});
  ExpectSameOrder({5});
  ExpectSameOrder(std::vector<uint64_t>(100, 7));
  std::vector<uint64_t> down, up;
  for (uint64_t i = 0; i < 100; i++) {
    down.push_back(100 - i);
    up.push_back(i / 3);
  }
  ExpectSameOrder(down);
  ExpectSameOrder(up);
  ExpectSameOrder({UINT64_MAX, 0, UINT64_MAX, 0, 1, UINT64_MAX, 0, 0, 1, 2, 3, 4, 5,
                   6, 7, 8, 9, 0, UINT64_MAX, 3});
}

// The sort's unstable exchanges in a case small enough to check by hand:
// the b entries change places when the a entry is fetched from behind them.
TEST(DisplayOrderTest, EqualKeysEndWhereTheExchangesPutThem) {
  const std::vector<uint64_t> keys = {2, 2, 1};
  std::vector<uint32_t> order;
  selection_order(keys.data(), 3, order);
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 1, 0}));
}

}  // namespace
}  // namespace vost
