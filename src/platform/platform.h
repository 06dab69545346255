// The few operating-system services the calendar needs, behind one
// interface: platform_posix.cc implements them here, platform_windows.cc on
// Windows.
#ifndef VOST_PLATFORM_PLATFORM_H_
#define VOST_PLATFORM_PLATFORM_H_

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

// Has the allocator serve large blocks (a whole calendar file read into
// memory, say) from its heap instead of giving each a mapping of its own,
// so that once such a block is freed its pages serve the allocations that
// follow (the items read from the file and their objects) rather than going
// back to the system, to be faulted in and cleared anew page by page. For a
// short process that reads a large file and ends (the display-free lister);
// does nothing where the allocator has no such setting.
void keep_large_blocks_on_heap();

}  // namespace platform
}  // namespace vost

#endif  // VOST_PLATFORM_PLATFORM_H_
