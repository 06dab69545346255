// A CalFile ties one calendar file on disk to the Calendar read from it: it
// loads and rereads the file, saves it with a backup of the previous
// contents ("name~"), and tracks unsaved changes (dirty), changes made on
// disk by others (stale) and the calendar's read-only flag.
#ifndef VOST_CALENDAR_CALFILE_H_
#define VOST_CALENDAR_CALFILE_H_

#include <memory>
#include <string>

#include "calendar/calendar.h"
#include "platform/files.h"
#include "time/times.h"

namespace vost {

// The text of the last storage failure; "no error" before the first.
// Overwritten by each failure, never reset.
const char* storage_message();

class CalFile {
 public:
  // `read_only_default`: false for a main calendar file, true for an
  // included one. The file is not touched.
  CalFile(bool read_only_default, const char* name);
  CalFile(const CalFile&) = delete;
  CalFile& operator=(const CalFile&) = delete;
  ~CalFile();

  // The name exactly as given; the backup is that name followed by "~".
  const std::string& name() const { return name_; }
  const std::string& backup_name() const { return backupName_; }
  // The current calendar, never null; replaced by load and reread.
  Calendar* calendar() const { return calendar_.get(); }

  void mark_dirty() { dirty_ = true; }
  bool is_dirty() const { return dirty_; }

  // Reads the file anew and discards the previous calendar. A file that
  // does not exist reads as an empty calendar. False, with the reason in
  // storage_message() and everything as it was, when the file exists but
  // cannot be read or holds no valid calendar.
  bool load();
  // As load, but hands the previous calendar to the caller (who detaches
  // its item objects and destroys it); null on failure.
  std::unique_ptr<Calendar> reread();
  // Whether some load or reread has succeeded: until then the calendar is
  // an empty stand-in that says nothing about what the file holds.
  bool loaded() const { return loaded_; }

  // Writes the calendar to the file, first copying the file's previous
  // contents to the backup name (a failed copy does not stop the save).
  // The file is replaced whole, never left partly written (see
  // platform::replace_file). False, with the reason in storage_message()
  // and the dirty flag kept, when:
  //   - the file counts as read-only (no write bit, or the system says this
  //     user may not write it), or cannot be opened or made:
  //     "could not open file for writing calendar";
  //   - writing or flushing fails: "error writing calendar file";
  //   - the calendar holds a name the file cannot hold so that it reads
  //     back (see unwritable_reason in file_format.h): that reason.
  bool save();

  // Whether the file changed on disk since it was last read or written:
  // it appeared or disappeared, or its last change (at full resolution),
  // size or identity differ. Refreshes the calendar's read-only flag too.
  bool stale();

  // The file's last change when it was last read or written, and whether
  // the file existed then.
  bool time_known() const { return timeKnown_; }
  Time modification_time() const;

 private:
  // Sets the calendar's flag from the default and the file's state.
  void refresh_read_only();

  bool readOnlyDefault_;
  std::string name_;
  std::string backupName_;
  std::unique_ptr<Calendar> calendar_;
  bool dirty_;
  platform::FileStamp stamp_;
  bool timeKnown_;
  bool loaded_ = false;
};

}  // namespace vost

#endif  // VOST_CALENDAR_CALFILE_H_
