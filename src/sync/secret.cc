// Passwords in the desktop's secret service, through libsecret's
// asynchronous calls run on a main context of their own, so that each call
// can be given up after its bound.
#include "sync/secret.h"

#include <sys/stat.h>

#include <cstdlib>

#ifdef VOST_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace vost {
namespace sync {

const char kSecretSchema[] = "org.vost.Password";

namespace {

// Whether a session bus can be found without starting anything: GDBus
// would otherwise try to launch one for an X display, which takes long.
bool session_bus_known() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime != '/') return false;
  struct stat st;
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

#ifdef VOST_HAVE_LIBSECRET

namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      kSecretSchema,
      SECRET_SCHEMA_NONE,
      {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// One asynchronous call and its outcome.
struct Call {
  bool done = false;
  bool timed_out = false;
  GCancellable* cancel = nullptr;
  gchar* password = nullptr;  // lookup: the password found, or null
  gboolean ok = FALSE;        // store, clear
  GError* error = nullptr;
};

gboolean give_up(gpointer data) {
  Call* call = static_cast<Call*>(data);
  call->timed_out = true;
  g_cancellable_cancel(call->cancel);
  return G_SOURCE_REMOVE;
}

// Starts a call through `start` on a private main context and runs that
// context until the call ends or `timeout_ms` have passed. The cached
// connection to the service is dropped afterwards: a long-running program
// holds nothing open between calls.
template <typename Start>
void run_bounded(Call& call, int timeout_ms, Start start) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  call.cancel = g_cancellable_new();
  GSource* timer = g_timeout_source_new(static_cast<guint>(timeout_ms));
  g_source_set_callback(timer, give_up, &call, nullptr);
  g_source_attach(timer, context);
  start(call);
  while (!call.done) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  secret_service_disconnect();
  // Anything the call left queued runs here, before the context goes.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(call.cancel);
  call.cancel = nullptr;
}

void lookup_done(GObject*, GAsyncResult* result, gpointer data) {
  Call* call = static_cast<Call*>(data);
  call->password = secret_password_lookup_finish(result, &call->error);
  call->done = true;
}

void store_done(GObject*, GAsyncResult* result, gpointer data) {
  Call* call = static_cast<Call*>(data);
  call->ok = secret_password_store_finish(result, &call->error);
  call->done = true;
}

void clear_done(GObject*, GAsyncResult* result, gpointer data) {
  Call* call = static_cast<Call*>(data);
  call->ok = secret_password_clear_finish(result, &call->error);
  // "Nothing to remove" is no failure.
  if (!call->ok && call->error == nullptr) call->ok = TRUE;
  call->done = true;
}

// Why a call failed, in words for the user (no password is ever part of
// a D-Bus error).
std::string reason(const Call& call) {
  if (call.timed_out) return "the secret service did not answer in time";
  if (call.error == nullptr) return "the secret service failed";
  return std::string("the secret service failed: ") + call.error->message;
}

}  // namespace

bool secret_service_built() { return true; }

bool secret_lookup(const std::string& host, const std::string& user, std::string& password,
                   std::string* why, int timeout_ms) {
  if (!session_bus_known()) {
    if (why != nullptr) *why = "no session bus";
    return false;
  }
  Call call;
  run_bounded(call, timeout_ms, [&](Call& c) {
    secret_password_lookup(schema(), c.cancel, lookup_done, &c, "server", host.c_str(), "user",
                           user.c_str(), nullptr);
  });
  bool found = false;
  if (call.password != nullptr) {
    password = call.password;
    secret_password_free(call.password);
    found = true;
  } else if (why != nullptr) {
    *why = call.error != nullptr || call.timed_out ? reason(call) : "no password kept";
  }
  if (call.error != nullptr) g_error_free(call.error);
  return found;
}

bool secret_store(const std::string& host, const std::string& user, const std::string& password,
                  std::string& error, int timeout_ms) {
  if (!session_bus_known()) {
    error = "no secret service runs (there is no session bus)";
    return false;
  }
  const std::string label = "Calendar server password for " + user + " on " + host;
  Call call;
  run_bounded(call, timeout_ms, [&](Call& c) {
    secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                          c.cancel, store_done, &c, "server", host.c_str(), "user", user.c_str(),
                          nullptr);
  });
  const bool ok = call.ok;
  if (!ok) error = reason(call);
  if (call.error != nullptr) g_error_free(call.error);
  return ok;
}

bool secret_clear(const std::string& host, const std::string& user, std::string& error,
                  int timeout_ms) {
  if (!session_bus_known()) {
    error = "no secret service runs (there is no session bus)";
    return false;
  }
  Call call;
  run_bounded(call, timeout_ms, [&](Call& c) {
    secret_password_clear(schema(), c.cancel, clear_done, &c, "server", host.c_str(), "user",
                          user.c_str(), nullptr);
  });
  const bool ok = call.ok;
  if (!ok) error = reason(call);
  if (call.error != nullptr) g_error_free(call.error);
  return ok;
}

bool secret_service_available(int timeout_ms) {
  if (!session_bus_known()) return false;
  // A look-up that can find nothing: it succeeds only where a service
  // answers.
  Call call;
  run_bounded(call, timeout_ms, [&](Call& c) {
    secret_password_lookup(schema(), c.cancel, lookup_done, &c, "server", "", "user", "",
                           nullptr);
  });
  const bool ok = call.error == nullptr && !call.timed_out;
  if (call.password != nullptr) secret_password_free(call.password);
  if (call.error != nullptr) g_error_free(call.error);
  return ok;
}

#else  // no libsecret in this build

bool secret_service_built() { return false; }

bool secret_lookup(const std::string&, const std::string&, std::string&, std::string* why, int) {
  if (why != nullptr) *why = session_bus_known() ? "built without the secret service" : "no session bus";
  return false;
}

bool secret_store(const std::string&, const std::string&, const std::string&, std::string& error,
                  int) {
  error = "this program was built without the secret service";
  return false;
}

bool secret_clear(const std::string&, const std::string&, std::string& error, int) {
  error = "this program was built without the secret service";
  return false;
}

bool secret_service_available(int) { return false; }

#endif

}  // namespace sync
}  // namespace vost
