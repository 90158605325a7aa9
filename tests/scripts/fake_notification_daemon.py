#!/usr/bin/python3
"""A stand-in for the desktop's notification daemon on the session bus, for tests.

Takes org.freedesktop.Notifications, writes one line per notification to the
record file (summary, body, the desktop-entry hint, the actions), and once it
has shown the expected number, reports a click on the first one's default
action (ActionInvoked), closes them all (NotificationClosed) and ends.

    fake_notification_daemon.py RECORD_FILE EXPECTED_COUNT
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Daemon(dbus.service.Object):
    def __init__(self, bus, record, expected):
        super().__init__(bus, PATH)
        self.record = record
        self.expected = expected
        self.shown = []

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "kaiwa tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        nid = len(self.shown) + 1
        self.shown.append(nid)
        entry = str(hints.get("desktop-entry", ""))
        with open(self.record, "a", encoding="utf-8") as f:
            f.write("%s|%s|%s|%s|%s\n" % (summary, body, icon, entry, ",".join(actions)))
        if len(self.shown) == self.expected:
            GLib.timeout_add(200, self.click)
        return nid

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.NotificationClosed(nid, 3)

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, nid, action):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    def click(self):
        self.ActionInvoked(self.shown[0], "default")
        for nid in self.shown:
            self.NotificationClosed(nid, 2)
        GLib.timeout_add(500, self.loop.quit)
        return False


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus)
    daemon = Daemon(bus, sys.argv[1], int(sys.argv[2]))
    loop = GLib.MainLoop()
    daemon.loop = loop
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    del name


if __name__ == "__main__":
    main()
