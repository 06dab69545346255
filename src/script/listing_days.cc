// Listings delivered day by day: the calendar methods query_days,
// listing_days and listing_text run their body once per date with that
// date's entries in display order, and collect the range in windows of a
// few days, so that a listing of years needs no more memory than its
// busiest days.
#include <tcl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calendar/calfile.h"
#include "calendar/display_order.h"
#include "calendar/item.h"
#include "calendar/listing_text.h"
#include "calendar/occurrence.h"
#include "calendar/zoned.h"
#include "script/cal_methods.h"
#include "script/cal_tcl.h"
#include "script/collect.h"
#include "script/commands.h"
#include "script/item_tcl.h"
#include "script/tcl_text.h"

namespace vost {

namespace {

// A Tcl_Obj held for the length of a call.
class Held {
 public:
  explicit Held(Tcl_Obj* obj) : obj_(obj) { Tcl_IncrRefCount(obj_); }
  explicit Held(const char* text) : Held(Tcl_NewStringObj(text, -1)) {}
  ~Held() { Tcl_DecrRefCount(obj_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Tcl_Obj* get() const { return obj_; }

 private:
  Tcl_Obj* obj_;
};

enum class Form { kHandles, kText };

// What the days are listed for and how.
struct DaysRun {
  Calendar_Tcl* calendar;
  Tcl_Interp* interp;
  ItemChoice choice;
  std::vector<ItemRef> chosen;  // the items of "-items"
  int64_t start;
  int64_t finish;
  bool early_warning;
  Form form;
  bool ampm;
  int width;  // the time column, for kText
  Tcl_Obj* date_var;
  Tcl_Obj* entries_var;
  Tcl_Obj* body;
  // -local: the user's zone. Its first look-up reads the names of every
  // zone of the database, some milliseconds, and it only matters for an
  // appointment of a zone of its own (the others keep their dates and
  // starts on any clock): until one is met, a stand-in takes its place and
  // local_deferred is set.
  mutable const tz::Zone* local;
  mutable bool local_deferred;
};

// The user's zone of a -local run, looked up at the first need.
const tz::Zone* user_zone(const DaysRun& run) {
  if (run.local_deferred) {
    run.local = tz::user();
    run.local_deferred = false;
  }
  return run.local;
}

// The calendar file an entry of an included calendar names, or null.
const std::string* included_file(const DaysRun& run, const Item_Tcl* object) {
  const CalFile* file = object->file();
  if (file == nullptr || file->name() == run.calendar->main_file()->name()) return nullptr;
  return &file->name();
}

// Whether the windows could order entries that no display rule tells
// apart other than one sort over the whole range does, in a way that
// shows: the ties of that sort fall as the entries of earlier dates
// push them, while a window only sees its own. For the text form only
// ties that print differently count.
bool ties_show(const DaysRun& run, const std::vector<ItemRef>& items) {
  std::vector<const Item*> values(items.size());
  for (size_t i = 0; i < items.size(); i++) values[i] = items[i].object->value();
  std::vector<uint32_t> known, rank;
  known_ranks(items, known);
  display_ranks_known(values, known.empty() ? nullptr : known.data(), rank);
  std::vector<uint32_t> by_rank(items.size());
  for (uint32_t i = 0; i < by_rank.size(); i++) by_rank[i] = i;
  std::sort(by_rank.begin(), by_rank.end(),
            [&rank](uint32_t a, uint32_t b) { return rank[a] < rank[b]; });
  for (size_t i = 1; i < by_rank.size(); i++) {
    const uint32_t a = by_rank[i - 1], b = by_rank[i];
    if (rank[a] != rank[b]) continue;
    if (run.form == Form::kHandles) return true;
    const Appointment* pa = values[a]->as_appointment();
    const Appointment* pb = values[b]->as_appointment();
    if ((pa != nullptr) != (pb != nullptr)) return true;
    if (pa != nullptr && pa->length() != pb->length()) return true;
    const std::string* fa = included_file(run, items[a].object);
    const std::string* fb = included_file(run, items[b].object);
    if ((fa != nullptr) != (fb != nullptr)) return true;
    if (fa != nullptr && file_tail(*fa) != file_tail(*fb)) return true;
  }
  return false;
}

// Whether any of the items is an appointment in a time zone: windows
// would then order the ties of entries at shifted starts apart from one
// sort over the range.
bool any_zoned(const std::vector<ItemRef>& items) {
  for (const ItemRef& ref : items)
    if (item_zone(*ref.object->value()) != nullptr) return true;
  return false;
}

// The width of the time column: the longest time range of an appointment
// that shows in the range or its early warnings.
int time_width(const DaysRun& run, const std::vector<ItemRef>& items, Date today) {
  std::vector<std::pair<int, const Item*>> appts;
  for (const ItemRef& ref : items) {
    const Item& item = *ref.object->value();
    int w = listing_time_width(item, run.ampm);
    // On the user's clock an appointment of another zone may show at any
    // hour: room for the widest.
    if (w > 0 && run.local != nullptr && item_zone(item) != nullptr)
      w = std::max(w, static_cast<int>(listing_time_range(
                          22 * 60, item.as_appointment()->length(), run.ampm).size()));
    if (w > 0) appts.emplace_back(w, &item);
  }
  std::sort(appts.begin(), appts.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [w, item] : appts) {
    const int64_t limit = run.finish + (run.early_warning ? item->remind() : 0);
    if (run.start > limit || run.start > Date::Last().DayNumber()) continue;
    Date d;
    const Date from(static_cast<int32_t>(std::max<int64_t>(run.start, INT32_MIN)));
    if (occurrence_from(*item, from, d, today) && d.DayNumber() <= limit) return w;
  }
  return 0;
}

// The items of a window, as window_items finds them; an "-items" list
// keeps the items whose objects still exist.
bool items_of(const DaysRun& run, int64_t from, int64_t to, bool early_warning,
              std::vector<ItemRef>& items) {
  if (run.choice.kind == ItemChoice::kItems) items = run.chosen;
  // Placed on the user's clock, an appointment of another zone may show a
  // day or two off its own dates.
  const int64_t pad = run.local != nullptr ? kMostDaysOff : 0;
  if (!window_items(run.calendar, run.choice, from - pad, to + pad, early_warning, items))
    return false;
  if (run.local_deferred && any_zoned(items)) user_zone(run);
  return true;
}

// The start a listing line shows: on the user's clock with -local, and on
// a later day of an appointment that goes on past midnight, the start of
// the day it began, as the line of its first day shows it.
int shown_start(const DaysRun& run, const Item& item, const Occurrence& o) {
  if (run.local == nullptr) return -1;
  if (o.start != 0 || item.as_appointment() == nullptr) return o.start;
  Date own;
  LocalStart where;
  // A body may have given the item a zone since the window was collected.
  const tz::Zone* zone = item_zone(item);
  if (covering_start(item, zone, o.date, Date::Today(), zone != nullptr ? user_zone(run) : run.local,
                     own, where) &&
      where.date != o.date)
    return where.minute;
  return o.start;
}

// Runs the body once per date of a sorted window. Entries whose item
// object a body deleted are skipped, and a date left without entries with
// them. Results: as run_body; *stop is set after a break.
int deliver(const DaysRun& run, const std::vector<ItemRef>& items,
            const std::vector<Occurrence>& list, bool* stop) {
  const uint64_t destroyed = Item_Tcl::destroyed_count();
  std::string text;
  int code = TCL_OK;
  for (size_t i = 0; i < list.size() && code == TCL_OK;) {
    const int32_t date = list[i].date;
    Tcl_Obj* entries = run.form == Form::kHandles ? Tcl_NewListObj(0, nullptr) : nullptr;
    text.clear();
    bool any = false;
    for (; i < list.size() && list[i].date == date; i++) {
      const ItemRef& ref = items[list[i].item];
      if (Item_Tcl::destroyed_count() != destroyed && Item_Tcl::find_serial(ref.serial) == nullptr)
        continue;
      any = true;
      if (run.form == Form::kHandles) {
        Tcl_ListObjAppendElement(nullptr, entries, ref.object->handle_obj());
      } else {
        append_listing_entry(text, *ref.object->value(), run.width, run.ampm,
                             included_file(run, ref.object), shown_start(run, *ref.object->value(),
                                                                         list[i]));
      }
    }
    if (entries == nullptr) entries = text_obj(text);
    Tcl_IncrRefCount(entries);
    if (!any) {
      Tcl_DecrRefCount(entries);
      continue;
    }
    if (Tcl_ObjSetVar2(run.interp, run.date_var, nullptr, Tcl_NewIntObj(date), 0) == nullptr ||
        Tcl_ObjSetVar2(run.interp, run.entries_var, nullptr, entries, 0) == nullptr) {
      Tcl_DecrRefCount(entries);
      code = result_error(run.interp, "could not set loop variable");
      break;
    }
    Tcl_DecrRefCount(entries);
    code = Tcl_EvalObjEx(run.interp, run.body, 0);
    if (code == TCL_CONTINUE) code = TCL_OK;
    if (code == TCL_BREAK) {
      code = TCL_OK;
      *stop = true;
      break;
    }
  }
  return code;
}

// The order one sort over the whole range gives, kept while the range is
// collected in windows. Display order breaks the ties that no rule tells
// apart the way a selection sort over the whole unsorted list leaves them
// (display_order.h): a group of equal entries comes in the order of the
// places where its entries stand when the sort reaches it, and entries of
// earlier groups have pushed entries to other places by then. Entries are
// named by their place in the unsorted list of the whole range (items in
// list order, each item's occurrences in date order), and only the entries
// are followed to where they stand now.
class WholeRangeOrder {
 public:
  // The unsorted list is `items` in order, item i with count[i] entries.
  WholeRangeOrder(const std::vector<ItemRef>& items, const std::vector<uint64_t>& count) {
    uint64_t at = 0;
    for (size_t i = 0; i < items.size(); i++) {
      first_.emplace(items[i].serial, Run{at, 0});
      at += count[i];
    }
    grow(at);
  }

  // Whether the list is small enough to follow (names are 32 bits).
  bool usable() const { return standing_.size() < UINT32_MAX; }

  // The name of the next entry of the item with that serial: entries of an
  // item come in date order. An item that was not in the list (a body
  // added it) gets names after all others.
  uint64_t next_name(uint64_t serial) {
    auto found = first_.find(serial);
    if (found == first_.end()) found = first_.emplace(serial, Run{standing_.size(), 0}).first;
    Run& run = found->second;
    const uint64_t name = run.first + run.taken++;
    if (name >= standing_.size()) grow(name + 1);
    return name;
  }

  // Sorts a group of entries that no rule tells apart, given by name, into
  // the order the whole sort gives them, and moves on past them: the
  // entry at the least place goes to the first unsorted place, the entry
  // standing there to the place it left, and so on.
  void place(std::vector<std::pair<uint64_t, uint32_t>>& group) {
    for (auto& entry : group) entry.first = now_at_[entry.first];
    std::sort(group.begin(), group.end());
    for (size_t j = 0; j < group.size(); j++) {
      const uint64_t slot = sorted_ + j;
      const uint64_t from = group[j].first;
      if (from == slot) continue;
      const uint32_t pushed = standing_[slot];
      standing_[from] = pushed;
      now_at_[pushed] = static_cast<uint32_t>(from);
    }
    sorted_ += group.size();
  }

 private:
  struct Run {
    uint64_t first;
    uint64_t taken;
  };
  void grow(uint64_t size) {
    const size_t old = standing_.size();
    if (size >= UINT32_MAX) size = UINT32_MAX;
    standing_.resize(size);
    now_at_.resize(size);
    for (size_t i = old; i < size; i++) standing_[i] = now_at_[i] = static_cast<uint32_t>(i);
  }

  std::unordered_map<uint64_t, Run> first_;
  uint64_t sorted_ = 0;             // places below are sorted for good
  std::vector<uint32_t> standing_;  // place -> the entry standing there
  std::vector<uint32_t> now_at_;    // entry -> where it stands
};

// How many entries each item has in the run's range, as the unsorted list
// of the whole range would hold them.
std::vector<uint64_t> entry_counts(const DaysRun& run, const std::vector<ItemRef>& items,
                                   Date today) {
  std::vector<uint64_t> count(items.size(), 0);
  for (size_t i = 0; i < items.size(); i++) {
    const Item& item = *items[i].object->value();
    const int64_t limit = run.finish + (run.early_warning ? item.remind() : 0);
    if (run.start > limit || run.start > Date::Last().DayNumber()) continue;
    Date d;
    bool found = occurrence_from(
        item, Date(static_cast<int32_t>(std::max<int64_t>(run.start, INT32_MIN))), d, today);
    while (found && d.DayNumber() <= limit) {
      count[i]++;
      found = next_occurrence(item, d, d, today);
    }
  }
  return count;
}

// Puts a window's occurrences, collected item by item as the unsorted
// list holds them, in the order the sort over the whole range gives them.
void order_window(const std::vector<ItemRef>& items, std::vector<Occurrence>& list,
                  WholeRangeOrder& order) {
  std::vector<uint64_t> names(list.size());
  for (size_t i = 0; i < list.size(); i++) names[i] = order.next_name(items[list[i].item].serial);
  std::vector<const Item*> values(items.size(), nullptr);
  for (const Occurrence& o : list) values[o.item] = items[o.item].object->value();
  std::vector<uint32_t> known, rank;
  known_ranks(items, known);
  display_ranks_known(values, known.empty() ? nullptr : known.data(), rank);
  std::vector<uint32_t> by_key(list.size());
  for (uint32_t i = 0; i < by_key.size(); i++) by_key[i] = i;
  auto key = [&](uint32_t e) {
    return std::make_pair(list[e].date, rank[list[e].item]);
  };
  std::stable_sort(by_key.begin(), by_key.end(),
                   [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
  std::vector<Occurrence> sorted;
  sorted.reserve(list.size());
  std::vector<std::pair<uint64_t, uint32_t>> group;
  for (size_t g = 0; g < by_key.size();) {
    size_t h = g + 1;
    while (h < by_key.size() && key(by_key[h]) == key(by_key[g])) h++;
    group.clear();
    for (size_t k = g; k < h; k++) group.emplace_back(names[by_key[k]], by_key[k]);
    order.place(group);
    for (const auto& entry : group) sorted.push_back(list[entry.second]);
    g = h;
  }
  list.swap(sorted);
}

// The days of a run, window by window. A window starts at 8 days and
// doubles up to 128 while it holds few entries, and halves while it holds
// many; the early warnings after the range come as one more window.
int run_days(DaysRun& run) {
  const Date today = Date::Today();
  std::vector<ItemRef> items;
  std::vector<Occurrence> list;
  bool stop = false;
  if (run.finish < run.start) return result_empty(run.interp);
  items_of(run, run.start, run.finish, run.early_warning, items);
  if (run.form == Form::kText) run.width = time_width(run, items, today);
  // A month or less is one window. Longer ranges go in windows, and when
  // entries that no rule tells apart could show in another order than one
  // sort over the whole range puts them, that order is followed through
  // the windows.
  // An appointment of another zone, placed on the user's clock, shifts
  // against the rest: then the whole range is one window too.
  if (run.finish - run.start < 31 || (run.local != nullptr && any_zoned(items))) {
    // One window for the whole range, as query and listing sort it.
    collect_occurrences(items, run.start, run.finish, run.early_warning, today, list, run.local);
    sort_occurrences(items, list, run.local != nullptr);
    const int code = deliver(run, items, list, &stop);
    if (code != TCL_OK) return code;
    return result_empty(run.interp);
  }
  std::unique_ptr<WholeRangeOrder> whole;
  if (ties_show(run, items)) {
    whole.reset(new WholeRangeOrder(items, entry_counts(run, items, today)));
    if (!whole->usable()) whole.reset();
  }
  auto sort_window = [&]() {
    if (whole) {
      order_window(items, list, *whole);
    } else {
      sort_occurrences(items, list);
    }
  };
  constexpr size_t kFew = 20000, kMany = 200000;
  int64_t size = 8;
  for (int64_t c = run.start; c <= run.finish;) {
    const int64_t hi = std::min(run.finish, c + size - 1);
    if (run.calendar->closed() || !items_of(run, c, hi, false, items))
      return result_empty(run.interp);
    collect_occurrences(items, c, run.finish, run.early_warning, today, list, run.local, hi);
    sort_window();
    const int code = deliver(run, items, list, &stop);
    if (code != TCL_OK || stop) return code == TCL_OK ? result_empty(run.interp) : code;
    if (list.size() < kFew && size < 128) size *= 2;
    if (list.size() > kMany && size > 1) size /= 2;
    c = hi + 1;
  }
  if (run.early_warning) {
    if (run.calendar->closed() ||
        !items_of(run, run.finish + 1, run.finish, true, items))
      return result_empty(run.interp);
    collect_occurrences(items, run.finish + 1, run.finish, true, today, list, run.local);
    sort_window();
    const int code = deliver(run, items, list, &stop);
    if (code != TCL_OK) return code;
  }
  return result_empty(run.interp);
}

// The arguments shared by the three methods: an optional range option,
// start and finish, `extra` words of the method's own, then the date
// variable, the entries variable and the body.
int days_method(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[],
                bool early_warning, Form form) {
  DaysRun run{object, interp, ItemChoice(), {}, 0, 0, early_warning, form, true, 0,
              nullptr, nullptr, nullptr, nullptr, false};
  if (take_local_option(argc, argv)) {
    run.local = tz::rule("UTC0");
    run.local_deferred = true;
    if (run.local == nullptr) user_zone(run);
  }
  if (!collect_items(object, interp, argc, argv, run.choice, run.chosen, false)) return TCL_ERROR;
  const int want = form == Form::kText ? 6 : 5;
  if (argc != want)
    return result_error(interp, argc < want ? "not enough arguments" : "too many arguments");
  int start, finish;
  if (Tcl_GetInt(interp, argv[0], &start) != TCL_OK) return result_error(interp, "illegal start date");
  if (Tcl_GetInt(interp, argv[1], &finish) != TCL_OK) return result_error(interp, "illegal finish date");
  run.start = start;
  run.finish = finish;
  int next = 2;
  if (form == Form::kText) {
    int ampm;
    if (Tcl_GetBoolean(interp, argv[2], &ampm) != TCL_OK)
      return result_error(interp, "illegal clock: must be 1 (12-hour) or 0 (24-hour)");
    run.ampm = ampm != 0;
    next = 3;
  }
  Held date_var(argv[next]), entries_var(argv[next + 1]), body(argv[next + 2]);
  run.date_var = date_var.get();
  run.entries_var = entries_var.get();
  run.body = body.get();
  return run_days(run);
}

}  // namespace

/*
 * CalQueryDays, CalListingDays --
 *   "$cal query_days ?RANGE OPTION? START FINISH DATEVAR ITEMSVAR BODY":
 *   the occurrences of query (listing_days: of listing, early warnings
 *   after FINISH included), delivered per date: BODY runs once for each
 *   date that has any, in date order, with DATEVAR set to the day number
 *   and ITEMSVAR to the list of the date's item handles in display order.
 * Results:
 *   The empty string, or the body's error or return; the messages of
 *   query.
 * Side effects:
 *   Whatever the body does. The dates are collected a few days at a time:
 *   items a body adds show up from a later window on, entries of items a
 *   body deletes are skipped.
 */
VOST_CAL_METHOD(CalQueryDays) {
  return days_method(object, interp, argc, argv, false, Form::kHandles);
}

VOST_CAL_METHOD(CalListingDays) {
  return days_method(object, interp, argc, argv, true, Form::kHandles);
}

/*
 * CalListingText --
 *   "$cal listing_text ?RANGE OPTION? START FINISH AMPM DATEVAR TEXTVAR
 *   BODY": the entries of listing_days as the lines of a terminal listing:
 *   per date TEXTVAR holds one line per entry and per further text line,
 *   each ending in a newline, the times in a column as wide as the
 *   longest time range of the whole listing, on the 12-hour clock when
 *   AMPM is true.
 * Results:
 *   As listing_days; "illegal clock: must be 1 (12-hour) or 0 (24-hour)".
 * Side effects:
 *   As listing_days.
 */
VOST_CAL_METHOD(CalListingText) {
  return days_method(object, interp, argc, argv, true, Form::kText);
}

}  // namespace vost
