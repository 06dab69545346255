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

FileFaults faults;

bool write_all(HANDLE h, const char* data, size_t size) {
  size_t limit = size;
  if (faults.fail_writes_after >= 0 &&
      static_cast<unsigned long long>(faults.fail_writes_after) < size) {
    limit = static_cast<size_t>(faults.fail_writes_after);
  }
  size_t done = 0;
  while (done < limit) {
    const DWORD chunk = static_cast<DWORD>(
        limit - done > 0x40000000u ? 0x40000000u : limit - done);
    DWORD n = 0;
    if (!WriteFile(h, data + done, chunk, &n, nullptr)) return false;
    done += n;
  }
  return limit == size;
}

ReplaceResult write_file(const std::string& name, DWORD disposition,
                         const char* data, size_t size) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ReplaceResult::kCannotOpen;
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
  const uint64_t since_1970 = ticks - 116444736000000000ull;
  stamp.mtime_sec = static_cast<int64_t>(since_1970 / 10000000u);
  stamp.mtime_nsec = static_cast<int64_t>(since_1970 % 10000000u) * 100;
  stamp.size = (static_cast<int64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  stamp.device = 0;
  stamp.inode = 0;
  stamp.regular = (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return FileQuery::kFound;
}

ReplaceResult replace_file(const char* path, const char* data, size_t size,
                           bool allow_in_place) {
  const std::string target(path);
  const DWORD attrs = GetFileAttributesA(path);
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (exists && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return ReplaceResult::kCannotOpen;
  if (!faults.no_temporary_files) {
    const std::string temp = target + ".vost-save";
    const ReplaceResult r = write_file(temp, CREATE_ALWAYS, data, size);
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
  if (!allow_in_place) return ReplaceResult::kWriteError;
  return write_file(target, CREATE_ALWAYS, data, size);
}

}  // namespace platform
}  // namespace vost

#endif  // _WIN32
