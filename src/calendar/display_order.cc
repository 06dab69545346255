// The item part of the display order: start time, done, todo, text.
#include "calendar/display_order.h"

#include <algorithm>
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
};

ItemKey key_of(const Item& item) {
  const Appointment* appt = item.as_appointment();
  return ItemKey{appt != nullptr ? appt->start() : -1, item.done(), item.todo(), &item.text()};
}

bool comes_before(const ItemKey& a, const ItemKey& b) {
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
