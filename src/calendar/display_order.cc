// The item part of the display order: start time, done, todo, text.
#include "calendar/display_order.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "calendar/item.h"

namespace vost {

namespace {

struct ItemKey {
  int start;  // minutes; -1 for a notice
  bool done;
  bool todo;
  const std::string* text;
  // The same order packed into two words, as far as they tell it: the
  // start, done, todo and the first 13 bytes of the text. Equal words
  // leave the decision to the fields above. Sorting mostly on the words
  // spares the look at texts that lie all over memory.
  uint64_t hi;
  uint64_t lo;
};

void pack(ItemKey& key) {
  // Starts from -1 to 65532 keep their order in 1..65534; others sit at
  // the ends with nothing else packed, so that they never compare on
  // fields they do not share.
  const long start = static_cast<long>(key.start) + 2;
  if (start < 1 || start > 65534) {
    key.hi = start < 1 ? 0 : uint64_t{65535} << 48;
    key.lo = 0;
    return;
  }
  key.hi = static_cast<uint64_t>(start) << 48 | uint64_t{key.done ? 0u : 1u} << 47 |
           uint64_t{key.todo ? 0u : 1u} << 46;
  const std::string& text = *key.text;
  const size_t n = text.size();
  for (size_t i = 0; i < 5; i++)
    key.hi |= uint64_t{i < n ? static_cast<unsigned char>(text[i]) : 0u} << (32 - 8 * i);
  key.lo = 0;
  for (size_t i = 5; i < 13; i++)
    key.lo |= uint64_t{i < n ? static_cast<unsigned char>(text[i]) : 0u} << (96 - 8 * i);
}

ItemKey key_of(const Item& item) {
  const Appointment* appt = item.as_appointment();
  ItemKey key{appt != nullptr ? appt->start() : -1, item.done(), item.todo(), &item.text(), 0, 0};
  pack(key);
  return key;
}

bool comes_before(const ItemKey& a, const ItemKey& b) {
  if (a.hi != b.hi) return a.hi < b.hi;
  if (a.lo != b.lo) return a.lo < b.lo;
  if (a.start != b.start) return a.start < b.start;
  if (a.done != b.done) return a.done;
  if (a.todo != b.todo) return a.todo;
  return a.text->compare(*b.text) < 0;
}

}  // namespace

bool displays_before(const Item& a, const Item& b) { return comes_before(key_of(a), key_of(b)); }

void display_ranks(const std::vector<const Item*>& items, std::vector<uint32_t>& rank) {
  rank.assign(items.size(), kNoRank);
  std::vector<std::pair<ItemKey, uint32_t>> present;
  for (size_t i = 0; i < items.size(); i++)
    if (items[i] != nullptr) present.emplace_back(key_of(*items[i]), static_cast<uint32_t>(i));
  std::sort(present.begin(), present.end(),
            [](const std::pair<ItemKey, uint32_t>& a, const std::pair<ItemKey, uint32_t>& b) {
              return comes_before(a.first, b.first);
            });
  uint32_t r = 0;
  for (size_t i = 0; i < present.size(); i++) {
    if (i > 0 && comes_before(present[i - 1].first, present[i].first)) r++;
    rank[present[i].second] = r;
  }
}

void display_ranks_at(const std::vector<const Item*>& items,
                      const std::vector<std::pair<int32_t, uint32_t>>& shown,
                      std::vector<uint32_t>& rank) {
  std::vector<std::pair<ItemKey, uint32_t>> keys;
  keys.reserve(shown.size());
  for (size_t i = 0; i < shown.size(); i++) {
    ItemKey key = key_of(*items[shown[i].second]);
    key.start = shown[i].first;
    pack(key);
    keys.emplace_back(key, static_cast<uint32_t>(i));
  }
  std::sort(keys.begin(), keys.end(),
            [](const std::pair<ItemKey, uint32_t>& a, const std::pair<ItemKey, uint32_t>& b) {
              return comes_before(a.first, b.first);
            });
  rank.assign(shown.size(), 0);
  uint32_t r = 0;
  for (size_t i = 0; i < keys.size(); i++) {
    if (i > 0 && comes_before(keys[i - 1].first, keys[i].first)) r++;
    rank[keys[i].second] = r;
  }
}

}  // namespace vost
