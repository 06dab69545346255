// The desktop's secret service (the Secret Service D-Bus API, through
// libsecret): where a server password is kept when one runs. Passwords are
// found by two attributes of a schema of this program's own, "server" (the
// host name as in the netrc file) and "user".
//
// Every call is bounded in time: a session without a bus, a bus without the
// service, or a service that does not answer makes the call give up within
// its bound, so that the caller can go on to the netrc file.
#ifndef VOST_SYNC_SECRET_H_
#define VOST_SYNC_SECRET_H_

#include <string>

namespace vost {
namespace sync {

// The schema's name.
extern const char kSecretSchema[];

// Whether the build has the secret service at all.
bool secret_service_built();

// The password kept for `user` on `host`. True with it in `password` when
// the service holds one; false when it holds none, no service runs, or it
// did not answer within `timeout_ms` (then `why`, when given, says which;
// the text never holds a password).
bool secret_lookup(const std::string& host, const std::string& user, std::string& password,
                   std::string* why = nullptr, int timeout_ms = 5000);

// Keeps `password` for `user` on `host` in the service's default keyring,
// in place of an earlier one. False, with the reason, when no service runs
// or it refused or did not answer within `timeout_ms` (a keyring that asks
// the user to unlock it needs time).
bool secret_store(const std::string& host, const std::string& user, const std::string& password,
                  std::string& error, int timeout_ms = 120000);

// Removes the password kept for `user` on `host`. False, with the reason,
// when the service could not be asked; true when there was none.
bool secret_clear(const std::string& host, const std::string& user, std::string& error,
                  int timeout_ms = 5000);

// Whether a secret service answers on the session bus now.
bool secret_service_available(int timeout_ms = 3000);

}  // namespace sync
}  // namespace vost

#endif  // VOST_SYNC_SECRET_H_
