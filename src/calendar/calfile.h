// A CalFile ties one calendar file on disk to the Calendar read from it: it
// loads and rereads the file, saves it with a backup of the previous
// contents ("name~"), and tracks unsaved changes (dirty), changes made on
// disk by others (stale) and the calendar's read-only flag.
#ifndef VOST_CALENDAR_CALFILE_H_
#define VOST_CALENDAR_CALFILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  // Whether the file existed when it was last read or written: a file that
  // was missing (a share not mounted) read as empty, which says nothing of
  // the items it holds.
  bool present() const { return contentKnown_; }

  // The marker an in-place rewrite leaves beside the file while it runs
  // (see save): the name followed by "~saving".
  std::string marker_name() const { return name_ + "~saving"; }
  // What the loads since the last call had to tell: a save that had been
  // cut short and whose old contents they put back. Empty when nothing
  // happened; the text is handed over once.
  std::string take_recovery_message();

  // Writes the calendar to the file, first copying the file's previous
  // contents to the backup name (never through a symbolic link or a second
  // hard link at that name). The file is replaced whole through a
  // temporary file (see platform::replace_file), and a backup that cannot
  // be made then does not stop the save. Where that cannot be done (the
  // file has a second hard link, an owner that cannot be kept, a directory
  // without room for a new file), it is rewritten in place, guarded like a
  // rollback journal: only once its backup is whole on disk, and with the
  // marker marker_name() beside it until the new contents are on disk, so
  // that a load after a crash puts the old contents back (the next load
  // does that, and take_recovery_message tells of it). False, with the
  // reason in storage_message() and the dirty flag kept, when:
  //   - the file counts as read-only (no write bit, or the system says this
  //     user may not write it), or cannot be opened or made:
  //     "could not open file for writing calendar";
  //   - the disk is full: "the disk is full: could not save NAME (it is
  //     unchanged)";
  //   - writing or flushing fails otherwise: "error writing calendar file";
  //   - an in-place rewrite has no backup or marker: a message that says
  //     which and why; the file is untouched;
  //   - the calendar holds a name the file cannot hold so that it reads
  //     back (see unwritable_reason in file_format.h): that reason.
  bool save();

  // Whether the file changed on disk since it was last read or written:
  // it appeared or disappeared, or its contents differ from the bytes last
  // read or written. A file whose stamp (last change at full resolution,
  // size, identity) moved is read and its bytes compared, so that a touch
  // or a copy of the same text is no change. Refreshes the calendar's
  // read-only flag too.
  bool stale();

  // The file's last change when it was last read or written, and whether
  // the file existed then.
  bool time_known() const { return timeKnown_; }
  Time modification_time() const;

 private:
  // Sets the calendar's flag from the default and the file's state.
  void refresh_read_only();
  // Finishes what a save cut short during an in-place rewrite left (its
  // marker beside the file): removes the marker when the file is whole,
  // else puts the backup's contents back and says so in `note`. False,
  // with the reason in storage_message(), when neither can be done.
  bool recover(std::string& note);
  bool save_in_place(std::string_view fresh, const std::string& previous, bool have_previous,
                     bool backup_made, const platform::WriteDetail& backup_detail);

  bool readOnlyDefault_;
  std::string name_;
  std::string backupName_;
  std::unique_ptr<Calendar> calendar_;
  bool dirty_;
  platform::FileStamp stamp_;
  bool timeKnown_;
  bool loaded_ = false;
  // The bytes last read or written, by size and hash; known once the file
  // existed then.
  bool contentKnown_ = false;
  uint64_t contentSize_ = 0;
  uint64_t contentHash_ = 0;
  std::string recovery_;
};

}  // namespace vost

#endif  // VOST_CALENDAR_CALFILE_H_
