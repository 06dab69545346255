// The time-zone methods of item objects: an appointment's zone, and where
// an occurrence shows on the user's clock.
#include <tcl.h>

#include <string>

#include "calendar/item.h"
#include "calendar/zoned.h"
#include "script/commands.h"
#include "script/item_methods.h"
#include "script/item_tcl.h"
#include "script/tcl_text.h"
#include "tz/tz.h"

namespace vost {

namespace {

bool get_day(Tcl_Interp* interp, const char* word, Date& d) {
  int n;
  if (Tcl_GetInt(interp, word, &n) != TCL_OK) return false;
  d = Date(n);
  return true;
}

int place_result(Tcl_Interp* interp, int32_t date, int32_t minute) {
  Tcl_Obj* pair[2] = {Tcl_NewIntObj(date), Tcl_NewIntObj(minute)};
  Tcl_SetObjResult(interp, Tcl_NewListObj(2, pair));
  return TCL_OK;
}

}  // namespace

/*
 * ItemTimezone --
 *   "$appt timezone ?ZONE?": the IANA time zone ("Europe/Berlin") the
 *   appointment's start and repetition are wall-clock times in; the empty
 *   string for a floating appointment, which shows at its own time in any
 *   zone. Setting the empty string makes it floating. The start and the
 *   dates stay as they are: a zone set on a 9:00 appointment makes it 9:00
 *   in that zone.
 * Results:
 *   The zone (also one that this system's zone data does not know, as read
 *   from a file), or the empty string after setting it; "unknown command"
 *   on a notice; 'unknown time zone "NAME"'; "item is in readonly calendar".
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
VOST_ITEM_METHOD(ItemTimezone) {
  Item* item = object->value();
  if (item->as_appointment() == nullptr) return result_error(interp, "unknown command");
  if (argc == 0) {
    return text_result(interp, item->timezone());
  }
  if (argv[0][0] != '\0' && tz::named(argv[0]) == nullptr) {
    Tcl_Obj* message = Tcl_NewStringObj("unknown time zone \"", -1);
    Tcl_AppendToObj(message, argv[0], -1);
    Tcl_AppendToObj(message, "\"", -1);
    Tcl_SetObjResult(interp, message);
    return TCL_ERROR;
  }
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_timezone(engine_text(argv[0]));
  item_changed(interp, object, "change");
  return result_empty(interp);
}

/*
 * ItemLocalTime --
 *   "$item local_time DATE": where the occurrence on the item's own date
 *   DATE shows on the user's clock (the zone of TZ, else the system's):
 *   its local date and its start in minutes after that date's midnight.
 *   For a floating appointment that is DATE and its start; for a notice,
 *   DATE and -1. DATE need not be an occurrence.
 * Results:
 *   The list {LOCALDATE MINUTE}; "invalid date".
 */
VOST_ITEM_METHOD(ItemLocalTime) {
  (void)argc;
  Date d;
  if (!get_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  const Item& item = *object->value();
  const LocalStart where = local_start(item, item_zone(item), d, tz::user());
  return place_result(interp, where.date, where.minute);
}

/*
 * ItemShownOn --
 *   "$item shown_on LOCALDATE": the occurrence that shows on the user's
 *   date LOCALDATE (as the queries' -local option delivers it): the item's
 *   own date of it, the one its other methods (deleteon, contains) take,
 *   and its start on the user's clock.
 * Results:
 *   The list {DATE MINUTE} (MINUTE -1 for a notice), or the empty string
 *   when no occurrence shows on LOCALDATE; "invalid date".
 */
VOST_ITEM_METHOD(ItemShownOn) {
  (void)argc;
  Date local;
  if (!get_day(interp, argv[0], local)) return result_error(interp, "invalid date");
  const Item& item = *object->value();
  Date own;
  LocalStart where;
  if (!shown_on(item, item_zone(item), local.DayNumber(), Date::Today(), tz::user(), own, where))
    return result_empty(interp);
  return place_result(interp, own.DayNumber(), where.minute);
}

}  // namespace vost
