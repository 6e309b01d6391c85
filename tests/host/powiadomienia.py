#!/usr/bin/python3
"""A stand-in for the desktop's notification service (org.freedesktop.Notifications)
on the session bus named by DBUS_SESSION_BUS_ADDRESS. Prints "ready" once it owns the
name, then one line per Notify call: "notify MS SUMMARY|BODY", MS being the wall-clock
time of the call in ms since the epoch. A line "click ID" on standard input clicks
notification ID (the default action), as the player would. With --body-markup it says
it reads the body as markup, as dunst and KDE do."""
import sys
import time

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
"""
NODE = Gio.DBusNodeInfo.new_for_xml(XML)
PATH = "/org/freedesktop/Notifications"
count = 0


def say(line):
    print(line, flush=True)


def call(connection, sender, path, interface, method, params, invocation):
    global count
    if method == "Notify":
        count += 1
        _app, _replaces, _icon, summary, body, _actions, _hints, _timeout = params.unpack()
        say(f"notify {int(time.time() * 1000)} {count} {summary}|{body}".replace("\n", " "))
        invocation.return_value(GLib.Variant("(u)", (count,)))
    elif method == "GetCapabilities":
        markup = ["body-markup"] if "--body-markup" in sys.argv[1:] else []
        invocation.return_value(GLib.Variant("(as)", (["body", "actions"] + markup,)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "agrolik", "1", "1.2")))
    else:
        invocation.return_value(None)


def main():
    loop = GLib.MainLoop()
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    connection.register_object(PATH, NODE.interfaces[0], call, None, None)
    Gio.bus_own_name_on_connection(connection, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                                   lambda *a: say("ready"), lambda *a: loop.quit())

    def read_stdin(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        if len(words) == 2 and words[0] == "click":
            connection.emit_signal(None, PATH, "org.freedesktop.Notifications", "ActionInvoked",
                                   GLib.Variant("(us)", (int(words[1]), "default")))
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, read_stdin)
    loop.run()


if __name__ == "__main__":
    main()
