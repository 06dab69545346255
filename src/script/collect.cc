// Occurrence queries and loops of calendar objects, and the collection,
// ordering and body running they share with the highlight loop.
#include "script/collect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calendar/calendar.h"
#include "calendar/calfile.h"
#include "calendar/display_order.h"
#include "calendar/item.h"
#include "calendar/item_index.h"
#include "calendar/occurrence.h"
#include "calendar/zoned.h"
#include "script/cal_methods.h"
#include "script/cal_tcl.h"
#include "script/commands.h"
#include "script/item_tcl.h"
#include "tz/tz.h"

namespace vost {

namespace {

// A Tcl_Obj held for the length of a call.
class ObjRef {
 public:
  explicit ObjRef(const char* text) : obj_(text ? Tcl_NewStringObj(text, -1) : nullptr) {
    if (obj_) Tcl_IncrRefCount(obj_);
  }
  ~ObjRef() {
    if (obj_) Tcl_DecrRefCount(obj_);
  }
  ObjRef(const ObjRef&) = delete;
  ObjRef& operator=(const ObjRef&) = delete;
  Tcl_Obj* get() const { return obj_; }

 private:
  Tcl_Obj* obj_;
};

// The item of an entry: the one the index handed out, else the item
// object's.
const Item* value_of(const ItemRef& ref) {
  return ref.value != nullptr ? ref.value : ref.object->value();
}

void collect_all(Calendar_Tcl* calendar, std::vector<ItemRef>& items) {
  items.clear();
  for (int i = 0; i < calendar->include_count(); i++)
    collect_file_items(calendar, calendar->include_at(i), items);
  collect_file_items(calendar, calendar->main_file(), items);
}

// Appends the items of one file that may occur in the window, as
// collect_file_items would list them (those that cannot occur left out).
void collect_window_file_items(Calendar_Tcl* calendar, CalFile* file, uint32_t group,
                               int64_t from, int64_t to,
                               bool early_warning, std::vector<uint32_t>& positions,
                               std::vector<ItemIndex::Found>& found,
                               std::vector<ItemRef>& items) {
  const Calendar& cal = *file->calendar();
  // VOST_PLAIN_WALK set to anything but "" (or "0") visits every item, as
  // a check of the index.
  const char* plain = std::getenv("VOST_PLAIN_WALK");
  if ((plain != nullptr && plain[0] != '\0' && std::strcmp(plain, "0") != 0) ||
      !cal.index().candidates(cal, from, to, early_warning, positions, &found)) {
    collect_file_items(calendar, file, items);
    return;
  }
  const UidSet& hidden = calendar->main_file()->calendar()->hidden();
  const bool any_hidden = hidden.count() > 0;
  // The items lie all over memory: each is asked for a few places ahead of
  // its turn; its item object, once the item is near, a few places later.
  // Where the index knows the item object, the item itself is not looked
  // at.
  const ItemIndex& index = cal.index();
  constexpr size_t kAhead = 8;
  const size_t count = positions.size();
  items.reserve(items.size() + count);
  auto ask_item = [&](size_t k) {
    const ItemIndex::Shown* shown = index.shown_at(positions[k]);
    if (shown != nullptr) {
      __builtin_prefetch(shown);
    } else {
      __builtin_prefetch(cal.item_at(static_cast<int>(positions[k])));
    }
  };
  auto ask_object = [&](size_t k) {
    const ItemIndex::Shown* shown = index.shown_at(positions[k]);
    __builtin_prefetch(shown != nullptr && shown->client != nullptr
                           ? shown->client
                           : cal.item_at(static_cast<int>(positions[k]))->client());
  };
  for (size_t k = 0; k < count && k < 2 * kAhead; k++) ask_item(k);
  for (size_t k = 0; k < count; k++) {
    if (k + 2 * kAhead < count) ask_item(k + 2 * kAhead);
    if (k + kAhead < count) ask_object(k + kAhead);
    const ItemIndex::Shown* shown = index.shown_at(positions[k]);
    Item_Tcl* object;
    const Item* item;
    if (shown != nullptr && shown->client != nullptr) {
      object = static_cast<Item_Tcl*>(shown->client);
      item = object->value();
    } else {
      item = cal.item_at(static_cast<int>(positions[k]));
      object = Item_Tcl::find(item);
      if (object == nullptr) continue;
    }
    if (any_hidden && hidden.contains(item->uid())) continue;
    items.push_back(ItemRef{object, object->serial(), found[k].first, found[k].next, item,
                            shown, group});
  }
}

}  // namespace

void collect_file_items(Calendar_Tcl* calendar, CalFile* file, std::vector<ItemRef>& items) {
  const Calendar& cal = *file->calendar();
  const UidSet& hidden = calendar->main_file()->calendar()->hidden();
  const bool any_hidden = hidden.count() > 0;
  for (int i = 0; i < cal.item_count(); i++) {
    const Item* item = cal.item_at(i);
    Item_Tcl* object = Item_Tcl::find(item);
    if (object == nullptr) continue;
    if (any_hidden && hidden.contains(item->uid())) continue;
    items.push_back(ItemRef{object, object->serial()});
  }
}

bool collect_items(Calendar_Tcl* calendar, Tcl_Interp* interp, int& argc, const char**& argv,
                   ItemChoice& choice, std::vector<ItemRef>& items, bool fill) {
  items.clear();
  choice = ItemChoice();
  if (argc >= 1 && std::strcmp(argv[0], "-all") == 0) {
    argc--;
    argv++;
  } else if (argc >= 2 && std::strcmp(argv[0], "-calendar") == 0) {
    CalFile* file = calendar->find_file(argv[1]);
    if (file == nullptr) {
      set_result(interp, "no such calendar");
      return false;
    }
    choice.kind = ItemChoice::kCalendar;
    choice.file = argv[1];
    if (fill) collect_file_items(calendar, file, items);
    argc -= 2;
    argv += 2;
    return true;
  } else if (argc >= 2 && std::strcmp(argv[0], "-items") == 0) {
    int count;
    const char** handles;
    if (Tcl_SplitList(interp, argv[1], &count, &handles) != TCL_OK) {
      set_result(interp, "invalid item list");
      return false;
    }
    for (int i = 0; i < count; i++) {
      Item_Tcl* object = Item_Tcl::find_handle(interp, handles[i]);
      if (object == nullptr) {
        Tcl_Free(reinterpret_cast<char*>(handles));
        items.clear();
        set_result(interp, "no such item");
        return false;
      }
      items.push_back(ItemRef{object, object->serial()});
    }
    Tcl_Free(reinterpret_cast<char*>(handles));
    choice.kind = ItemChoice::kItems;
    argc -= 2;
    argv += 2;
    return true;
  }
  if (fill) collect_all(calendar, items);
  return true;
}

bool recollect_items(Calendar_Tcl* calendar, const ItemChoice& choice,
                     std::vector<ItemRef>& items) {
  switch (choice.kind) {
    case ItemChoice::kAll:
      collect_all(calendar, items);
      return true;
    case ItemChoice::kCalendar: {
      CalFile* file = calendar->find_file(choice.file.c_str());
      items.clear();
      if (file == nullptr) return false;
      collect_file_items(calendar, file, items);
      return true;
    }
    case ItemChoice::kItems:
      items.erase(std::remove_if(items.begin(), items.end(),
                                 [](const ItemRef& ref) {
                                   return Item_Tcl::find_serial(ref.serial) == nullptr;
                                 }),
                  items.end());
      return true;
  }
  return true;
}

bool window_items(Calendar_Tcl* calendar, const ItemChoice& choice, int64_t from, int64_t to,
                  bool early_warning, std::vector<ItemRef>& items) {
  std::vector<uint32_t> positions;
  std::vector<ItemIndex::Found> found;
  switch (choice.kind) {
    case ItemChoice::kAll:
      items.clear();
      for (int i = 0; i < calendar->include_count(); i++)
        collect_window_file_items(calendar, calendar->include_at(i), static_cast<uint32_t>(i),
                                  from, to, early_warning, positions, found, items);
      collect_window_file_items(calendar, calendar->main_file(),
                                static_cast<uint32_t>(calendar->include_count()), from, to,
                                early_warning, positions, found, items);
      return true;
    case ItemChoice::kCalendar: {
      CalFile* file = calendar->find_file(choice.file.c_str());
      items.clear();
      if (file == nullptr) return false;
      collect_window_file_items(calendar, file, 0, from, to, early_warning, positions, found,
                                items);
      return true;
    }
    case ItemChoice::kItems:
      return recollect_items(calendar, choice, items);
  }
  return true;
}

void collect_occurrences(const std::vector<ItemRef>& items, int64_t from, int64_t to,
                         bool early_warning, Date today, std::vector<Occurrence>& out,
                         const tz::Zone* local, int64_t window_end) {
  out.clear();
  // The item, and the rule it keeps apart, is asked for a few items
  // ahead of its turn, when the index does not tell what is asked of it
  // or the window is longer than a day (its dates are then looked at).
  constexpr size_t kAhead = 4;
  const bool dates_wanted = to > from || local != nullptr;
  auto ask_ahead = [&items, dates_wanted](size_t k) {
    if (items[k].shown != nullptr && !dates_wanted && items[k].found_first != INT32_MIN) return;
    const Item* ahead = value_of(items[k]);
    __builtin_prefetch(ahead);
    __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
  };
  for (size_t k = 0; k < items.size() && k < 2 * kAhead; k++)
    if (items[k].value == nullptr) __builtin_prefetch(items[k].object);
  for (size_t k = 0; k < items.size(); k++) {
    if (k + 2 * kAhead < items.size() && items[k + 2 * kAhead].value == nullptr)
      __builtin_prefetch(items[k + 2 * kAhead].object);
    if (k + kAhead < items.size()) ask_ahead(k + kAhead);
    if (k + 2 < items.size() && (dates_wanted || items[k + 2].found_first == INT32_MIN))
      value_of(items[k + 2])->dates().Prefetch();
    const Item& item = *value_of(items[k]);
    // What is asked of the item besides its dates: from the index when it
    // knows, which spares a look at the item itself.
    const ItemIndex::Shown* known = items[k].shown;
    const bool is_appt = known != nullptr ? known->appointment : item.as_appointment() != nullptr;
    const int remind = known != nullptr ? known->remind : item.remind();
    const int length =
        !is_appt ? 0 : known != nullptr ? known->length : item.as_appointment()->length();
    const bool todo = known != nullptr ? known->todo : item.todo();
    const int64_t limit = std::min(window_end, to + (early_warning ? remind : 0));
    const uint32_t index = static_cast<uint32_t>(k);
    // An occurrence of several days shows on each of them once (a later
    // occurrence that covers a day again adds nothing), the days after the
    // first from midnight on.
    const int span = known != nullptr ? known->span : item.span_days();
    // On the user's clock an appointment of another zone starts at another
    // minute, so it may cross a midnight there that it does not cross in its
    // own zone, and begin a day earlier than its own span reaches back.
    const tz::Zone* zone = local != nullptr && is_appt ? item_zone(item) : nullptr;
    const int64_t back = span - 1 + (zone != nullptr ? 1 : 0);
    int64_t shown_up_to = INT64_MIN;
    const auto show = [&](int64_t date, int32_t minute) {
      int days = span;
      if (is_appt && (span > 1 || zone != nullptr))
        days = static_cast<int>(std::min<int64_t>(
            Item::kMaxSpanDays, std::max<int64_t>(1, (int64_t{minute} + length - 1) / 1440 + 1)));
      for (int64_t j = std::max<int64_t>(0, from - date); j < days; j++) {
        const int64_t day = date + j;
        if (day < from || day <= shown_up_to) continue;
        // Early warnings are of occurrences to come, not of later days of
        // one already shown.
        if (day > (j == 0 ? limit : std::min(limit, to)) || day > Date::Last().DayNumber()) break;
        out.push_back(Occurrence{static_cast<int32_t>(day), index,
                                 j == 0 ? minute : (is_appt ? 0 : -1)});
        shown_up_to = day;
      }
    };
    if (local != nullptr) {
      for_each_local(item, zone, from - back, limit, today, local,
                     [&show](Date, LocalStart where) { show(where.date, where.minute); });
      continue;
    }
    // Every occurrence found lies on or after `from` (less the days before
    // that an occurrence of several days reaches back), and none after the
    // last date.
    const int64_t first = from - back;
    if (first > limit || first > Date::Last().DayNumber()) continue;
    Date d;
    bool found;
    if (items[k].found_first != INT32_MIN && items[k].found_first == first && !todo) {
      // The index looked for the same occurrence already (without the todo
      // rule, which leaves other items alone).
      found = items[k].found_next != INT32_MAX;
      if (found) d = Date(items[k].found_next);
    } else {
      found = first <= INT32_MIN ? first_occurrence(item, d, today)
                                 : next_occurrence(item, Date(static_cast<int32_t>(first - 1)),
                                                   d, today);
    }
    const int32_t own_start =
        known != nullptr ? known->start : (is_appt ? item.as_appointment()->start() : -1);
    while (found && d.DayNumber() <= limit) {
      show(d.DayNumber(), own_start);
      // Occurrences only go up: none comes after the limit.
      if (d.DayNumber() == limit) break;
      found = next_occurrence(item, d, d, today);
    }
  }
}

void known_ranks(const std::vector<ItemRef>& items, std::vector<uint32_t>& known) {
  known.clear();
  // The file with the most ranks known among the items: ranks of
  // different files do not compare.
  uint32_t base = UINT32_MAX;
  std::vector<uint32_t> count;
  for (const ItemRef& ref : items) {
    if (ref.shown == nullptr) continue;
    if (ref.group >= count.size()) count.resize(ref.group + 1, 0);
    count[ref.group]++;
  }
  for (uint32_t g = 0; g < count.size(); g++)
    if (count[g] > 0 && (base == UINT32_MAX || count[g] > count[base])) base = g;
  if (base == UINT32_MAX) return;
  known.resize(items.size());
  for (size_t i = 0; i < items.size(); i++)
    known[i] = items[i].group == base && items[i].shown != nullptr ? items[i].shown->rank
                                                                   : kNoRank;
}

void sort_occurrences(const std::vector<ItemRef>& items, std::vector<Occurrence>& list,
                      bool local) {
  if (list.size() < 2) return;
  // Only the items that occur are looked at: the others may be gone.
  std::vector<const Item*> values(items.size(), nullptr);
  for (const Occurrence& o : list) values[o.item] = value_of(items[o.item]);
  std::vector<uint32_t> known;
  known_ranks(items, known);
  // Entries shown at other starts than their items' own (the later days
  // of an appointment of several days show from midnight; on the user's
  // clock an appointment of another zone shows at its start there) need
  // the starts in the order; without any, the items' own order it.
  std::vector<uint8_t> shifted;
  for (size_t i = 0; i < list.size(); i++) {
    const Occurrence& o = list[i];
    if (!local && o.start != 0) continue;
    const ItemRef& ref = items[o.item];
    const int own = ref.shown != nullptr ? ref.shown->start : display_start(*values[o.item]);
    if (o.start == own) continue;
    if (shifted.empty()) shifted.assign(list.size(), 0);
    shifted[i] = 1;
  }
  const uint32_t* ranks = known.empty() ? nullptr : known.data();
  if (!shifted.empty()) {
    sort_for_display_at(values, list, shifted, ranks);
  } else {
    sort_for_display(values, list, ranks);
  }
}

int run_body(Tcl_Interp* interp, const std::vector<ItemRef>& items,
             const std::vector<Occurrence>& list, Tcl_Obj* item_var, Tcl_Obj* date_var,
             Tcl_Obj* body, bool* broke) {
  // Each entry's handle object, the item object's own, looked up for the
  // whole list before the first body runs (every item object exists then),
  // in one pass that finds the item objects faster than a pass interleaved
  // with the bodies; and one day-number object per run of equal dates,
  // shared by the variables they are set into. A handle object stays valid
  // as long as its item object, which is asked for before the handle is
  // used once any item object went.
  std::vector<Tcl_Obj*> shown(list.size());
  if (!list.empty()) {
    // The items that occur are marked, then their handles fetched in item
    // order, each item object asked for a few items ahead.
    std::vector<Tcl_Obj*> handles(items.size(), nullptr);
    Tcl_Obj* const kWanted = reinterpret_cast<Tcl_Obj*>(&handles);
    for (const Occurrence& o : list) handles[o.item] = kWanted;
    constexpr size_t kObjectsAhead = 8;
    for (size_t i = 0; i < items.size(); i++) {
      if (i + kObjectsAhead < items.size() && handles[i + kObjectsAhead] == kWanted)
        __builtin_prefetch(items[i + kObjectsAhead].object);
      if (handles[i] == kWanted) handles[i] = items[i].object->handle_obj();
    }
    for (size_t k = 0; k < list.size(); k++) shown[k] = handles[list[k].item];
  }
  Tcl_Obj* day = nullptr;
  int32_t day_value = 0;
  // An earlier body may have deleted the item object, or the calendar:
  // once any item object went, each entry is looked up before it is used.
  const uint64_t destroyed = Item_Tcl::destroyed_count();
  int code = TCL_OK;
  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < list.size(); k++) {
    const Occurrence& o = list[k];
    if (Item_Tcl::destroyed_count() != destroyed &&
        Item_Tcl::find_serial(items[o.item].serial) == nullptr)
      continue;
    // The handle objects lie all over memory: each is asked for a few
    // entries ahead of its turn.
    if (k + kAhead < list.size()) __builtin_prefetch(shown[k + kAhead]);
    Tcl_Obj* handle = shown[k];
    if (Tcl_ObjSetVar2(interp, item_var, nullptr, handle, 0) == nullptr) {
      code = result_error(interp, "could not set loop variable");
      break;
    }
    if (date_var != nullptr) {
      if (day == nullptr || day_value != o.date) {
        if (day != nullptr) Tcl_DecrRefCount(day);
        day = Tcl_NewIntObj(o.date);
        Tcl_IncrRefCount(day);
        day_value = o.date;
      }
      if (Tcl_ObjSetVar2(interp, date_var, nullptr, day, 0) == nullptr) {
        code = result_error(interp, "could not set loop variable");
        break;
      }
    }
    code = Tcl_EvalObjEx(interp, body, 0);
    if (code == TCL_OK || code == TCL_CONTINUE) {
      code = TCL_OK;
      continue;
    }
    if (code == TCL_BREAK) {
      code = TCL_OK;
      if (broke != nullptr) *broke = true;
    }
    break;
  }
  if (day != nullptr) Tcl_DecrRefCount(day);
  if (code == TCL_OK) Tcl_ResetResult(interp);
  return code;
}

bool take_local_option(int& argc, const char**& argv) {
  if (argc < 1 || std::strcmp(argv[0], "-local") != 0) return false;
  argc--;
  argv++;
  return true;
}

const tz::Zone* take_local(int& argc, const char**& argv) {
  return take_local_option(argc, argv) ? tz::user() : nullptr;
}

namespace {

// The count left after the range option must be exactly `want`.
bool check_count(Tcl_Interp* interp, int argc, int want) {
  if (argc == want) return true;
  set_result(interp, argc < want ? "not enough arguments" : "too many arguments");
  return false;
}

int query(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[],
          bool early_warning) {
  const tz::Zone* local = take_local(argc, argv);
  ItemChoice choice;
  std::vector<ItemRef> items;
  if (!collect_items(object, interp, argc, argv, choice, items, false)) return TCL_ERROR;
  if (!check_count(interp, argc, 5)) return TCL_ERROR;
  int start, finish;
  if (Tcl_GetInt(interp, argv[0], &start) != TCL_OK) return result_error(interp, "illegal start date");
  if (Tcl_GetInt(interp, argv[1], &finish) != TCL_OK) return result_error(interp, "illegal finish date");
  // Placed on the user's clock, an appointment of another zone may show a
  // day or two off its own dates.
  const int64_t pad = local != nullptr ? kMostDaysOff : 0;
  window_items(object, choice, start - pad, finish + pad, early_warning, items);
  std::vector<Occurrence> list;
  collect_occurrences(items, start, finish, early_warning, Date::Today(), list, local);
  sort_occurrences(items, list, local != nullptr);
  ObjRef item_var(argv[2]), date_var(argv[3]), body(argv[4]);
  return run_body(interp, items, list, item_var.get(), date_var.get(), body.get(), nullptr);
}

// Each item once, at its first occurrence, in display order.
int first_occurrences(Tcl_Interp* interp, const std::vector<ItemRef>& items,
                      const char* item_var_name, const char* body_text) {
  const Date today = Date::Today();
  std::vector<Occurrence> list;
  for (size_t k = 0; k < items.size(); k++) {
    Date d;
    if (first_occurrence(*items[k].object->value(), d, today))
      list.push_back(Occurrence{d.DayNumber(), static_cast<uint32_t>(k)});
  }
  sort_occurrences(items, list);
  ObjRef item_var(item_var_name), body(body_text);
  return run_body(interp, items, list, item_var.get(), nullptr, body.get(), nullptr);
}

// loop_forward and loop_backward: from a start item on a date, then in
// windows that double while they hold nothing, to the last (first) date.
int open_loop(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[],
              bool forward) {
  const tz::Zone* local = take_local(argc, argv);
  ItemChoice choice;
  std::vector<ItemRef> items;
  if (!collect_items(object, interp, argc, argv, choice, items, false)) return TCL_ERROR;
  if (!check_count(interp, argc, 5)) return TCL_ERROR;
  Item_Tcl* start_item = nullptr;
  if (argv[0][0] != '\0') {
    start_item = Item_Tcl::find_handle(interp, argv[0]);
    if (start_item == nullptr) return result_error(interp, "no such item");
  }
  int date;
  if (Tcl_GetInt(interp, argv[1], &date) != TCL_OK) return result_error(interp, "illegal start date");
  ObjRef item_var(argv[2]), date_var(argv[3]), body(argv[4]);
  const Date today = Date::Today();
  const int64_t pad = local != nullptr ? kMostDaysOff : 0;
  std::vector<Occurrence> list;
  bool broke = false;
  int64_t c = date;
  if (start_item != nullptr) {
    // The rest of the start date: what follows the start item's entry in
    // display order (forward), or what precedes it, nearest first.
    const uint64_t serial = start_item->serial();
    window_items(object, choice, date - pad, date + pad, false, items);
    collect_occurrences(items, date, date, false, today, list, local);
    sort_occurrences(items, list, local != nullptr);
    size_t at = 0;
    while (at < list.size() && items[list[at].item].serial != serial) at++;
    if (forward) {
      list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(
                                                  at < list.size() ? at + 1 : at));
    } else {
      list.resize(at);
      std::reverse(list.begin(), list.end());
    }
    const int code = run_body(interp, items, list, item_var.get(), date_var.get(), body.get(),
                              &broke);
    if (code != TCL_OK || broke) return code;
    c = forward ? c + 1 : c - 1;
  }
  const int64_t first = Date::First().DayNumber(), last = Date::Last().DayNumber();
  for (int64_t n = 1;; ) {
    if (forward ? c > last : c < first) break;
    // A body may have closed the calendar, or dropped the file asked about.
    const int64_t lo = forward ? c : std::max(c - n + 1, first);
    const int64_t hi = forward ? std::min(c + n - 1, last) : c;
    if (object->closed() || !window_items(object, choice, lo - pad, hi + pad, false, items)) break;
    collect_occurrences(items, lo, hi, false, today, list, local);
    sort_occurrences(items, list, local != nullptr);
    if (!forward) std::reverse(list.begin(), list.end());
    const int code = run_body(interp, items, list, item_var.get(), date_var.get(), body.get(),
                              &broke);
    if (code != TCL_OK || broke) return code;
    c = forward ? c + n : c - n;
    if (list.empty()) n *= 2;
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace

/*
 * CalQuery --
 *   "$cal query ?-all | -calendar FILE | -items LIST? START FINISH ITEMVAR
 *   DATEVAR BODY": runs BODY once per occurrence from START to FINISH, in
 *   display order, with ITEMVAR set to the item's handle and DATEVAR to the
 *   day number. An open todo that is overdue shows on today, once.
 * Results:
 *   The empty string, or the body's error or return; "not enough
 *   arguments", "too many arguments", "no such calendar", "invalid item
 *   list", "no such item", "illegal start date", "illegal finish date",
 *   "could not set loop variable".
 * Side effects:
 *   Whatever the body does. The list is fixed before the first body runs;
 *   entries whose item object a body deleted are skipped.
 */
VOST_CAL_METHOD(CalQuery) { return query(object, interp, argc, argv, false); }

/*
 * CalListing --
 *   As query, but each item also shows up to its early-warning days after
 *   FINISH (a birthday with early warning 5 lists from five days ahead);
 *   DATEVAR always holds the occurrence's own date.
 */
VOST_CAL_METHOD(CalListing) { return query(object, interp, argc, argv, true); }

/*
 * CalLoop --
 *   "$cal loop ?RANGE OPTION? ITEMVAR BODY": runs BODY once per item that
 *   occurs at all, in the display order of the items' first occurrences
 *   (an overdue open todo's being today).
 * Results:
 *   As query, without the date messages.
 */
VOST_CAL_METHOD(CalLoop) {
  ItemChoice choice;
  std::vector<ItemRef> items;
  if (!collect_items(object, interp, argc, argv, choice, items)) return TCL_ERROR;
  if (!check_count(interp, argc, 2)) return TCL_ERROR;
  return first_occurrences(interp, items, argv[0], argv[1]);
}

/*
 * CalInCalendar --
 *   "$cal incalendar FILE ITEMVAR BODY": loop over the items of one file,
 *   without those the main calendar hides.
 * Results:
 *   As loop; "no such calendar".
 */
VOST_CAL_METHOD(CalInCalendar) {
  (void)argc;
  CalFile* file = object->find_file(argv[0]);
  if (file == nullptr) return result_error(interp, "no such calendar");
  std::vector<ItemRef> items;
  collect_file_items(object, file, items);
  return first_occurrences(interp, items, argv[1], argv[2]);
}

/*
 * CalLoopForward, CalLoopBackward --
 *   "$cal loop_forward ?RANGE OPTION? ITEM DATE ITEMVAR DATEVAR BODY": runs
 *   BODY per occurrence from DATE on, in display order, until the body
 *   breaks or the last date (31 December 2400) is passed. With a start
 *   ITEM (not "") the walk begins just after that item's entry on DATE; an
 *   ITEM that does not occur on DATE skips the whole date. loop_backward
 *   walks the exact reverse down to 1 January 1900; its start ITEM keeps
 *   the entries of DATE before it, or all of DATE when ITEM is not among
 *   them.
 *   The dates are scanned in windows that start at one day and double
 *   after each window without occurrences, so a sparse calendar ends in a
 *   logarithmic number of windows; the items are chosen afresh per window,
 *   so items a body adds show up from the next window on.
 * Results:
 *   The empty string, or the body's error or return; "no such item",
 *   "illegal start date" and the messages of query.
 */
VOST_CAL_METHOD(CalLoopForward) { return open_loop(object, interp, argc, argv, true); }

VOST_CAL_METHOD(CalLoopBackward) { return open_loop(object, interp, argc, argv, false); }

}  // namespace vost
