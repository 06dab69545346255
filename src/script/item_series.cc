// The item methods of changed occurrences: taking one occurrence out of a
// series as an item of its own, splitting a series at a date, and asking
// an item for its series or a series for its changed occurrences.
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calfile.h"
#include "calendar/series.h"
#include "script/commands.h"
#include "script/item_methods.h"
#include "script/item_tcl.h"

namespace vost {

namespace {

// A day number that a calendar file can carry.
bool get_file_day(Tcl_Interp* interp, const char* word, Date& d) {
  int n;
  if (Tcl_GetInt(interp, word, &n) != TCL_OK) return false;
  d = Date(n);
  return d >= Date::First() && d <= Date::Last();
}

// Puts the new item `made` into the file of `beside` (or leaves it outside
// every calendar, as `beside` is) and answers its object.
Item_Tcl* place_beside(Tcl_Interp* interp, Item_Tcl* beside, std::unique_ptr<Item> made) {
  Item_Tcl* object = new Item_Tcl(interp, std::move(made));
  if (CalFile* file = beside->file()) {
    file->calendar()->add_item(object->move_into(file));
    file->mark_dirty();
  }
  return object;
}

// The handles of `items`, each of which a calendar holds, as a list result.
int handle_list(Tcl_Interp* interp, const std::vector<Item*>& items) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (Item* item : items)
    if (Item_Tcl* object = Item_Tcl::find(item))
      Tcl_ListObjAppendElement(interp, list, object->handle_obj());
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

}  // namespace

/*
 * ItemDetach --
 *   "$item detach DATE": takes the occurrence on DATE out of a repeating
 *   item as an item of its own, to be changed without the others: a copy
 *   of the item that occurs on DATE only and is linked to the series
 *   (see "series"); the series no longer occurs on DATE. DATE is one of
 *   the item's own dates (an appointment in a time zone: that zone's).
 * Results:
 *   The handle of the new item, which goes into the series' calendar file
 *   (or belongs to no calendar, as the series); "invalid date", "item does
 *   not repeat", "item does not occur on that date", "item is in readonly
 *   calendar".
 * Side effects:
 *   Marks the file dirty; fires "change" for the series and "add" for the
 *   new item.
 */
VOST_ITEM_METHOD(ItemDetach) {
  (void)argc;
  Date d;
  if (!get_file_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  Item* series = object->value();
  if (!series->dates().Repeats()) return result_error(interp, "item does not repeat");
  if (!series->dates().Contains(d)) return result_error(interp, "item does not occur on that date");
  if (!may_modify(interp, object)) return TCL_ERROR;
  const char* error = nullptr;
  std::unique_ptr<Item> one = detach_occurrence(*series, d, error);
  if (one == nullptr) return result_error(interp, error);
  Item_Tcl* made = place_beside(interp, object, std::move(one));
  const uint64_t serial = made->serial();
  const std::string handle = made->handle();
  item_changed(interp, object, "change");
  if (Item_Tcl* again = Item_Tcl::find_serial(serial)) item_changed(interp, again, "add");
  set_result(interp, handle.c_str());
  return TCL_OK;
}

/*
 * ItemSplit --
 *   "$item split DATE": splits a repeating item at its occurrence DATE
 *   ("this and the following days"): the item ends on the day before, and
 *   a new item, a copy with its own uid, takes the same rule from DATE on.
 *   A counted end is shared out so that both parts together end where the
 *   item did. The changed occurrences of DATE and later days go over to
 *   the new item.
 * Results:
 *   The handle of the new item (in the item's calendar file, or in none
 *   as the item); "invalid date", "item does not repeat", "item does not
 *   occur on that date", "item does not occur before that date" (the whole
 *   item is meant: change it instead), "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change" for the item and for each changed
 *   occurrence moved over, and "add" for the new item.
 */
VOST_ITEM_METHOD(ItemSplit) {
  (void)argc;
  Date d;
  if (!get_file_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  Item* series = object->value();
  const char* error = nullptr;
  {
    // Checked on a copy first: the guard marks the file dirty.
    std::unique_ptr<Item> probe = series->clone();
    if (split_series(*probe, d, error) == nullptr) return result_error(interp, error);
  }
  if (!may_modify(interp, object)) return TCL_ERROR;
  std::unique_ptr<Item> rest = split_series(*series, d, error);
  if (rest == nullptr) return result_error(interp, error);
  const std::string new_uid = rest->uid();
  std::vector<uint64_t> moved;
  if (CalFile* file = object->file()) {
    for (Item* item : overrides_of(*file->calendar(), series->uid())) {
      SeriesLink link;
      if (!series_link(*item, link) || link.date < d) continue;
      set_series_link(*item, new_uid, link.date);
      if (Item_Tcl* o = Item_Tcl::find(item)) moved.push_back(o->serial());
    }
  }
  Item_Tcl* made = place_beside(interp, object, std::move(rest));
  const uint64_t serial = made->serial();
  const std::string handle = made->handle();
  item_changed(interp, object, "change");
  for (uint64_t s : moved)
    if (Item_Tcl* o = Item_Tcl::find_serial(s)) item_changed(interp, o, "change");
  if (Item_Tcl* again = Item_Tcl::find_serial(serial)) item_changed(interp, again, "add");
  set_result(interp, handle.c_str());
  return TCL_OK;
}

/*
 * ItemSeries --
 *   "$item series": for a changed occurrence, its series and the date of
 *   the occurrence it takes the place of.
 * Results:
 *   The empty string for any other item; else a list of two: the series'
 *   handle ("" when the item's calendar file holds no item of that uid, as
 *   when the series was deleted: the item is then an ordinary one) and the
 *   original date.
 */
VOST_ITEM_METHOD(ItemSeries) {
  (void)argc;
  (void)argv;
  SeriesLink link;
  if (!series_link(*object->value(), link)) return result_empty(interp);
  Tcl_Obj* series = Tcl_NewStringObj("", 0);
  if (CalFile* file = object->file()) {
    const Calendar& calendar = *file->calendar();
    for (int i = 0; i < calendar.item_count(); i++) {
      Item* item = calendar.item_at(i);
      if (item->uid() != link.uid || item == object->value()) continue;
      if (Item_Tcl* o = Item_Tcl::find(item)) series = o->handle_obj();
      break;
    }
  }
  Tcl_Obj* pair[2] = {series, Tcl_NewIntObj(link.date.DayNumber())};
  Tcl_SetObjResult(interp, Tcl_NewListObj(2, pair));
  return TCL_OK;
}

/*
 * ItemOverrides --
 *   "$item overrides": the changed occurrences of the item in its calendar
 *   file, in the file's order.
 * Results:
 *   A list of handles, empty for an item in no calendar.
 */
VOST_ITEM_METHOD(ItemOverrides) {
  (void)argc;
  (void)argv;
  CalFile* file = object->file();
  if (file == nullptr) return result_empty(interp);
  return handle_list(interp, overrides_of(*file->calendar(), object->value()->uid()));
}

/*
 * ItemCopyDates --
 *   "$item copy_dates OTHER": gives the item the days of the item OTHER:
 *   its rule, bounds, deleted days and counted end (undo puts a series
 *   back this way, keeping the item and its uid).
 * Results:
 *   The empty string; "no such item", "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemCopyDates) {
  (void)argc;
  Item_Tcl* other = Item_Tcl::find_handle(interp, argv[0]);
  if (other == nullptr) return result_error(interp, "no such item");
  if (!may_modify(interp, object)) return TCL_ERROR;
  if (other->value() != object->value()) object->value()->dates() = other->value()->dates();
  item_changed(interp, object, "change");
  return result_empty(interp);
}

}  // namespace vost
