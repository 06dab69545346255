// Display order of occurrence lists: by date, then start time (notices
// first), done before open, todo before plain, then text, bytewise; and for
// what those leave tied, the exchange order of a selection sort, computed
// without its quadratic cost. Occurrence lists are shown in the order that a selection sort gives
// them: for each position i in turn, the first entry from i on whose key is
// least is exchanged with entry i. Entries with equal keys do not keep their
// relative order under that sort, and lists, printouts and scripts have
// always seen exactly its order, so the fast sort reproduces it entry for
// entry.
#ifndef VOST_CALENDAR_DISPLAY_ORDER_H_
#define VOST_CALENDAR_DISPLAY_ORDER_H_

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vost {

class Item;

// The quadratic selection sort itself: order[k] is the index in `keys` of
// the entry that ends at position k.
inline void literal_selection_order(const uint64_t* keys, uint32_t n,
                                    std::vector<uint32_t>& order) {
  order.resize(n);
  for (uint32_t i = 0; i < n; i++) order[i] = i;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t m = i;
    for (uint32_t j = i + 1; j < n; j++)
      if (keys[order[j]] < keys[order[m]]) m = j;
    std::swap(order[i], order[m]);
  }
}

namespace display_order_detail {

// Stable counting sort of `in` by the field f(key) - lo, which lies in
// [0, span).
template <class Field>
void counting_pass(const uint64_t* keys, const std::vector<uint32_t>& in,
                   std::vector<uint32_t>& out, uint64_t lo, uint64_t span, Field f,
                   std::vector<uint32_t>& count) {
  count.assign(span + 1, 0);
  for (uint32_t e : in) count[f(keys[e]) - lo + 1]++;
  for (uint64_t b = 1; b <= span; b++) count[b] += count[b - 1];
  out.resize(in.size());
  for (uint32_t e : in) out[count[f(keys[e]) - lo]++] = e;
}

// LSD radix sort of `ids` by value[e] (unsigned), eleven bits a pass,
// skipping the bits that every value shares; stable.
template <class Value>
void radix_by_value(const Value* value, std::vector<uint32_t>& ids) {
  Value all_or = 0, all_and = static_cast<Value>(~Value{0});
  for (uint32_t e : ids) {
    all_or |= value[e];
    all_and &= value[e];
  }
  const Value varying = all_or ^ all_and;
  std::vector<uint32_t> other(ids.size());
  uint32_t count[2049];
  for (int shift = 0; shift < static_cast<int>(8 * sizeof(Value)); shift += 11) {
    if (((varying >> shift) & 0x7ff) == 0) continue;
    std::fill(count, count + 2049, 0);
    for (uint32_t e : ids) count[((value[e] >> shift) & 0x7ff) + 1]++;
    for (int b = 1; b <= 2048; b++) count[b] += count[b - 1];
    for (uint32_t e : ids) other[count[(value[e] >> shift) & 0x7ff]++] = e;
    ids.swap(other);
  }
}

// The entries in ascending key order; equal keys in any order.
inline void by_key(const uint64_t* keys, uint32_t n, std::vector<uint32_t>& out) {
  auto low = [](uint64_t k) { return k & 0xffffffffu; };
  auto high = [](uint64_t k) { return k >> 32; };
  uint64_t lo_min = UINT64_MAX, lo_max = 0, hi_min = UINT64_MAX, hi_max = 0;
  for (uint32_t i = 0; i < n; i++) {
    lo_min = std::min(lo_min, low(keys[i]));
    lo_max = std::max(lo_max, low(keys[i]));
    hi_min = std::min(hi_min, high(keys[i]));
    hi_max = std::max(hi_max, high(keys[i]));
  }
  std::vector<uint32_t> in(n);
  for (uint32_t i = 0; i < n; i++) in[i] = i;
  // Two counting passes, low half then high half, while their buckets stay
  // few against the entries (a query's keys are a date and a small rank);
  // else a radix sort, whose passes cost the same whatever the spread.
  const uint64_t limit = 2 * static_cast<uint64_t>(n) + 256;
  const uint64_t lo_span = lo_max - lo_min + 1, hi_span = hi_max - hi_min + 1;
  if (lo_span <= limit && hi_span <= limit) {
    std::vector<uint32_t> mid, count;
    counting_pass(keys, in, mid, lo_min, lo_span, low, count);
    counting_pass(keys, mid, out, hi_min, hi_span, high, count);
    return;
  }
  radix_by_value(keys, in);
  out.swap(in);
}

}  // namespace display_order_detail

// What literal_selection_order gives, in O(n) for keys of a small spread
// (O(n log n) otherwise, and for many equal keys).
//
// Why it is the same: once the entries of smaller keys fill positions
// [0, i), let the entries of the least remaining key v stand at positions
// p1 < p2 < ... < pc. The sort's steps i, i+1, ..., i+c-1 then exchange
// position i+j with p(j+1): the only entries it moves are the v entries,
// into [i, i+c) in the order of their positions, and the entries they
// displace, which are never v entries and only ever move to one of the p
// positions. So each key's group is placed by c exchanges once the current
// positions of its entries are known.
//
// Those are found without following every exchange: an entry moves only
// when it stands where the sort fills next, so an entry not yet placed
// stands where it began unless the filling has passed that position; then
// it was moved at that step to where the entry placed there had stood,
// moved[p], and from there on likewise. Each step's moved[] is written
// once, in order, and each entry's path through it is read once, when it
// is placed (no two entries share a step of their paths).
inline void selection_order(const uint64_t* keys, uint32_t n, std::vector<uint32_t>& order) {
  order.resize(n);
  for (uint32_t i = 0; i < n; i++) order[i] = i;
  bool sorted = true;
  for (uint32_t i = 1; i < n && sorted; i++) sorted = keys[i - 1] <= keys[i];
  if (sorted) return;  // every exchange is with itself
  if (n <= 16) {
    literal_selection_order(keys, n, order);
    return;
  }
  std::vector<uint32_t> groups;
  display_order_detail::by_key(keys, n, groups);
  // Over long lists the entries' keys and paths lie beyond the caches:
  // each is asked for a few groups ahead of its turn.
  const bool ask_ahead = n > 32768;
  constexpr uint32_t kFar = 16;
  // Without equal keys the sort leaves every entry in key order, and no
  // exchange needs following.
  bool ties = false;
  for (uint32_t k = 1; k < n && !ties; k++) {
    if (ask_ahead && k + kFar < n) __builtin_prefetch(&keys[groups[k + kFar]]);
    ties = keys[groups[k - 1]] == keys[groups[k]];
  }
  if (!ties) {
    order.swap(groups);
    return;
  }
  // moved[p]: where the entry standing at p went when the sort filled p.
  std::vector<uint32_t> moved(n);
  auto place = [&moved](uint32_t e, uint32_t i) {
    uint32_t p = e;
    while (p < i) p = moved[p];
    return p;
  };
  std::vector<std::pair<uint32_t, uint32_t>> members;  // place, entry
  uint32_t i = 0;
  for (uint32_t g = 0; g < n;) {
    if (ask_ahead && g + kFar < n) {
      const uint32_t e = groups[g + kFar];
      if (e < i) __builtin_prefetch(&moved[e]);
      __builtin_prefetch(&keys[e]);
    }
    uint32_t h = g + 1;
    const uint64_t key = keys[groups[g]];
    while (h < n && keys[groups[h]] == key) h++;
    if (h - g == 1) {
      const uint32_t e = groups[g];
      moved[i] = place(e, i);
      order[i] = e;
    } else {
      members.clear();
      for (uint32_t k = g; k < h; k++) members.emplace_back(place(groups[k], i), groups[k]);
      std::sort(members.begin(), members.end());
      for (uint32_t j = 0; j < h - g; j++) {
        order[i + j] = members[j].second;
        moved[i + j] = members[j].first;
      }
    }
    i += h - g;
    g = h;
  }
}

// Whether item a comes before item b on the same date: start time (a
// notice, at -1, first), done before open, todo before plain, then the texts
// as unsigned bytes, a prefix first.
bool displays_before(const Item& a, const Item& b);

// For each non-null items[i], its rank in display order after the date:
// items that no rule tells apart share a rank, and ranks count from 0
// without gaps. Null entries (items that do not occur) get kNoRank.
constexpr uint32_t kNoRank = UINT32_MAX;
void display_ranks(const std::vector<const Item*>& items, std::vector<uint32_t>& rank);

// As display_ranks, when the ranks of some items are known already (an
// index keeps its calendar's): known[i] is kNoRank or the rank of items[i]
// among some set of items, the same set for all, as display_ranks gave it
// for that set. Only the other items are ordered afresh, and put among the
// known ones by a search that looks at few of those. The ranks given order
// and tie as display_ranks's do, but may leave gaps. `known` may be null.
void display_ranks_known(const std::vector<const Item*>& items, const uint32_t* known,
                         std::vector<uint32_t>& rank);

// Ranks for entries shown at other starts than their items' own (the
// later days of an appointment of several days, from midnight; on the
// user's clock, an appointment of another zone): on entry `rank` holds the
// items' ranks as display_ranks_known gives them; on return it holds ranks
// comparable with shown_rank[k], the rank of an entry of item
// shown[k].second at start shown[k].first (minutes, -1 for a notice), that
// start standing in for the item's own.
void display_ranks_shown(const std::vector<const Item*>& items, std::vector<uint32_t>& rank,
                         const std::vector<std::pair<int32_t, uint32_t>>& shown,
                         std::vector<uint32_t>& shown_rank);

// The start by which an item is ordered: an appointment's, -1 for a notice.
int display_start(const Item& item);

namespace display_order_detail {

// Puts `list` in the order of keys[i] = date and rank of list[i], by the
// selection sort's exchanges.
template <class Entry>
void order_by_keys(std::vector<Entry>& list, std::vector<uint64_t>& keys) {
  const size_t n = list.size();
  std::vector<uint32_t> order;
  selection_order(keys.data(), static_cast<uint32_t>(n), order);
  std::vector<Entry> sorted(n);
  for (size_t i = 0; i < n; i++) sorted[i] = list[order[i]];
  list.swap(sorted);
}

inline uint64_t date_and_rank(int32_t date, uint32_t rank) {
  const uint32_t day = static_cast<uint32_t>(date) ^ 0x80000000u;  // order-preserving
  return (static_cast<uint64_t>(day) << 32) | rank;
}

}  // namespace display_order_detail

// Puts a list of occurrences in display order. Entry has an int32_t `date`
// and a uint32_t `item`, an index into `items`; the items an entry names
// must be non-null, the others may be null. `known`, when given, holds
// ranks known already, as display_ranks_known takes them.
template <class Entry>
void sort_for_display(const std::vector<const Item*>& items, std::vector<Entry>& list,
                      const uint32_t* known = nullptr) {
  const size_t n = list.size();
  if (n < 2) return;
  std::vector<uint32_t> rank;
  display_ranks_known(items, known, rank);
  std::vector<uint64_t> keys(n);
  for (size_t i = 0; i < n; i++)
    keys[i] = display_order_detail::date_and_rank(list[i].date, rank[list[i].item]);
  display_order_detail::order_by_keys(list, keys);
}

// sort_for_display for entries that also carry an int32_t `start`: the
// start at which the entry shows. Where shifted[i] is set, list[i] shows
// at another start than its item's own, which then orders it in its
// item's place; the other entries end where sort_for_display puts them.
template <class Entry>
void sort_for_display_at(const std::vector<const Item*>& items, std::vector<Entry>& list,
                         const std::vector<uint8_t>& shifted, const uint32_t* known = nullptr) {
  const size_t n = list.size();
  if (n < 2) return;
  std::vector<uint32_t> rank;
  display_ranks_known(items, known, rank);
  std::vector<std::pair<int32_t, uint32_t>> shown;
  for (size_t i = 0; i < n; i++)
    if (shifted[i]) shown.emplace_back(list[i].start, list[i].item);
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  std::vector<uint32_t> shown_rank;
  display_ranks_shown(items, rank, shown, shown_rank);
  std::vector<uint64_t> keys(n);
  for (size_t i = 0; i < n; i++) {
    uint32_t r = rank[list[i].item];
    if (shifted[i])
      r = shown_rank[std::lower_bound(shown.begin(), shown.end(),
                                      std::make_pair(list[i].start, list[i].item)) -
                     shown.begin()];
    keys[i] = display_order_detail::date_and_rank(list[i].date, r);
  }
  display_order_detail::order_by_keys(list, keys);
}

}  // namespace vost

#endif  // VOST_CALENDAR_DISPLAY_ORDER_H_
