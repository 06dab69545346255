// An ItemIndex orders the items of one calendar by the bounds of their
// occurrences (first possible and last possible date; a single date is both),
// so that a question about a few days visits only the items that can occur
// on them: those whose bounds meet the days, the repeating items that reach
// over them, the open todo items (which show on today whatever their dates),
// todos over the days they show from the day they were ticked done, and the
// items changed or added since the index was last built.
//
// The index never decides whether an item occurs: it only leaves out items
// that cannot, and always hands back positions in item-list order, so that
// the occurrences found through it are exactly those a walk over every item
// finds, in the same order.
#ifndef VOST_CALENDAR_ITEM_INDEX_H_
#define VOST_CALENDAR_ITEM_INDEX_H_

#include <cstdint>
#include <vector>

namespace vost {

class Calendar;
class Item;

class ItemIndex {
 public:
  ItemIndex() = default;
  ItemIndex(const ItemIndex&) = delete;
  ItemIndex& operator=(const ItemIndex&) = delete;

  // The calendar's item list changed other than at its end (an item went,
  // the list was cleared or read anew): positions no longer hold.
  void invalidate() { valid_ = false; }
  // `item` is about to change or has just changed in a way that may move
  // its dates, its todo state or its early warning. Its bounds are then
  // read afresh at every query until the next build.
  void touch(const Item* item) {
    if (valid_) touched_.push_back(item);
  }

  // Replaces `positions` by the positions, ascending, of the items of
  // `calendar` that may have an occurrence from `from` to `to` (day
  // numbers; the todo rule may move an open todo to any day), or to `to`
  // plus the item's early warning when `early_warning` is set. Every item
  // with such an occurrence is among them.
  //
  // False when the index cannot serve this query: it was never built, or
  // it was invalidated since it last served one, and building it for one
  // query would cost more than the plain walk it saves (a one-time
  // listing, a script that deletes an item in every window of a loop). The
  // caller then visits every item. The next call builds it.
  //
  // With `found`, found[k] tells what the index learnt of the item at
  // positions[k]: the first occurrence of its dates (the todo rule left
  // aside) on or after found[k].first is found[k].next (INT32_MAX for
  // none); found[k].first is INT32_MIN when nothing was learnt.
  struct Found {
    int32_t first;
    int32_t next;
  };
  bool candidates(const Calendar& calendar, int64_t from, int64_t to, bool early_warning,
                  std::vector<uint32_t>& positions, std::vector<Found>* found = nullptr);

  // What a query asks of the item at `pos` besides its dates, while the
  // index knows it: from the second query served after a build until the
  // next build, for the items neither changed nor added since the build.
  // `rank` is its display rank (calendar/display_order.h) among the
  // calendar's items, `start` the start it is ordered by.
  struct Shown {
    uint32_t rank;
    int32_t start;   // minutes; -1 for a notice
    int32_t length;  // an appointment's, in minutes
    int32_t remind;
    int32_t span;    // Item::span_days
    bool appointment;
    bool todo;
    // Item::client. Whoever destroys a client of an item in the calendar
    // touches the item first (or the list changes).
    void* client;
  };
  // Null when the index does not know. The record holds until the next
  // call of candidates.
  const Shown* shown_at(uint32_t pos) const {
    return pos < shown_.size() && !loose_[pos] ? &shown_[pos] : nullptr;
  }

  // How often the index was built; for tests.
  uint64_t builds() const { return builds_; }

 private:
  struct Bounded {
    int32_t first;  // the first occurrence
    int32_t last;   // no occurrence after it
    uint32_t pos;
    // An occurrence covers `back` days after its own; -1 for the entry of
    // the day a todo was ticked done, whose `first` is no occurrence of the
    // dates.
    int32_t back;
  };
  // A repeating item over a long stretch, with a memo of its next
  // occurrence: none of its occurrences lies from `from` up to `next`
  // (exclusive), and `next` is one unless it is INT32_MAX. An occurrence
  // covers `back` days after its own (an item of several days), so one
  // that begins up to `back` days before a window shows in it.
  struct Spanning {
    int32_t first;
    int32_t last;
    uint32_t pos;
    int32_t from;
    int32_t next;
    int32_t back;
  };

  void rebuild(const Calendar& calendar);
  void rank_items(const Calendar& calendar);
  // Marks the touched items loose; false when so many are loose that the
  // index had better be rebuilt.
  bool resolve_touched(const Calendar& calendar);
  void mark(uint32_t pos) { bits_[pos >> 6] |= uint64_t{1} << (pos & 63); }

  bool valid_ = false;
  bool refused_ = false;  // the last invalid query was answered false
  uint64_t builds_ = 0;
  uint32_t built_count_ = 0;   // items at build; later positions are new
  int32_t max_remind_ = 0;     // the largest early warning at build, >= 0
  int32_t short_span_ = 0;     // last - first of every entry of short_
  std::vector<Bounded> short_;      // by first
  std::vector<Spanning> spanning_;  // by first
  std::vector<uint32_t> todo_;      // open todo items
  std::vector<const Item*> touched_;
  std::vector<uint8_t> loose_;      // per position < built_count_
  std::vector<uint32_t> loose_list_;
  std::vector<uint64_t> bits_;
  std::vector<Found> found_;  // per position < built_count_, for `found`
  uint32_t served_ = 0;       // queries served since the build
  std::vector<Shown> shown_;  // per position < built_count_, once known
};

}  // namespace vost

#endif  // VOST_CALENDAR_ITEM_INDEX_H_
