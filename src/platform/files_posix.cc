// POSIX implementation of the file services: stamps from stat, and file
// replacement through a temporary file, fsync and rename.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"

namespace vost {
namespace platform {

namespace {

// Temporary files are named ".<base>.vost-save-<host>-<pid>-XXXXXX" beside
// the file, so that a later save can tell the leftovers of a killed one.
constexpr char kTempTag[] = ".vost-save-";

FileFaults faults;

// Follows symbolic links from `path` to the name of the file they end at
// (which need not exist). False for a loop or an unreadable link.
bool resolve_links(const std::string& path, std::string& target) {
  std::string p = path;
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = p;
      return true;
    }
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n;
    while ((n = readlink(p.c_str(), buf.data(), buf.size())) ==
           static_cast<ssize_t>(buf.size())) {
      buf.resize(buf.size() * 2);
    }
    if (n <= 0) return false;
    std::string link(buf.data(), static_cast<size_t>(n));
    if (link[0] != '/') {
      const size_t slash = p.rfind('/');
      if (slash != std::string::npos) link = p.substr(0, slash + 1) + link;
    }
    p = link;
  }
  return false;
}

void split_path(const std::string& path, std::string& dir, std::string& base) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

std::string temp_prefix(const std::string& base) {
  std::string host = host_name();
  for (char& c : host)
    if (c == '/' || c == '-') c = '_';
  return "." + base + kTempTag + host + "-";
}

// Removes the temporary files of saves of `base` by processes of this host
// that no longer run (a save is killed between making its temporary file
// and renaming it), and any of this process's own.
void remove_stale_temps(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  const std::string prefix = temp_prefix(base);
  const long self = static_cast<long>(getpid());
  while (const struct dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name + prefix.size(), &end, 10);
    if (pid <= 0 || end == nullptr || *end != '-' || std::strlen(end) != 7)
      continue;
    if (pid != self && !(kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
      continue;
    const std::string stale = dir + "/" + name;
    unlink(stale.c_str());
  }
  closedir(d);
}

// Writes all of `data`, resuming after short writes and interruptions.
bool write_all(int fd, const char* data, size_t size) {
  size_t done = 0;
  size_t limit = size;
  if (faults.fail_writes_after >= 0 &&
      static_cast<unsigned long long>(faults.fail_writes_after) < size) {
    limit = static_cast<size_t>(faults.fail_writes_after);
  }
  while (done < limit) {
    const ssize_t n = write(fd, data + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (limit < size) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

void sync_directory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems cannot; the rename stands all the same
  close(fd);
}

mode_t umask_now() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

mode_t new_file_mode() { return 0666 & ~umask_now(); }

enum class TempResult { kDone, kWriteError, kFallBack };

void note_error(WriteDetail* detail, int err) {
  if (detail != nullptr && detail->error == 0) detail->error = err;
}

// Writes `data` to a new temporary file beside `target` (in `dir`) and
// renames it over `target`. The temporary file gets `mode`, and with
// `owner` also st's owner and group.
TempResult replace_through_temp(const std::string& target, const std::string& dir,
                                const std::string& base, bool owner, const struct stat& st,
                                mode_t mode, const char* data, size_t size,
                                WriteDetail* detail) {
  if (faults.no_temporary_files) return TempResult::kFallBack;
  std::string name = dir + "/" + temp_prefix(base) +
                     std::to_string(static_cast<long>(getpid())) + "-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd < 0) return TempResult::kFallBack;
  name = buf.data();
  const auto give_up = [&](TempResult result) {
    const int err = errno;
    close(fd);
    unlink(name.c_str());
    if (result == TempResult::kWriteError) note_error(detail, err);
    return result;
  };
  // Owner first: changing it may clear the set-id bits that fchmod sets.
  if (owner && fchown(fd, st.st_uid, st.st_gid) != 0) return give_up(TempResult::kFallBack);
  if (fchmod(fd, mode) != 0) return give_up(TempResult::kFallBack);
  if (!write_all(fd, data, size) || fsync(fd) != 0) return give_up(TempResult::kWriteError);
  if (close(fd) != 0) {
    note_error(detail, errno);
    unlink(name.c_str());
    return TempResult::kWriteError;
  }
  if (rename(name.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(name.c_str());
    // A sticky directory refuses to replace another user's file.
    if (err == EPERM || err == EACCES || err == EBUSY || err == EROFS)
      return TempResult::kFallBack;
    note_error(detail, err);
    return TempResult::kWriteError;
  }
  sync_directory(dir);
  return TempResult::kDone;
}

// Writes `data` over the open file from its start and cuts it to `size`.
bool overwrite(int fd, const char* data, size_t size) {
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  if (!write_all(fd, data, size)) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return false;
  return fsync(fd) == 0;
}

ReplaceResult create_in_place(const std::string& target, const char* data, size_t size,
                              WriteDetail* detail) {
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    note_error(detail, errno);
    return ReplaceResult::kCannotOpen;
  }
  if (!write_all(fd, data, size) || fsync(fd) != 0) {
    note_error(detail, errno);
    close(fd);
    return ReplaceResult::kWriteError;
  }
  if (close(fd) != 0) {
    note_error(detail, errno);
    return ReplaceResult::kWriteError;
  }
  std::string dir, base;
  split_path(target, dir, base);
  sync_directory(dir);
  return ReplaceResult::kDone;
}

std::string directory_of(const std::string& path) {
  std::string dir, base;
  split_path(path, dir, base);
  return dir;
}

}  // namespace

FileFaults& file_faults() { return faults; }

FileQuery file_stamp(const char* path, FileStamp& stamp) {
  struct stat st;
  if (stat(path, &st) != 0)
    return errno == ENOENT ? FileQuery::kMissing : FileQuery::kError;
  stamp.mtime_sec = static_cast<int64_t>(st.st_mtime);
#if defined(__APPLE__)
  stamp.mtime_nsec = static_cast<int64_t>(st.st_mtimespec.tv_nsec);
#else
  stamp.mtime_nsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
#endif
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.regular = S_ISREG(st.st_mode);
  return FileQuery::kFound;
}

ReplaceResult replace_file(const char* path, const char* data, size_t size,
                           bool allow_in_place, WriteDetail* detail) {
  std::string target;
  if (!resolve_links(path, target)) return ReplaceResult::kCannotOpen;
  struct stat st;
  std::memset(&st, 0, sizeof st);
  const bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return ReplaceResult::kCannotOpen;
  if (exists && !S_ISREG(st.st_mode)) return ReplaceResult::kCannotOpen;

  std::string dir, base;
  split_path(target, dir, base);
  remove_stale_temps(dir, base);
  // Several names for one file: a rename would split them apart.
  if (!(exists && st.st_nlink > 1)) {
    const mode_t mode = exists ? (st.st_mode & 07777) : new_file_mode();
    switch (replace_through_temp(target, dir, base, exists, st, mode, data, size, detail)) {
      case TempResult::kDone:
        return ReplaceResult::kDone;
      case TempResult::kWriteError:
        return ReplaceResult::kWriteError;
      case TempResult::kFallBack:
        break;
    }
  }
  if (!allow_in_place) {
    if (detail != nullptr) detail->needs_in_place = true;
    return ReplaceResult::kWriteError;
  }
  if (exists) return rewrite_file_in_place(target.c_str(), data, size, nullptr, detail);
  return create_in_place(target, data, size, detail);
}

ReplaceResult replace_whole_file(const char* path, const char* data, size_t size, int mode,
                                 WriteDetail* detail) {
  std::string target;
  if (!resolve_links(path, target)) {
    note_error(detail, ELOOP);
    return ReplaceResult::kCannotOpen;
  }
  struct stat st;
  std::memset(&st, 0, sizeof st);
  const bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    note_error(detail, errno);
    return ReplaceResult::kCannotOpen;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    if (detail != nullptr) detail->not_regular = true;
    return ReplaceResult::kCannotOpen;
  }
  std::string dir, base;
  split_path(target, dir, base);
  remove_stale_temps(dir, base);

  std::string name = dir + "/" + temp_prefix(base) +
                     std::to_string(static_cast<long>(getpid())) + "-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  // mkstemp makes the file 0600: nobody else can open it meanwhile.
  const int fd = faults.no_temporary_files ? (errno = EACCES, -1) : mkstemp(buf.data());
  if (fd < 0) {
    note_error(detail, errno);
    return ReplaceResult::kCannotOpen;
  }
  name = buf.data();
  mode_t bits = mode >= 0 ? (static_cast<mode_t>(mode) & 07777 & ~umask_now())
                          : exists ? (st.st_mode & 07777) : new_file_mode();
  // Owner first: changing it may clear the set-id bits that fchmod sets. A
  // user may not give a file away, but may keep a group of theirs; bits
  // meant for a group the file cannot keep are not handed to another.
  if (exists && mode < 0 && (st.st_uid != geteuid() || st.st_gid != getegid()) &&
      fchown(fd, st.st_uid, st.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    bits &= ~static_cast<mode_t>(070);
  }
  const auto fail = [&](ReplaceResult result) {
    note_error(detail, errno);
    close(fd);
    unlink(name.c_str());
    return result;
  };
  if (fchmod(fd, bits) != 0) return fail(ReplaceResult::kWriteError);
  if (!write_all(fd, data, size) || fsync(fd) != 0) return fail(ReplaceResult::kWriteError);
  if (close(fd) != 0) {
    note_error(detail, errno);
    unlink(name.c_str());
    return ReplaceResult::kWriteError;
  }
  if (rename(name.c_str(), target.c_str()) != 0) {
    note_error(detail, errno);
    unlink(name.c_str());
    return ReplaceResult::kWriteError;
  }
  sync_directory(dir);
  return ReplaceResult::kDone;
}

ReplaceResult write_own_file(const char* path, const char* data, size_t size, unsigned mode,
                             WriteDetail* detail) {
  const std::string name(path);
  struct stat st;
  std::memset(&st, 0, sizeof st);
  const bool exists = lstat(path, &st) == 0;
  if (!exists && errno != ENOENT) {
    note_error(detail, errno);
    return ReplaceResult::kCannotOpen;
  }
  if (exists && S_ISDIR(st.st_mode)) return ReplaceResult::kCannotOpen;
  std::string dir, base;
  split_path(name, dir, base);
  remove_stale_temps(dir, base);
  switch (replace_through_temp(name, dir, base, false, st,
                               static_cast<mode_t>(mode) & ~umask_now(), data, size, detail)) {
    case TempResult::kDone:
      return ReplaceResult::kDone;
    case TempResult::kWriteError:
      return ReplaceResult::kWriteError;
    case TempResult::kFallBack:
      break;
  }
  // Only a plain file with no other name is written in place; a link or a
  // second name could lead anywhere.
  if (!exists || !S_ISREG(st.st_mode) || st.st_nlink != 1) return ReplaceResult::kCannotOpen;
  const int fd = open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    note_error(detail, errno);
    return ReplaceResult::kCannotOpen;
  }
  struct stat now;
  if (fstat(fd, &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev ||
      now.st_nlink != 1) {
    close(fd);
    return ReplaceResult::kCannotOpen;
  }
  if (!overwrite(fd, data, size)) {
    note_error(detail, errno);
    close(fd);
    return ReplaceResult::kWriteError;
  }
  if (close(fd) != 0) {
    note_error(detail, errno);
    return ReplaceResult::kWriteError;
  }
  return ReplaceResult::kDone;
}

ReplaceResult create_own_file(const char* path, const char* data, size_t size,
                              WriteDetail* detail) {
  if (unlink(path) != 0 && errno != ENOENT) {
    note_error(detail, errno);
    return ReplaceResult::kCannotOpen;
  }
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    note_error(detail, errno);
    return ReplaceResult::kCannotOpen;
  }
  if (!write_all(fd, data, size) || fsync(fd) != 0) {
    note_error(detail, errno);
    close(fd);
    unlink(path);
    return ReplaceResult::kWriteError;
  }
  if (close(fd) != 0) {
    note_error(detail, errno);
    unlink(path);
    return ReplaceResult::kWriteError;
  }
  sync_directory(directory_of(path));
  return ReplaceResult::kDone;
}

ReplaceResult rewrite_file_in_place(const char* path, const char* data, size_t size,
                                    const std::string* restore, WriteDetail* detail) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    note_error(detail, errno);
    return ReplaceResult::kCannotOpen;
  }
  if (overwrite(fd, data, size)) {
    if (close(fd) != 0) {
      note_error(detail, errno);
      return ReplaceResult::kWriteError;
    }
    return ReplaceResult::kDone;
  }
  note_error(detail, errno);
  if (restore != nullptr) {
    // The old bytes fit where they stood: the file held them a moment ago.
    const FileFaults kept = faults;
    faults.fail_writes_after = -1;
    const bool back = overwrite(fd, restore->data(), restore->size());
    faults = kept;
    if (detail != nullptr) detail->restored = back;
  }
  close(fd);
  return ReplaceResult::kWriteError;
}

bool read_own_file(const char* path, std::string& contents) {
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  contents.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    if (n == 0) break;
    contents.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool name_exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

bool remove_own_file(const char* path) {
  if (unlink(path) != 0) return errno == ENOENT;
  sync_directory(directory_of(path));
  return true;
}

unsigned file_mode(const char* path, unsigned otherwise) {
  struct stat st;
  if (stat(path, &st) != 0) return otherwise;
  return static_cast<unsigned>(st.st_mode & 07777);
}

}  // namespace platform
}  // namespace vost

#endif  // !_WIN32
