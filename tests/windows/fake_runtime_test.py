#!/usr/bin/python3
"""Runs agrolik.exe under wine against the stand-in runtime (fake_runtime/) and
checks what the shell did: window size at 100 % and 150 % scaling, centring,
minimum size, webview settings, the data folder, answers to the page's requests,
links, the alarm title, permissions, closing with status 0 once the webview's
browser process has ended (window closed, logout), a second start while the first
runs, alarms that ring with the window closed (the notification-area icon, the
notification at the due second, the window made again by a second start, the
fired list handed back), a start failure with the right text for each step that
can fail, told in a message box that the process waits for (no runtime, a runtime
that never answers), and a page whose renderer or browser process dies brought back.

Usage (under an X server, e.g. xvfb-run): fake_runtime_test.py AGROLIK.EXE FAKE.DLL WWW
WINEPREFIX must name a prefix; the runtime registration is removed afterwards."""
import base64
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import time

CLIENT_KEY = r"HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
STATE_KEY = r"HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
VERSION = "120.0.2210.91"
PREFIX = "błąd uruchomienia Agrolika: "
FAILURE_BOX = "Agrolik — błąd uruchomienia"
CRASH_BOX = "Agrolik — strona przestała działać"
X11_CLOSE = os.environ.get("X11_CLOSE", "build/tests/host/x11-close")

results = []


def check(name, ok, detail=""):
    results.append(bool(ok))
    print(f"{'ok  ' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""))


def wine(*args):
    subprocess.run(["wine", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def import_reg(workdir, lines):
    """Applies registry changes in one wine start (regedit /S)."""
    path = os.path.join(workdir, "changes.reg")
    with open(path, "w", encoding="utf-16") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n" + "\r\n".join(lines) + "\r\n")
    wine("regedit", "/S", windows_path(path))


def reg_text(text):
    return '"' + text.replace("\\", "\\\\") + '"'


def register(workdir, version, location, dpi, state_folder=None):
    """The runtime's registration; `state_folder` also sets ClientState's EBWebView."""
    lines = [f"[{CLIENT_KEY.replace('HKCU', 'HKEY_CURRENT_USER')}]",
             f'"pv"={reg_text(version)}',
             f'"location"={reg_text(windows_path(location))}',
             "",
             f"[{STATE_KEY.replace('HKCU', 'HKEY_CURRENT_USER')}]",
             f'"EBWebView"={reg_text(windows_path(state_folder))}' if state_folder else '"EBWebView"=-',
             "",
             f"[{DESKTOP_KEY.replace('HKCU', 'HKEY_CURRENT_USER')}]",
             f'"LogPixels"=dword:{dpi:08x}']
    import_reg(workdir, lines)


def run(exe, scenario, workdir):
    log = os.path.join(workdir, f"{scenario or 'ok'}.log")
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, AGROLIK_FAKE_LOG=log, AGROLIK_FAKE_SCENARIO=scenario)
    proc = subprocess.run(["wine", exe], env=env, capture_output=True, timeout=180)
    lines = open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else []
    return proc.returncode, proc.stderr.decode("utf-8", "replace").replace("\r", ""), lines


def run_told(exe, scenario, workdir):
    """A start that fails: run() while closing its message box -> status, stderr, log, whether a box was shown."""
    log = os.path.join(workdir, f"{scenario or 'ok'}.log")
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, AGROLIK_FAKE_LOG=log, AGROLIK_FAKE_SCENARIO=scenario)
    proc = subprocess.Popen(["wine", exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    box = find_window(FAILURE_BOX, 120, proc)
    if box:
        close_window(box)
    try:
        _, err = proc.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
    return proc.returncode, err.decode("utf-8", "replace").replace("\r", ""), read_log(log), box is not None


def utf8_env():
    return dict(os.environ, LC_ALL="C.UTF-8")


def find_window(name, seconds, proc=None):
    """The X window of a wine window titled exactly `name`, or None after `seconds`."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env=utf8_env(),
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        if proc is not None and proc.poll() is not None:
            return None
        time.sleep(0.2)
    return None


def close_window(window):
    """What a window manager sends for the close button: wine makes it a box's Cancel."""
    subprocess.run([X11_CLOSE, window], check=False)


def value(lines, key):
    for line in lines:
        if line.startswith(key + " "):
            return line[len(key) + 1:]
    return None


def check_running(exe, www, workdir, dpi):
    status, stderr, lines = run(exe, "", workdir)
    tag = f"[{dpi} dpi]"
    check(f"{tag} window closed by the user ends with status 0", status == 0, f"{status} {stderr}")
    size = f"{round(1280 * dpi / 96)} {round(860 * dpi / 96)}"
    check(f"{tag} client area is {size}", value(lines, "client") == size, value(lines, "client"))
    check(f"{tag} webview fills it", value(lines, "bounds") == size, value(lines, "bounds"))
    check(f"{tag} window knows its dpi", value(lines, "dpi") == str(dpi), value(lines, "dpi"))
    m = re.match(r"(\d+) (\d+) want (\d+) (\d+)$", value(lines, "min-track") or "")
    check(f"{tag} minimum track size is 900 x 600 logical plus frame",
          m and m.group(1, 2) == m.group(3, 4), value(lines, "min-track"))
    w = [int(x) for x in re.findall(r"-?\d+", value(lines, "window") or "")]
    if len(w) == 8:
        l, t, r, b, wl, wt, wr, wb = w
        centred = abs((l + r) - (wl + wr)) <= 1 and (abs((t + b) - (wt + wb)) <= 1 or t == wt)
        check(f"{tag} centred on the work area", centred, value(lines, "window"))
    else:
        check(f"{tag} centred on the work area", False, "no window line")
    if dpi != 96:
        return
    check("hidden while the webview starts, shown when ready",
          value(lines, "parent-visible-while-starting") == "0" and value(lines, "visible") == "1")
    check("title Agrolik 2.0, resizable and maximisable",
          value(lines, "title") == "Agrolik 2.0" and value(lines, "resizable") == "1")
    folder = value(lines, "create") or ""
    check("Evergreen runtime, data folder LocalAppData\\pl.agrolik.kalkulator",
          re.match(r"check=1 runtime=0 folder=C:\\users\\[^\\]+\\AppData\\Local\\pl\.agrolik\.kalkulator$", folder),
          folder)
    check("browser arguments allow autoplay and keep timers running in the background",
          value(lines, "arguments") == "--autoplay-policy=no-user-gesture-required "
          "--disable-background-timer-throttling --disable-features=IntensiveWakeUpThrottling",
          value(lines, "arguments"))
    check("environment options leave the language unset (null, not \"\")",
          value(lines, "language") == "null", value(lines, "language"))
    check("zoom control and external drops off",
          value(lines, "zoom-control") == "0" and value(lines, "external-drop") == "0")
    check("requests for http://agrolik.localhost/* come to us",
          value(lines, "filter") == "http://agrolik.localhost/* 0", value(lines, "filter"))
    check("the entry document is opened", value(lines, "navigate") == "http://agrolik.localhost/index.html")

    headers = "Content-Type: {}\\r\\nAccess-Control-Allow-Origin: http://agrolik.localhost"
    for uri, file, kind in [("http://agrolik.localhost/index.html", "index.html", "text/html"),
                            ("http://agrolik.localhost/dzwieki/kogut.mp3?t=1#x", "dzwieki/kogut.mp3", "audio/mpeg"),
                            ("http://agrolik.localhost/dzwieki/krowa.mp3", "dzwieki/krowa.mp3", "audio/mpeg")]:
        with open(os.path.join(www, file), "rb") as f:
            data = f.read()
        want = f"200 OK | {headers.format(kind)} | {len(data)} | {data[:16].hex()}"
        got = value(lines, "served " + uri)
        check(f"{file} served whole, uncompressed, as {kind}", got == "| " + want, got)

    check("links elsewhere leave for the browser, the page's own and blobs stay",
          [value(lines, "navigation " + u) for u in
           ("http://agrolik.localhost/index.html", "https://agrolik.example/", "blob:http://agrolik.localhost/0b1c")]
          == ["cancel=0", "cancel=1", "cancel=0"])
    check("each link elsewhere opens once in the default browser, after the webview's handler returned",
          [l for l in lines if l.startswith("open-link ")] ==
          ["open-link https://agrolik.example/ verb=open in-handler=0"] * 2,
          str([l for l in lines if l.startswith("open-link ")]))
    check("no exception reaches the runtime", "exception-escaped" not in lines)
    check("no second window is ever opened",
          [l for l in lines if l.startswith("new-window")] ==
          ["new-window https://agrolik.example/ handled=1", "new-window http://agrolik.localhost/index.html handled=1"])
    titles = [l[len("window-title "):] for l in lines if l.startswith("window-title ")]
    check("the alarm title shows in the title bar, others do not",
          titles == ["\U0001F514 Pszenica \u2014 gotowe!", "Agrolik 2.0", "\U0001F514 Kukurydza"], str(titles))
    perms = [l.rsplit(" ", 1)[1] for l in lines if l.startswith("permission ")]
    check("notifications allowed for our origin only, other permissions left alone",
          perms == ["state=1", "state=2", "state=-1"], str(perms))
    check("a scale change moves the window to the rectangle Windows suggests",
          value(lines, "dpi-changed") == "100 80 2036 1409", value(lines, "dpi-changed"))
    check("closing the window waits for the browser process to end (it writes local storage as it ends)",
          in_order(lines, "exit-event-added", "closing", "closed", "browser-exited", "exit-event-removed")
          and "browser-process-id given" not in lines, str(lines[-6:]))


def in_order(lines, *wanted):
    """Whether each of `wanted` is among `lines`, in that order."""
    at = 0
    for line in lines:
        if at < len(wanted) and line == wanted[at]:
            at += 1
    return at == len(wanted)


def check_endings(exe, workdir):
    """Every way of ending waits for the browser process, and none waits forever."""
    status, stderr, lines = run(exe, "session-end", workdir)
    check("logout: the session may end, both times it is asked",
          [l for l in lines if l.startswith("query-end-session")] == ["query-end-session answer=1"] * 2, str(lines[-8:]))
    check("logout called off by another program: the window and its webview stay",
          in_order(lines, "end-session-called-off window=1", "query-end-session answer=1", "closed"), str(lines[-8:]))
    check("logout: the browser process has ended before WM_ENDSESSION returns, then the program ends with 0",
          status == 0 and in_order(lines, "closed", "browser-exited", "exit-event-removed", "end-session-returned"),
          f"{status} {stderr!r} {lines[-6:]}")

    status, stderr, lines = run(exe, "no-exit-event", workdir)
    check("a runtime without BrowserProcessExited: the browser process itself is waited for",
          status == 0 and in_order(lines, "browser-process-id given", "closed", "browser-process-ended")
          and "exit-event-added" not in lines, f"{status} {stderr!r} {lines[-4:]}")

    status, stderr, lines = run(exe, "browser-hangs", workdir)
    check("a browser process that never ends holds up the close only for a bounded time, status 0",
          status == 0 and in_order(lines, "closed", "exit-event-removed") and "browser-exited" not in lines,
          f"{status} {stderr!r} {lines[-4:]}")


def check_second_start(exe, workdir):
    """A second start while the first copy runs: the mutex is taken, the first
    window (minimised by the stand-in) is brought back, the second ends with 0."""
    first_log, second_log = (os.path.join(workdir, n) for n in ("first.log", "second.log"))
    for log in (first_log, second_log):
        if os.path.exists(log):
            os.remove(log)
    first = subprocess.Popen(["wine", exe], env=dict(os.environ, AGROLIK_FAKE_LOG=first_log, AGROLIK_FAKE_SCENARIO="stay"),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    read = lambda path: open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []
    for _ in range(1200):
        if any(l.startswith("minimised") for l in read(first_log)) or first.poll() is not None:
            break
        time.sleep(0.1)
    check("second start: the first copy runs with its window minimised",
          "minimised iconic=1" in read(first_log), str(read(first_log)[-3:]))
    second = subprocess.run(["wine", exe], env=dict(os.environ, AGROLIK_FAKE_LOG=second_log, AGROLIK_FAKE_SCENARIO=""),
                            capture_output=True, timeout=180)
    try:
        first_status = first.wait(timeout=180)
    except subprocess.TimeoutExpired:
        first.kill()
        first_status = "timeout"
    lines = read(first_log)
    check("second start: ends with status 0", second.returncode == 0,
          f"{second.returncode} {second.stderr.decode('utf-8', 'replace')!r}")
    check("second start: never starts a webview of its own", read(second_log) == [], str(read(second_log)[:3]))
    check("second start: the first window is restored and brought to the foreground",
          "restored foreground=1" in lines, str(lines[-3:]))
    check("second start: the first copy goes on, then closes with status 0",
          first_status == 0 and "closed" in lines, f"{first_status} {lines[-2:]}")


def hand_over(fired, missed=(), login=False):
    """The answer to /host/wystrzelone.json, as the program writes it."""
    return json.dumps({"minione": list(missed), "odZalogowania": login, "v": 1, "wystrzelone": fired},
                      separators=(",", ":"), sort_keys=True, ensure_ascii=False)


def schedule(alarms, sound="kogut.mp3", ring=True, login=None):
    message = {"v": 1, "typ": "alarmy", "dzwonPoZamknieciu": ring, "dzwiek": sound,
               "alarmy": [{"nazwa": n, "termin": t} for n, t in alarms]}
    if login is not None:
        message["czuwajOdZalogowania"] = login
    text = json.dumps(message, ensure_ascii=False)
    return re.sub(r'"(T\+\d+)"', r"\1", text)  # a due time the stand-in page writes as a number


def start_watching(exe, workdir, name, messages, on_balloon):
    """Starts a copy in the "watch" scenario; `messages` holds, per page load, the lines it posts."""
    log = os.path.join(workdir, name + ".log")
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, AGROLIK_FAKE_LOG=log, AGROLIK_FAKE_SCENARIO="watch", AGROLIK_FAKE_ON_BALLOON=on_balloon)
    for i, lines in enumerate(messages, 1):
        env[f"AGROLIK_FAKE_MESSAGES_{i}"] = "\n".join(lines)
    proc = subprocess.Popen(["wine", exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return proc, log


def read_log(path):
    return open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []


def wait_for(path, proc, prefix, seconds):
    for _ in range(int(seconds * 10)):
        if any(l.startswith(prefix) for l in read_log(path)) or proc.poll() is not None:
            break
        time.sleep(0.1)
    return [l for l in read_log(path) if l.startswith(prefix)]


def due_times(lines):
    """The due times of the first schedule the stand-in page posted."""
    for line in lines:
        if line.startswith('posted {"v": 1, "typ": "alarmy"'):
            return [a["termin"] for a in json.loads(line[len("posted "):])["alarmy"]]
    return [0]


def balloon_at(lines):
    for line in lines:
        m = re.match(r"tray-balloon title=(Agrolik) text=(.*) \u2014 gotowe do zbioru! at=(\d+)$", line)
        if m:
            return m.group(2), m.group(1), int(m.group(3))
    return None


def check_watch(exe, workdir):
    """The window closed while an alarm runs: the program stays with an icon, rings
    at the due second and ends after the last alarm; a second start while it keeps
    watch makes the window again, and the page is handed what fired meanwhile."""
    # As on a first start ever: the player has not been told yet that the program goes on,
    # and no schedule is kept from an earlier run of these checks in the same prefix (its
    # alarms would have passed unwatched and be handed over as missed).
    for name in ("watch-note-shown", "kept-schedule.json"):
        for left in glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", "AppData", "Local",
                                           "pl.agrolik.kalkulator", name)):
            os.remove(left)
    # "T+…": the stand-in page writes its clock's time then, plus so many ms.
    proc, log = start_watching(exe, workdir, "watch", [["{nie json", schedule([("Pszenica", "T+4000")], "krowa.mp3")]],
                               "timeout")
    tips = wait_for(log, proc, "tray-add", 60)
    due = due_times(read_log(log))[0]
    hhmm = time.strftime("%H:%M", time.localtime(due / 1000))
    check("window closed with an alarm running: the program stays, with the next alarm in the icon's tooltip",
          proc.poll() is None and tips == [f"tray-add tip=Agrolik \u2014 Pszenica o {hhmm}"], f"{proc.poll()} {tips}")
    lines = read_log(log)
    check("the webview is closed and its browser process waited for before the icon shows",
          in_order(lines, "closing", "closed", "browser-exited", "tray-add tip=Agrolik \u2014 Pszenica o " + hhmm),
          str(lines[-8:]))
    check("the fired list is empty while nothing has fired",
          value(lines, "fired-list") == '200 Content-Type: application/json\\r\\nAccess-Control-Allow-Origin: '
          'http://agrolik.localhost\\r\\nCache-Control: no-store ' + hand_over([]), value(lines, "fired-list"))
    try:
        status = proc.wait(timeout=90)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "timeout"
    stderr = proc.stderr.read().decode("utf-8", "replace").replace("\r", "")
    lines = read_log(log)
    b = balloon_at(lines)
    check("the notification is raised at the due second: worded as the page's own (\"Agrolik\", the name and \"gotowe do zbioru!\")",
          b is not None and b[:2] == ("Pszenica", "Agrolik") and 0 <= b[2] - due < 1000,
          f"{b} due {due}")
    check("the chosen sound is handed to the media playback (MCI)",
          any(l.startswith("mci open ") and "dzwiek-alarmu-krowa.mp3" in l for l in lines),
          str([l for l in lines if l.startswith("mci")]))
    check("the last alarm fired: the icon goes and the program ends with status 0",
          status == 0 and in_order(lines, "tray-version 4", "balloon-timeout", "tray-delete"), f"{status} {lines[-4:]}")
    notes = [l for l in lines if l.startswith("tray-balloon title=Alarmy dzwonią dalej text=Okno jest zamknięte")]
    check("the first watch ever tells the player once that the program goes on and how to end it",
          len(notes) == 1 and in_order([l.split(" ")[0] for l in lines], "tray-add", "tray-balloon", "tray-balloon"),
          str([l for l in lines if l.startswith("tray-balloon")]))
    check("a malformed message changes nothing and is logged once",
          stderr.count("a message from the page was ignored (not JSON)") == 1, stderr)

    # Two alarms: the first fires on watch, then a second start brings the window back.
    proc, log = start_watching(exe, workdir, "watch-again",
                               [[schedule([("Pszenica", "T+3000"), ("Kukurydza", "T+300000")])],
                                [schedule([("Kukurydza", "T+300000")], ring=False)]], "")
    wait_for(log, proc, "tray-tip Agrolik \u2014 Kukurydza", 60)
    first, later_one = (due_times(read_log(log)) + [0, 0])[:2]
    b = balloon_at(read_log(log))
    check("on watch: the first alarm rings, the tooltip moves on to the next",
          b is not None and b[:2] == ("Pszenica", "Agrolik") and
          "tray-tip Agrolik \u2014 Kukurydza o " + time.strftime("%H:%M", time.localtime(later_one / 1000))
          in read_log(log), str(read_log(log)[-5:]))
    second_log = os.path.join(workdir, "watch-second.log")
    if os.path.exists(second_log):
        os.remove(second_log)
    second = subprocess.run(["wine", exe], env=dict(os.environ, AGROLIK_FAKE_LOG=second_log, AGROLIK_FAKE_SCENARIO=""),
                            capture_output=True, timeout=180)
    check("the note is not told again on the next watch",
          not any(l.startswith("tray-balloon title=Alarmy dzwonią dalej") for l in read_log(log)))
    check("second start while on watch: it hands over and ends with 0, with no webview of its own",
          second.returncode == 0 and read_log(second_log) == [], f"{second.returncode} {read_log(second_log)[:3]}")
    try:
        status = proc.wait(timeout=90)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "timeout"
    lines = read_log(log)
    fired = hand_over([{"nazwa": "Pszenica", "termin": first}])
    check("the window is made again with a new webview and shown",
          in_order([l.split(" ")[0] for l in lines], "tray-balloon", "tray-delete", "page-load")
          and "page-load 2 visible=1" in lines
          and len([l for l in lines if l.startswith("create ")]) == 2, str(lines[-12:]))
    check("the page made again is handed the alarm fired meanwhile",
          any(l.startswith("fired-list 200 ") and l.endswith(" " + fired) for l in lines),
          str([l for l in lines if l.startswith("fired-list")]))
    check("the setting off: closing the window again ends the program with 0 and no icon",
          status == 0 and len([l for l in lines if l.startswith("tray-add")]) == 1
          and in_order(lines, "page-load 2 visible=1", "closing", "closed", "browser-exited"), f"{status} {lines[-4:]}")


def check_watch_click(exe, workdir):
    """Clicking the notification makes the window anew; the player's own sound, handed
    over by the page, is what the media playback is asked for first."""
    own = base64.b64encode(b"ID3\x04\x00\x00\x00\x00\x00\x00" + bytes(200)).decode()
    proc, log = start_watching(exe, workdir, "watch-click",
                               [[json.dumps({"v": 1, "typ": "dzwiek", "dane": own}),
                                 schedule([("Len", "T+3000"), ("Owies", "T+300000")], "wlasny")],
                                [schedule([("Owies", "T+300000")], "wlasny", ring=False)]], "click")
    try:
        status = proc.wait(timeout=90)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "timeout"
    lines = read_log(log)
    opened = [l for l in lines if l.startswith("mci open ")]
    check("the own sound is kept under its kind's extension and played first",
          opened and "\\wlasny-dzwiek-alarmu.mp3\"" in opened[0], str(opened))
    first = due_times(lines)[0]
    fired = hand_over([{"nazwa": "Len", "termin": first}])
    check("clicking the notification makes the window anew, and its page is handed the fired alarm",
          status == 0 and in_order([l.split(" ")[0] for l in lines], "tray-balloon", "balloon-click", "tray-delete",
                                   "page-load") and "page-load 2 visible=1" in lines
          and any(l.startswith("fired-list 200 ") and l.endswith(" " + fired) for l in lines),
          f"{status} {lines[-10:]}")


def check_watch_logout(exe, workdir):
    """A logout while the program keeps watch: it lets the session end and goes at
    once, without ringing; the alarm stays in the page's record for the next start."""
    proc, log = start_watching(exe, workdir, "watch-logout", [[schedule([("Rzepak", "T+60000")])]], "session-end")
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "timeout"
    lines = read_log(log)
    check("logout while on watch: the session may end, the icon goes, status 0, nothing rings",
          status == 0 and in_order([l.split(" ")[0] for l in lines], "tray-add", "watch-query-end-session", "tray-delete")
          and "watch-query-end-session answer=1" in lines and balloon_at(lines) is None, f"{status} {lines[-5:]}")


def check_no_runtime(exe, workdir):
    """No runtime registered: the reason in a message box, which the process waits for."""
    proc = subprocess.Popen(["wine", exe], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    box = find_window(FAILURE_BOX, 120, proc)
    check("no runtime: a message box tells it", box is not None)
    if box:
        time.sleep(0.5)
        check("no runtime: the process waits for the message box", proc.poll() is None)
        shot = os.path.join(workdir, "no-runtime.png")
        subprocess.run(["import", "-window", "root", shot], check=False)
        if os.environ.get("WINDOWS_KEEP"):
            print(f"     screenshot: {shot}")
        close_window(box)
    try:
        _, err = proc.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
    err = err.decode("utf-8", "replace").replace("\r", "")
    check("no runtime: non-zero status and the technical line on stderr once it is closed",
          proc.returncode not in (0, None) and err.startswith(PREFIX + "no Microsoft Edge WebView2 runtime is installed"),
          f"{proc.returncode} {err!r}")


def check_bounded_start(exe, workdir):
    """A runtime that never answers: a second start meanwhile waits, the first tells
    the time-out in a message box, lets go, and ends non-zero; the second then runs."""
    first_log, second_log = (os.path.join(workdir, n) for n in ("stuck.log", "after-stuck.log"))
    for log in (first_log, second_log):
        if os.path.exists(log):
            os.remove(log)
    started = time.time()
    first = subprocess.Popen(["wine", exe], env=dict(os.environ, AGROLIK_FAKE_LOG=first_log,
                                                     AGROLIK_FAKE_SCENARIO="never-calls-back"),
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    for _ in range(600):
        if "never-calling-back" in read_log(first_log) or first.poll() is not None:
            break
        time.sleep(0.1)
    second = subprocess.Popen(["wine", exe], env=dict(os.environ, AGROLIK_FAKE_LOG=second_log, AGROLIK_FAKE_SCENARIO=""),
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    time.sleep(8)
    check("stuck start: a second start meanwhile does not end silently (it waits)",
          second.poll() is None and read_log(second_log) == [], f"{second.poll()} {read_log(second_log)[:2]}")
    box = find_window(FAILURE_BOX, 120, first)
    waited = time.time() - started
    check(f"stuck start: the time-out is told in a message box after the 30 s limit (after {waited:.0f} s)",
          box is not None and waited >= 29)
    if box:
        time.sleep(0.5)
        check("stuck start: the process waits for the message box", first.poll() is None)
        close_window(box)
    try:
        _, err = first.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        first.kill()
        _, err = first.communicate()
    err = err.decode("utf-8", "replace").replace("\r", "")
    check("stuck start: non-zero status, the time-out on stderr",
          first.returncode not in (0, None)
          and err.startswith(PREFIX + "the WebView2 runtime did not get the webview ready within 30 s"),
          f"{first.returncode} {err!r}")
    try:
        second.communicate(timeout=180)
    except subprocess.TimeoutExpired:
        second.kill()
        second.communicate()
    check("stuck start: the waiting second start runs once the first has let go, and closes with 0",
          second.returncode == 0 and "closed" in read_log(second_log), f"{second.returncode} {read_log(second_log)[-2:]}")


def check_recovery(exe, workdir):
    """A page whose process dies comes back marked as restored; the third death
    within a minute is a question, not a reload loop."""
    entry = "navigate http://agrolik.localhost/index.html"
    status, stderr, lines = run(exe, "page-crash", workdir)
    check("renderer died: the page is loaded again, marked as restored, then the program closes with 0",
          status == 0 and "process-failed-handler-added" in lines
          and [l for l in lines if l.startswith("navigate ")] == [entry, entry + "#przywrocono"]
          and in_order(lines, "process-failed 1", entry + "#przywrocono", "closed"), f"{status} {lines[-5:]}")

    status, stderr, lines = run(exe, "browser-crash", workdir)
    creates = [i for i, l in enumerate(lines) if l.startswith("create ")]
    check("browser process died: a new environment and controller, the page back marked as restored",
          status == 0 and len(creates) == 2 and lines.index("process-failed 0") < creates[1]
          and in_order(lines[creates[1]:], entry + "#przywrocono", "closed"), f"{status} {stderr!r} {lines[-5:]}")

    log = os.path.join(workdir, "crash-loop.log")
    if os.path.exists(log):
        os.remove(log)
    proc = subprocess.Popen(["wine", exe], env=dict(os.environ, AGROLIK_FAKE_LOG=log, AGROLIK_FAKE_SCENARIO="crash-loop"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    box = find_window(CRASH_BOX, 120, proc)
    check("a page that keeps dying: the third death in a minute is a question", box is not None)
    if box:
        time.sleep(1)
        navigations = [l for l in read_log(log) if l.startswith("navigate ")]
        check("a page that keeps dying: loaded three times, not again while asking", len(navigations) == 3,
              str(navigations))
        close_window(box)
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "timeout"
    check("a page that keeps dying: Cancel closes the program with 0", status == 0 and "closed" in read_log(log),
          f"{status} {read_log(log)[-3:]}")


def main():
    exe, dll, www = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as workdir:
        folder = os.path.join(workdir, "Application", VERSION, "EBWebView", "x64")
        os.makedirs(folder)
        with open(dll, "rb") as src, open(os.path.join(folder, "EmbeddedBrowserWebView.dll"), "wb") as dst:
            dst.write(src.read())
        location = os.path.join(workdir, "Application")
        try:
            check_no_runtime(exe, workdir)
            register(workdir, VERSION, location, 96)
            check_running(exe, www, workdir, 96)
            check_recovery(exe, workdir)
            check_bounded_start(exe, workdir)
            check_second_start(exe, workdir)
            check_watch(exe, workdir)
            check_watch_click(exe, workdir)
            check_watch_logout(exe, workdir)
            check_endings(exe, workdir)
            register(workdir, VERSION, location, 144)
            check_running(exe, www, workdir, 144)
            register(workdir, VERSION, location, 96)

            for scenario, text in [
                    ("create-fails", "creating the WebView2 environment failed: 0x80070002"),
                    ("environment-fails", "creating the WebView2 environment failed: 0x80004005"),
                    ("controller-fails", "creating the WebView2 controller failed: 0x80070005"),
                    ("old-runtime", "the WebView2 runtime is too old: it has no ICoreWebView2Controller4")]:
                status, stderr, lines, told = run_told(exe, scenario, workdir)
                check(f"{scenario}: start failure on stderr and in a message box, non-zero status, window never shown",
                      told and status != 0 and stderr.startswith(PREFIX + text) and value(lines, "visible") is None,
                      f"{told} {status} {stderr!r}")

            # An exception in the shell's callbacks stops there: before the window
            # shows it is the start failure, afterwards a line on stderr.
            status, stderr, lines, _ = run_told(exe, "controller-throws", workdir)
            check("an exception while the webview starts is the start failure, window never shown",
                  status != 0 and stderr.startswith(PREFIX + "a WebView2 callback failed: ")
                  and value(lines, "visible") is None and "exception-escaped" not in lines,
                  f"{status} {stderr!r} {lines[-3:]}")
            status, stderr, lines = run(exe, "title-throws", workdir)
            check("an exception in an event handler after start is logged and the program goes on",
                  status == 0 and "agrolik: a WebView2 event handler failed: " in stderr
                  and "closed" in lines and "exception-escaped" not in lines,
                  f"{status} {stderr!r} {lines[-3:]}")

            # A stale "location": the runtime is found through ClientState instead.
            register(workdir, VERSION, os.path.join(workdir, "gone"), 96,
                     state_folder=os.path.join(location, VERSION))
            status, stderr, lines = run(exe, "", workdir)
            check("a stale install location does not hide the runtime that ClientState names",
                  status == 0 and "closed" in lines, f"{status} {stderr!r}")

            register(workdir, "99.0.1150.30", location, 96)
            status, stderr, _, told = run_told(exe, "", workdir)
            check("a runtime older than 101.0.1210.39 is a start failure, told in a message box",
                  told and status != 0 and stderr.startswith(
                      PREFIX + "the Microsoft Edge WebView2 runtime is too old (99.0.1150.30, at least 101.0.1210.39"),
                  f"{status} {stderr!r}")
        finally:
            import_reg(workdir, [f"[-{CLIENT_KEY.replace('HKCU', 'HKEY_CURRENT_USER')}]", "",
                                 f"[-{STATE_KEY.replace('HKCU', 'HKEY_CURRENT_USER')}]", "",
                                 f"[{DESKTOP_KEY.replace('HKCU', 'HKEY_CURRENT_USER')}]", '"LogPixels"=-'])

    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
