// A Calendar_Tcl is the script object of an open main calendar file and the
// files it includes: it owns their CalFiles, makes an item object for every
// item they hold and answers the calendar methods.
#ifndef VOST_SCRIPT_CAL_TCL_H_
#define VOST_SCRIPT_CAL_TCL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/object.h"

namespace vost {

class CalFile;
class Calendar;
class WorkCalendar;

class Calendar_Tcl : public Object {
 public:
  // Registers the command `name` and loads `file` with its includes. Load
  // failures are collected: see has_errors.
  Calendar_Tcl(Tcl_Interp* interp, const char* name, const char* file);
  // Deletes the item objects of every file, then the files with their
  // calendars and items. Nothing is saved.
  ~Calendar_Tcl() override;

  int method(int argc, const char* argv[]) override;

  bool has_errors() const { return error_; }
  const std::string& error_text() const { return errors_; }

  CalFile* main_file() const { return main_.get(); }
  int include_count() const { return static_cast<int>(includes_.size()); }
  CalFile* include_at(int i) const { return includes_[static_cast<size_t>(i)].get(); }
  // With no name the main file; else the main file or the first included
  // file of exactly that name (`name` is a Tcl string, compared with what
  // the file's name shows as in Tcl); null when there is none.
  CalFile* find_file(const char* name) const;
  // Whether the main calendar hides the item with `uid`.
  bool is_hidden(const std::string& uid) const;

  // Set once the object has been torn down by "delete" while one of its own
  // methods still runs a script (a loop body, a trigger); that method must
  // stop touching the files.
  bool closed() const { return closed_; }

  // Makes an item object for each item of the file's calendar.
  void populate(CalFile* file);
  // Deletes the item objects of the calendar's items; the items stay.
  static void depopulate(Calendar& calendar);
  void add_error(const std::string& file, const std::string& message);
  // Whether `name` leads to the main file: the same name, or the same
  // device and inode ("./A.cal", an absolute path, a symbolic link).
  bool is_main_file(const std::string& name) const;
  void reset_errors();
  // Brings the included files in line with the main calendar's include
  // list: files still listed keep their state, new ones are loaded, dropped
  // ones are saved when dirty and closed. An entry naming the main file
  // itself, by any name, is skipped.
  void sync_includes();

  // Closes everything now and lets the object go as soon as no method of
  // it runs any more.
  void close();
  // Closes every calendar object of the process (at exit).
  static void close_all();

  // Gives the working-day rules of the items of every open calendar the work
  // calendar that its main calendar's options ask for (WorkWeek,
  // WorkDaysSkipHolidays), with the holidays of its files, whenever anything
  // may have changed since the last time (note_change); cheap otherwise.
  // Run before every method of a calendar or an item, so that a holiday
  // added or removed moves the occurrences at once.
  static void refresh_work_calendars();
  // Something a work calendar depends on may have changed: an item, an
  // option, the files.
  static void note_change();

  // The index of the first included file named `name` (a Tcl string, as
  // for find_file), or -1.
  int find_include(const char* name) const;
  // Populates `file` and appends it to the included files.
  void adopt_include(std::unique_ptr<CalFile> file);
  // Depopulates and closes the included file at `i`.
  void drop_include(int i);

 protected:
  void interp_deleted() override;

 private:
  void teardown();
  void forget();

  std::unique_ptr<CalFile> main_;
  std::vector<std::unique_ptr<CalFile>> includes_;
  bool error_ = false;
  std::string errors_;
  bool closed_ = false;
  // The work calendar handed to the items, null for Monday to Friday; the
  // change serial it was made at.
  std::shared_ptr<const WorkCalendar> work_;
  uint64_t work_serial_ = 0;

  void refresh_work();
};

}  // namespace vost

#endif  // VOST_SCRIPT_CAL_TCL_H_
