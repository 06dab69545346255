// The repetition methods of item objects: questions about when an item
// occurs (with the todo rule of occurrence.h) and the changes that replace
// or restrict its repetition.
#include <cstdio>

#include "calendar/arrays.h"
#include "calendar/dateset_kinds.h"
#include "calendar/file_format.h"
#include "calendar/item.h"
#include "calendar/occurrence.h"
#include "script/commands.h"
#include "script/item_methods.h"
#include "script/item_tcl.h"

namespace vost {

namespace {

// A day number, any integer: questions accept days no calendar holds.
bool get_day(Tcl_Interp* interp, const char* word, Date& d) {
  int n;
  if (Tcl_GetInt(interp, word, &n) != TCL_OK) return false;
  d = Date(n);
  return true;
}

// A day number that a calendar file can carry, 1 January 1900 to
// 31 December 2400. The changing methods take only these: a date outside
// would be refused when the file is read back, and the item would be lost.
bool get_storable_day(Tcl_Interp* interp, const char* word, Date& d) {
  return get_day(interp, word, d) && d >= Date::First() && d <= Date::Last();
}

bool get_interval(Tcl_Interp* interp, const char* word, int& interval) {
  return Tcl_GetInt(interp, word, &interval) == TCL_OK && interval >= 1;
}

bool get_weekday(Tcl_Interp* interp, const char* word, int& weekday) {
  return Tcl_GetInt(interp, word, &weekday) == TCL_OK && weekday >= 1 && weekday <= 7;
}

// The end of every change: the guard has been passed and the item changed.
// Tells the library; the notification may delete the object.
int changed(Tcl_Interp* interp, Item_Tcl* object) {
  item_changed(interp, object, "change");
  return result_empty(interp);
}

// A Tcl list of integers from lo to hi as a set: "invalid <what> list" when
// `word` is no list, "invalid <what>" for a member outside lo..hi.
bool get_set(Tcl_Interp* interp, const char* word, int lo, int hi, const char* list_message,
             const char* member_message, SmallIntSet& set) {
  int n;
  const char** words;
  if (Tcl_SplitList(interp, word, &n, &words) != TCL_OK) {
    set_result(interp, list_message);
    return false;
  }
  bool ok = true;
  for (int i = 0; i < n && ok; i++) {
    int v;
    ok = Tcl_GetInt(interp, words[i], &v) == TCL_OK && v >= lo && v <= hi;
    if (ok) set.insert(v);
  }
  Tcl_Free(reinterpret_cast<char*>(words));
  if (!ok) set_result(interp, member_message);
  return ok;
}

}  // namespace

/*
 * ItemContains --
 *   "$item contains DATE": whether the item shows on DATE (any day number).
 * Results:
 *   1 or 0; "invalid date".
 */
VOST_ITEM_METHOD(ItemContains) {
  (void)argc;
  Date d;
  if (!get_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  return result_bool(interp, occurs_on(*object->value(), d));
}

/*
 * ItemFirst --
 *   "$item first": the first day the item shows on; an overdue pending todo
 *   answers today.
 * Results:
 *   The day number; "item does not occur".
 */
VOST_ITEM_METHOD(ItemFirst) {
  (void)argc;
  (void)argv;
  Date d;
  if (!first_occurrence(*object->value(), d)) return result_error(interp, "item does not occur");
  return result_long(interp, d.DayNumber());
}

/*
 * ItemNext --
 *   "$item next DATE": the first day after DATE (any day number) the item
 *   shows on.
 * Results:
 *   The day number; "invalid date", "no next occurrence for item".
 */
VOST_ITEM_METHOD(ItemNext) {
  (void)argc;
  Date d;
  if (!get_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  Date next;
  if (!next_occurrence(*object->value(), d, next))
    return result_error(interp, "no next occurrence for item");
  return result_long(interp, next.DayNumber());
}

/*
 * ItemRange --
 *   "$item range STARTVAR FINISHVAR": the span of a repeating item (its
 *   bounds), or its one date twice. A pending todo's range starts no earlier
 *   than today; its finish is left as it is, even when that is earlier.
 * Results:
 *   1 after setting both variables in the calling scope; 0 when the item
 *   does not occur (no variable touched); "could not set range start
 *   variable", "could not set range finish variable" (the first keeps its
 *   new value).
 */
VOST_ITEM_METHOD(ItemRange) {
  (void)argc;
  Date start, finish;
  if (!occurrence_range(*object->value(), start, finish)) {
    set_result(interp, "0");
    return TCL_OK;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(start.DayNumber()));
  if (Tcl_SetVar(interp, argv[0], buf, 0) == nullptr)
    return result_error(interp, "could not set range start variable");
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(finish.DayNumber()));
  if (Tcl_SetVar(interp, argv[1], buf, 0) == nullptr)
    return result_error(interp, "could not set range finish variable");
  set_result(interp, "1");
  return TCL_OK;
}

/*
 * ItemType --
 *   "$item type": the name of the repetition ("", "Daily", "Weekly", ...,
 *   "Complex").
 */
VOST_ITEM_METHOD(ItemType) {
  (void)argc;
  (void)argv;
  set_result(interp, RepeatTypeName(object->value()->dates().GetType()));
  return TCL_OK;
}

/*
 * ItemDescribeRepeat --
 *   "$item describe_repeat": the repetition in English words (bounds and
 *   deleted dates are not described).
 */
VOST_ITEM_METHOD(ItemDescribeRepeat) {
  (void)argc;
  (void)argv;
  CharArray text;
  object->value()->dates().Describe(text);
  text.append('\0');
  Tcl_SetResult(interp, text.data(), TCL_VOLATILE);
  return TCL_OK;
}

/*
 * ItemDate --
 *   "$item date DATE": the item occurs on DATE only.
 * Results:
 *   The empty string; "invalid date" (not a day number, or one outside
 *   1900 to 2400); "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemDate) {
  (void)argc;
  Date d;
  if (!get_storable_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetDate(d);
  return changed(interp, object);
}

namespace {

// dayrepeat and monthrepeat: INTERVAL then ANCHOR.
int set_repeat(Item_Tcl* object, Tcl_Interp* interp, const char* argv[], bool months) {
  int interval;
  if (!get_interval(interp, argv[0], interval)) return result_error(interp, "invalid interval");
  Date anchor;
  if (!get_storable_day(interp, argv[1], anchor)) return result_error(interp, "invalid anchor date");
  if (!may_modify(interp, object)) return TCL_ERROR;
  DateSet& dates = object->value()->dates();
  if (months) {
    dates.SetMonthBasedRepeat(interval, anchor);
  } else {
    dates.SetDayBasedRepeat(interval, anchor);
  }
  return changed(interp, object);
}

}  // namespace

/*
 * ItemDayRepeat, ItemMonthRepeat --
 *   "$item dayrepeat INTERVAL ANCHOR", "$item monthrepeat INTERVAL ANCHOR":
 *   every INTERVAL days, or on ANCHOR's day of the month every INTERVAL
 *   months, both ways from ANCHOR. Bounds and deleted dates are reset.
 * Results:
 *   The empty string; "invalid interval" (not an integer of at least 1),
 *   "invalid anchor date" (not a day number from 1900 to 2400); "item is in
 *   readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemDayRepeat) {
  (void)argc;
  return set_repeat(object, interp, argv, false);
}

VOST_ITEM_METHOD(ItemMonthRepeat) {
  (void)argc;
  return set_repeat(object, interp, argv, true);
}

namespace {

// What a month method asks for: the n-th (or n-th last) day, working day or
// weekday of every interval-th month, counted from the anchor's month.
struct MonthRule {
  int count;
  int interval;
  Date anchor;
};

// The words "N ?ANCHOR INTERVAL?" shared by the month methods. Without
// ANCHOR and INTERVAL the rule starts from today's month, every month.
// False after setting the message.
bool parse_month_rule(Tcl_Interp* interp, int argc, const char* argv[], MonthRule& rule) {
  if (argc != 1 && argc != 3) {
    set_result(interp, "wrong number of arguments");
    return false;
  }
  if (Tcl_GetInt(interp, argv[0], &rule.count) != TCL_OK || rule.count < 1) {
    set_result(interp, "invalid count");
    return false;
  }
  if (argc == 1) {
    rule.anchor = Date::Today();
    rule.interval = 1;
    return true;
  }
  if (!get_storable_day(interp, argv[1], rule.anchor)) {
    set_result(interp, "invalid anchor date");
    return false;
  }
  if (!get_interval(interp, argv[2], rule.interval)) {
    set_result(interp, "invalid interval");
    return false;
  }
  return true;
}

enum class MonthKind { kDay, kWorkDay };

int set_month_rule(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[],
                   MonthKind kind, bool backward) {
  MonthRule rule;
  if (!parse_month_rule(interp, argc, argv, rule)) return TCL_ERROR;
  if (!may_modify(interp, object)) return TCL_ERROR;
  DateSet& dates = object->value()->dates();
  if (kind == MonthKind::kDay) {
    dates.SetMonthDay(rule.count, rule.interval, rule.anchor, backward);
  } else {
    dates.SetMonthWorkDay(rule.count, rule.interval, rule.anchor, backward);
  }
  return changed(interp, object);
}

int set_month_week_day(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[],
                       bool backward) {
  int weekday;
  if (!get_weekday(interp, argv[0], weekday)) return result_error(interp, "invalid weekday");
  MonthRule rule;
  if (!parse_month_rule(interp, argc - 1, argv + 1, rule)) return TCL_ERROR;
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetMonthWeekDay(rule.count, WeekDay(weekday), rule.interval,
                                           rule.anchor, backward);
  return changed(interp, object);
}

}  // namespace

/*
 * ItemMonthDay, ItemMonthLastDay, ItemMonthWorkDay, ItemMonthLastWorkDay --
 *   "$item month_day N ?ANCHOR INTERVAL?" and the like: the N-th (last) day
 *   or working day (Monday to Friday) of every INTERVAL-th month from
 *   ANCHOR's month; without ANCHOR and INTERVAL, of every month from today's.
 *   A month without such a day is skipped (day 31 in a 30-day month).
 * Results:
 *   The empty string; "wrong number of arguments" (two words), "invalid
 *   count" (N not an integer of at least 1), "invalid anchor date",
 *   "invalid interval"; "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemMonthDay) {
  return set_month_rule(object, interp, argc, argv, MonthKind::kDay, false);
}

VOST_ITEM_METHOD(ItemMonthLastDay) {
  return set_month_rule(object, interp, argc, argv, MonthKind::kDay, true);
}

VOST_ITEM_METHOD(ItemMonthWorkDay) {
  return set_month_rule(object, interp, argc, argv, MonthKind::kWorkDay, false);
}

VOST_ITEM_METHOD(ItemMonthLastWorkDay) {
  return set_month_rule(object, interp, argc, argv, MonthKind::kWorkDay, true);
}

/*
 * ItemMonthWeekDay, ItemMonthLastWeekDay --
 *   "$item month_week_day WEEKDAY N ?ANCHOR INTERVAL?": the N-th (last)
 *   WEEKDAY (1 = Sunday .. 7 = Saturday) of every INTERVAL-th month.
 * Results:
 *   The empty string; "invalid weekday", then the messages of month_day.
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemMonthWeekDay) {
  return set_month_week_day(object, interp, argc, argv, false);
}

VOST_ITEM_METHOD(ItemMonthLastWeekDay) {
  return set_month_week_day(object, interp, argc, argv, true);
}

/*
 * ItemWeekDays --
 *   "$item weekdays ?WEEKDAY ...?": every given weekday (1 = Sunday ..
 *   7 = Saturday) of every month. Without weekdays the item never occurs.
 * Results:
 *   The empty string; "invalid weekday" (nothing changed); "item is in
 *   readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemWeekDays) {
  SmallIntSet weekdays;
  for (int i = 0; i < argc; i++) {
    int weekday;
    if (!get_weekday(interp, argv[i], weekday)) return result_error(interp, "invalid weekday");
    weekdays.insert(weekday);
  }
  SmallIntSet months;
  for (int m = 1; m <= 12; m++) months.insert(m);
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetWeekSet(weekdays, months);
  return changed(interp, object);
}

/*
 * ItemStart, ItemFinish --
 *   "$item start DATE", "$item finish DATE": the first and last day the
 *   item may occur on. Neither is compared with the other: a start after
 *   the finish leaves no occurrence.
 * Results:
 *   The empty string; "invalid date" (not a day number from 1900 to 2400);
 *   "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemStart) {
  (void)argc;
  Date d;
  if (!get_storable_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetStart(d);
  return changed(interp, object);
}

VOST_ITEM_METHOD(ItemFinish) {
  (void)argc;
  Date d;
  if (!get_storable_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetFinish(d);
  return changed(interp, object);
}

/*
 * ItemWeekRepeat --
 *   "$item weekrepeat INTERVAL ANCHOR WEEKDAYS ?WEEKSTART?": every
 *   INTERVAL-th week, counted from ANCHOR's week both ways, on the weekdays
 *   of the list WEEKDAYS (1 = Sunday .. 7); weeks begin on WEEKSTART
 *   (Monday, 2, unless given). An empty list leaves no dates.
 * Results:
 *   The empty string; "invalid interval" (not 1 to 30000), "invalid anchor
 *   date", "invalid weekday list", "invalid weekday", "invalid week start";
 *   "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemWeekRepeat) {
  int interval, week_start = 2;
  Date anchor;
  SmallIntSet weekdays;
  if (!get_interval(interp, argv[0], interval) || interval > WeeksRep::kMaxInterval)
    return result_error(interp, "invalid interval");
  if (!get_storable_day(interp, argv[1], anchor))
    return result_error(interp, "invalid anchor date");
  if (!get_set(interp, argv[2], 1, 7, "invalid weekday list", "invalid weekday", weekdays))
    return TCL_ERROR;
  if (argc == 4 && !get_weekday(interp, argv[3], week_start))
    return result_error(interp, "invalid week start");
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetWeeksRepeat(interval, anchor, weekdays, week_start);
  return changed(interp, object);
}

/*
 * ItemWeekSet, ItemMonthSet --
 *   "$item weekset WEEKDAYS MONTHS": every weekday of the list WEEKDAYS
 *   (1 = Sunday .. 7) in the months of the list MONTHS (1..12);
 *   "$item monthset DAYS MONTHS": every day of the month of the list DAYS
 *   (1..31) in those months. An empty list leaves no dates.
 * Results:
 *   The empty string; "invalid weekday list", "invalid weekday", "invalid
 *   day list", "invalid day of month", "invalid month list", "invalid
 *   month"; "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemWeekSet) {
  (void)argc;
  SmallIntSet weekdays, months;
  if (!get_set(interp, argv[0], 1, 7, "invalid weekday list", "invalid weekday", weekdays) ||
      !get_set(interp, argv[1], 1, 12, "invalid month list", "invalid month", months))
    return TCL_ERROR;
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetWeekSet(weekdays, months);
  return changed(interp, object);
}

VOST_ITEM_METHOD(ItemMonthSet) {
  (void)argc;
  SmallIntSet days, months;
  if (!get_set(interp, argv[0], 1, 31, "invalid day list", "invalid day of month", days) ||
      !get_set(interp, argv[1], 1, 12, "invalid month list", "invalid month", months))
    return TCL_ERROR;
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetMonthSet(days, months);
  return changed(interp, object);
}

/*
 * ItemMonthWeekDays --
 *   "$item month_week_days PLACES ?ANCHOR INTERVAL?": in every INTERVAL-th
 *   month from ANCHOR's month (without them, every month from today's), the
 *   weekdays at the places of the list PLACES, each a pair of a weekday
 *   (1 = Sunday .. 7) and a place: 1..5 the n-th, -1..-5 the n-th last, 0
 *   every one ("{1 1} {1 3}" is the 1st and 3rd Sunday).
 * Results:
 *   The empty string; "invalid place list" (no list of pairs), "invalid
 *   weekday", "invalid place", "wrong number of arguments", "invalid anchor
 *   date", "invalid interval"; "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemMonthWeekDays) {
  SmallIntSet forward[7], backward[7];
  int n;
  const char** pairs;
  if (Tcl_SplitList(interp, argv[0], &n, &pairs) != TCL_OK)
    return result_error(interp, "invalid place list");
  const char* message = nullptr;
  for (int i = 0; i < n && message == nullptr; i++) {
    int k;
    const char** pair;
    if (Tcl_SplitList(interp, pairs[i], &k, &pair) != TCL_OK) {
      message = "invalid place list";
      continue;
    }
    int weekday, place;
    if (k != 2) {
      message = "invalid place list";
    } else if (!get_weekday(interp, pair[0], weekday)) {
      message = "invalid weekday";
    } else if (Tcl_GetInt(interp, pair[1], &place) != TCL_OK || place < -5 || place > 5) {
      message = "invalid place";
    } else if (place >= 0) {
      forward[weekday - 1].insert(place);
    } else {
      backward[weekday - 1].insert(-place);
    }
    Tcl_Free(reinterpret_cast<char*>(pair));
  }
  Tcl_Free(reinterpret_cast<char*>(pairs));
  if (message != nullptr) return result_error(interp, message);
  Date anchor = Date::Today();
  int interval = 1;
  if (argc == 2) return result_error(interp, "wrong number of arguments");
  if (argc == 3) {
    if (!get_storable_day(interp, argv[1], anchor))
      return result_error(interp, "invalid anchor date");
    if (!get_interval(interp, argv[2], interval)) return result_error(interp, "invalid interval");
  }
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->dates().SetMonthWeekDays(interval, anchor, forward, backward);
  return changed(interp, object);
}

/*
 * ItemCount --
 *   "$item count ?N?": how many times a repeating item occurs, counted from
 *   its start on (deleted days count too), 0 when its end is not a count.
 *   Setting N makes the finish the N-th day; a later "start" moves the
 *   finish along, "finish" and every rule change drop the count; 0 drops it
 *   and keeps the finish.
 * Results:
 *   The count; "invalid count" (not an integer >= 0); "item does not repeat";
 *   "item is in readonly calendar".
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
VOST_ITEM_METHOD(ItemCount) {
  DateSet& dates = object->value()->dates();
  if (argc == 0) {
    dates.Normalize();
    return result_long(interp, dates.count());
  }
  int n;
  if (Tcl_GetInt(interp, argv[0], &n) != TCL_OK || n < 0)
    return result_error(interp, "invalid count");
  if (n > 0 && dates.GetType() == 0) return result_error(interp, "item does not repeat");
  if (!may_modify(interp, object)) return TCL_ERROR;
  dates.SetCount(n);
  // The item's own count replaces a stale one kept from its file.
  object->value()->remove_option(kCountProperty);
  return changed(interp, object);
}

/*
 * ItemDeleteOn --
 *   "$item deleteon DATE": the item no longer occurs on DATE. For a pending
 *   todo a day before today is left alone, and deleting today (when the
 *   todo shows there) moves its start to tomorrow: the todo and every
 *   earlier occurrence go.
 * Results:
 *   The empty string, also when DATE was no occurrence; "invalid date" (not
 *   a day number from 1900 to 2400); "item is in readonly calendar".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
VOST_ITEM_METHOD(ItemDeleteOn) {
  (void)argc;
  Date d;
  if (!get_storable_day(interp, argv[0], d)) return result_error(interp, "invalid date");
  if (!may_modify(interp, object)) return TCL_ERROR;
  delete_occurrence(*object->value(), d);
  return changed(interp, object);
}

}  // namespace vost
