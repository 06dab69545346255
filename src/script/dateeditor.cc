// The month display's two commands: de_monthdays fills the day numbers of a
// month grid on a canvas, hilite_loop tells which days to mark and how.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calfile.h"
#include "calendar/item.h"
#include "calendar/occurrence.h"
#include "script/cal_tcl.h"
#include "script/collect.h"
#include "script/commands.h"
#include "script/item_tcl.h"
#include "script/tcl_text.h"

namespace vost {

namespace {

Calendar_Tcl* find_calendar(Tcl_Interp* interp, const char* handle) {
  Object* object = Object::find(interp, handle);
  if (object == nullptr || std::strcmp(object->type(), "Calendar") != 0) return nullptr;
  // Working days as the calendar's options and holidays have them now.
  Calendar_Tcl::refresh_work_calendars();
  return static_cast<Calendar_Tcl*>(object);
}

// Evaluates CANVAS itemconfig TAG -text TEXT, the canvas name as one word.
int set_text(Tcl_Interp* interp, const char* canvas, const char* tag, const char* text) {
  Tcl_Obj* words[5] = {Tcl_NewStringObj(canvas, -1), Tcl_NewStringObj("itemconfig", -1),
                       Tcl_NewStringObj(tag, -1), Tcl_NewStringObj("-text", -1),
                       Tcl_NewStringObj(text, -1)};
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  const int code = Tcl_EvalObjv(interp, 5, words, 0);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  return code;
}

}  // namespace

/*
 * DeMonthDaysCmd --
 *   "de_monthdays CALENDAR CANVAS DATE": writes the day numbers of DATE's
 *   month into the month grid on CANVAS. The grid's day texts carry the tag
 *   "Day", and the text of slot s the tag "=s"; slots count from 1, seven to
 *   a row, the first column being Sunday, or Monday when the calendar
 *   option MondayFirst is exactly "1" (any other value counts as not set).
 * Results:
 *   The empty string; "illegal number of arguments", "illegal calendar",
 *   the integer conversion's message for DATE, or the canvas's error.
 * Side effects:
 *   Clears every "Day" text, then sets the month's slots to "   1" ...
 *   (four characters, right-aligned).
 */
int DeMonthDaysCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc != 4) return result_error(interp, "illegal number of arguments");
  Calendar_Tcl* calendar = find_calendar(interp, argv[1]);
  if (calendar == nullptr) return result_error(interp, "illegal calendar");
  int day;
  if (Tcl_GetInt(interp, argv[3], &day) != TCL_OK) return TCL_ERROR;
  const Date date(day);
  const Month month = date.GetMonth();
  const int year = date.GetYear();
  int w = Date(1, month, year).GetWDay().Index();
  const std::string* monday_first = calendar->main_file()->calendar()->option("MondayFirst");
  if (monday_first != nullptr && *monday_first == "1") w = ((w + 5) % 7) + 1;
  const int last = w + month.Size(year) - 1;
  const std::string canvas = argv[2];  // the canvas command may change argv's owner
  if (set_text(interp, canvas.c_str(), "Day", "") != TCL_OK) return TCL_ERROR;
  for (int slot = w; slot <= last; slot++) {
    char tag[16], text[16];
    std::snprintf(tag, sizeof tag, "=%d", slot);
    std::snprintf(text, sizeof text, "%4d", slot - w + 1);
    if (set_text(interp, canvas.c_str(), tag, text) != TCL_OK) return TCL_ERROR;
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

namespace {

// The walk of hilite_loop once its arguments are read.
int hilite_walk(Calendar_Tcl* calendar, Tcl_Interp* interp, int start, int finish,
                const std::vector<std::string>& modes, Tcl_Obj* date_var, Tcl_Obj* mode_var,
                Tcl_Obj* body) {
  const Date today = Date::Today();
  std::vector<ItemRef> items;
  window_items(calendar, ItemChoice(), start, finish, false, items);
  std::vector<Occurrence> list;
  collect_occurrences(items, start, finish, false, today, list);

  Tcl_Obj* always = Tcl_NewStringObj("always", -1);
  Tcl_IncrRefCount(always);
  // A body may have deleted the item object, or the calendar: once any
  // item object went, each entry is looked up before it is used.
  const uint64_t destroyed = Item_Tcl::destroyed_count();
  int code = TCL_OK;
  for (const Occurrence& o : list) {
    Item_Tcl* object = items[o.item].object;
    if (Item_Tcl::destroyed_count() != destroyed &&
        Item_Tcl::find_serial(items[o.item].serial) == nullptr)
      continue;
    const std::string& hilite = object->value()->hilite();
    if (hilite == "never") continue;
    bool listed = false;
    if (hilite == "expire") {
      if (Date(o.date) < today) continue;
    } else {
      for (const std::string& mode : modes) {
        if (mode == hilite) {
          listed = true;
          break;
        }
      }
    }
    Tcl_Obj* mode = listed ? text_obj(hilite) : always;
    Tcl_IncrRefCount(mode);
    const bool set = Tcl_ObjSetVar2(interp, date_var, nullptr, Tcl_NewIntObj(o.date), 0) &&
                     Tcl_ObjSetVar2(interp, mode_var, nullptr, mode, 0);
    Tcl_DecrRefCount(mode);
    if (!set) {
      code = result_error(interp, "could not set loop variable");
      break;
    }
    code = Tcl_EvalObjEx(interp, body, 0);
    if (code == TCL_OK || code == TCL_CONTINUE) {
      code = TCL_OK;
      continue;
    }
    if (code == TCL_BREAK) code = TCL_OK;
    break;
  }
  Tcl_DecrRefCount(always);
  if (code == TCL_OK) Tcl_ResetResult(interp);
  return code;
}

}  // namespace

/*
 * HiliteLoopCmd --
 *   "hilite_loop CALENDAR MODES START FINISH DATEVAR MODEVAR BODY": runs
 *   BODY once per occurrence from START to FINISH of every item the
 *   calendar shows (hidden ones left out), item by item, each item's in
 *   date order, with DATEVAR set to the day and MODEVAR to the mode to mark
 *   it in: the item's highlight mode when MODES lists it, else "always".
 *   Items of mode "never" are left out, and those of mode "expire" are
 *   shown ("always") from today on only.
 * Results:
 *   The empty string, or the body's error or return; "illegal number of
 *   arguments", "illegal calendar", the conversion's message for START,
 *   FINISH or MODES, "could not set loop variable".
 * Side effects:
 *   Whatever the body does; occurrences of item objects that a body
 *   deleted are skipped.
 */
int HiliteLoopCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc != 8) return result_error(interp, "illegal number of arguments");
  Calendar_Tcl* calendar = find_calendar(interp, argv[1]);
  if (calendar == nullptr) return result_error(interp, "illegal calendar");
  int start, finish;
  if (Tcl_GetInt(interp, argv[3], &start) != TCL_OK) return TCL_ERROR;
  if (Tcl_GetInt(interp, argv[4], &finish) != TCL_OK) return TCL_ERROR;
  int count;
  const char** words;
  if (Tcl_SplitList(interp, argv[2], &count, &words) != TCL_OK) return TCL_ERROR;
  std::vector<std::string> modes;
  for (int i = 0; i < count; i++) modes.push_back(engine_text(words[i]));
  Tcl_Free(reinterpret_cast<char*>(words));

  Tcl_Obj* date_var = Tcl_NewStringObj(argv[5], -1);
  Tcl_Obj* mode_var = Tcl_NewStringObj(argv[6], -1);
  Tcl_Obj* body = Tcl_NewStringObj(argv[7], -1);
  Tcl_IncrRefCount(date_var);
  Tcl_IncrRefCount(mode_var);
  Tcl_IncrRefCount(body);
  // A body may delete the calendar object: it stays allocated (though
  // closed) until the walk is over.
  Tcl_Preserve(calendar);
  const int code = hilite_walk(calendar, interp, start, finish, modes, date_var, mode_var, body);
  Tcl_Release(calendar);
  Tcl_DecrRefCount(body);
  Tcl_DecrRefCount(mode_var);
  Tcl_DecrRefCount(date_var);
  return code;
}

}  // namespace vost
