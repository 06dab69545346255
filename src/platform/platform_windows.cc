// Windows implementation of the platform services.
#ifdef _WIN32

#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace vost {
namespace platform {

// Answers questions about the process, machine and user through ANSI Win32 calls, with no state
// shared between functions. Failed queries come back as ordinary values: the caller's fallback, an
// empty string, a fixed name or false.
std::string executable_path(const char* fallback) {
  char buf[MAX_PATH + 1];
  const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  std::string path = n > 0 ? std::string(buf, n) : std::string(fallback ? fallback : "");
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string host_name() {
  char buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = sizeof buf;
  if (!GetComputerNameA(buf, &n)) return "";
  return std::string(buf, n);
}

std::string user_name() {
  if (const char* env = std::getenv("USERNAME")) return env;
  char buf[256];
  DWORD n = sizeof buf;
  // Here n counts the terminating null, unlike in host_name: "bob" gives 4, so 3 characters are
  // kept.
  if (GetUserNameA(buf, &n) && n > 1) return std::string(buf, n - 1);
  return "unknown_user";
}

bool file_is_read_only(const char* path) {
  const DWORD attrs = GetFileAttributesA(path);
  // The failure value has every bit set, so without this test a missing file would count as
  // read-only.
  if (attrs == INVALID_FILE_ATTRIBUTES) return false;
  return (attrs & FILE_ATTRIBUTE_READONLY) != 0;
}

int process_id() { return static_cast<int>(GetCurrentProcessId()); }

void beep() { MessageBeep(MB_ICONEXCLAMATION); }

void report_fatal(const char* caption, const char* text) {
  MessageBeep(MB_ICONEXCLAMATION);
  // With no owner window, MB_TASKMODAL is what disables the thread's other top-level windows
  // meanwhile.
  MessageBoxA(nullptr, text, caption,
              MB_OK | MB_ICONHAND | MB_TASKMODAL | MB_SETFOREGROUND);
}

void exit_now(int code) { ExitProcess(static_cast<UINT>(code)); }

void prepare_heap_block(size_t) {}

}  // namespace platform
}  // namespace vost

#endif  // _WIN32
