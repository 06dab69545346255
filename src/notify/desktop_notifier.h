// Notifications through the desktop's notification service (the
// freedesktop Notifications interface on the session bus): a reminder shown
// by the desktop, with buttons such as Snooze and Dismiss whose choice comes
// back as an event. Free of Tcl; the vost_notify command and the reminder
// service are built on it.
#ifndef VOST_NOTIFY_DESKTOP_NOTIFIER_H_
#define VOST_NOTIFY_DESKTOP_NOTIFIER_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct DBusConnection;

namespace vost {
namespace notify {

struct Notification {
  std::string app_name = "Vost";
  std::string icon = "vost";  // the icon theme's name of the program's icon
  std::string summary;
  std::string body;
  // The buttons, as (key, label) pairs; the key comes back in an action
  // event. The key "default" is the notification's own click.
  std::vector<std::pair<std::string, std::string>> actions;
  uint32_t replaces_id = 0;  // a notification to replace, or 0
  int32_t timeout_ms = -1;   // -1: the service's choice; 0: until dismissed
  bool urgent = false;       // shown as critical, which stays until acted on
};

// What became of a notification this notifier sent.
struct Event {
  enum Kind { kAction, kClosed } kind;
  uint32_t id;
  std::string action;  // kAction: the key of the button chosen
  uint32_t reason;     // kClosed: 1 expired, 2 dismissed, 3 closed by us
};

class DesktopNotifier {
 public:
  DesktopNotifier() = default;
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS) and checks that
  // a notification service runs or can be started there. False, with the
  // reason in *error, when there is no bus or no service; the notifier then
  // stays unconnected and a later call may try again.
  bool connect(std::string* error);
  bool connected() const { return conn_ != nullptr; }

  // Shows a notification. Its id (never 0) on success; 0 with the reason in
  // *error when the service cannot be reached or refuses.
  uint32_t notify(const Notification& n, std::string* error);

  // Withdraws a notification this notifier sent. False with the reason when
  // the service cannot be reached.
  bool close(uint32_t id, std::string* error);

  // The service's capabilities ("actions", "body", ...); empty when unknown.
  std::vector<std::string> capabilities();

  // The bus connection's file descriptor, for an event loop to watch; -1
  // when not connected.
  int fd() const;

  // Reads what the bus has sent without waiting and answers the events of
  // the notifications this notifier sent, in order. A lost connection is
  // dropped (connected() turns false).
  std::vector<Event> read_events();

  // Whether messages are already read and waiting: read_events() has work
  // even though fd() is not readable.
  bool has_pending() const;

 private:
  void Drop();

  DBusConnection* conn_ = nullptr;
  std::set<uint32_t> sent_;  // ids of our notifications still open
};

}  // namespace notify
}  // namespace vost

#endif  // VOST_NOTIFY_DESKTOP_NOTIFIER_H_
