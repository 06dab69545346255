// File services for saving calendar files: a file's stamp (its identity,
// size and last change at the file system's full resolution), and replacing
// a file's contents so that a crash at any moment leaves either the old or
// the new contents. files_posix.cc and files_windows.cc implement them.
#ifndef VOST_PLATFORM_FILES_H_
#define VOST_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>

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

// What a failed write found out, for the caller's message.
struct WriteDetail {
  // The temporary-file route cannot be used for this file (no temporary
  // file can be made or renamed beside it, its owner or group cannot be
  // kept, or it has several hard links); nothing was written.
  bool needs_in_place = false;
  // The system's error number of the failure (ENOSPC, EDQUOT: the disk is
  // full), 0 when there is none.
  int error = 0;
  // An in-place rewrite that failed part-way put the old contents back.
  bool restored = false;
  // The name stands for a directory, a device or a pipe, not a file.
  bool not_regular = false;
};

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
                           bool allow_in_place = true, WriteDetail* detail = nullptr);

// Makes `size` bytes of `data` the contents of `path` by a temporary file
// beside it and a rename only, never in place, so that after a crash at any
// moment `path` holds either its old contents or all of the new ones. A
// symbolic link is followed (the link stays a link); a file with several
// hard links gets the new contents under this name only, as a rename does.
//
// With `mode` >= 0 the file gets those permission bits less the umask,
// else those of the file it replaces (with its owner and group where they
// can be kept; a group that cannot be kept loses the group's bits), or
// 0666 less the umask for a new file. The temporary file is private from
// its creation until it has its bits, so a private file is never open to
// others. The file and then its directory are flushed to disk before the
// answer is kDone.
//
// kCannotOpen: no temporary file could be made there (say, the directory
// is missing or read-only) or `path` names no regular file
// (detail->not_regular); kWriteError: writing, flushing or the rename
// failed (a full disk). Either way `path` is untouched, the temporary file
// is gone and detail->error holds the system's error number where there is
// one. Temporary files of earlier, killed writes are removed first.
ReplaceResult replace_whole_file(const char* path, const char* data, size_t size, int mode,
                                 WriteDetail* detail = nullptr);

// Writes a file that belongs to the program beside a calendar file (its
// backup): `path` itself is replaced and is never followed as a symbolic
// link or written through a second hard link, whoever made them, so that
// nobody can make a save overwrite another file. Through a temporary file
// and a rename where the directory allows (the rename replaces a link
// itself); otherwise an existing plain file of one link is rewritten in
// place; a link that cannot be replaced is refused (kCannotOpen). A new
// file gets `mode` less the umask. Flushed to disk before it answers kDone.
ReplaceResult write_own_file(const char* path, const char* data, size_t size, unsigned mode,
                             WriteDetail* detail = nullptr);

// Makes `path` a new file holding `data`, flushed to disk with its
// directory: whatever stood at that name (a link too) is removed first,
// and the new file is created exclusively, never through a link.
ReplaceResult create_own_file(const char* path, const char* data, size_t size,
                              WriteDetail* detail = nullptr);

// Rewrites the existing file `path` (links followed, like replace_file) in
// place: the new bytes over the old ones, the length cut to size, flushed.
// A crash meanwhile leaves it torn; callers guard that. When the rewrite
// fails and `restore` is given, the old bytes `restore` are written back
// the same way (detail->restored tells whether that worked).
ReplaceResult rewrite_file_in_place(const char* path, const char* data, size_t size,
                                    const std::string* restore, WriteDetail* detail = nullptr);

// Reads all of `path`, never following a symbolic link at that name. False
// when it is missing, a link, not a plain file, or unreadable.
bool read_own_file(const char* path, std::string& contents);

// Whether anything (a link too) stands at `path`.
bool name_exists(const char* path);

// Removes the name `path` (a link itself, never its target) and flushes
// its directory. False when something stood there and could not go.
bool remove_own_file(const char* path);

// The permission bits of `path` (links followed), or `otherwise` when it
// cannot be asked.
unsigned file_mode(const char* path, unsigned otherwise);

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
