// Splitting of a Windows command line into an argument vector, as the
// Windows C runtime does it: blanks separate, double quotes group, and
// backslashes escape only when a run of them stands before a double quote.
#ifndef VOST_PLATFORM_CMDLINE_H_
#define VOST_PLATFORM_CMDLINE_H_

#include <string>
#include <vector>

namespace vost {
namespace platform {

// The arguments of `line`, program name included. Trailing blanks give no
// empty last argument.
std::vector<std::string> split_command_line(const std::string& line);

}  // namespace platform
}  // namespace vost

#endif  // VOST_PLATFORM_CMDLINE_H_
