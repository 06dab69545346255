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

int display_start(const Item& item) {
  const Appointment* appt = item.as_appointment();
  return appt != nullptr ? appt->start() : -1;
}

namespace {

// Ranks of entries 0..n) in display order, where key(e) gives the key of
// entry e and known[e] a rank known already (kNoRank: none; known ranks
// order and tie as the keys do). The entries of unknown rank are ordered
// on their keys, and each run of equal ones is put among the known entries
// by a galloping search from where the run before it went, which looks at
// the keys of few known entries. Dense ranks from 0.
template <class KeyOf>
void merge_ranks(uint32_t n, const uint32_t* known, KeyOf key, std::vector<uint32_t>& rank) {
  std::vector<uint32_t> with, without;
  for (uint32_t e = 0; e < n; e++) (known[e] != kNoRank ? with : without).push_back(e);
  rank.assign(n, 0);
  std::vector<ItemKey> keys;
  keys.reserve(without.size());
  for (uint32_t e : without) keys.push_back(key(e));
  if (with.empty()) {
    rank_keys(keys, without, rank);
    return;
  }
  // The entries of unknown rank in order, by their ranks among themselves.
  std::vector<uint32_t> own(without.size()), among(without.size()), order(without.size());
  for (uint32_t k = 0; k < own.size(); k++) own[k] = order[k] = k;
  rank_keys(keys, own, among);
  display_order_detail::radix_by_value(among.data(), order);
  display_order_detail::radix_by_value(known, with);
  uint32_t r = 0;
  bool first = true;
  auto give = [&](uint32_t e, bool same) {
    if (!first && !same) r++;
    first = false;
    rank[e] = r;
  };
  // with[j] ties the run given last (an entry of unknown rank).
  bool ties_last = false;
  size_t j = 0;
  auto give_known_up_to = [&](size_t end) {
    for (size_t k = j; k < end; k++)
      give(with[k], k == j ? ties_last : known[with[k]] == known[with[k - 1]]);
  };
  for (size_t g = 0; g < order.size();) {
    size_t h = g + 1;
    while (h < order.size() && among[order[h]] == among[order[g]]) h++;
    const ItemKey& run = keys[order[g]];
    auto before = [&](size_t m) { return comes_before(key(with[m]), run); };
    // The first known entry from j on that the run does not come after.
    size_t lo = j, hi = j, step = 1;
    while (hi < with.size() && before(hi)) {
      lo = hi + 1;
      hi = lo + step;
      step *= 2;
    }
    hi = std::min(hi, with.size());
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (before(mid)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    give_known_up_to(lo);
    for (size_t k = g; k < h; k++) give(without[order[k]], k != g);
    j = lo;
    ties_last = j < with.size() && !comes_before(run, key(with[j]));
    g = h;
  }
  give_known_up_to(with.size());
}

}  // namespace

void display_ranks_known(const std::vector<const Item*>& items, const uint32_t* known,
                         std::vector<uint32_t>& rank) {
  bool all_known = known != nullptr;
  bool any_known = false;
  for (size_t i = 0; i < items.size() && (all_known || !any_known); i++) {
    if (items[i] == nullptr) continue;
    if (known != nullptr && known[i] != kNoRank) {
      any_known = true;
    } else {
      all_known = false;
    }
  }
  if (!any_known) {
    display_ranks(items, rank);
    return;
  }
  rank.assign(items.size(), kNoRank);
  if (all_known) {
    for (size_t i = 0; i < items.size(); i++)
      if (items[i] != nullptr) rank[i] = known[i];
    return;
  }
  std::vector<uint32_t> ids, known_of;
  for (size_t i = 0; i < items.size(); i++) {
    if (items[i] == nullptr) continue;
    ids.push_back(static_cast<uint32_t>(i));
    known_of.push_back(known[i]);
  }
  std::vector<uint32_t> merged;
  merge_ranks(static_cast<uint32_t>(ids.size()), known_of.data(),
              [&](uint32_t e) { return key_of(*items[ids[e]]); }, merged);
  for (size_t e = 0; e < ids.size(); e++) rank[ids[e]] = merged[e];
}

void display_ranks_shown(const std::vector<const Item*>& items, std::vector<uint32_t>& rank,
                         const std::vector<std::pair<int32_t, uint32_t>>& shown,
                         std::vector<uint32_t>& shown_rank) {
  // The items that occur, with their ranks known, then the entries shown
  // at other starts.
  std::vector<uint32_t> ids, known;
  for (size_t i = 0; i < items.size(); i++) {
    if (items[i] == nullptr) continue;
    ids.push_back(static_cast<uint32_t>(i));
    known.push_back(rank[i]);
  }
  const uint32_t m = static_cast<uint32_t>(ids.size());
  known.resize(m + shown.size(), kNoRank);
  auto key = [&](uint32_t e) {
    if (e < m) return key_of(*items[ids[e]]);
    const auto& [start, item] = shown[e - m];
    ItemKey k = key_of(*items[item]);
    k.start = start;
    pack(k);
    return k;
  };
  std::vector<uint32_t> merged;
  merge_ranks(static_cast<uint32_t>(known.size()), known.data(), key, merged);
  for (uint32_t e = 0; e < m; e++) rank[ids[e]] = merged[e];
  shown_rank.assign(merged.begin() + m, merged.end());
}

}  // namespace vost
