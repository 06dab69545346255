// Where a server password comes from: never the calendar file, but a
// netrc-format file of the user's own ($XDG_CONFIG_HOME/vost/netrc, by
// default ~/.config/vost/netrc) that nobody else may read.
#ifndef VOST_SYNC_CREDENTIALS_H_
#define VOST_SYNC_CREDENTIALS_H_

#include <string>

namespace vost {
namespace sync {

// The netrc file's name: $VOST_NETRC when set (for tests), else
// $XDG_CONFIG_HOME/vost/netrc, else $HOME/.config/vost/netrc.
std::string netrc_path();

enum class Lookup { kFound, kNotFound, kError };

// The password for `user` on `host` from the netrc-format file `path`: the
// first "machine HOST" entry whose login is `user` (or that names no
// login), else a "default" entry with that login. kNotFound when the file
// does not exist or holds no such entry; kError, with the reason in `error`,
// when it cannot be read or when its group or other users may read or write
// it (it is then not read at all). "macdef" bodies are skipped.
Lookup netrc_password(const std::string& path, const std::string& host, const std::string& user,
                      std::string& password, std::string& error);

}  // namespace sync
}  // namespace vost

#endif  // VOST_SYNC_CREDENTIALS_H_
