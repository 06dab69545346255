// Occurrence collection for the calendar object's queries and loops and for
// the highlight loop: choosing the items, listing their occurrences in a
// date range, putting them in display order and running a script body once
// per occurrence. Every list is built afresh per call (or per window of an
// open-ended loop) and refers to item objects by serial, so that a body that
// deletes an item object, or the whole calendar, makes later entries of the
// list be skipped instead of touched.
#ifndef VOST_SCRIPT_COLLECT_H_
#define VOST_SCRIPT_COLLECT_H_

#include <tcl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/item_index.h"
#include "time/date.h"

namespace vost {

class Calendar_Tcl;
class CalFile;
class Item;
class Item_Tcl;
namespace tz {
class Zone;
}

// An item object as a list holds it: valid while Item_Tcl::find_serial
// still finds the serial.
struct ItemRef {
  Item_Tcl* object;
  uint64_t serial;
  // What the index learnt while choosing the item: the first occurrence of
  // its dates on or after found_first is found_next (INT32_MAX: none);
  // found_first is INT32_MIN when it learnt nothing.
  int32_t found_first = INT32_MIN;
  int32_t found_next = INT32_MAX;
  // The item, as the index handed it out (null when it did not): good
  // until a body runs.
  const Item* value = nullptr;
  // What the index of its file knows of it (calendar/item_index.h; null:
  // nothing), good as long as `value`; and which file that is among those
  // the list was chosen from.
  const ItemIndex::Shown* shown = nullptr;
  uint32_t group = 0;
};

// One occurrence: an index into the item list, and the date. Placed on
// the user's clock (collect_occurrences with a zone), the date is the local
// one and `start` the local start in minutes (-1 for a notice).
struct Occurrence {
  int32_t date;
  uint32_t item;
  int32_t start = -1;
};

// Which items a query asks about: the range option "-all" (or none),
// "-calendar FILE" or "-items LIST".
struct ItemChoice {
  enum Kind { kAll, kCalendar, kItems } kind = kAll;
  std::string file;  // kCalendar: the file's name
};

// Takes a leading "-local" off argv: the user's zone when it was there, to
// place every occurrence on the user's clock (collect_occurrences); else
// null.
const tz::Zone* take_local(int& argc, const char**& argv);

// Takes a leading "-local" off argv as take_local does, without looking
// the user's zone up: whether it was there.
bool take_local_option(int& argc, const char**& argv);

// Takes a leading range option off argv and builds the item list: for all
// items (included files in order, then the main file) and for "-calendar",
// each file's items in list order without those the main calendar hides;
// for "-items" the named item objects in list order, hidden or not. False
// after setting "no such calendar", "invalid item list" or "no such item"
// (the list is then empty).
// With `fill` clear, all items and "-calendar" leave the list empty, for
// window_items to fill once the dates are known.
bool collect_items(Calendar_Tcl* calendar, Tcl_Interp* interp, int& argc, const char**& argv,
                   ItemChoice& choice, std::vector<ItemRef>& items, bool fill = true);

// The items of one file's calendar, without the hidden ones.
void collect_file_items(Calendar_Tcl* calendar, CalFile* file, std::vector<ItemRef>& items);

// Builds the item list anew for a choice made earlier (the open-ended loops
// do so per window, so that items a body added show up in later windows):
// all items, or the items of the named file; an "-items" list keeps its
// entries whose objects still exist. False when the named file is gone.
bool recollect_items(Calendar_Tcl* calendar, const ItemChoice& choice,
                     std::vector<ItemRef>& items);

// As recollect_items, but leaves out items that cannot occur from `from`
// to `to` (with `early_warning`, to their early-warning days after `to`),
// found through each file's index: collect_occurrences then finds the same
// occurrences in the same order as over the whole list.
bool window_items(Calendar_Tcl* calendar, const ItemChoice& choice, int64_t from, int64_t to,
                  bool early_warning, std::vector<ItemRef>& items);

// Replaces `out` by the occurrences from `from` to `to` of every item, item
// by item in list order, each item's in date order. With `early_warning`
// each item also yields its occurrences up to its early-warning days after
// `to` (a negative early warning ends them before `to`). The todo rule
// applies with `today`. Items whose objects are gone are skipped.
// With `local` (the user's zone), every occurrence is placed on the user's
// clock (calendar/zoned.h): the range and the early warning are of local
// dates, and an appointment in another zone can show a day before or after
// its own date. None lies after `window_end`, so that a long range can be
// collected in windows.
void collect_occurrences(const std::vector<ItemRef>& items, int64_t from, int64_t to,
                         bool early_warning, Date today, std::vector<Occurrence>& out,
                         const tz::Zone* local = nullptr, int64_t window_end = INT64_MAX);

// The display ranks that the items' indexes know, as display_ranks_known
// (calendar/display_order.h) takes them, per entry of `items`; left empty
// when none is known. Good as long as the entries' `shown`.
void known_ranks(const std::vector<ItemRef>& items, std::vector<uint32_t>& known);
// Puts the list in display order: date, then start time (notices first),
// done before open, todo before plain, then text, bytewise; entries that no
// rule tells apart end where the selection sort of
// calendar/display_order.h puts them. Every item of the list must still exist.
// With `local`, the entries' own starts order them in place of their
// items' starts.
void sort_occurrences(const std::vector<ItemRef>& items, std::vector<Occurrence>& list,
                      bool local = false);

// Runs `body` once per entry of the list in order, with the variable named
// `item_var` set to the item object's handle and, unless `date_var` is
// null, the one named `date_var` to the day number, both in the current
// scope. Every item of the list must exist when it starts; entries whose
// item object a body deleted are skipped. Ok and
// continue go on, break ends the list (then *broke is set), anything else
// ends it with that code and the body's result.
// Results: TCL_OK with the empty result, or the body's code; TCL_ERROR with
// "could not set loop variable".
int run_body(Tcl_Interp* interp, const std::vector<ItemRef>& items,
             const std::vector<Occurrence>& list, Tcl_Obj* item_var, Tcl_Obj* date_var,
             Tcl_Obj* body, bool* broke);

}  // namespace vost

#endif  // VOST_SCRIPT_COLLECT_H_
