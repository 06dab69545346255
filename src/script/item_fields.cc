// The item methods for where an item takes place and its notes, which the
// item keeps among its options (item.h).
#include <memory>
#include <string>

#include "calendar/item.h"
#include "script/commands.h"
#include "script/item_methods.h"
#include "script/item_tcl.h"
#include "script/tcl_text.h"

namespace vost {

/*
 * ItemLocation, ItemNotes --
 *   "$item location ?TEXT?", "$item notes ?TEXT?": where the item takes
 *   place, and notes beside its text. Any text; the empty text removes it.
 * Results:
 *   The text (empty when the item has none); "item is in readonly calendar".
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
VOST_ITEM_METHOD(ItemLocation) {
  Item* item = object->value();
  if (argc == 0) return text_result(interp, item->location());
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_location(engine_text_keeping(argv[0], item->location()));
  item_changed(interp, object, "change");
  return result_empty(interp);
}

VOST_ITEM_METHOD(ItemNotes) {
  Item* item = object->value();
  if (argc == 0) return text_result(interp, item->notes());
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_notes(engine_text_keeping(argv[0], item->notes()));
  item_changed(interp, object, "change");
  return result_empty(interp);
}

/*
 * ItemConvert --
 *   "$item convert note", "$item convert appt ?START LENGTH?": makes the item
 *   a notice, or an appointment at START for LENGTH minutes (without them,
 *   9:00 for an hour), keeping its handle, uid, text, dates, flags and
 *   options. An item of that kind already stays as it is (an appointment
 *   takes START and LENGTH when given).
 * Results:
 *   The empty string; "invalid item kind", "invalid appointment start",
 *   "invalid appointment length", "wrong number of arguments"; "item is in
 *   readonly calendar".
 * Side effects:
 *   Marks the file dirty and fires "change".
 */
VOST_ITEM_METHOD(ItemConvert) {
  const std::string kind = argv[0];
  if (kind != "note" && kind != "appt") return result_error(interp, "invalid item kind");
  int start = 9 * 60, length = 60;
  const bool timed = kind == "appt";
  if (argc == 2 || (argc == 3 && !timed)) return result_error(interp, "wrong number of arguments");
  if (argc == 3) {
    if (Tcl_GetInt(interp, argv[1], &start) != TCL_OK || start < 0 || start > 1439)
      return result_error(interp, "invalid appointment start");
    if (Tcl_GetInt(interp, argv[2], &length) != TCL_OK || length < 1 || length > 1440)
      return result_error(interp, "invalid appointment length");
  }
  if (!may_modify(interp, object)) return TCL_ERROR;
  Item* item = object->value();
  const bool converts = (item->as_appointment() != nullptr) != timed;
  if (converts) object->replace_item(item->converted());
  Appointment* appt = object->value()->as_appointment();
  if (appt != nullptr && (converts || argc == 3)) {
    appt->set_start(start);
    appt->set_length(length);
  }
  item_changed(interp, object, "change");
  return result_empty(interp);
}

}  // namespace vost
