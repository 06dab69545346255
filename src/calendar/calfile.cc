#include "calendar/calfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "calendar/file_format.h"
#include "calendar/lexer.h"
#include "calendar/options.h"
#include "platform/platform.h"

namespace vost {

namespace {

std::string& storage_text() {
  static std::string* text = new std::string("no error");
  return *text;
}

void set_storage_message(const char* message) { storage_text().assign(message); }

const char kCannotWrite[] = "could not open file for writing calendar";

// Reads the whole of `name`, of about `size` bytes; false when it cannot be
// opened or read.
bool read_whole_file(const char* name, int64_t size, std::string& contents) {
  FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return false;
  contents.clear();
  if (size > 0 && size < (int64_t{1} << 30)) contents.reserve(static_cast<size_t>(size));
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) contents.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

const char* storage_message() { return storage_text().c_str(); }

CalFile::CalFile(bool read_only_default, const char* name)
    : readOnlyDefault_(read_only_default),
      name_(name),
      backupName_(std::string(name) + "~"),
      calendar_(new Calendar),
      dirty_(false),
      timeKnown_(false) {
  calendar_->set_read_only(read_only_default);
}

CalFile::~CalFile() = default;

Time CalFile::modification_time() const {
  return Time::FromTimeval(stamp_.mtime_sec, stamp_.mtime_nsec / 1000);
}

void CalFile::refresh_read_only() {
  calendar_->set_read_only(readOnlyDefault_ ||
                           platform::file_is_read_only(name_.c_str()));
}

bool CalFile::load() { return reread() != nullptr; }

namespace {

// What the marker of an in-place rewrite holds: the size and hash of the
// new contents and of the old ones (which the backup holds).
std::string marker_text(const std::string& name, std::string_view fresh,
                        std::string_view old) {
  char line[128];
  std::string text = "vost in-place save of ";
  text += name;
  text += '\n';
  std::snprintf(line, sizeof line, "new %zu %016llx\nold %zu %016llx\n", fresh.size(),
                static_cast<unsigned long long>(large_string_hash(fresh)), old.size(),
                static_cast<unsigned long long>(large_string_hash(old)));
  return text + line;
}

bool parse_marker(const std::string& text, size_t& fresh_size, uint64_t& fresh_hash,
                  size_t& old_size, uint64_t& old_hash) {
  const size_t at = text.find("\nnew ");
  if (text.compare(0, 22, "vost in-place save of ") != 0 || at == std::string::npos)
    return false;
  unsigned long long fs, fh, os, oh;
  if (std::sscanf(text.c_str() + at + 1, "new %llu %llx old %llu %llx", &fs, &fh, &os, &oh) != 4)
    return false;
  fresh_size = static_cast<size_t>(fs);
  fresh_hash = fh;
  old_size = static_cast<size_t>(os);
  old_hash = oh;
  return true;
}

bool same(std::string_view bytes, size_t size, uint64_t hash) {
  return bytes.size() == size && large_string_hash(bytes) == hash;
}

// The reason in words, for the messages that name it.
std::string reason_text(int err) {
  switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "the disk is full";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the file system is read-only";
    case 0:
      return "no new file can be made beside it";
    default:
      return std::strerror(err);
  }
}

bool disk_full(int err) {
#ifdef EDQUOT
  if (err == EDQUOT) return true;
#endif
  return err == ENOSPC;
}

}  // namespace

bool CalFile::recover(std::string& note) {
  const std::string marker = marker_name();
  if (!platform::name_exists(marker.c_str())) return true;
  std::string text, current, backup;
  size_t fresh_size = 0, old_size = 0;
  uint64_t fresh_hash = 0, old_hash = 0;
  if (!platform::read_own_file(marker.c_str(), text) ||
      !parse_marker(text, fresh_size, fresh_hash, old_size, old_hash)) {
    // A save writes the whole marker to disk before it touches the file: one
    // cut short while the marker was made, or anything else at that name (a
    // link too), says nothing about the file.
    platform::remove_own_file(marker.c_str());
    return true;
  }
  if (!read_whole_file(name_.c_str(), -1, current)) current.clear();
  if (same(current, fresh_size, fresh_hash) || same(current, old_size, old_hash)) {
    // The rewrite had finished, or had not begun: the file is whole.
    platform::remove_own_file(marker.c_str());
    return true;
  }
  if (!platform::read_own_file(backupName_.c_str(), backup) ||
      !same(backup, old_size, old_hash)) {
    set_storage_message((name_ + " may be incomplete: a save of it was cut short, and " +
                         backupName_ + " does not hold its previous contents; check both files, "
                         "then remove " + marker)
                            .c_str());
    return false;
  }
  platform::WriteDetail detail;
  if (platform::rewrite_file_in_place(name_.c_str(), backup.data(), backup.size(), nullptr,
                                      &detail) != platform::ReplaceResult::kDone) {
    set_storage_message(("a save of " + name_ + " was cut short, and its previous contents "
                         "could not be put back from " + backupName_ + ": " +
                         reason_text(detail.error))
                            .c_str());
    return false;
  }
  platform::remove_own_file(marker.c_str());
  note = "a save of " + name_ + " was cut short; its previous contents were restored from " +
         backupName_ + ", and the changes of that save are lost";
  return true;
}

// The stamp is taken before the file is read, so that a change made while
// reading shows up as stale afterwards.
std::unique_ptr<Calendar> CalFile::reread() {
  std::string note;
  if (!recover(note)) return nullptr;
  platform::FileStamp now;
  const bool known =
      platform::file_stamp(name_.c_str(), now) == platform::FileQuery::kFound;
  if (known && !now.regular) {
    set_storage_message("could not read file: read error");
    return nullptr;
  }
  std::unique_ptr<Calendar> fresh(new Calendar);
  uint64_t hash;
  size_t size;
  {
    Lexer lexer(name_.c_str());
    hash = large_string_hash(lexer.contents());
    size = lexer.contents().size();
    if (!fresh->read(lexer)) {
      set_storage_message(Lexer::last_message());
      return nullptr;
    }
  }
  calendar_.swap(fresh);
  loaded_ = true;
  refresh_read_only();
  dirty_ = false;
  timeKnown_ = known;
  if (known) stamp_ = now;
  contentKnown_ = known;
  contentSize_ = size;
  contentHash_ = hash;
  if (!note.empty()) {
    if (!recovery_.empty()) recovery_ += '\n';
    recovery_ += note;
  }
  return fresh;
}

std::string CalFile::take_recovery_message() {
  std::string note;
  note.swap(recovery_);
  return note;
}

bool CalFile::save() {
  const std::string reason = unwritable_reason(*calendar_);
  if (!reason.empty()) {
    set_storage_message(reason.c_str());
    return false;
  }
  platform::FileStamp now;
  const platform::FileQuery query = platform::file_stamp(name_.c_str(), now);
  // A rename would replace even a file without write permission, so the
  // read-only test comes first.
  if (query == platform::FileQuery::kError ||
      (query == platform::FileQuery::kFound &&
       platform::file_is_read_only(name_.c_str()))) {
    set_storage_message(kCannotWrite);
    return false;
  }
  // The new text is about as long as the old one.
  const int64_t hint = query == platform::FileQuery::kFound ? now.size + now.size / 8 : 0;
  CharArray text(hint < (int64_t{1} << 30) ? static_cast<int>(hint) : 0);
  calendar_->write(text);
  const std::string_view fresh(text.data() ? text.data() : "", static_cast<size_t>(text.size()));

  // The backup gets the file's own permissions, so that it shows nobody
  // more than the file does. When the file can be replaced whole, a backup
  // that cannot be made does not stop the save.
  std::string previous;
  bool have_previous = false, backup_made = false;
  platform::WriteDetail backup_detail;
  if (query == platform::FileQuery::kFound) {
    have_previous = read_whole_file(name_.c_str(), now.size, previous);
    if (have_previous) {
      backup_made = platform::write_own_file(backupName_.c_str(), previous.data(),
                                             previous.size(),
                                             platform::file_mode(name_.c_str(), 0600) & 0666,
                                             &backup_detail) == platform::ReplaceResult::kDone;
    }
  }
  platform::WriteDetail detail;
  switch (platform::replace_file(name_.c_str(), fresh.data(), fresh.size(), false, &detail)) {
    case platform::ReplaceResult::kDone:
      break;
    case platform::ReplaceResult::kCannotOpen:
      set_storage_message(kCannotWrite);
      return false;
    case platform::ReplaceResult::kWriteError:
      if (!detail.needs_in_place) {
        if (disk_full(detail.error)) {
          set_storage_message(("the disk is full: could not save " + name_ + " (it is unchanged)")
                                  .c_str());
        } else {
          set_storage_message("error writing calendar file");
        }
        return false;
      }
      if (!save_in_place(fresh, previous, have_previous, backup_made, backup_detail))
        return false;
      break;
  }
  dirty_ = false;
  timeKnown_ = platform::file_stamp(name_.c_str(), stamp_) ==
               platform::FileQuery::kFound;
  contentKnown_ = true;
  contentSize_ = fresh.size();
  contentHash_ = large_string_hash(fresh);
  return true;
}

// Where the file cannot be replaced whole, it is rewritten in place under a
// rollback journal: the backup, already whole and on disk, holds the old
// contents; a marker beside the file names the old and the new contents
// while the rewrite is under way, so that a load after a crash can put the
// old contents back (recover); the marker goes once the new contents are
// on disk. Without a backup or a marker the file is not touched.
bool CalFile::save_in_place(std::string_view fresh, const std::string& previous,
                            bool have_previous, bool backup_made,
                            const platform::WriteDetail& backup_detail) {
  if (!have_previous) {
    set_storage_message(kCannotWrite);
    return false;
  }
  if (!backup_made) {
    set_storage_message(("could not save " + name_ + ": it has to be rewritten in place, and its "
                         "backup " + backupName_ + " could not be written (" +
                         reason_text(backup_detail.error) + "); without a backup it is left as "
                         "it was")
                            .c_str());
    return false;
  }
  const std::string marker = marker_name();
  const std::string mark = marker_text(name_, fresh, previous);
  platform::WriteDetail marker_detail;
  if (platform::create_own_file(marker.c_str(), mark.data(), mark.size(), &marker_detail) !=
      platform::ReplaceResult::kDone) {
    set_storage_message(("could not save " + name_ + ": it has to be rewritten in place, and the "
                         "mark of the rewrite, " + marker + ", could not be made (" +
                         reason_text(marker_detail.error) + "); it is left as it was")
                            .c_str());
    return false;
  }
  platform::WriteDetail detail;
  if (platform::rewrite_file_in_place(name_.c_str(), fresh.data(), fresh.size(), &previous,
                                      &detail) != platform::ReplaceResult::kDone) {
    if (detail.restored) platform::remove_own_file(marker.c_str());
    const std::string state =
        detail.restored ? " (it is unchanged)"
                        : "; its previous contents are in " + backupName_ +
                              " and are put back when it is next opened";
    if (disk_full(detail.error)) {
      set_storage_message(("the disk is full: could not save " + name_ + state).c_str());
    } else {
      set_storage_message("error writing calendar file");
    }
    return false;
  }
  platform::remove_own_file(marker.c_str());
  return true;
}

// A touch, a backup tool that copies the file back, a sync that rewrites
// it unchanged: the stamp moves, the contents do not. Only the bytes tell.
bool CalFile::stale() {
  refresh_read_only();
  platform::FileStamp now;
  const bool known =
      platform::file_stamp(name_.c_str(), now) == platform::FileQuery::kFound;
  if (known != timeKnown_) return true;
  if (!known || now == stamp_) return false;
  if (!contentKnown_ || !now.regular || static_cast<uint64_t>(now.size) != contentSize_)
    return true;
  // The stamp last read or written stays: a later rewrite in place within
  // the same second, of the same size, could bring the stamp of this check
  // back, and must still be seen.
  std::string bytes;
  return !read_whole_file(name_.c_str(), now.size, bytes) ||
         !same(bytes, contentSize_, contentHash_);
}

}  // namespace vost
