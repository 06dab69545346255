// Windows implementation of the file services: stamps from the file
// attributes, and file replacement through a temporary file that is flushed
// and moved over the file.
#ifdef _WIN32

#include <windows.h>

#include <string>

#include "platform/files.h"

namespace vost {
namespace platform {

namespace {

// One set of faults for the process, changed through file_faults() and read by write_all and
// replace_file without a lock.
FileFaults faults;

// Writes up to the fault limit, then reports failure if that fell short of the size. With a limit
// of 5, 12 bytes leave 5 in the file and return false, while 5 bytes succeed; a negative limit is
// no limit.
bool write_all(HANDLE h, const char* data, size_t size) {
  size_t limit = size;
  if (faults.fail_writes_after >= 0 &&
      static_cast<unsigned long long>(faults.fail_writes_after) < size) {
    limit = static_cast<size_t>(faults.fail_writes_after);
  }
  size_t done = 0;
  while (done < limit) {
    // WriteFile takes a 32-bit count, so larger data goes in pieces of at most 1 GiB; a plain cast
    // of a size past 4 GiB would drop its high bits.
    const DWORD chunk = static_cast<DWORD>(
        limit - done > 0x40000000u ? 0x40000000u : limit - done);
    DWORD n = 0;
    if (!WriteFile(h, data + done, chunk, &n, nullptr)) return false;
    done += n;
  }
  return limit == size;
}

// The disposition decides what happens to an existing file. kCannotOpen means no byte was written;
// kWriteError may leave a partial file, which the caller has to deal with. The share mode of 0
// keeps others from opening the file meanwhile.
ReplaceResult write_file(const std::string& name, DWORD disposition,
                         const char* data, size_t size) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ReplaceResult::kCannotOpen;
  // A failed write skips the flush, but the handle is closed either way, and a failed close also
  // counts as a write error.
  const bool ok = write_all(h, data, size) && FlushFileBuffers(h);
  const bool closed = CloseHandle(h) != 0;
  return ok && closed ? ReplaceResult::kDone : ReplaceResult::kWriteError;
}

}  // namespace

FileFaults& file_faults() { return faults; }

FileQuery file_stamp(const char* path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a)) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
               ? FileQuery::kMissing
               : FileQuery::kError;
  }
  // 100-nanosecond ticks since 1601.
  const uint64_t ticks =
      (static_cast<uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32) |
      a.ftLastWriteTime.dwLowDateTime;
  // Moves the origin from 1601 to 1970, 11644473600 seconds later. For example, 12345678 ticks
  // past 1970 give 1 second and 2345678 * 100 = 234567800 nanoseconds.
  const uint64_t since_1970 = ticks - 116444736000000000ull;
  stamp.mtime_sec = static_cast<int64_t>(since_1970 / 10000000u);
  stamp.mtime_nsec = static_cast<int64_t>(since_1970 % 10000000u) * 100;
  stamp.size = (static_cast<int64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  // The attribute query gives no file identity, so stamps here can differ only in time, size and
  // kind.
  stamp.device = 0;
  stamp.inode = 0;
  stamp.regular = (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return FileQuery::kFound;
}

// Tries the temporary file first. If that cannot be opened or moved into place, the target is
// still untouched, and allow_in_place decides between writing over it and returning with
// needs_in_place set.
ReplaceResult replace_file(const char* path, const char* data, size_t size,
                           bool allow_in_place, WriteDetail* detail) {
  const std::string target(path);
  const DWORD attrs = GetFileAttributesA(path);
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (exists && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return ReplaceResult::kCannotOpen;
  if (!faults.no_temporary_files) {
    // Beside the target, so the move stays on one volume; MoveFileExA is not given leave to copy
    // across volumes. CREATE_ALWAYS overwrites a leftover of the same name.
    const std::string temp = target + ".vost-save";
    const ReplaceResult r = write_file(temp, CREATE_ALWAYS, data, size);
    // Ends here even when in-place writing is allowed: the old file is still whole, and a disk
    // that just refused the data could ruin it.
    if (r == ReplaceResult::kWriteError) {
      DeleteFileA(temp.c_str());
      return r;
    }
    if (r == ReplaceResult::kDone) {
      if (MoveFileExA(temp.c_str(), path,
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return ReplaceResult::kDone;
      }
      DeleteFileA(temp.c_str());
    }
  }
  if (!allow_in_place) {
    if (detail != nullptr) detail->needs_in_place = true;
    return ReplaceResult::kWriteError;
  }
  // Needs the caller's leave because CREATE_ALWAYS empties the old file before the first new byte
  // is written.
  return write_file(target, CREATE_ALWAYS, data, size);
}

// Windows keeps no permission bits: `mode` has nothing to set.
ReplaceResult replace_whole_file(const char* path, const char* data, size_t size, int,
                                 WriteDetail* detail) {
  // replace_file refuses directories too, but without setting not_regular, so the check is made
  // here first.
  const DWORD attrs = GetFileAttributesA(path);
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    if (detail != nullptr) detail->not_regular = true;
    return ReplaceResult::kCannotOpen;
  }
  return replace_file(path, data, size, false, detail);
}

// Windows has no links a user may plant without rights, so the program's own
// files are written like any other, never in place.
ReplaceResult write_own_file(const char* path, const char* data, size_t size, unsigned,
                             WriteDetail* detail) {
  return replace_file(path, data, size, false, detail);
}

ReplaceResult create_own_file(const char* path, const char* data, size_t size,
                              WriteDetail*) {
  // The result is not checked: if the name is still taken, CREATE_NEW fails and the caller gets
  // kCannotOpen.
  DeleteFileA(path);
  return write_file(path, CREATE_NEW, data, size);
}

// TRUNCATE_EXISTING needs an existing file, so kCannotOpen leaves nothing to restore. After a
// write error the old bytes are written back under the same fault limit: with 5, a restore of 4
// bytes succeeds and one of 12 fails.
ReplaceResult rewrite_file_in_place(const char* path, const char* data, size_t size,
                                    const std::string* restore, WriteDetail* detail) {
  const ReplaceResult r = write_file(path, TRUNCATE_EXISTING, data, size);
  if (r == ReplaceResult::kWriteError && restore != nullptr && detail != nullptr)
    detail->restored =
        write_file(path, TRUNCATE_EXISTING, restore->data(), restore->size()) ==
        ReplaceResult::kDone;
  return r;
}

// A successful read of 0 bytes marks the end of the file. If the open fails, contents is
// unchanged; if a later read fails, it holds what came before.
bool read_own_file(const char* path, std::string& contents) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  contents.clear();
  char buf[65536];
  DWORD n = 0;
  bool ok = true;
  while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr) != 0) && n > 0) contents.append(buf, n);
  CloseHandle(h);
  return ok;
}

bool name_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A file that is already gone counts as removed; a missing directory on the way to it does not.
bool remove_own_file(const char* path) {
  return DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

unsigned file_mode(const char*, unsigned otherwise) { return otherwise; }

}  // namespace platform
}  // namespace vost

#endif  // _WIN32
