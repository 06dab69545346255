// The item methods for where an item takes place and its notes, which the
// item keeps among its options (item.h).
#include <cstdint>
#include <memory>
#include <string>

#include "calendar/item.h"
#include "calendar/occurrence.h"
#include "calendar/zoned.h"
#include "script/commands.h"
#include "script/item_methods.h"
#include "script/item_tcl.h"
#include "script/tcl_text.h"
#include "tz/tz.h"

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

/*
 * ItemDays --
 *   "$item days ?N?": how many consecutive days each occurrence covers. A
 *   notice covers N days (1 to 182987, the days of 1900 to 2400) from each
 *   of its dates; an appointment's
 *   days follow from its start and length and cannot be set here.
 * Results:
 *   The number of days; "invalid number of days"; "unknown command"
 *   (setting an appointment's); "item is in readonly calendar".
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
VOST_ITEM_METHOD(ItemDays) {
  Item* item = object->value();
  if (argc == 0) return result_long(interp, item->span_days());
  if (item->as_appointment() != nullptr) return result_error(interp, "unknown command");
  int days;
  if (Tcl_GetInt(interp, argv[0], &days) != TCL_OK || days < 1 || days > Item::kMaxSpanDays)
    return result_error(interp, "invalid number of days");
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_notice_days(days);
  item_changed(interp, object, "change");
  return result_empty(interp);
}

/*
 * ItemSpanStart --
 *   "$item span_start DATE": the date on which the occurrence that covers
 *   DATE begins: DATE itself on an item's own dates, an earlier one on the
 *   later days of an occurrence of several days. The todo rule applies.
 * Results:
 *   The day number; "invalid date"; "item does not occur" (on DATE).
 */
VOST_ITEM_METHOD(ItemSpanStart) {
  (void)argc;
  int day;
  if (Tcl_GetInt(interp, argv[0], &day) != TCL_OK) return result_error(interp, "invalid date");
  const Item& item = *object->value();
  const int span = item.span_days();
  const Appointment* appt = item.as_appointment();
  if (const tz::Zone* zone = item_zone(item)) {
    // On the user's clock: the local date an occurrence begins on.
    Date own;
    LocalStart where;
    if (!covering_start(item, zone, day, Date::Today(), tz::user(), own, where))
      return result_error(interp, "item does not occur");
    return result_long(interp, static_cast<long>(where.date));
  }
  for (int j = 0; j < span; j++) {
    const int64_t own = static_cast<int64_t>(day) - j;
    if (own < Date::First().DayNumber()) break;
    if (!occurs_on(item, Date(static_cast<int32_t>(own)))) continue;
    // An appointment covers the days up to the one its end falls on.
    if (appt != nullptr && j > 0 && int64_t{appt->start()} + appt->length() <= int64_t{j} * 1440)
      continue;
    return result_long(interp, static_cast<long>(own));
  }
  return result_error(interp, "item does not occur");
}

}  // namespace vost
