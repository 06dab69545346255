// Listings delivered day by day: the calendar methods query_days,
// listing_days and listing_text run their body once per date with that
// date's entries in display order, and collect the range in windows of a
// few days, so that a listing of years needs no more memory than its
// busiest days.
#include <tcl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calfile.h"
#include "calendar/display_order.h"
#include "calendar/item.h"
#include "calendar/listing_text.h"
#include "calendar/occurrence.h"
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
};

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
  std::vector<uint32_t> rank;
  display_ranks(values, rank);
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

// The width of the time column: the longest time range of an appointment
// that shows in the range or its early warnings.
int time_width(const DaysRun& run, const std::vector<ItemRef>& items, Date today) {
  std::vector<std::pair<int, const Item*>> appts;
  for (const ItemRef& ref : items) {
    const Item& item = *ref.object->value();
    const int w = listing_time_width(item, run.ampm);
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
  return window_items(run.calendar, run.choice, from, to, early_warning, items);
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
                             included_file(run, ref.object));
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
  // A month or less is one window anyway; longer ranges are one when
  // windows could break ties differently.
  if (run.finish - run.start < 31 || ties_show(run, items)) {
    // One window for the whole range, as query and listing sort it.
    collect_occurrences(items, run.start, run.finish, run.early_warning, today, list);
    sort_occurrences(items, list);
    const int code = deliver(run, items, list, &stop);
    if (code != TCL_OK) return code;
    return result_empty(run.interp);
  }
  constexpr size_t kFew = 20000, kMany = 200000;
  int64_t size = 8;
  for (int64_t c = run.start; c <= run.finish;) {
    const int64_t hi = std::min(run.finish, c + size - 1);
    if (run.calendar->closed() || !items_of(run, c, hi, false, items))
      return result_empty(run.interp);
    collect_occurrences(items, c, run.finish, run.early_warning, today, list, nullptr, hi);
    sort_occurrences(items, list);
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
    collect_occurrences(items, run.finish + 1, run.finish, true, today, list);
    sort_occurrences(items, list);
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
              nullptr, nullptr, nullptr};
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
