// The exchange order of a selection sort, computed without its quadratic
// cost. Occurrence lists are shown in the order that a selection sort gives
// them: for each position i in turn, the first entry from i on whose key is
// least is exchanged with entry i. Entries with equal keys do not keep their
// relative order under that sort, and lists, printouts and scripts have
// always seen exactly its order, so the fast sort reproduces it entry for
// entry. No Tcl in here: the engine's tests use it too.
#ifndef VOST_SCRIPT_DISPLAY_ORDER_H_
#define VOST_SCRIPT_DISPLAY_ORDER_H_

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vost {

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
  // few against the entries: a query's keys are a date and a small rank.
  const uint64_t limit = 4 * static_cast<uint64_t>(n) + 65536;
  const uint64_t lo_span = lo_max - lo_min + 1, hi_span = hi_max - hi_min + 1;
  if (lo_span <= limit && hi_span <= limit) {
    std::vector<uint32_t> mid, count;
    counting_pass(keys, in, mid, lo_min, lo_span, low, count);
    counting_pass(keys, mid, out, hi_min, hi_span, high, count);
    return;
  }
  std::sort(in.begin(), in.end(), [keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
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
// positions of its entries are known, and those are tracked.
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
  std::vector<uint32_t>& at = order;  // at[p]: the entry standing at position p
  std::vector<uint32_t> pos(n);       // pos[e]: where entry e stands
  for (uint32_t i = 0; i < n; i++) pos[i] = i;
  auto exchange = [&at, &pos](uint32_t q, uint32_t p) {
    if (p == q) return;
    const uint32_t a = at[q], b = at[p];
    at[q] = b;
    pos[b] = q;
    at[p] = a;
    pos[a] = p;
  };
  std::vector<uint32_t> places;
  uint32_t i = 0;
  for (uint32_t g = 0; g < n;) {
    uint32_t h = g + 1;
    while (h < n && keys[groups[h]] == keys[groups[g]]) h++;
    if (h - g == 1) {
      exchange(i, pos[groups[g]]);
    } else {
      places.clear();
      for (uint32_t k = g; k < h; k++) places.push_back(pos[groups[k]]);
      std::sort(places.begin(), places.end());
      for (uint32_t j = 0; j < h - g; j++) exchange(i + j, places[j]);
    }
    i += h - g;
    g = h;
  }
}

}  // namespace vost

#endif  // VOST_SCRIPT_DISPLAY_ORDER_H_
