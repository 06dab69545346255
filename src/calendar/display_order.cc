// The item part of the display order: start time, done, todo, text.
#include "calendar/display_order.h"

#include <algorithm>
#include <cstddef>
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

namespace {

// The packed words of a key and where it stands: what the sort moves.
// `tail` finishes what the words tell: for a key that they hold whole (a
// start they pack and a text of at most 13 bytes) it is the text's length,
// since of two such keys with the same words the shorter text is a prefix
// of the longer; any other key has kOpen and is told apart from its like
// by the whole key. A whole key comes before an open one with the same
// words, whose text it is a prefix of.
struct Packed {
  uint64_t hi;
  uint64_t lo;
  uint32_t tail;
  uint32_t at;  // index into the keys
};
constexpr uint32_t kOpen = UINT32_MAX;

uint32_t tail_of(const ItemKey& key) {
  const long start = static_cast<long>(key.start) + 2;
  if (start < 1 || start > 65534 || key.text->size() > 13) return kOpen;
  return static_cast<uint32_t>(key.text->size());
}

bool same_words(const Packed& a, const Packed& b) {
  return a.hi == b.hi && a.lo == b.lo && a.tail == b.tail;
}

// Sorts by the high word alone, a byte at a time from the lowest
// (skipping the bytes that all share), which spares the comparison sort
// its mispredicted branches.
void by_high_word(std::vector<Packed>& packed) {
  const size_t n = packed.size();
  if (n < 2) return;
  uint64_t all_or = 0, all_and = ~uint64_t{0};
  for (const Packed& p : packed) {
    all_or |= p.hi;
    all_and &= p.hi;
  }
  const uint64_t varying = all_or ^ all_and;
  if (n <= 64) {
    std::sort(packed.begin(), packed.end(),
              [](const Packed& a, const Packed& b) { return a.hi < b.hi; });
    return;
  }
  std::vector<Packed> other(n);
  size_t count[257];
  for (int shift = 0; shift < 64; shift += 8) {
    if (((varying >> shift) & 0xff) == 0) continue;
    std::fill(count, count + 257, 0);
    for (const Packed& p : packed) count[((p.hi >> shift) & 0xff) + 1]++;
    for (int b = 1; b <= 256; b++) count[b] += count[b - 1];
    for (const Packed& p : packed) other[count[(p.hi >> shift) & 0xff]++] = p;
    packed.swap(other);
  }
}

// Ranks of keys[0..n): the keys are sorted on their packed words alone,
// which lie together in memory, and only runs of equal words are sorted
// again on the whole key; ranks then go up wherever a key comes before
// the next. owner[k] is where the rank of keys[k] goes in `rank`.
void rank_keys(const std::vector<ItemKey>& keys, const std::vector<uint32_t>& owner,
               std::vector<uint32_t>& rank) {
  const size_t n = keys.size();
  std::vector<Packed> packed(n);
  for (size_t k = 0; k < n; k++)
    packed[k] = Packed{keys[k].hi, keys[k].lo, tail_of(keys[k]), static_cast<uint32_t>(k)};
  by_high_word(packed);
  // Runs of equal high words, by the rest of the words.
  for (size_t g = 0; g < n;) {
    size_t h = g + 1;
    while (h < n && packed[h].hi == packed[g].hi) h++;
    if (h - g > 1)
      std::sort(packed.begin() + static_cast<std::ptrdiff_t>(g),
                packed.begin() + static_cast<std::ptrdiff_t>(h),
                [](const Packed& a, const Packed& b) {
                  return a.lo != b.lo ? a.lo < b.lo : a.tail < b.tail;
                });
    g = h;
  }
  // Runs of equal words that leave the keys open, by the whole keys.
  for (size_t g = 0; g < n;) {
    size_t h = g + 1;
    while (h < n && same_words(packed[h], packed[g])) h++;
    if (h - g > 1 && packed[g].tail == kOpen)
      std::sort(packed.begin() + static_cast<std::ptrdiff_t>(g),
                packed.begin() + static_cast<std::ptrdiff_t>(h),
                [&keys](const Packed& a, const Packed& b) {
                  return comes_before(keys[a.at], keys[b.at]);
                });
    g = h;
  }
  uint32_t r = 0;
  for (size_t i = 0; i < n; i++) {
    if (i > 0 && (!same_words(packed[i - 1], packed[i]) ||
                  (packed[i].tail == kOpen &&
                   comes_before(keys[packed[i - 1].at], keys[packed[i].at]))))
      r++;
    rank[owner[packed[i].at]] = r;
  }
}

}  // namespace

void display_ranks(const std::vector<const Item*>& items, std::vector<uint32_t>& rank) {
  rank.assign(items.size(), kNoRank);
  std::vector<ItemKey> keys;
  std::vector<uint32_t> owner;
  keys.reserve(items.size());
  owner.reserve(items.size());
  // The items lie all over memory: each is asked for a few places ahead,
  // with the part past the common fields where an appointment keeps its
  // start.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < items.size(); i++) {
    if (i + kAhead < items.size() && items[i + kAhead] != nullptr) {
      __builtin_prefetch(items[i + kAhead]);
      __builtin_prefetch(reinterpret_cast<const char*>(items[i + kAhead]) + sizeof(Item));
    }
    if (items[i] == nullptr) continue;
    keys.push_back(key_of(*items[i]));
    owner.push_back(static_cast<uint32_t>(i));
  }
  rank_keys(keys, owner, rank);
}

void display_ranks_at(const std::vector<const Item*>& items,
                      const std::vector<std::pair<int32_t, uint32_t>>& shown,
                      std::vector<uint32_t>& rank) {
  std::vector<ItemKey> keys;
  keys.reserve(shown.size());
  std::vector<uint32_t> owner(shown.size());
  for (size_t i = 0; i < shown.size(); i++) {
    ItemKey key = key_of(*items[shown[i].second]);
    key.start = shown[i].first;
    pack(key);
    keys.push_back(key);
    owner[i] = static_cast<uint32_t>(i);
  }
  rank.assign(shown.size(), 0);
  rank_keys(keys, owner, rank);
}

}  // namespace vost
