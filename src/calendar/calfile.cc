#include "calendar/calfile.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "calendar/file_format.h"
#include "calendar/lexer.h"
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

// The stamp is taken before the file is read, so that a change made while
// reading shows up as stale afterwards.
std::unique_ptr<Calendar> CalFile::reread() {
  platform::FileStamp now;
  const bool known =
      platform::file_stamp(name_.c_str(), now) == platform::FileQuery::kFound;
  if (known && !now.regular) {
    set_storage_message("could not read file: read error");
    return nullptr;
  }
  std::unique_ptr<Calendar> fresh(new Calendar);
  {
    Lexer lexer(name_.c_str());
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
  return fresh;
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
  // A backup that cannot be made does not stop the save; but one that the
  // disk refused part-way is no safety for a rewrite in place.
  bool backup_torn = false;
  if (query == platform::FileQuery::kFound) {
    std::string previous;
    if (read_whole_file(name_.c_str(), now.size, previous)) {
      backup_torn = platform::replace_file(backupName_.c_str(), previous.data(),
                                           previous.size()) ==
                    platform::ReplaceResult::kWriteError;
    }
  }
  switch (platform::replace_file(name_.c_str(), text.data(),
                                 static_cast<size_t>(text.size()),
                                 !backup_torn)) {
    case platform::ReplaceResult::kDone:
      break;
    case platform::ReplaceResult::kCannotOpen:
      set_storage_message(kCannotWrite);
      return false;
    case platform::ReplaceResult::kWriteError:
      set_storage_message("error writing calendar file");
      return false;
  }
  dirty_ = false;
  timeKnown_ = platform::file_stamp(name_.c_str(), stamp_) ==
               platform::FileQuery::kFound;
  return true;
}

bool CalFile::stale() {
  refresh_read_only();
  platform::FileStamp now;
  const bool known =
      platform::file_stamp(name_.c_str(), now) == platform::FileQuery::kFound;
  if (known != timeKnown_) return true;
  return known && now != stamp_;
}

}  // namespace vost
