// The commands that exchange items with other calendars through iCalendar
// files: ical_export writes a calendar's items (or chosen ones) to a file,
// ical_import reads a file's entries into one of a calendar's files.
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calfile.h"
#include "calendar/item.h"
#include "ical/ical_export.h"
#include "ical/ical_import.h"
#include "script/cal_tcl.h"
#include "script/commands.h"
#include "script/item_tcl.h"
#include "script/tcl_text.h"

namespace vost {

namespace {

Calendar_Tcl* find_calendar(Tcl_Interp* interp, const char* name) {
  Object* object = Object::find(interp, name);
  if (object == nullptr || std::strcmp(object->type(), "Calendar") != 0) return nullptr;
  // Working days as the calendar's options and holidays have them now.
  Calendar_Tcl::refresh_work_calendars();
  return static_cast<Calendar_Tcl*>(object);
}

// Every file of the calendar object: the included ones, then the main one.
std::vector<CalFile*> files_of(Calendar_Tcl* cal) {
  std::vector<CalFile*> out;
  for (int i = 0; i < cal->include_count(); i++)
    if (cal->include_at(i) != nullptr) out.push_back(cal->include_at(i));
  out.push_back(cal->main_file());
  return out;
}

// The notes as a list of {summary message} pairs.
Tcl_Obj* notes_list(const std::vector<IcalNote>& notes) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const IcalNote& n : notes) {
    Tcl_Obj* pair[2] = {text_obj(n.summary), text_obj(n.message)};
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewListObj(2, pair));
  }
  return list;
}

}  // namespace

/*
 * IcalExportCmd --
 *   "ical_export CAL FILE ?-items LIST?": writes the items of calendar
 *   object CAL to FILE as an iCalendar file: with -items the items named by
 *   the handles in LIST, in that order (in any calendar or in none);
 *   otherwise every item that CAL shows, that is the items of its included
 *   files and then of its main file, without those it hides. An existing
 *   FILE is replaced whole.
 * Results:
 *   A dictionary: "exported" the number of items written, "notes" a list of
 *   {summary message} pairs, one for each item that could not be written.
 *   Errors: "invalid arguments to ical_export", "no such calendar", "no such
 *   item", "invalid item list", "could not open file for writing", "error
 *   writing file" (the file is then as it was).
 * Side effects:
 *   Writes FILE. Changes no calendar.
 */
int IcalExportCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (!(argc == 3 || (argc == 5 && std::strcmp(argv[3], "-items") == 0)))
    return result_error(interp, "invalid arguments to ical_export");
  Calendar_Tcl* cal = find_calendar(interp, argv[1]);
  if (cal == nullptr) return result_error(interp, "no such calendar");
  std::vector<const Item*> items;
  if (argc == 5) {
    int count;
    const char** handles;
    if (Tcl_SplitList(interp, argv[4], &count, &handles) != TCL_OK)
      return result_error(interp, "invalid item list");
    for (int i = 0; i < count; i++) {
      Item_Tcl* object = Item_Tcl::find_handle(interp, handles[i]);
      if (object == nullptr) {
        Tcl_Free(reinterpret_cast<char*>(handles));
        return result_error(interp, "no such item");
      }
      items.push_back(object->value());
    }
    Tcl_Free(reinterpret_cast<char*>(handles));
  } else {
    for (CalFile* file : files_of(cal)) {
      const Calendar& calendar = *file->calendar();
      for (int i = 0; i < calendar.item_count(); i++) {
        const Item* item = calendar.item_at(i);
        if (!cal->is_hidden(item->uid())) items.push_back(item);
      }
    }
  }
  std::vector<IcalNote> notes;
  int written = 0;
  std::string error;
  if (!export_calendar_file(engine_text(argv[2]).c_str(), items, ical_now(), notes, written, error)) {
    text_result(interp, error);
    return TCL_ERROR;
  }
  Tcl_Obj* result[4] = {Tcl_NewStringObj("exported", -1), Tcl_NewIntObj(written),
                        Tcl_NewStringObj("notes", -1), notes_list(notes)};
  Tcl_SetObjResult(interp, Tcl_NewListObj(4, result));
  return TCL_OK;
}

/*
 * IcalImportCmd --
 *   "ical_import CAL FILE ?-calendar NAME?": reads the iCalendar file FILE
 *   into the main file of calendar object CAL, or into its file NAME.
 *   Events become appointments (all-day ones notices), tasks todo items;
 *   times in a time zone are converted to local time. What cannot be carried
 *   exactly is imported in the nearest form that puts no occurrence on a
 *   wrong date, with a note. An entry whose UID one of CAL's files holds
 *   already is not imported again (with a note).
 * Results:
 *   A dictionary: "added" the handles of the new items in file order,
 *   "notes" a list of {summary message} pairs. Errors: "invalid arguments
 *   to ical_import", "no such calendar", "permission denied" (the file is
 *   read-only), "could not open file", "could not read file", "not a
 *   regular file ...", "file too large: ...", "not an iCalendar file: ...",
 *   "malformed iCalendar file: " with the line, the entry and what is
 *   wrong.
 *   After an error nothing has been added.
 * Side effects:
 *   Adds the items with an item object each, marks the file dirty and fires
 *   "flush" once when anything was added.
 */
int IcalImportCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (!(argc == 3 || (argc == 5 && std::strcmp(argv[3], "-calendar") == 0)))
    return result_error(interp, "invalid arguments to ical_import");
  Calendar_Tcl* cal = find_calendar(interp, argv[1]);
  if (cal == nullptr) return result_error(interp, "no such calendar");
  CalFile* target = cal->find_file(argc == 5 ? argv[4] : nullptr);
  if (target == nullptr) return result_error(interp, "no such calendar");
  if (target->calendar()->read_only()) return result_error(interp, "permission denied");

  std::unordered_set<std::string> uids;
  for (CalFile* file : files_of(cal)) {
    const Calendar& calendar = *file->calendar();
    for (int i = 0; i < calendar.item_count(); i++) uids.insert(calendar.item_at(i)->uid());
  }
  IcalImport imported;
  std::string error;
  const bool ok = import_calendar_file(
      engine_text(argv[2]).c_str(), Date::Today(), [&](const std::string& uid) { return uids.count(uid) != 0; },
      imported, error);
  if (!ok) {
    text_result(interp, error);
    return TCL_ERROR;
  }

  Tcl_Obj* handles = Tcl_NewListObj(0, nullptr);
  for (auto& item : imported.items) {
    Item* raw = item.get();
    target->calendar()->add_item(std::move(item));
    Item_Tcl* object = new Item_Tcl(interp, raw, target);
    Tcl_ListObjAppendElement(nullptr, handles, Tcl_NewStringObj(object->handle(), -1));
  }
  Tcl_Obj* result[4] = {Tcl_NewStringObj("added", -1), handles, Tcl_NewStringObj("notes", -1),
                        notes_list(imported.notes)};
  Tcl_Obj* dict = Tcl_NewListObj(4, result);
  Tcl_IncrRefCount(dict);
  if (!imported.items.empty()) {
    target->mark_dirty();
    fire_trigger(interp, "flush", nullptr);
  }
  Tcl_SetObjResult(interp, dict);
  Tcl_DecrRefCount(dict);
  return TCL_OK;
}

}  // namespace vost
