#include "calendar/display_order.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/item.h"

namespace vost {
namespace {

// The sort's exchanges followed one by one, each key's group placed as the
// selection sort places it (linear, for lists too long for the literal
// sort).
std::vector<uint32_t> FollowEveryExchange(const std::vector<uint64_t>& keys) {
  const uint32_t n = static_cast<uint32_t>(keys.size());
  std::vector<uint32_t> by(n), at(n), pos(n);
  for (uint32_t i = 0; i < n; i++) by[i] = at[i] = pos[i] = i;
  std::stable_sort(by.begin(), by.end(),
                   [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  auto exchange = [&](uint32_t q, uint32_t p) {
    const uint32_t a = at[q], b = at[p];
    at[q] = b;
    pos[b] = q;
    at[p] = a;
    pos[a] = p;
  };
  for (uint32_t g = 0, i = 0; g < n; i++) {
    uint32_t h = g + 1;
    while (h < n && keys[by[h]] == keys[by[g]]) h++;
    std::vector<uint32_t> places;
    for (uint32_t k = g; k < h; k++) places.push_back(pos[by[k]]);
    std::sort(places.begin(), places.end());
    for (uint32_t j = 0; j < h - g; j++) exchange(i + j, places[j]);
    i += h - g - 1;
    g = h;
  }
  return at;
}

void ExpectSameOrder(const std::vector<uint64_t>& keys) {
  std::vector<uint32_t> fast, literal;
  const uint32_t n = static_cast<uint32_t>(keys.size());
  selection_order(keys.data(), n, fast);
  literal_selection_order(keys.data(), n, literal);
  ASSERT_EQ(fast, literal) << "n " << n;
  ASSERT_EQ(FollowEveryExchange(keys), literal) << "n " << n;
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
      {3000, 1ull << 40, 1, 30},  // distinct keys: no exchange to follow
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

// Long occurrence lists, item by item with dates ascending and many items
// alike, as a year's query over a large calendar gives them.
TEST(DisplayOrderTest, LongListsWithManyTies) {
  std::mt19937_64 rng(31337);
  for (const uint32_t n : {40000u, 150000u}) {
    std::vector<uint64_t> keys;
    while (keys.size() < n) {
      const uint64_t rank = rng() % 500;
      uint64_t date = 40000 + rng() % 7;
      for (int k = static_cast<int>(rng() % 60); k > 0 && keys.size() < n; k--) {
        keys.push_back((date << 32) | rank);
        date += 1 + rng() % 9;
      }
    }
    std::vector<uint32_t> order;
    selection_order(keys.data(), n, order);
    ASSERT_EQ(order, FollowEveryExchange(keys)) << "n " << n;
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

// Items ranked by start time (notices first), done before open, todo
// before plain, then text as unsigned bytes; equal keys share a rank.
TEST(DisplayOrderTest, ItemRanks) {
  struct Case {
    int start;  // -1: a notice
    bool todo, done;
    const char* text;
    uint32_t rank;
  };
  std::vector<std::unique_ptr<Item>> owned;
  const Case kCases[] = {
      {-1, true, true, "z", 0},   // done todo notice
      {-1, true, false, "z", 1},  // open todo notice
      {-1, true, false, "z", 1},  // the same again: same rank
      {-1, false, false, "Z", 2},
      {-1, false, false, "z", 3},
      {-1, false, false, "z ", 4},  // a prefix first
      {-1, false, false, "\xc3\xa9", 5},  // bytes above 0x7f after ASCII
      {599, false, false, "~", 6},
      {600, false, false, "a", 7},
  };
  std::vector<const Item*> items;
  for (int k = static_cast<int>(std::size(kCases)) - 1; k >= 0; k--) {
    const Case& c = kCases[k];
    std::unique_ptr<Item> item;
    if (c.start < 0) {
      item = std::make_unique<Notice>();
    } else {
      auto appt = std::make_unique<Appointment>();
      appt->set_start(c.start);
      item = std::move(appt);
    }
    item->set_todo(c.todo);
    item->set_done(c.done);
    item->set_text(c.text);
    items.push_back(item.get());
    owned.push_back(std::move(item));
  }
  items.insert(items.begin() + 3, nullptr);  // an item that does not occur
  std::vector<uint32_t> rank;
  display_ranks(items, rank);
  ASSERT_EQ(rank.size(), items.size());
  EXPECT_EQ(rank[3], kNoRank);
  size_t at = 0;
  for (int k = static_cast<int>(std::size(kCases)) - 1; k >= 0; k--, at++) {
    if (at == 3) at++;
    EXPECT_EQ(rank[at], kCases[k].rank) << kCases[k].text;
  }
}

// A random item whose text may share a long beginning with others, run
// past the packed bytes or end in NUL bytes, with a start inside or outside
// the packed range; many come out equal.
std::unique_ptr<Item> RandomItem(std::mt19937& random) {
  const int kStarts[] = {-1, 0, 1, 599, 600, 65532, 65533, 70000, -7};
  const char kBytes[] = {'a', 'b', '\0', ' '};
  const int start = kStarts[random() % std::size(kStarts)];
  std::unique_ptr<Item> item;
  if (start == -1) {
    item = std::make_unique<Notice>();
  } else {
    auto appt = std::make_unique<Appointment>();
    appt->set_start(start);
    item = std::move(appt);
  }
  item->set_todo(random() % 3 == 0);
  item->set_done(random() % 2 == 0);
  std::string text = random() % 2 ? "Meeting of th" : "";
  for (int k = static_cast<int>(random() % 6); k > 0; k--) text += kBytes[random() % 4];
  item->set_text(text);
  return item;
}

// Ranks order and tie as displays_before does.
void ExpectRanksFollowDisplaysBefore(const std::vector<const Item*>& items,
                                     const std::vector<uint32_t>& rank, int round) {
  ASSERT_EQ(rank.size(), items.size());
  for (size_t a = 0; a < items.size(); a++) {
    if (items[a] == nullptr) {
      EXPECT_EQ(rank[a], kNoRank);
      continue;
    }
    for (size_t b = 0; b < items.size(); b++) {
      if (items[b] == nullptr) continue;
      ASSERT_EQ(rank[a] < rank[b], displays_before(*items[a], *items[b]))
          << "round " << round << " items " << a << " and " << b;
    }
  }
}

// Ranks agree with displays_before on random items.
TEST(DisplayOrderTest, RanksFollowDisplaysBeforeOnRandomItems) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 40; round++) {
    std::vector<std::unique_ptr<Item>> owned;
    std::vector<const Item*> items;
    const int n = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < n; i++) {
      owned.push_back(RandomItem(random));
      items.push_back(owned.back().get());
      if (random() % 5 == 0) items.push_back(nullptr);
    }
    std::vector<uint32_t> rank;
    display_ranks(items, rank);
    ExpectRanksFollowDisplaysBefore(items, rank, round);
  }
}

// With the ranks of some items known from a larger set (an index's whole
// calendar), the others are put among them: the ranks still order and tie
// as displays_before does, whether none, some or all are known.
TEST(DisplayOrderTest, KnownRanksAndTheRestTogether) {
  std::mt19937 random(4711);
  for (int round = 0; round < 60; round++) {
    std::vector<std::unique_ptr<Item>> owned;
    const int n = 1 + static_cast<int>(random() % 150);
    for (int i = 0; i < n; i++) owned.push_back(RandomItem(random));
    std::vector<const Item*> all;
    for (const auto& item : owned) all.push_back(item.get());
    std::vector<uint32_t> whole;
    display_ranks(all, whole);
    // A query's items: some of the set, some not occurring, some changed
    // since (their known rank no longer holds) or from another file.
    const int known_share = round % 3 == 0 ? 0 : round % 3 == 1 ? 100 : 60;
    std::vector<const Item*> items;
    std::vector<uint32_t> known;
    for (int i = 0; i < n; i++) {
      if (random() % 4 == 0) continue;
      items.push_back(all[i]);
      known.push_back(static_cast<int>(random() % 100) < known_share ? whole[i] : kNoRank);
      if (random() % 6 == 0) {
        items.push_back(nullptr);
        known.push_back(kNoRank);
      }
    }
    for (int i = round % 3 == 1 ? 0 : static_cast<int>(random() % 20); i > 0; i--) {
      owned.push_back(RandomItem(random));
      items.push_back(owned.back().get());
      known.push_back(kNoRank);
    }
    std::vector<uint32_t> rank;
    display_ranks_known(items, known.data(), rank);
    ExpectRanksFollowDisplaysBefore(items, rank, round);
  }
}

// Entries shown at other starts than their items' own sort as items with
// those starts would, and every other entry as sort_for_display puts it:
// the order of a literal selection sort on ranks of the whole keys.
TEST(DisplayOrderTest, SortForDisplayAtOtherStarts) {
  struct Entry {
    int32_t date;
    uint32_t item;
    int32_t start;
  };
  std::mt19937 random(99);
  const int kShownStarts[] = {0, 0, 1, 600, 1439};
  for (int round = 0; round < 80; round++) {
    std::vector<std::unique_ptr<Item>> owned;
    std::vector<const Item*> items;
    const int n = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < n; i++) {
      owned.push_back(RandomItem(random));
      items.push_back(owned.back().get());
    }
    std::vector<uint32_t> whole;
    display_ranks(items, whole);
    std::vector<uint32_t> known(whole);
    for (uint32_t& r : known)
      if (random() % 3 == 0) r = kNoRank;
    // Entries, and for each an item that stands for its key.
    std::vector<Entry> list;
    std::vector<uint8_t> shifted;
    std::vector<std::unique_ptr<Item>> proxies;
    std::vector<const Item*> proxy;
    const int entries = 2 + static_cast<int>(random() % 80);
    for (int k = 0; k < entries; k++) {
      const uint32_t i = static_cast<uint32_t>(random() % n);
      const Appointment* appt = items[i]->as_appointment();
      const int32_t date = 40000 + static_cast<int32_t>(random() % 4);
      if (appt != nullptr && random() % 3 == 0) {
        const int32_t start = kShownStarts[random() % std::size(kShownStarts)];
        if (start != appt->start()) {
          list.push_back(Entry{date, i, start});
          shifted.push_back(1);
          auto moved = std::make_unique<Appointment>();
          moved->set_start(start);
          moved->set_todo(appt->todo());
          moved->set_done(appt->done());
          moved->set_text(appt->text());
          proxy.push_back(moved.get());
          proxies.push_back(std::move(moved));
          continue;
        }
      }
      list.push_back(Entry{date, i, appt != nullptr ? appt->start() : -1});
      shifted.push_back(0);
      proxy.push_back(items[i]);
    }
    // The literal sort, on ranks that count the keys before each.
    std::vector<uint64_t> keys(list.size());
    for (size_t e = 0; e < list.size(); e++) {
      uint64_t before = 0;
      for (size_t f = 0; f < list.size(); f++) before += displays_before(*proxy[f], *proxy[e]);
      keys[e] = (static_cast<uint64_t>(static_cast<uint32_t>(list[e].date)) << 32) | before;
    }
    std::vector<uint32_t> order;
    literal_selection_order(keys.data(), static_cast<uint32_t>(keys.size()), order);
    std::vector<Entry> sorted(list);
    sort_for_display_at(items, sorted, shifted, round % 2 ? known.data() : nullptr);
    ASSERT_EQ(sorted.size(), list.size());
    for (size_t k = 0; k < order.size(); k++) {
      const Entry& want = list[order[k]];
      ASSERT_EQ(sorted[k].date, want.date) << "round " << round << " place " << k;
      ASSERT_EQ(sorted[k].item, want.item) << "round " << round << " place " << k;
      ASSERT_EQ(sorted[k].start, want.start) << "round " << round << " place " << k;
    }
  }
}

// The whole order: date first, then the item ranks, ties by the exchanges.
TEST(DisplayOrderTest, SortForDisplay) {
  Notice late, early;
  late.set_text("late");
  early.set_text("early");
  struct Entry {
    int32_t date;
    uint32_t item;
  };
  std::vector<const Item*> items = {&late, nullptr, &early};
  std::vector<Entry> list = {{5, 0}, {4, 0}, {5, 2}, {-3, 0}, {4, 2}};
  sort_for_display(items, list);
  const std::vector<std::pair<int32_t, uint32_t>> want = {{-3, 0}, {4, 2}, {4, 0}, {5, 2}, {5, 0}};
  ASSERT_EQ(list.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(list[i].date, want[i].first) << i;
    EXPECT_EQ(list[i].item, want[i].second) << i;
  }
}

}  // namespace
}  // namespace vost
