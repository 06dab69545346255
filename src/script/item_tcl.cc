// Item objects: the notice and appointment commands, the registry of item
// objects and the property methods of an item.
#include "script/item_tcl.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/check.h"
#include "calendar/calendar.h"
#include "calendar/calfile.h"
#include "calendar/file_format.h"
#include "calendar/item.h"
#include "calendar/occurrence.h"
#include "script/cal_tcl.h"
#include "script/commands.h"
#include "script/item_methods.h"
#include "script/serial_table.h"
#include "script/tcl_text.h"

namespace vost {

namespace {

// Every live item object by its serial. An item finds its own object
// through its client pointer, which holds one object per item from the
// object's construction to its destruction.
SerialTable<Item_Tcl>& live_serials() {
  static auto* table = new SerialTable<Item_Tcl>;
  return *table;
}

uint64_t serial_counter = 0;

}  // namespace

Item_Tcl::Item_Tcl(Tcl_Interp* interp, Item* item, CalFile* file)
    : Object(interp, "Item"), item_(item), file_(file), serial_(++serial_counter) {
  register_object();
}

Item_Tcl::Item_Tcl(Tcl_Interp* interp, std::unique_ptr<Item> item)
    : Object(interp, "Item"),
      item_(item.get()),
      file_(nullptr),
      owned_(std::move(item)),
      serial_(++serial_counter) {
  register_object();
}

void Item_Tcl::register_object() {
  VOST_CHECK(item_->client() == nullptr, "item_tcl");
  item_->set_client(this);
  live_serials().insert(serial_, this);
}

uint64_t Item_Tcl::destroyed_ = 0;

Item_Tcl::~Item_Tcl() {
  VOST_CHECK(item_->client() == this, "item_tcl");
  // The index of the item's calendar keeps the client of the item.
  if (file_ != nullptr) file_->calendar()->index().touch(item_);
  item_->set_client(nullptr);
  if (handle_obj_ != nullptr) Tcl_DecrRefCount(handle_obj_);
  live_serials().erase(serial_);
  destroyed_++;
}

std::unique_ptr<Item> Item_Tcl::move_into(CalFile* file) {
  VOST_CHECK(owned_ != nullptr, "item_tcl");
  file_ = file;
  return std::move(owned_);
}

void Item_Tcl::take_back(std::unique_ptr<Item> item) {
  VOST_CHECK(item.get() == item_, "item_tcl");
  owned_ = std::move(item);
  file_ = nullptr;
}

void Item_Tcl::replace_item(std::unique_ptr<Item> replacement) {
  Item* fresh = replacement.get();
  std::unique_ptr<Item> old;
  if (file_ != nullptr) {
    old = file_->calendar()->replace_item(item_, std::move(replacement));
    VOST_CHECK(old != nullptr, "item_tcl");
  } else {
    old = std::move(owned_);
    owned_ = std::move(replacement);
  }
  old->set_client(nullptr);
  item_ = fresh;
  VOST_CHECK(item_->client() == nullptr, "item_tcl");
  item_->set_client(this);
}

void Item_Tcl::expect(int count) {
  if (count > 0) live_serials().reserve(live_serials().size() + static_cast<size_t>(count));
}

void Item_Tcl::delete_all() {
  for (Item_Tcl* object : live_serials().objects()) delete object;
}

Tcl_Obj* Item_Tcl::handle_obj() {
  if (handle_obj_ == nullptr) {
    handle_obj_ = Tcl_NewStringObj(handle(), -1);
    Tcl_IncrRefCount(handle_obj_);
  }
  return handle_obj_;
}

Item_Tcl* Item_Tcl::find(const Item* item) { return static_cast<Item_Tcl*>(item->client()); }

Item_Tcl* Item_Tcl::find_serial(uint64_t serial) {
  return live_serials().find(serial);
}

Item_Tcl* Item_Tcl::find_handle(Tcl_Interp* interp, const char* handle) {
  Object* object = Object::find(interp, handle);
  if (object == nullptr || std::strcmp(object->type(), "Item") != 0) return nullptr;
  return static_cast<Item_Tcl*>(object);
}

void item_changed(Tcl_Interp* interp, Item_Tcl* object, const char* event) {
  if (object->file() == nullptr) return;
  const std::string handle = object->handle();
  fire_trigger(interp, event, handle.c_str());
}

bool may_modify(Tcl_Interp* interp, Item_Tcl* object) {
  CalFile* file = object->file();
  if (file == nullptr) return true;
  if (file->calendar()->read_only()) {
    set_result(interp, "item is in readonly calendar");
    return false;
  }
  file->mark_dirty();
  file->calendar()->index().touch(object->value());
  return true;
}

namespace {

// Finishes a change that passed the guard: tells the library, then answers
// the empty string. The notification may delete the object.
int changed(Tcl_Interp* interp, Item_Tcl* object, const char* event) {
  item_changed(interp, object, event);
  return result_empty(interp);
}

/*
 * ItemDelete --
 *   "$item delete": takes the item out of its calendar, frees it and the
 *   item object.
 * Results:
 *   The empty string; "item is in readonly calendar".
 * Side effects:
 *   Marks the item's file dirty and fires "delete" while the handle is still
 *   valid; the command goes away.
 */
int ItemDelete(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  if (!may_modify(interp, object)) return TCL_ERROR;
  if (CalFile* file = object->file()) {
    object->take_back(file->calendar()->remove_item(object->value()));
    file->mark_dirty();
    // The notification may delete the object itself (or its calendar):
    // look it up again by serial afterwards.
    const uint64_t serial = object->serial();
    const std::string handle = object->handle();
    fire_trigger(interp, "delete", handle.c_str());
    object = Item_Tcl::find_serial(serial);
    if (object == nullptr) return result_empty(interp);
    // The notification may also have put the item into a calendar again;
    // the delete still stands, or the calendar would keep an item that no
    // object shows and the next save would write it back.
    if (CalFile* again = object->file()) {
      object->take_back(again->calendar()->remove_item(object->value()));
      again->mark_dirty();
    }
  }
  delete object;  // frees the item, which the object holds now
  return result_empty(interp);
}

/*
 * ItemClone --
 *   "$item clone": a copy of the item with a uid of its own.
 * Results:
 *   The handle of the copy's item object, which belongs to no calendar.
 */
int ItemClone(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  Item_Tcl* copy = new Item_Tcl(interp, object->value()->clone());
  set_result(interp, copy->handle());
  return TCL_OK;
}

/*
 * ItemAssign --
 *   "$item assign OTHER": gives the item everything of the item OTHER: its
 *   kind, text, dates, times, alarms, time zone, days, flags, early warning,
 *   highlight mode, owner and options. The item keeps what makes it itself:
 *   its handle, its uid and the calendar it is in. The owner is copied like
 *   the rest, so that an item can be put back exactly as a copy of it was;
 *   OTHER may belong to any calendar or none and stays as it is.
 * Results:
 *   The empty string; "no such item" when OTHER is no item object; "item is
 *   in readonly calendar".
 * Side effects:
 *   Marks the file dirty and fires "change" once.
 */
int ItemAssign(Item_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  Item_Tcl* source = Item_Tcl::find_handle(interp, argv[0]);
  if (source == nullptr) return result_error(interp, "no such item");
  if (!may_modify(interp, object)) return TCL_ERROR;
  Item* item = object->value();
  if (!item->assign(*source->value())) object->replace_item(item->assigned(*source->value()));
  return changed(interp, object, "change");
}

/*
 * ItemLength, ItemStartTime --
 *   "$appt length ?MINUTES?", "$appt starttime ?MINUTES?": an appointment's
 *   length (1 minute to 366 days: past midnight it goes on on the next days)
 *   and start (0..1439 minutes after midnight).
 * Results:
 *   The value, or the empty string after setting it; "unknown command" on a
 *   notice; "invalid appointment length" / "invalid appointment start".
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
int ItemLength(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Appointment* appt = object->value()->as_appointment();
  if (appt == nullptr) return result_error(interp, "unknown command");
  if (argc == 0) return result_long(interp, appt->length());
  int length;
  if (Tcl_GetInt(interp, argv[0], &length) != TCL_OK || length < 1 ||
      length > Item::kMaxLength)
    return result_error(interp, "invalid appointment length");
  if (!may_modify(interp, object)) return TCL_ERROR;
  appt->set_length(length);
  return changed(interp, object, "change");
}

int ItemStartTime(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Appointment* appt = object->value()->as_appointment();
  if (appt == nullptr) return result_error(interp, "unknown command");
  if (argc == 0) return result_long(interp, appt->start());
  int start;
  if (Tcl_GetInt(interp, argv[0], &start) != TCL_OK || start < 0 || start > 1439)
    return result_error(interp, "invalid appointment start");
  if (!may_modify(interp, object)) return TCL_ERROR;
  appt->set_start(start);
  return changed(interp, object, "change");
}

/*
 * ItemAlarms --
 *   "$appt alarms ?LIST?": the minutes before the start at which the
 *   appointment's alarms go off, each 0..60.
 * Results:
 *   The list; "no alarms" when the item has no list of its own; "invalid
 *   alarm list", "invalid alarm time"; "unknown command" on a notice.
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
int ItemAlarms(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Appointment* appt = object->value()->as_appointment();
  if (appt == nullptr) return result_error(interp, "unknown command");
  if (argc == 0) {
    const IntArray* alarms = appt->alarms();
    if (alarms == nullptr) return result_error(interp, "no alarms");
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < alarms->size(); i++)
      Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj((*alarms)[i]));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
  }
  int count;
  const char** words;
  if (Tcl_SplitList(interp, argv[0], &count, &words) != TCL_OK)
    return result_error(interp, "invalid alarm list");
  std::vector<int> values(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) {
    if (Tcl_GetInt(interp, words[i], &values[i]) != TCL_OK || values[i] < 0 ||
        values[i] > 60) {
      Tcl_Free(reinterpret_cast<char*>(words));
      return result_error(interp, "invalid alarm time");
    }
  }
  Tcl_Free(reinterpret_cast<char*>(words));
  if (!may_modify(interp, object)) return TCL_ERROR;
  appt->set_alarms(values.data(), count);
  return changed(interp, object, "change");
}

/*
 * ItemOption --
 *   "$item option NAME ?VALUE?": one of the item's own options (no defaults).
 * Results:
 *   The value; "unknown item option"; "invalid option name" when setting a
 *   name that an item record cannot carry as an option.
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
int ItemOption(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Item* item = object->value();
  if (argc == 1) {
    const std::string* value = item->fetch_option(engine_text(argv[0]));
    if (value == nullptr) return result_error(interp, "unknown item option");
    return text_result(interp, *value);
  }
  const std::string name = engine_text(argv[0]);
  const std::string* old = item->fetch_option(name);
  const std::string value =
      old != nullptr ? engine_text_keeping(argv[1], *old) : engine_text(argv[1]);
  if (!is_storable_item_option(*item, name, value))
    return result_error(interp, "invalid option name");
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->store_option(name, value);
  return changed(interp, object, "change");
}

/*
 * ItemDeleteOption --
 *   "$item delete_option NAME". The guard comes first, so a missing option
 *   still leaves the file marked dirty.
 * Results:
 *   The empty string; "unknown item option".
 * Side effects:
 *   Marks the file dirty; fires "change" when the option went.
 */
int ItemDeleteOption(Item_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  if (!may_modify(interp, object)) return TCL_ERROR;
  Item* item = object->value();
  const std::string name = engine_text(argv[0]);
  if (item->fetch_option(name) == nullptr) return result_error(interp, "unknown item option");
  item->remove_option(name);
  return changed(interp, object, "change");
}

/*
 * ItemIs --
 *   "$item is KIND": whether the item is a notice ("note") or an
 *   appointment ("appt"); any other kind answers 0.
 */
int ItemIs(Item_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  const Item* item = object->value();
  const bool is = (std::strcmp(argv[0], "note") == 0 && item->as_notice() != nullptr) ||
                  (std::strcmp(argv[0], "appt") == 0 && item->as_appointment() != nullptr);
  return result_bool(interp, is);
}

/*
 * ItemCalendar --
 *   "$item calendar": the name of the file that holds the item.
 * Results:
 *   The name; "item not in calendar".
 */
int ItemCalendar(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  if (object->file() == nullptr) return result_error(interp, "item not in calendar");
  return text_result(interp, object->file()->name());
}

/*
 * ItemText --
 *   "$item text ?TEXT?".
 * Side effects:
 *   Setting marks the file dirty and fires "text".
 */
int ItemText(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Item* item = object->value();
  if (argc == 0) return text_result(interp, item->text());
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_text(engine_text_keeping(argv[0], item->text()));
  return changed(interp, object, "text");
}

int ItemUid(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  return text_result(interp, object->value()->uid());
}

/*
 * ItemEarlyWarning --
 *   "$item earlywarning ?DAYS?": how many days ahead listings show the item;
 *   any integer.
 * Results:
 *   The value; "invalid early warning option".
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
int ItemEarlyWarning(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Item* item = object->value();
  if (argc == 0) return result_long(interp, item->remind());
  int days;
  if (Tcl_GetInt(interp, argv[0], &days) != TCL_OK)
    return result_error(interp, "invalid early warning option");
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_remind(days);
  return changed(interp, object, "change");
}

int ItemOwner(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Item* item = object->value();
  if (argc == 0) return text_result(interp, item->owner());
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_owner(engine_text_keeping(argv[0], item->owner()));
  return changed(interp, object, "change");
}

int ItemOwned(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  return result_bool(interp, object->value()->owned());
}

int ItemOwn(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  if (!may_modify(interp, object)) return TCL_ERROR;
  object->value()->own();
  return changed(interp, object, "change");
}

/*
 * ItemHilite --
 *   "$item hilite ?MODE?": the highlight mode; any text is stored.
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
int ItemHilite(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Item* item = object->value();
  if (argc == 0) return text_result(interp, item->hilite());
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_hilite(engine_text_keeping(argv[0], item->hilite()));
  return changed(interp, object, "change");
}

/*
 * ItemTodo --
 *   "$item todo ?BOOLEAN?". Clearing the flag clears done as well.
 * Results:
 *   1 or 0; "invalid value for todo flag".
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
int ItemTodo(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Item* item = object->value();
  if (argc == 0) return result_bool(interp, item->todo());
  int flag;
  if (Tcl_GetBoolean(interp, argv[0], &flag) != TCL_OK)
    return result_error(interp, "invalid value for todo flag");
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_todo(flag != 0);
  return changed(interp, object, "change");
}

int ItemIsDone(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  return result_bool(interp, object->value()->done());
}

/*
 * ItemDone --
 *   "$item done BOOLEAN". Only a todo item can be done. The guard comes
 *   first, so a bad value still leaves the file marked dirty. A todo that
 *   becomes done keeps today as its day of completion, so that it stays on
 *   today, struck through, until the day changes; one already done keeps
 *   its day, and one no longer done forgets it.
 * Results:
 *   The empty string; "invalid value for done flag".
 * Side effects:
 *   Marks the file dirty; fires "change".
 */
int ItemDone(Item_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  if (!may_modify(interp, object)) return TCL_ERROR;
  int flag;
  if (Tcl_GetBoolean(interp, argv[0], &flag) != TCL_OK)
    return result_error(interp, "invalid value for done flag");
  Item* item = object->value();
  const bool was_done = item->done();
  item->set_done(flag != 0);
  if (item->done() && !was_done) item->set_completed(Date::Today());
  return changed(interp, object, "change");
}

/*
 * ItemOverdue --
 *   "$item overdue": the day an open todo carried over to today was due.
 * Results:
 *   Its first date as a day number, or the empty string when the item is
 *   no open todo due before today.
 */
int ItemOverdue(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  Date since;
  if (!overdue_since(*object->value(), since)) return TCL_OK;
  Tcl_SetObjResult(interp, Tcl_NewIntObj(since.DayNumber()));
  return TCL_OK;
}

/*
 * ItemDoneToday --
 *   "$item done_today": whether the item is a todo ticked done today.
 * Results:
 *   1 or 0.
 */
int ItemDoneToday(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  return result_bool(interp, done_today(*object->value()));
}

int ItemEmpty(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  return result_bool(interp, object->value()->dates().IsEmpty());
}

int ItemRepeats(Item_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  return result_bool(interp, object->value()->dates().Repeats());
}

const MethodRow<Item_Tcl> kItemMethods[] = {
    {"delete", 0, 0, ItemDelete},
    {"clone", 0, 0, ItemClone},
    {"assign", 1, 1, ItemAssign},
    {"length", 0, 1, ItemLength},
    {"starttime", 0, 1, ItemStartTime},
    {"alarms", 0, 1, ItemAlarms},
    {"option", 1, 2, ItemOption},
    {"delete_option", 1, 1, ItemDeleteOption},
    {"is", 1, 1, ItemIs},
    {"calendar", 0, 0, ItemCalendar},
    {"text", 0, 1, ItemText},
    {"uid", 0, 0, ItemUid},
    {"earlywarning", 0, 1, ItemEarlyWarning},
    {"owner", 0, 1, ItemOwner},
    {"owned", 0, 0, ItemOwned},
    {"own", 0, 0, ItemOwn},
    {"hilite", 0, 1, ItemHilite},
    {"todo", 0, 1, ItemTodo},
    {"is_done", 0, 0, ItemIsDone},
    {"done", 1, 1, ItemDone},
    {"done_today", 0, 0, ItemDoneToday},
    {"overdue", 0, 0, ItemOverdue},
    {"contains", 1, 1, ItemContains},
    {"empty", 0, 0, ItemEmpty},
    {"repeats", 0, 0, ItemRepeats},
    {"first", 0, 0, ItemFirst},
    {"next", 1, 1, ItemNext},
    {"range", 2, 2, ItemRange},
    {"type", 0, 0, ItemType},
    {"describe_repeat", 0, 0, ItemDescribeRepeat},
    {"date", 1, 1, ItemDate},
    {"dayrepeat", 2, 2, ItemDayRepeat},
    {"monthrepeat", 2, 2, ItemMonthRepeat},
    {"month_day", 1, 3, ItemMonthDay},
    {"month_last_day", 1, 3, ItemMonthLastDay},
    {"month_work_day", 1, 3, ItemMonthWorkDay},
    {"month_last_work_day", 1, 3, ItemMonthLastWorkDay},
    {"month_week_day", 2, 4, ItemMonthWeekDay},
    {"month_last_week_day", 2, 4, ItemMonthLastWeekDay},
    {"weekdays", 0, -1, ItemWeekDays},
    {"start", 1, 1, ItemStart},
    {"finish", 1, 1, ItemFinish},
    {"deleteon", 1, 1, ItemDeleteOn},
    {"count", 0, 1, ItemCount},
    {"weekrepeat", 3, 4, ItemWeekRepeat},
    {"weekset", 2, 2, ItemWeekSet},
    {"monthset", 2, 2, ItemMonthSet},
    {"month_week_days", 1, 3, ItemMonthWeekDays},
    {"location", 0, 1, ItemLocation},
    {"notes", 0, 1, ItemNotes},
    {"convert", 1, 3, ItemConvert},
    {"days", 0, 1, ItemDays},
    {"span_start", 1, 1, ItemSpanStart},
    {"timezone", 0, 1, ItemTimezone},
    {"local_time", 1, 1, ItemLocalTime},
    {"shown_on", 1, 1, ItemShownOn},
    {"detach", 1, 1, ItemDetach},
    {"split", 1, 1, ItemSplit},
    {"series", 0, 0, ItemSeries},
    {"overrides", 0, 0, ItemOverrides},
    {"copy_dates", 1, 1, ItemCopyDates},
    {nullptr, 0, 0, nullptr},
};

}  // namespace

int Item_Tcl::method(int argc, const char* argv[]) {
  Calendar_Tcl::refresh_work_calendars();
  return dispatch(kItemMethods, this, tcl(), argc, argv);
}

/*
 * NoticeCmd, AppointmentCmd --
 *   "notice", "appointment": a new item with every field at its default.
 * Results:
 *   The new item object's handle; "invalid arguments to notice" /
 *   "invalid arguments to appointment" when given any argument.
 * Side effects:
 *   Creates the item object, which belongs to no calendar.
 */
int NoticeCmd(ClientData, Tcl_Interp* interp, int argc, const char*[]) {
  if (argc != 1) return result_error(interp, "invalid arguments to notice");
  Item_Tcl* object = new Item_Tcl(interp, std::unique_ptr<Item>(new Notice));
  set_result(interp, object->handle());
  return TCL_OK;
}

int AppointmentCmd(ClientData, Tcl_Interp* interp, int argc, const char*[]) {
  if (argc != 1) return result_error(interp, "invalid arguments to appointment");
  Item_Tcl* object = new Item_Tcl(interp, std::unique_ptr<Item>(new Appointment));
  set_result(interp, object->handle());
  return TCL_OK;
}

}  // namespace vost
