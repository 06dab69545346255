// POSIX implementation of reading a whole regular file.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/read_file.h"

namespace vost {
namespace platform {

ReadResult read_regular_file(const char* path, size_t max_size, std::string& out) {
  out.clear();
  // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ReadResult::kCannotOpen;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return ReadResult::kReadError;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadResult::kNotRegular;
  }
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > max_size) {
    ::close(fd);
    return ReadResult::kTooLarge;
  }
  out.reserve(static_cast<size_t>(st.st_size));
  // The file may grow while it is read: never past the bound.
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.clear();
      return ReadResult::kReadError;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > max_size) {
      ::close(fd);
      out.clear();
      return ReadResult::kTooLarge;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::kDone;
}

}  // namespace platform
}  // namespace vost

#endif  // !_WIN32
