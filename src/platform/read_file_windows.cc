// Windows implementation of reading a whole regular file.
#ifdef _WIN32

#include <sys/stat.h>

#include <cstdio>

#include "platform/read_file.h"

namespace vost {
namespace platform {

// Checks type and size by path before opening, then reads blocks of up to 65536 bytes, testing the
// bound again before each append. A file of exactly max_size bytes passes both tests.
ReadResult read_regular_file(const char* path, size_t max_size, std::string& out) {
  out.clear();
  struct _stat64 st;
  if (_stat64(path, &st) != 0) return ReadResult::kCannotOpen;
  if ((st.st_mode & _S_IFMT) != _S_IFREG) return ReadResult::kNotRegular;
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > max_size)
    return ReadResult::kTooLarge;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return ReadResult::kCannotOpen;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (out.size() + n > max_size) {
      std::fclose(f);
      out.clear();
      return ReadResult::kTooLarge;
    }
    out.append(buf, n);
  }
  // fread returns 0 at end of file and on error alike; ferror tells them apart, and must run
  // before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    out.clear();
    return ReadResult::kReadError;
  }
  return ReadResult::kDone;
}

}  // namespace platform
}  // namespace vost

#endif  // _WIN32
