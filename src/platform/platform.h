// The few operating-system services the calendar needs, behind one
// interface: platform_posix.cc implements them here, platform_windows.cc on
// Windows.
#ifndef VOST_PLATFORM_PLATFORM_H_
#define VOST_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <string>

namespace vost {
namespace platform {

// The running executable's absolute file name with forward slashes, or
// `fallback` when the system cannot tell.
std::string executable_path(const char* fallback);

// The computer's name; empty when the system cannot tell.
std::string host_name();

// The user's name: the USERNAME environment variable if set, else the
// system's login name, else "unknown_user".
std::string user_name();

// Whether the existing file `path` must not be written: it has no write bit
// at all, or the system says this process may not write it. A missing file
// is not read-only.
bool file_is_read_only(const char* path);

// The id of the running process.
int process_id();

// Sounds the system's warning beep; does nothing where there is no such
// sound outside a toolkit (POSIX).
void beep();

// Reports a fatal start-up failure to the user outside any toolkit: on
// POSIX the caption and text go to standard error; on Windows a message box.
void report_fatal(const char* caption, const char* text);

// Ends the process at once with `code`, without clean-up.
[[noreturn]] void exit_now(int code);

// Readies the allocator to serve the next block of `bytes` (a whole file
// read into memory) from its heap rather than from a mapping of its own, so
// that once that block is freed its pages serve the allocations that follow
// (the items read from the file and their objects) instead of going back to
// the system, to be faulted in and cleared anew page by page. The allocator
// keeps choosing as it would for every other block. Does nothing where the
// allocator works otherwise.
void prepare_heap_block(size_t bytes);

}  // namespace platform
}  // namespace vost

#endif  // VOST_PLATFORM_PLATFORM_H_
