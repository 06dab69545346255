// Reading passwords from the user's netrc file.
#include "sync/credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vost {
namespace sync {

// Tries three places in order and returns the first that applies, without checking that the file
// exists; netrc_password reports a missing one as kNotFound.
std::string netrc_path() {
  const char* direct = std::getenv("VOST_NETRC");
  // An empty variable counts as unset, so it doesn't yield an empty path.
  if (direct != nullptr && *direct != '\0') return direct;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute directory is taken; a relative value such as "conf" falls through to HOME.
  if (config != nullptr && *config == '/') return std::string(config) + "/vost/netrc";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/vost/netrc";
}

namespace {

// The file's words; a double-quoted word may hold spaces and \" escapes.
// A "macdef" body, which runs to the next empty line, is dropped.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
      i++;
      continue;
    }
    // A # starts a comment only at the beginning of a line, so a password such as a#b stays whole.
    if (c == '#' && (i == 0 || text[i - 1] == '\n')) {
      while (i < text.size() && text[i] != '\n') i++;
      continue;
    }
    std::string w;
    if (c == '"') {
      for (i++; i < text.size() && text[i] != '"'; i++) {
        // The backslash is dropped and the next character taken as it is, so a quoted a\"b gives
        // a"b. A backslash that ends the text stays.
        if (text[i] == '\\' && i + 1 < text.size()) i++;
        w += text[i];
      }
      i++;
    } else {
      while (i < text.size() && !std::strchr(" \t\n\r,", text[i])) w += text[i++];
    }
    if (w == "macdef") {
      const size_t end = text.find("\n\n", i);
      i = end == std::string::npos ? text.size() : end + 2;
      continue;
    }
    out.push_back(w);
  }
  return out;
}

}  // namespace

Lookup netrc_password(const std::string& path, const std::string& host, const std::string& user,
                      std::string& password, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Lookup::kNotFound;
    error = "could not read the password file " + path + ": " + std::strerror(errno);
    return Lookup::kError;
  }
  struct stat st;
  // Looks at the open descriptor rather than the name, so the checks apply to the very file that
  // is read below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "the password file " + path + " is not a plain file";
    return Lookup::kError;
  }
  // The mask covers every permission bit of group and others: 0640 & 077 is 040 and is refused,
  // 0600 & 077 is 0 and passes.
  if ((st.st_mode & 077) != 0) {
    close(fd);
    error = "the password file " + path +
            " may be read by other users and is not used: make it private with chmod 600 " + path;
    return Lookup::kError;
  }
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  const bool failed = n < 0;
  close(fd);
  if (failed) {
    error = "could not read the password file " + path;
    return Lookup::kError;
  }
  const std::vector<std::string> w = words(text);
  // Entries: "machine NAME" or "default", then key-value pairs.
  bool found_default = false;
  std::string default_password;
  for (size_t i = 0; i < w.size();) {
    bool is_default = w[i] == "default";
    if (w[i] != "machine" && !is_default) {
      i++;
      continue;
    }
    std::string machine;
    i++;
    if (!is_default && i < w.size()) machine = w[i++];
    std::string login, pass;
    bool has_password = false;
    while (i < w.size() && w[i] != "machine" && w[i] != "default") {
      // Values are consumed together with their key, so a password that reads "machine" doesn't
      // end the entry. An unknown key is dropped alone and the word after it is read as the next
      // key.
      const std::string key = w[i++];
      if (i >= w.size()) break;
      if (key == "login") {
        login = w[i++];
      } else if (key == "password") {
        pass = w[i++];
        has_password = true;
      } else if (key == "account") {
        i++;
      }
    }
    // An entry without a password never matches; one without a login matches any user.
    if (!has_password || (!login.empty() && login != user)) continue;
    if (is_default) {
      // The first matching default is only remembered, because a machine entry further down still
      // goes before it.
      if (!found_default) default_password = pass;
      found_default = true;
    } else if (machine == host) {
      password = pass;
      return Lookup::kFound;
    }
  }
  if (found_default) {
    password = default_password;
    return Lookup::kFound;
  }
  return Lookup::kNotFound;
}

}  // namespace sync
}  // namespace vost
