// The desktop notifier over libdbus: method calls to
// org.freedesktop.Notifications with a reply awaited for at most a few
// seconds, and its ActionInvoked and NotificationClosed signals read
// without blocking.
#include "notify/desktop_notifier.h"

#include <dbus/dbus.h>

#include <cstdlib>

namespace vost {
namespace notify {

namespace {

// Shows desktop notifications over a private D-Bus connection that is opened when first needed and
// opened again after a loss. Sending, closing and asking for capabilities all go through
// connect(), which keeps a connection only once the service is there and its signals are
// subscribed to. The ids the service hands out are remembered in sent_, and reading events reports
// only signals for those ids. A caller waits on fd(), checks has_pending() for messages that
// libdbus has already taken in, and then calls read_events(), which never connects by itself.
// Dropping the connection forgets the ids too.
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// Bounds each wait in Call(), which blocks the calling thread. The requests to the bus in
// connect() do not use it.
constexpr int kReplyTimeoutMs = 3000;

// Copies a libdbus error into *error and frees it.
void TakeError(DBusError* err, const char* what, std::string* error) {
  // A caller that passes null still gets the libdbus error freed below.
  if (error != nullptr) {
    *error = what;
    if (dbus_error_is_set(err) && err->message != nullptr) {
      *error += ": ";
      *error += err->message;
    }
  }
  // This also sets the error back to its initial state, so it can be used again.
  dbus_error_free(err);
}

// Sends a method call and waits for its reply; nullptr with the reason in
// *error on failure. The caller unrefs the reply.
DBusMessage* Call(DBusConnection* conn, DBusMessage* msg, const char* what,
                  std::string* error) {
  DBusError err;
  dbus_error_init(&err);
  DBusMessage* reply =
      dbus_connection_send_with_reply_and_block(conn, msg, kReplyTimeoutMs, &err);
  // Call() takes over the caller's reference whether or not a reply comes, so callers must not
  // touch or unref msg afterwards.
  dbus_message_unref(msg);
  if (reply == nullptr) TakeError(&err, what, error);
  return reply;
}

}  // namespace

DesktopNotifier::~DesktopNotifier() { Drop(); }

// libdbus wants a private connection closed before its last reference goes. With sent_ cleared, a
// click on a notification from before the loss gives no event after a reconnect.
void DesktopNotifier::Drop() {
  if (conn_ == nullptr) return;
  dbus_connection_close(conn_);
  dbus_connection_unref(conn_);
  conn_ = nullptr;
  sent_.clear();
}

bool DesktopNotifier::connect(std::string* error) {
  // A connection the bus has closed is dropped first, so that the next request can open a new one.
  if (conn_ != nullptr && !dbus_connection_get_is_connected(conn_)) Drop();
  if (conn_ != nullptr) return true;
  DBusError err;
  dbus_error_init(&err);
  // The bus's address is read afresh at every attempt (libdbus would keep
  // the first one it saw): DBUS_SESSION_BUS_ADDRESS, else the user's bus
  // in XDG_RUNTIME_DIR. A private connection, so that closing it cannot
  // disturb another user of libdbus in the process.
  std::string address;
  // A variable that is set but empty counts as unset. With XDG_RUNTIME_DIR at /run/user/1000 the
  // fallback is unix:path=/run/user/1000/bus.
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a != nullptr && *a != '\0') {
    address = a;
  } else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0') {
    address = std::string("unix:path=") + run + "/bus";
  } else {
    if (error != nullptr) *error = "no session bus: DBUS_SESSION_BUS_ADDRESS is not set";
    return false;
  }
  DBusConnection* conn = dbus_connection_open_private(address.c_str(), &err);
  if (conn == nullptr) {
    TakeError(&err, "no session bus", error);
    return false;
  }
  // A connection opened by address has not yet said hello to the bus, which must happen before any
  // other message. From here to the end, a failure releases the local conn and leaves conn_ null.
  if (!dbus_bus_register(conn, &err)) {
    TakeError(&err, "no session bus", error);
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    return false;
  }
  // Otherwise libdbus could end the whole process when the bus goes away; now the loss arrives as
  // a Disconnected signal, which read_events() handles.
  dbus_connection_set_exit_on_disconnect(conn, FALSE);

  // The service must run, or be one the bus can start.
  bool present = dbus_bus_name_has_owner(conn, kService, &err) != 0;
  // A failed query counts as "no owner": its error is discarded and starting the service is tried
  // next.
  dbus_error_free(&err);
  if (!present) {
    dbus_error_init(&err);
    dbus_uint32_t result = 0;
    present = dbus_bus_start_service_by_name(conn, kService, 0, &result, &err) != 0;
    dbus_error_free(&err);
  }
  if (!present) {
    if (error != nullptr) *error = "no notification service on the session bus";
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    return false;
  }
  dbus_error_init(&err);
  // Given an error to fill, this call waits for the bus's answer, so a refused rule is noticed
  // here. It comes before any notification is sent, so that none of their signals is missed.
  dbus_bus_add_match(conn,
                     "type='signal',interface='org.freedesktop.Notifications',"
                     "path='/org/freedesktop/Notifications'",
                     &err);
  if (dbus_error_is_set(&err)) {
    TakeError(&err, "cannot listen to the notification service", error);
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    return false;
  }
  conn_ = conn;
  return true;
}

// Returns the id the service gave, or 0 on failure. The arguments are appended in the order the
// service's Notify method expects: name, replaced id, icon, summary, body, actions, hints,
// timeout.
uint32_t DesktopNotifier::notify(const Notification& n, std::string* error) {
  if (!connect(error)) return 0;
  DBusMessage* msg = dbus_message_new_method_call(kService, kPath, kInterface, "Notify");
  if (msg == nullptr) {
    if (error != nullptr) *error = "out of memory";
    return 0;
  }
  DBusMessageIter it;
  dbus_message_iter_init_append(msg, &it);
  const char* app = n.app_name.c_str();
  const char* icon = n.icon.c_str();
  const char* summary = n.summary.c_str();
  const char* body = n.body.c_str();
  // libdbus reads basic values through a pointer by their D-Bus type, so the numbers are first put
  // into variables of exactly that width.
  dbus_uint32_t replaces = n.replaces_id;
  dbus_int32_t timeout = n.timeout_ms;
  // After the first failed append, ok stays false and the later steps are skipped, so one check at
  // the end is enough.
  bool ok = dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &icon) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &summary) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &body);
  DBusMessageIter actions;
  // The actions go out as one flat list, key then label: two actions make four strings.
  ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &actions);
  for (const auto& [key, label] : n.actions) {
    const char* k = key.c_str();
    const char* l = label.c_str();
    ok = ok && dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &k) &&
         dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &l);
  }
  ok = ok && dbus_message_iter_close_container(&it, &actions);

  // Hints: the urgency, and the desktop entry the notification belongs to.
  DBusMessageIter hints, entry, variant;
  ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints);
  const char* urgency_key = "urgency";
  // The urgency levels are bytes: 1 is normal, 2 critical. The type must match the "y" of the
  // variant below.
  unsigned char urgency = n.urgent ? 2 : 1;
  ok = ok && dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
       dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &urgency_key) &&
       dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "y", &variant) &&
       dbus_message_iter_append_basic(&variant, DBUS_TYPE_BYTE, &urgency) &&
       dbus_message_iter_close_container(&entry, &variant) &&
       dbus_message_iter_close_container(&hints, &entry);
  const char* entry_key = "desktop-entry";
  const char* entry_name = "vost";
  ok = ok && dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
       dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &entry_key) &&
       dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) &&
       dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &entry_name) &&
       dbus_message_iter_close_container(&entry, &variant) &&
       dbus_message_iter_close_container(&hints, &entry);
  ok = ok && dbus_message_iter_close_container(&it, &hints) &&
       dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &timeout);
  if (!ok) {
    // The message has not been handed to Call() yet, so it is released here.
    dbus_message_unref(msg);
    if (error != nullptr) *error = "out of memory";
    return 0;
  }
  DBusMessage* reply = Call(conn_, msg, "the notification service did not answer", error);
  if (reply == nullptr) {
    // A mere timeout keeps the connection and with it the ids in sent_; only a lost connection is
    // dropped.
    if (!dbus_connection_get_is_connected(conn_)) Drop();
    return 0;
  }
  DBusError err;
  dbus_error_init(&err);
  dbus_uint32_t id = 0;
  // For a reply of the wrong type the reason from libdbus is added to the text; for an id of 0 no
  // error is set and the text stands alone.
  if (!dbus_message_get_args(reply, &err, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID) || id == 0) {
    TakeError(&err, "the notification service gave no notification id", error);
    dbus_message_unref(reply);
    return 0;
  }
  dbus_message_unref(reply);
  // From now on read_events() reports this id's signals, until its NotificationClosed is read.
  sent_.insert(id);
  return id;
}

// The id stays in sent_, so the NotificationClosed signal that follows is still reported. True
// means that the service answered the call.
bool DesktopNotifier::close(uint32_t id, std::string* error) {
  if (!connect(error)) return false;
  DBusMessage* msg =
      dbus_message_new_method_call(kService, kPath, kInterface, "CloseNotification");
  dbus_uint32_t v = id;
  if (msg == nullptr ||
      !dbus_message_append_args(msg, DBUS_TYPE_UINT32, &v, DBUS_TYPE_INVALID)) {
    if (msg != nullptr) dbus_message_unref(msg);
    if (error != nullptr) *error = "out of memory";
    return false;
  }
  DBusMessage* reply = Call(conn_, msg, "the notification service did not answer", error);
  if (reply == nullptr) return false;
  dbus_message_unref(reply);
  return true;
}

// An empty list can also mean that there is no service or no answer, since no error is passed on.
std::vector<std::string> DesktopNotifier::capabilities() {
  std::vector<std::string> caps;
  if (!connect(nullptr)) return caps;
  DBusMessage* msg =
      dbus_message_new_method_call(kService, kPath, kInterface, "GetCapabilities");
  if (msg == nullptr) return caps;
  DBusMessage* reply = Call(conn_, msg, "", nullptr);
  if (reply == nullptr) return caps;
  DBusMessageIter it, array;
  if (dbus_message_iter_init(reply, &it) &&
      dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
    dbus_message_iter_recurse(&it, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRING) {
      const char* s = nullptr;
      dbus_message_iter_get_basic(&array, &s);
      // The string belongs to the reply, so it is copied before the reply is released.
      caps.emplace_back(s);
      dbus_message_iter_next(&array);
    }
  }
  dbus_message_unref(reply);
  return caps;
}

// A reconnect can change the descriptor, so ask again instead of keeping it.
int DesktopNotifier::fd() const {
  int fd = -1;
  if (conn_ == nullptr || !dbus_connection_get_unix_fd(conn_, &fd)) return -1;
  return fd;
}

// While Call() waits for its reply, libdbus may read signals from the socket into its queue. The
// descriptor no longer shows those as readable, so waiting on it alone would delay them.
bool DesktopNotifier::has_pending() const {
  return conn_ != nullptr &&
         dbus_connection_get_dispatch_status(conn_) == DBUS_DISPATCH_DATA_REMAINS;
}

std::vector<Event> DesktopNotifier::read_events() {
  std::vector<Event> events;
  if (conn_ == nullptr) return events;
  // With a timeout of 0 this takes what is there and returns at once; false means that the
  // connection is gone.
  if (!dbus_connection_read_write(conn_, 0)) {
    Drop();
    return events;
  }
  while (DBusMessage* msg = dbus_connection_pop_message(conn_)) {
    DBusError err;
    dbus_error_init(&err);
    dbus_uint32_t id = 0;
    // The match rule does not tell programs apart, so signals for other programs' notifications
    // can arrive too; the lookup in sent_ drops them. The id is kept, as the closing signal is
    // still to come.
    if (dbus_message_is_signal(msg, kInterface, "ActionInvoked")) {
      const char* key = nullptr;
      if (dbus_message_get_args(msg, &err, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &key,
                                DBUS_TYPE_INVALID) &&
          sent_.count(id) != 0)
        events.push_back({Event::kAction, id, key, 0});
    } else if (dbus_message_is_signal(msg, kInterface, "NotificationClosed")) {
      // The erase is test and removal in one: an unknown id, or a second closing signal for the
      // same one, gives no event.
      dbus_uint32_t reason = 0;
      if (dbus_message_get_args(msg, &err, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason,
                                DBUS_TYPE_INVALID) &&
          sent_.erase(id) != 0)
        events.push_back({Event::kClosed, id, "", reason});
    } else if (dbus_message_is_signal(msg, DBUS_INTERFACE_LOCAL, "Disconnected")) {
      // libdbus makes this signal itself when the connection ends. The message is released before
      // Drop(), and the loop must be left because its condition would use conn_, which is now
      // null. Events read before it are still returned.
      dbus_error_free(&err);
      dbus_message_unref(msg);
      Drop();
      return events;
    }
    dbus_error_free(&err);
    dbus_message_unref(msg);
  }
  return events;
}

}  // namespace notify
}  // namespace vost
