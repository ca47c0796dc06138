#!/usr/bin/python3
# A stand-in desktop portal for the dialog and print tests: owns
# org.freedesktop.portal.Desktop on the bus named by DBUS_SESSION_BUS_ADDRESS
# and answers FileChooser.OpenFile/SaveFile and Print.Print from a script.
#
# argv[1] is the test's folder. Each call appends one JSON line to calls.jsonl
# (method, parent, title, options; for Print the first bytes of the file sent)
# and is answered by the entry of script.json at the call's position (a list
# of {"code": n, "uris": [...]}; past its end: code 0, no URIs). The file
# "ready" appears once the name is owned.
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

FOLDER = sys.argv[1]
PORTAL_PATH = "/org/freedesktop/portal/desktop"


def plain(value):
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Struct):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.UInt32, dbus.Int32, dbus.UInt64, dbus.Int64, dbus.Byte)):
        return int(value)
    return str(value)


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.calls = 0

    def answer(self, sender, method, parent, title, options, extra=None):
        entry = {"method": method, "parent": str(parent), "title": str(title), "options": plain(options)}
        if extra:
            entry.update(extra)
        with open(os.path.join(FOLDER, "calls.jsonl"), "a") as log:
            log.write(json.dumps(entry) + "\n")
        script = []
        try:
            with open(os.path.join(FOLDER, "script.json")) as f:
                script = json.load(f)
        except OSError:
            pass
        reply = script[self.calls] if self.calls < len(script) else {"code": 0, "uris": []}
        self.calls += 1
        token = str(options.get("handle_token", "t"))
        handle = "%s/request/%s/%s" % (PORTAL_PATH, sender[1:].replace(".", "_"), token)

        def emit():
            msg = dbus.lowlevel.SignalMessage(handle, "org.freedesktop.portal.Request", "Response")
            results = dbus.Dictionary({"uris": dbus.Array(reply.get("uris", []), signature="s")}, signature="sv")
            msg.append(dbus.UInt32(reply.get("code", 0)), results)
            msg.set_destination(sender)
            self.bus.send_message(msg)
            return False

        GLib.timeout_add(20, emit)
        return dbus.ObjectPath(handle)

    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        return self.answer(sender, "OpenFile", parent, title, options)

    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def SaveFile(self, parent, title, options, sender=None):
        return self.answer(sender, "SaveFile", parent, title, options)

    @dbus.service.method("org.freedesktop.portal.Print", in_signature="ssha{sv}", out_signature="o",
                         sender_keyword="sender")
    def Print(self, parent, title, fd, options, sender=None):
        with os.fdopen(fd.take(), "rb") as f:
            head = f.read(5).decode("latin-1")
        return self.answer(sender, "Print", parent, title, options, {"file_head": head})


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    Portal(bus)
    bus.request_name("org.freedesktop.portal.Desktop")
    open(os.path.join(FOLDER, "ready"), "w").close()
    GLib.MainLoop().run()


main()
