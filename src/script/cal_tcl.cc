// Calendar objects: the calendar command, the object's files and item
// objects, and the calendar methods other than the queries.
#include "script/cal_tcl.h"

#include <cstring>
#include <string>

#include "calendar/calendar.h"
#include "calendar/calfile.h"
#include "calendar/file_format.h"
#include "calendar/item.h"
#include "calendar/uid.h"
#include "calendar/work_calendar.h"
#include "platform/files.h"
#include "script/cal_methods.h"
#include "script/commands.h"
#include "script/item_tcl.h"
#include "script/tcl_text.h"

namespace vost {

namespace {

int storage_error(Tcl_Interp* interp) {
  text_result(interp, storage_message());
  return TCL_ERROR;
}

// Every calendar object not yet closed, for close_all.
std::vector<Calendar_Tcl*>& open_calendars() {
  static auto* list = new std::vector<Calendar_Tcl*>;
  return *list;
}

}  // namespace

Calendar_Tcl::Calendar_Tcl(Tcl_Interp* interp, const char* name, const char* file)
    : Object(interp, "Calendar", name), main_(new CalFile(false, file)) {
  open_calendars().push_back(this);
  errors_.reserve(1000);
  reset_errors();
  if (main_->load()) {
    populate(main_.get());
    sync_includes();
  } else {
    add_error(main_->name(), storage_message());
  }
}

Calendar_Tcl::~Calendar_Tcl() {
  forget();
  teardown();
}

void Calendar_Tcl::forget() {
  auto& list = open_calendars();
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i] == this) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

void Calendar_Tcl::close_all() {
  while (!open_calendars().empty()) open_calendars().back()->close();
}

namespace {
uint64_t change_serial = 1;  // moves on with every change that may matter
}  // namespace

void Calendar_Tcl::note_change() { change_serial++; }

void Calendar_Tcl::refresh_work_calendars() {
  for (Calendar_Tcl* calendar : open_calendars())
    if (calendar->work_serial_ != change_serial) calendar->refresh_work();
}

void Calendar_Tcl::refresh_work() {
  work_serial_ = change_serial;
  if (closed_ || !main_) return;
  std::vector<Calendar*> calendars{main_->calendar()};
  for (const auto& file : includes_)
    if (file) calendars.push_back(file->calendar());
  const Calendar& main = *main_->calendar();
  std::shared_ptr<const WorkCalendar> work = MakeWorkCalendar(
      main.option(WorkCalendar::kWorkWeekOption), main.option(WorkCalendar::kSkipHolidaysOption),
      std::vector<const Calendar*>(calendars.begin(), calendars.end()),
      [this](const Item& item) { return !is_hidden(item.uid()); });
  if (!work && !work_) return;  // Monday to Friday, as before
  work_ = work;
  for (Calendar* calendar : calendars) {
    for (int i = 0; i < calendar->item_count(); i++)
      calendar->item_at(i)->dates().SetWorkCalendar(work_);
    // The index keeps first occurrences, which holidays move.
    calendar->index().invalidate();
  }
}

void Calendar_Tcl::teardown() {
  for (auto& file : includes_) {
    if (file) depopulate(*file->calendar());
  }
  includes_.clear();
  if (main_) {
    depopulate(*main_->calendar());
    main_.reset();
  }
}

void Calendar_Tcl::close() {
  if (closed_) return;
  closed_ = true;
  forget();
  teardown();
  delete_command();
  Tcl_EventuallyFree(this, [](char* data) {
    delete reinterpret_cast<Calendar_Tcl*>(data);
  });
}

void Calendar_Tcl::interp_deleted() { close(); }

CalFile* Calendar_Tcl::find_file(const char* name) const {
  if (name == nullptr || shows_as(name, main_->name())) return main_.get();
  for (const auto& file : includes_)
    if (file && shows_as(name, file->name())) return file.get();
  return nullptr;
}

bool Calendar_Tcl::is_hidden(const std::string& uid) const {
  return main_->calendar()->is_hidden(uid);
}

void Calendar_Tcl::populate(CalFile* file) {
  Calendar& calendar = *file->calendar();
  Item_Tcl::expect(calendar.item_count());
  for (int i = 0; i < calendar.item_count(); i++)
    new Item_Tcl(tcl(), calendar.item_at(i), file);
}

void Calendar_Tcl::depopulate(Calendar& calendar) {
  for (int i = 0; i < calendar.item_count(); i++) {
    if (Item_Tcl* object = Item_Tcl::find(calendar.item_at(i))) delete object;
  }
}

void Calendar_Tcl::add_error(const std::string& file, const std::string& message) {
  error_ = true;
  errors_ += file;
  errors_ += ": ";
  errors_ += message;
  errors_ += '\n';
}

void Calendar_Tcl::reset_errors() {
  error_ = false;
  errors_.clear();
}

namespace {

// Whether the two names lead to one file: the same device and inode when
// both exist ("./A.cal", an absolute path and a symbolic link are all the
// same file), else the same name.
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  platform::FileStamp sa, sb;
  return platform::file_stamp(a.c_str(), sa) == platform::FileQuery::kFound &&
         platform::file_stamp(b.c_str(), sb) == platform::FileQuery::kFound &&
         sa.device == sb.device && sa.inode == sb.inode;
}

}  // namespace

bool Calendar_Tcl::is_main_file(const std::string& name) const {
  return same_file(name, main_->name());
}

void Calendar_Tcl::sync_includes() {
  std::vector<std::unique_ptr<CalFile>> old = std::move(includes_);
  includes_.clear();
  Calendar& main_calendar = *main_->calendar();
  for (int i = 0; i < main_calendar.include_count(); i++) {
    const std::string& name = main_calendar.include_at(i);
    // The main file is never opened (or owned) a second time, whatever name
    // the list gives it.
    if (is_main_file(name)) continue;
    std::unique_ptr<CalFile> file;
    for (auto& slot : old) {
      if (slot && slot->name() == name) {
        file = std::move(slot);
        break;
      }
    }
    if (!file) {
      file.reset(new CalFile(true, name.c_str()));
      if (!file->load()) add_error(name, storage_message());
      populate(file.get());
    }
    includes_.push_back(std::move(file));
  }
  for (auto& slot : old) {
    if (!slot) continue;
    if (slot->is_dirty() && !slot->save()) add_error(slot->name(), storage_message());
    depopulate(*slot->calendar());
    slot.reset();
  }
}

namespace {

// Resolves an optional file argument; null after setting "no such calendar".
CalFile* resolve(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  CalFile* file = object->find_file(argc > 0 ? argv[0] : nullptr);
  if (file == nullptr) set_result(interp, "no such calendar");
  return file;
}

/*
 * CalDelete --
 *   "$cal delete": closes the calendar object without saving anything.
 * Side effects:
 *   Every item object of its files goes, and the command with them.
 */
int CalDelete(Calendar_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  object->close();
  return result_empty(interp);
}

int CalMain(Calendar_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  return text_result(interp, object->main_file()->name());
}

/*
 * CalInclude --
 *   "$cal include FILE": opens FILE, read-only, as one more included file.
 * Results:
 *   The empty string; "permission denied"; the storage message.
 * Side effects:
 *   Adds FILE to the main calendar's include list, marks the main file
 *   dirty and fires "flush".
 */
int CalInclude(Calendar_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  CalFile* main = object->main_file();
  if (main->calendar()->read_only()) return result_error(interp, "permission denied");
  const std::string name = engine_text(argv[0]);
  if (shows_as(argv[0], main->name()) || object->is_main_file(name))
    return result_error(interp, "cannot include the main calendar");
  std::unique_ptr<CalFile> file(new CalFile(true, name.c_str()));
  if (!file->load()) return storage_error(interp);
  object->adopt_include(std::move(file));
  main->calendar()->add_include(name);
  main->mark_dirty();
  fire_trigger(interp, "flush", nullptr);
  return result_empty(interp);
}

/*
 * CalExclude --
 *   "$cal exclude FILE": closes the first included file of that name.
 * Results:
 *   The empty string; "permission denied", "no such calendar", "cannot
 *   exclude dirty calendar".
 * Side effects:
 *   Its item objects go; the main file is marked dirty; fires "flush".
 */
int CalExclude(Calendar_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  CalFile* main = object->main_file();
  if (main->calendar()->read_only()) return result_error(interp, "permission denied");
  const int i = object->find_include(argv[0]);
  if (i < 0) return result_error(interp, "no such calendar");
  if (object->include_at(i)->is_dirty()) return result_error(interp, "cannot exclude dirty calendar");
  const std::string name = object->include_at(i)->name();
  object->drop_include(i);
  main->calendar()->remove_include(name);
  main->mark_dirty();
  fire_trigger(interp, "flush", nullptr);
  return result_empty(interp);
}

/*
 * CalForIncludes --
 *   "$cal forincludes VAR BODY": runs BODY with VAR set to each included
 *   file's name in turn; the list is read afresh before each file.
 * Results:
 *   The empty string, or the body's error or return; "could not set loop
 *   variable".
 */
int CalForIncludes(Calendar_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  Tcl_Obj* body = Tcl_NewStringObj(argv[1], -1);
  Tcl_IncrRefCount(body);
  int code = TCL_OK;
  for (int i = 0; !object->closed() && i < object->include_count(); i++) {
    const std::string name = object->include_at(i)->name();
    if (Tcl_SetVar2Ex(interp, argv[0], nullptr, text_obj(name), 0) == nullptr) {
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
  Tcl_DecrRefCount(body);
  if (code == TCL_OK) return result_empty(interp);
  return code;
}

/*
 * CalAdd --
 *   "$cal add ITEM ?FILE?": moves ITEM into FILE's calendar (the main one
 *   by default), from wherever it was.
 * Results:
 *   The empty string; "no such item", "no such calendar", "permission
 *   denied".
 * Side effects:
 *   Marks the source and target files dirty; fires "change" when the item
 *   came from a calendar, "add" when it came from none.
 */
int CalAdd(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  Item_Tcl* item = Item_Tcl::find_handle(interp, argv[0]);
  if (item == nullptr) return result_error(interp, "no such item");
  CalFile* target = object->find_file(argc > 1 ? argv[1] : nullptr);
  if (target == nullptr) return result_error(interp, "no such calendar");
  CalFile* source = item->file();
  if (source != nullptr && source->calendar()->read_only())
    return result_error(interp, "permission denied");
  if (target->calendar()->read_only()) return result_error(interp, "permission denied");
  if (source != nullptr) {
    item->take_back(source->calendar()->remove_item(item->value()));
    source->mark_dirty();
  }
  target->calendar()->add_item(item->move_into(target));
  target->mark_dirty();
  const std::string handle = item->handle();
  fire_trigger(interp, source != nullptr ? "change" : "add", handle.c_str());
  return result_empty(interp);
}

/*
 * CalRemove --
 *   "$cal remove ITEM": takes ITEM out of its calendar; it lives on outside
 *   every calendar.
 * Results:
 *   The empty string; "no such item", "no such calendar", "permission
 *   denied".
 * Side effects:
 *   Marks the item's file dirty; fires "delete".
 */
int CalRemove(Calendar_Tcl*, Tcl_Interp* interp, int, const char* argv[]) {
  Item_Tcl* item = Item_Tcl::find_handle(interp, argv[0]);
  if (item == nullptr) return result_error(interp, "no such item");
  CalFile* file = item->file();
  if (file == nullptr) return result_error(interp, "no such calendar");
  if (file->calendar()->read_only()) return result_error(interp, "permission denied");
  item->take_back(file->calendar()->remove_item(item->value()));
  file->mark_dirty();
  const std::string handle = item->handle();
  fire_trigger(interp, "delete", handle.c_str());
  return result_empty(interp);
}

/*
 * CalHide --
 *   "$cal hide ITEM": hides ITEM through the main calendar's hidden list;
 *   this is how items of included (read-only) files are suppressed.
 * Results:
 *   The empty string; "no such item", "no such calendar", "permission
 *   denied".
 * Side effects:
 *   Marks the main file dirty, and the item's own file when its uid was
 *   never written; fires "delete".
 */
int CalHide(Calendar_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  Item_Tcl* item = Item_Tcl::find_handle(interp, argv[0]);
  if (item == nullptr) return result_error(interp, "no such item");
  CalFile* file = item->file();
  if (file == nullptr) return result_error(interp, "no such calendar");
  CalFile* main = object->main_file();
  if (main->calendar()->read_only()) return result_error(interp, "permission denied");
  main->calendar()->hide(item->value()->uid());
  main->mark_dirty();
  if (!item->value()->uid_persistent() && !file->calendar()->read_only())
    file->mark_dirty();
  const std::string handle = item->handle();
  fire_trigger(interp, "delete", handle.c_str());
  return result_empty(interp);
}

/*
 * CalHidden --
 *   "$cal hidden": the items the main calendar's hidden list hides, those
 *   of the included files first (in include order), the main file's last,
 *   each file's in its item order.
 * Results:
 *   A list of item handles.
 */
int CalHidden(Calendar_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  const UidSet& hidden = object->main_file()->calendar()->hidden();
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  auto add_file = [&](CalFile* file) {
    const Calendar& cal = *file->calendar();
    for (int i = 0; i < cal.item_count(); i++) {
      const Item* item = cal.item_at(i);
      if (!hidden.contains(item->uid())) continue;
      Item_Tcl* found = Item_Tcl::find(item);
      if (found == nullptr) continue;
      const std::string handle = found->handle();
      Tcl_ListObjAppendElement(interp, list,
                               Tcl_NewStringObj(handle.c_str(), static_cast<int>(handle.size())));
    }
  };
  if (hidden.count() > 0) {
    for (int i = 0; i < object->include_count(); i++) add_file(object->include_at(i));
    add_file(object->main_file());
  }
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

/*
 * CalUnhide --
 *   "$cal unhide ITEM": takes ITEM's uid off the main calendar's hidden
 *   list, so that queries show the item again. An item that is not hidden
 *   is left as it is.
 * Results:
 *   The empty string; "no such item", "no such calendar", "permission
 *   denied".
 * Side effects:
 *   When the uid was hidden: marks the main file dirty and fires "add".
 */
int CalUnhide(Calendar_Tcl* object, Tcl_Interp* interp, int, const char* argv[]) {
  Item_Tcl* item = Item_Tcl::find_handle(interp, argv[0]);
  if (item == nullptr) return result_error(interp, "no such item");
  if (item->file() == nullptr) return result_error(interp, "no such calendar");
  CalFile* main = object->main_file();
  if (main->calendar()->read_only()) return result_error(interp, "permission denied");
  if (!main->calendar()->unhide(item->value()->uid())) return result_empty(interp);
  main->mark_dirty();
  const std::string handle = item->handle();
  fire_trigger(interp, "add", handle.c_str());
  return result_empty(interp);
}

int CalReadOnly(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  CalFile* file = resolve(object, interp, argc, argv);
  if (file == nullptr) return TCL_ERROR;
  return result_bool(interp, file->calendar()->read_only());
}

int CalDirty(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  CalFile* file = resolve(object, interp, argc, argv);
  if (file == nullptr) return TCL_ERROR;
  return result_bool(interp, file->is_dirty());
}

/*
 * CalRecovered --
 *   "$cal recovered": what the loads of the calendar's files had to put
 *   right since the last call: a save cut short while a file was rewritten
 *   in place, whose previous contents were restored from the backup.
 * Results:
 *   A list of messages, one per file restored, each naming the file; empty
 *   when nothing happened. Each message is given once.
 */
int CalRecovered(Calendar_Tcl* object, Tcl_Interp* interp, int, const char*[]) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  auto take = [&](CalFile* file) {
    const std::string note = file->take_recovery_message();
    size_t at = 0;
    while (at < note.size()) {
      size_t end = note.find('\n', at);
      if (end == std::string::npos) end = note.size();
      Tcl_ListObjAppendElement(nullptr, list, text_obj(note.substr(at, end - at)));
      at = end + 1;
    }
  };
  take(object->main_file());
  for (int i = 0; i < object->include_count(); i++) take(object->include_at(i));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

int CalStale(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  CalFile* file = resolve(object, interp, argc, argv);
  if (file == nullptr) return TCL_ERROR;
  return result_bool(interp, file->stale());
}

/*
 * CalSave --
 *   "$cal save ?FILE?". Saving the main file first forgets hidden uids that
 *   no item of any open file has any more, unless an included file could
 *   not be read (its items, hidden or not, are unknown).
 * Results:
 *   The empty string; "no such calendar"; the storage message.
 * Side effects:
 *   Writes the file (and its backup); clears its dirty mark.
 */
int CalSave(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  CalFile* file = resolve(object, interp, argc, argv);
  if (file == nullptr) return TCL_ERROR;
  CalFile* main = object->main_file();
  if (file == main) {
    // An included file that could not be read, or was missing (a share
    // not mounted), has no items here, though the hidden list may well
    // name some of them: then nothing is pruned.
    bool all_read = true;
    for (int i = 0; i < object->include_count(); i++)
      all_read = all_read && object->include_at(i)->loaded() && object->include_at(i)->present();
    const UidSet& hidden = main->calendar()->hidden();
    if (all_read && hidden.count() > 0) {
      // Only the hidden uids that some item still has are kept, so the set
      // built is no larger than the hidden one.
      UidSet keep;
      auto collect = [&keep, &hidden](Calendar& calendar) {
        for (int i = 0; i < calendar.item_count(); i++) {
          const std::string& uid = calendar.item_at(i)->uid();
          if (hidden.contains(uid)) keep.insert(uid);
        }
      };
      for (int i = 0; i < object->include_count(); i++)
        collect(*object->include_at(i)->calendar());
      collect(*main->calendar());
      main->calendar()->restrict_hidden(keep);
    }
    main->mark_dirty();
  }
  if (!file->save()) return storage_error(interp);
  return result_empty(interp);
}

/*
 * CalReread --
 *   "$cal reread ?FILE?": reads the file anew. Every item of it gets a new
 *   item object. Rereading the main file also brings the includes in line
 *   with its include list.
 * Results:
 *   The empty string; "no such calendar"; the storage message (then nothing
 *   has changed).
 * Side effects:
 *   Fires "flush".
 */
int CalReread(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  CalFile* file = resolve(object, interp, argc, argv);
  if (file == nullptr) return TCL_ERROR;
  std::unique_ptr<Calendar> previous = file->reread();
  if (!previous) return storage_error(interp);
  Calendar_Tcl::depopulate(*previous);
  object->populate(file);
  previous.reset();
  if (file == object->main_file()) {
    object->reset_errors();
    object->sync_includes();
  }
  fire_trigger(interp, "flush", nullptr);
  return result_empty(interp);
}

// Takes an optional leading "-calendar FILE" off the arguments of option
// and delete_option; `more_than` is the count above which it is looked for.
CalFile* option_file(Calendar_Tcl* object, Tcl_Interp* interp, int& argc,
                     const char**& argv, int more_than) {
  CalFile* file = object->main_file();
  if (argc > more_than && std::strcmp(argv[0], "-calendar") == 0) {
    file = object->find_file(argv[1]);
    if (file == nullptr) {
      set_result(interp, "no such calendar");
      return nullptr;
    }
    argc -= 2;
    argv += 2;
  }
  return file;
}

/*
 * CalOption --
 *   "$cal option ?-calendar FILE? NAME ?VALUE?": a calendar option, with
 *   the built-in defaults behind the calendar's own values.
 * Results:
 *   The value; "unknown calendar option", "too many arguments", "no such
 *   calendar", "permission denied", "invalid option name".
 * Side effects:
 *   Setting marks the file dirty.
 */
int CalOption(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  CalFile* file = option_file(object, interp, argc, argv, 2);
  if (file == nullptr) return TCL_ERROR;
  if (argc >= 3) return result_error(interp, "too many arguments");
  if (argc == 0) return result_error(interp, "not enough arguments");
  Calendar& calendar = *file->calendar();
  if (argc == 1) {
    const std::string* value = calendar.option(engine_text(argv[0]));
    if (value == nullptr) return result_error(interp, "unknown calendar option");
    return text_result(interp, *value);
  }
  if (calendar.read_only()) return result_error(interp, "permission denied");
  const std::string name = engine_text(argv[0]);
  if (!is_writable_calendar_option_name(name)) return result_error(interp, "invalid option name");
  const std::string* old = calendar.option(name);
  calendar.set_option(name, old != nullptr ? engine_text_keeping(argv[1], *old)
                                           : engine_text(argv[1]));
  file->mark_dirty();
  Calendar_Tcl::note_change();
  return result_empty(interp);
}

/*
 * CalDeleteOption --
 *   "$cal delete_option ?-calendar FILE? NAME". An option known only by its
 *   default "deletes" without removing anything.
 * Results:
 *   The empty string; "unknown calendar option", "too many arguments", "not
 *   enough arguments", "no such calendar", "permission denied".
 * Side effects:
 *   Marks the file dirty.
 */
int CalDeleteOption(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[]) {
  CalFile* file = option_file(object, interp, argc, argv, 1);
  if (file == nullptr) return TCL_ERROR;
  if (argc >= 2) return result_error(interp, "too many arguments");
  if (argc == 0) return result_error(interp, "not enough arguments");
  Calendar& calendar = *file->calendar();
  if (calendar.read_only()) return result_error(interp, "permission denied");
  const std::string name = engine_text(argv[0]);
  if (calendar.option(name) == nullptr) return result_error(interp, "unknown calendar option");
  calendar.remove_option(name);
  file->mark_dirty();
  Calendar_Tcl::note_change();
  return result_empty(interp);
}

const MethodRow<Calendar_Tcl> kCalendarMethods[] = {
    {"delete", 0, 0, CalDelete},
    {"main", 0, 0, CalMain},
    {"include", 1, 1, CalInclude},
    {"exclude", 1, 1, CalExclude},
    {"forincludes", 2, 2, CalForIncludes},
    {"add", 1, 2, CalAdd},
    {"remove", 1, 1, CalRemove},
    {"hide", 1, 1, CalHide},
    {"hidden", 0, 0, CalHidden},
    {"unhide", 1, 1, CalUnhide},
    {"readonly", 0, 1, CalReadOnly},
    {"dirty", 0, 1, CalDirty},
    {"stale", 0, 1, CalStale},
    {"recovered", 0, 0, CalRecovered},
    {"save", 0, 1, CalSave},
    {"reread", 0, 1, CalReread},
    {"query", 5, 8, CalQuery},
    {"listing", 5, 8, CalListing},
    {"loop", 2, 4, CalLoop},
    {"incalendar", 3, 3, CalInCalendar},
    {"option", 1, 4, CalOption},
    {"delete_option", 1, 3, CalDeleteOption},
    {"loop_forward", 5, 8, CalLoopForward},
    {"loop_backward", 5, 8, CalLoopBackward},
    {"query_days", 5, 8, CalQueryDays},
    {"listing_days", 5, 8, CalListingDays},
    {"listing_text", 6, 9, CalListingText},
    {nullptr, 0, 0, nullptr},
};

}  // namespace

int Calendar_Tcl::method(int argc, const char* argv[]) {
  refresh_work_calendars();
  // A method may run scripts that delete this object: it stays allocated
  // until the method is done.
  Tcl_Preserve(this);
  const int code = dispatch(kCalendarMethods, this, tcl(), argc, argv);
  Tcl_Release(this);
  return code;
}

int Calendar_Tcl::find_include(const char* name) const {
  for (size_t i = 0; i < includes_.size(); i++)
    if (shows_as(name, includes_[i]->name())) return static_cast<int>(i);
  return -1;
}

void Calendar_Tcl::adopt_include(std::unique_ptr<CalFile> file) {
  populate(file.get());
  includes_.push_back(std::move(file));
}

void Calendar_Tcl::drop_include(int i) {
  depopulate(*includes_[static_cast<size_t>(i)]->calendar());
  includes_.erase(includes_.begin() + i);
}

/*
 * CalendarCmd --
 *   "calendar NAME FILE": opens FILE and the files it includes as the
 *   calendar object NAME.
 * Results:
 *   The empty string; "invalid arguments to calendar"; or one line
 *   "FILE: MESSAGE" per file that failed to load, in load order (the
 *   object is then deleted again).
 */
int CalendarCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc != 3) return result_error(interp, "invalid arguments to calendar");
  Calendar_Tcl* object = new Calendar_Tcl(interp, argv[1], engine_text(argv[2]).c_str());
  if (object->has_errors()) {
    const std::string text = object->error_text();
    delete object;
    text_result(interp, text);
    return TCL_ERROR;
  }
  return result_empty(interp);
}

}  // namespace vost
