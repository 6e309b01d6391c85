#!/usr/bin/python3
"""A stand-in for the desktop's session manager (org.gnome.SessionManager, the one
GtkApplication registers with) on the session bus named by DBUS_SESSION_BUS_ADDRESS.

It prints "ready" once it owns the name and "registered APP_ID" when a program
registers; a line "end" on standard input ends the session as the desktop does at
logout (QueryEndSession, then EndSession to every registered client), and each
client's EndSessionResponse is printed as "response OK REASON"."""
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.gnome.SessionManager">
    <method name="RegisterClient">
      <arg type="s" name="app_id" direction="in"/>
      <arg type="s" name="client_startup_id" direction="in"/>
      <arg type="o" name="client_id" direction="out"/>
    </method>
    <method name="UnregisterClient">
      <arg type="o" name="client_id" direction="in"/>
    </method>
  </interface>
  <interface name="org.gnome.SessionManager.ClientPrivate">
    <method name="EndSessionResponse">
      <arg type="b" name="is_ok" direction="in"/>
      <arg type="s" name="reason" direction="in"/>
    </method>
    <signal name="QueryEndSession"><arg type="u" name="flags"/></signal>
    <signal name="EndSession"><arg type="u" name="flags"/></signal>
  </interface>
</node>
"""
NODE = Gio.DBusNodeInfo.new_for_xml(XML)
clients = []


def say(line):
    print(line, flush=True)


def manager_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterClient":
        client = f"/org/gnome/SessionManager/Client{len(clients) + 1}"
        connection.register_object(client, NODE.interfaces[1], client_call, None, None)
        clients.append(client)
        say(f"registered {params.unpack()[0]}")
        invocation.return_value(GLib.Variant("(o)", (client,)))
    else:
        invocation.return_value(None)


def client_call(connection, sender, path, interface, method, params, invocation):
    ok, reason = params.unpack()
    say(f"response {'yes' if ok else 'no'} {reason}")
    invocation.return_value(None)


def end_session(connection):
    for signal in ("QueryEndSession", "EndSession"):
        for client in clients:
            connection.emit_signal(None, client, "org.gnome.SessionManager.ClientPrivate", signal,
                                   GLib.Variant("(u)", (0,)))


def main():
    loop = GLib.MainLoop()
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    connection.register_object("/org/gnome/SessionManager", NODE.interfaces[0], manager_call, None, None)
    Gio.bus_own_name_on_connection(connection, "org.gnome.SessionManager", Gio.BusNameOwnerFlags.NONE,
                                   lambda *a: say("ready"), lambda *a: loop.quit())

    def read_stdin(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        if line.strip() == "end":
            end_session(connection)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, read_stdin)
    loop.run()


if __name__ == "__main__":
    main()
