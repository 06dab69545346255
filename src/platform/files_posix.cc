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

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

enum class TempResult { kDone, kWriteError, kFallBack };

TempResult replace_through_temp(const std::string& target, bool exists,
                                const struct stat& st, const char* data,
                                size_t size) {
  if (faults.no_temporary_files) return TempResult::kFallBack;
  std::string dir, base;
  split_path(target, dir, base);
  std::string name = dir + "/" + temp_prefix(base) +
                     std::to_string(static_cast<long>(getpid())) + "-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd < 0) return TempResult::kFallBack;
  name = buf.data();
  const auto give_up = [&](TempResult result) {
    close(fd);
    unlink(name.c_str());
    return result;
  };
  // Owner first: changing it may clear the set-id bits that fchmod sets.
  if (exists && fchown(fd, st.st_uid, st.st_gid) != 0)
    return give_up(TempResult::kFallBack);
  if (fchmod(fd, exists ? (st.st_mode & 07777) : new_file_mode()) != 0)
    return give_up(TempResult::kFallBack);
  if (!write_all(fd, data, size) || fsync(fd) != 0)
    return give_up(TempResult::kWriteError);
  if (close(fd) != 0) {
    unlink(name.c_str());
    return TempResult::kWriteError;
  }
  if (rename(name.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(name.c_str());
    // A sticky directory refuses to replace another user's file.
    if (err == EPERM || err == EACCES || err == EBUSY || err == EROFS)
      return TempResult::kFallBack;
    return TempResult::kWriteError;
  }
  sync_directory(dir);
  return TempResult::kDone;
}

ReplaceResult rewrite_in_place(const std::string& target, bool exists,
                               const char* data, size_t size) {
  const int fd =
      open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return ReplaceResult::kCannotOpen;
  if (!write_all(fd, data, size) || fsync(fd) != 0) {
    close(fd);
    return ReplaceResult::kWriteError;
  }
  if (close(fd) != 0) return ReplaceResult::kWriteError;
  if (!exists) {
    std::string dir, base;
    split_path(target, dir, base);
    sync_directory(dir);
  }
  return ReplaceResult::kDone;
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
                           bool allow_in_place) {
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
    switch (replace_through_temp(target, exists, st, data, size)) {
      case TempResult::kDone:
        return ReplaceResult::kDone;
      case TempResult::kWriteError:
        return ReplaceResult::kWriteError;
      case TempResult::kFallBack:
        break;
    }
  }
  if (!allow_in_place) return ReplaceResult::kWriteError;
  return rewrite_in_place(target, exists, data, size);
}

}  // namespace platform
}  // namespace vost

#endif  // !_WIN32
