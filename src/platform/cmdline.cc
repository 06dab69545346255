#include "platform/cmdline.h"

namespace vost {
namespace platform {

std::vector<std::string> split_command_line(const std::string& line) {
  std::vector<std::string> args;
  const size_t n = line.size();
  size_t i = 0;
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) i++;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      const char c = line[i];
      if (c == '\\') {
        size_t run = 0;
        while (i < n && line[i] == '\\') {
          run++;
          i++;
        }
        if (i < n && line[i] == '"') {
          arg.append(run / 2, '\\');
          if (run % 2 == 1) {
            arg += '"';
            i++;
          }
          // An even run leaves the quote to be read as a delimiter below.
        } else {
          arg.append(run, '\\');
        }
      } else if (c == '"') {
        i++;
        if (quoted && i < n && line[i] == '"') {
          arg += '"';  // a doubled quote inside quotes; the stretch goes on
          i++;
        } else {
          quoted = !quoted;
        }
      } else if ((c == ' ' || c == '\t') && !quoted) {
        break;
      } else {
        arg += c;
        i++;
      }
    }
    args.push_back(arg);
  }
  return args;
}

}  // namespace platform
}  // namespace vost
