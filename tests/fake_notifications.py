#!/usr/bin/python3
# A stand-in for the desktop's notification service, for tests: owns
# org.freedesktop.Notifications on the session bus it is started on, writes
# every call it gets to a log (one JSON object a line), and lets a test act
# as the user through the extra interface org.vost.TestNotifications:
# Invoke(id, key) presses a button, Dismiss(id) closes a notification.
#   fake_notifications.py LOG
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"
TEST_IFACE = "org.vost.TestNotifications"


class Service(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.next_id = 1

    def record(self, entry):
        with open(self.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        nid = int(replaces) if replaces else self.next_id
        if not replaces:
            self.next_id += 1
        self.record({"call": "Notify", "id": nid, "app": str(app), "icon": str(icon),
                     "summary": str(summary), "body": str(body),
                     "actions": [str(a) for a in actions],
                     "urgency": int(hints.get("urgency", 1)),
                     "desktop-entry": str(hints.get("desktop-entry", "")),
                     "timeout": int(timeout)})
        return nid

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.record({"call": "CloseNotification", "id": int(nid)})
        self.NotificationClosed(nid, 3)

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "vost tests", "1", "1.2")

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, key):
        pass

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.method(TEST_IFACE, in_signature="us", out_signature="")
    def Invoke(self, nid, key):
        self.ActionInvoked(nid, key)
        self.NotificationClosed(nid, 2)

    @dbus.service.method(TEST_IFACE, in_signature="u", out_signature="")
    def Dismiss(self, nid):
        self.NotificationClosed(nid, 2)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(IFACE, bus, do_not_queue=True)
    service = Service(bus, sys.argv[1])
    service.record({"call": "started"})
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
