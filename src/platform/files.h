// File services for saving calendar files: a file's stamp (its identity,
// size and last change at the file system's full resolution), and replacing
// a file's contents so that a crash at any moment leaves either the old or
// the new contents. files_posix.cc and files_windows.cc implement them.
#ifndef VOST_PLATFORM_FILES_H_
#define VOST_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>

namespace vost {
namespace platform {

// What tells one version of a file from another: a rewrite within the same
// second still changes the nanoseconds, the size or (for a file replaced by
// a rename) the file's identity.
struct FileStamp {
  int64_t mtime_sec = 0;
  int64_t mtime_nsec = 0;
  int64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  // False for a directory, a pipe or a device: nothing a calendar is read
  // from (a pipe would block the reader). Not part of the comparison.
  bool regular = true;

  bool operator==(const FileStamp& o) const {
    return mtime_sec == o.mtime_sec && mtime_nsec == o.mtime_nsec &&
           size == o.size && device == o.device && inode == o.inode;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

enum class FileQuery { kFound, kMissing, kError };

// The stamp of `path` (following symbolic links). kMissing when no file of
// that name exists; kError for any other failure (`stamp` then unchanged).
FileQuery file_stamp(const char* path, FileStamp& stamp);

enum class ReplaceResult { kDone, kCannotOpen, kWriteError };

// Makes `size` bytes of `data` the contents of `path`, creating it when it
// does not exist (mode 0666 less the umask).
//
// The new text goes to a temporary file beside the file (a symbolic link is
// followed, so the link stays a link and the file it names is replaced),
// which gets the file's mode, owner and group, is flushed to disk and
// renamed over the file; then the directory is flushed. Temporary files that
// an earlier, killed save left behind are removed first. Where no temporary
// file can be made or renamed there, where the owner or group cannot be
// kept, or where the file has several hard links, the file is rewritten in
// place instead (a crash then may leave it incomplete).
//
// With `allow_in_place` false the file is never rewritten in place: where
// that would be needed the answer is kWriteError and the file is untouched
// (a caller whose backup copy just failed to write uses this, since the
// disk that refused the backup would likely tear the file too).
//
// kCannotOpen: the file can be written neither way (say, its directory is
// missing, or it is not a regular file). kWriteError: writing or flushing
// failed; with a temporary file the file itself is untouched.
ReplaceResult replace_file(const char* path, const char* data, size_t size,
                           bool allow_in_place = true);

// Fault injection for tests. Each field set makes every later call behave
// as if the system had refused; all are off by default.
struct FileFaults {
  bool no_temporary_files = false;  // temporary files cannot be made
  long long fail_writes_after = -1;  // writes fail past this many bytes
};
FileFaults& file_faults();

}  // namespace platform
}  // namespace vost

#endif  // VOST_PLATFORM_FILES_H_
