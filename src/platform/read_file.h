// Reading a whole file that comes from outside (an iCalendar file to
// import): only a regular file, and only up to a bound, so that a device
// such as /dev/zero cannot exhaust memory and a named pipe cannot block the
// program. read_file_posix.cc and read_file_windows.cc implement it.
#ifndef VOST_PLATFORM_READ_FILE_H_
#define VOST_PLATFORM_READ_FILE_H_

#include <cstddef>
#include <string>

namespace vost {
namespace platform {

enum class ReadResult {
  kDone,
  kCannotOpen,  // missing, or no permission
  kNotRegular,  // a directory, a device, a pipe, a socket
  kTooLarge,    // more than the bound
  kReadError,
};

// The contents of `path` (following symbolic links) in `out`. Never waits
// for a writer: a named pipe is refused without being opened for reading
// in blocking mode. `out` is cleared on any failure.
ReadResult read_regular_file(const char* path, size_t max_size, std::string& out);

}  // namespace platform
}  // namespace vost

#endif  // VOST_PLATFORM_READ_FILE_H_
