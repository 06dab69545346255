#include "calendar/item_index.h"

#include <algorithm>

#include "calendar/calendar.h"
#include "calendar/display_order.h"
#include "calendar/item.h"
#include "time/date.h"

namespace vost {

namespace {

// Items whose bounds lie at most this many days apart are found by a
// binary search on their first date; the others are looked at one by one.
constexpr int32_t kShortSpan = 62;

// Windows shorter than this many days consult the memo of each spanning
// item's next occurrence.
constexpr int64_t kMemoWindow = 14;

bool pending(const Item& item) { return item.todo() && !item.done(); }

}  // namespace

void ItemIndex::rebuild(const Calendar& calendar) {
  const uint32_t n = static_cast<uint32_t>(calendar.item_count());
  short_.clear();
  spanning_.clear();
  todo_.clear();
  touched_.clear();
  loose_list_.clear();
  loose_.assign(n, 0);
  bits_.assign((n + 63) / 64, 0);
  found_.assign(n, Found{INT32_MIN, INT32_MAX});
  shown_.clear();
  served_ = 0;
  max_remind_ = 0;
  short_span_ = 0;
  for (uint32_t pos = 0; pos < n; pos++) {
    const Item& item = *calendar.item_at(static_cast<int>(pos));
    max_remind_ = std::max(max_remind_, item.remind());
    if (pending(item)) {
      todo_.push_back(pos);
      continue;
    }
    // A todo ticked done may show on the day it was ticked while that day
    // is today (calendar/occurrence.h): an entry of that one day as well.
    // It shows there over its days, as on any date.
    Date completed;
    if (item.todo() && item.done() && item.completed_on(completed)) {
      const int32_t lo = completed.DayNumber();
      const int32_t hi = lo + item.span_days() - 1;
      if (hi - lo > kShortSpan) {
        todo_.push_back(pos);
        continue;
      }
      short_.push_back(Bounded{lo, hi, pos, -1});
      short_span_ = std::max(short_span_, hi - lo);
    }
    Date start, finish;
    if (!item.dates().GetRange(start, finish)) continue;  // occurs never
    Date first;
    if (!item.dates().FirstOccurrence(first)) continue;
    const int32_t lo = std::max(first.DayNumber(), start.DayNumber());
    // An occurrence of several days shows up to its last day.
    const int32_t hi = finish.DayNumber() + item.span_days() - 1;
    if (hi < lo) continue;
    if (hi - lo <= kShortSpan) {
      short_.push_back(Bounded{lo, hi, pos, item.span_days() - 1});
      short_span_ = std::max(short_span_, hi - lo);
    } else {
      spanning_.push_back(Spanning{lo, hi, pos, INT32_MIN, lo, item.span_days() - 1});
    }
  }
  auto by_first = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(short_.begin(), short_.end(), by_first);
  std::stable_sort(spanning_.begin(), spanning_.end(), by_first);
  built_count_ = n;
  valid_ = true;
  refused_ = false;
  builds_++;
}

// A query alone after a build orders only the items it meets; from the
// second on, every item's rank is worth knowing once.
void ItemIndex::rank_items(const Calendar& calendar) {
  std::vector<const Item*> items(built_count_);
  for (uint32_t pos = 0; pos < built_count_; pos++)
    items[pos] = calendar.item_at(static_cast<int>(pos));
  std::vector<uint32_t> rank;
  display_ranks(items, rank);
  shown_.resize(built_count_);
  for (uint32_t pos = 0; pos < built_count_; pos++) {
    const Item& item = *items[pos];
    const Appointment* appt = item.as_appointment();
    shown_[pos] = Shown{rank[pos],         appt != nullptr ? appt->start() : -1,
                        appt != nullptr ? appt->length() : 0,
                        item.remind(),     item.span_days(),
                        appt != nullptr,   item.todo(),
                        item.client()};
  }
}

bool ItemIndex::resolve_touched(const Calendar& calendar) {
  if (touched_.empty()) return true;
  const size_t limit = 64 + built_count_ / 16;
  if (touched_.size() + loose_list_.size() > limit) return false;
  std::sort(touched_.begin(), touched_.end());
  touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
  const uint32_t n = std::min(built_count_, static_cast<uint32_t>(calendar.item_count()));
  for (uint32_t pos = 0; pos < n; pos++) {
    if (loose_[pos]) continue;
    const Item* item = calendar.item_at(static_cast<int>(pos));
    if (std::binary_search(touched_.begin(), touched_.end(), item)) {
      loose_[pos] = 1;
      loose_list_.push_back(pos);
    }
  }
  touched_.clear();
  return true;
}

bool ItemIndex::candidates(const Calendar& calendar, int64_t from, int64_t to,
                           bool early_warning, std::vector<uint32_t>& positions,
                           std::vector<Found>* found) {
  positions.clear();
  if (found != nullptr) found->clear();
  const uint32_t n = static_cast<uint32_t>(calendar.item_count());
  if (valid_ && (n < built_count_ || !resolve_touched(calendar) ||
                 n - built_count_ > 64 + built_count_ / 16))
    valid_ = false;
  if (!valid_) {
    // Rebuild on every other invalid query only: a body that changes the
    // item list between every two windows gets the plain walk, and so does
    // the first query of all, which a one-time listing may be: a walk
    // over every item costs it less than building the index.
    if (!refused_) {
      refused_ = true;
      return false;
    }
    rebuild(calendar);
  }
  if (served_ < 2 && ++served_ == 2) rank_items(calendar);
  const int64_t lo = from;
  const int64_t hi = to + (early_warning ? max_remind_ : 0);
  if (lo > hi && todo_.empty() && loose_list_.empty() && n == built_count_) return true;
  bool any = false;
  const bool any_loose = !loose_list_.empty();
  // Short items: their first date lies within short_span_ days before lo,
  // or in the window.
  auto it = std::lower_bound(short_.begin(), short_.end(), lo - short_span_,
                             [](const Bounded& e, int64_t v) { return e.first < v; });
  for (; it != short_.end() && it->first <= hi; ++it) {
    if (it->last < lo || (any_loose && loose_[it->pos])) continue;
    mark(it->pos);
    any = true;
    // The first occurrence that can show on lo or later is the item's
    // first one when that lies no earlier than lo, less the days an
    // occurrence goes on for.
    const int64_t q = lo - it->back;
    if (found != nullptr && it->back >= 0 && q > INT32_MIN && q <= it->first)
      found_[it->pos] = Found{static_cast<int32_t>(q), it->first};
  }
  const int32_t last_day = Date::Last().DayNumber();
  // Over a few days most spanning items have no occurrence, and the memo
  // saves looking for one again; over longer windows most have one, and
  // the caller finds it anyway.
  const bool use_memo = hi - lo < kMemoWindow;
  for (Spanning& e : spanning_) {
    if (e.first > hi) break;
    if (e.last < lo || (any_loose && loose_[e.pos])) continue;
    if (lo > last_day) continue;
    if (!use_memo) {
      mark(e.pos);
      any = true;
      continue;
    }
    // The first occurrence that can show on lo or later: on or after lo,
    // less the days an occurrence goes on for; from the memo when it
    // covers that day.
    const int64_t q = lo - e.back;
    if (!(e.from <= q && q <= e.next)) {
      if (q <= e.first) {
        e.from = INT32_MIN;
        e.next = e.first;
      } else {
        Date next;
        const Item& item = *calendar.item_at(static_cast<int>(e.pos));
        e.from = static_cast<int32_t>(q);
        e.next = item.dates().NextOccurrence(Date(static_cast<int32_t>(q - 1)), next)
                     ? next.DayNumber()
                     : INT32_MAX;
      }
    }
    if (e.next > hi) continue;
    mark(e.pos);
    if (found != nullptr) found_[e.pos] = Found{static_cast<int32_t>(q), e.next};
    any = true;
  }
  for (uint32_t pos : todo_) {
    if (loose_[pos]) continue;
    mark(pos);
    any = true;
  }
  for (uint32_t pos : loose_list_) {
    mark(pos);
    any = true;
  }
  if (any) {
    for (size_t w = 0; w < bits_.size(); w++) {
      uint64_t word = bits_[w];
      if (word == 0) continue;
      bits_[w] = 0;
      while (word != 0) {
        const int bit = __builtin_ctzll(word);
        const uint32_t pos = static_cast<uint32_t>(w * 64 + static_cast<size_t>(bit));
        positions.push_back(pos);
        if (found != nullptr) {
          found->push_back(found_[pos]);
          found_[pos].first = INT32_MIN;
        }
        word &= word - 1;
      }
    }
  }
  for (uint32_t pos = built_count_; pos < n; pos++) {
    positions.push_back(pos);
    if (found != nullptr) found->push_back(Found{INT32_MIN, INT32_MAX});
  }
  return true;
}

}  // namespace vost
