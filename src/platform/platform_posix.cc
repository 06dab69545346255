// POSIX implementation of the platform services.
#ifndef _WIN32

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace vost {
namespace platform {

std::string executable_path(const char* fallback) {
  char buf[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n))
                           : std::string(fallback ? fallback : "");
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string host_name() {
  char buf[256];
  if (gethostname(buf, sizeof buf) != 0) return "";
  buf[sizeof buf - 1] = '\0';
  return buf;
}

std::string user_name() {
  if (const char* env = std::getenv("USERNAME")) return env;
  if (const char* login = getlogin()) return login;
  if (const struct passwd* pw = getpwuid(geteuid())) {
    if (pw->pw_name && pw->pw_name[0]) return pw->pw_name;
  }
  return "unknown_user";
}

bool file_is_read_only(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0;
}

int process_id() { return static_cast<int>(getpid()); }

// There is no system-wide warning sound here; the windows ring Tk's bell.
void beep() {}

void report_fatal(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

void exit_now(int code) { _exit(code); }

void prepare_heap_block(size_t bytes) {
#if defined(__GLIBC__)
  // glibc gives a block of 128 KB or more a mapping of its own, and once
  // such a block is freed it raises that bound to the block's size (up to
  // 32 MB): a block a little larger, taken and freed untouched (no page of
  // it is ever faulted in), moves the bound past `bytes` as the first large
  // block freed would have anyway.
  if (bytes < 128 * 1024 || bytes > 32 * 1024 * 1024 - 8192) return;
  void* volatile block = std::malloc(bytes + 8192);  // volatile: kept, not optimized away
  std::free(block);
#else
  (void)bytes;
#endif
}

}  // namespace platform
}  // namespace vost

#endif  // !_WIN32
