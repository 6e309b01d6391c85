#!/usr/bin/python3
"""agrolik-serve against awkward and hostile clients, over loopback only.

1. Connections that send nothing, and connections that send one byte a second,
   held open in numbers (64 and 16): another client's GET / is still answered,
   every time, within a second.
2. Whatever the method, the Range header, the body or the form of the target,
   the answer is the one a plain GET of the same path gets: same status, same
   headers (Date aside) and, except for HEAD, the same body.

Usage: serve_clients_test.py AGROLIK-SERVE
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

IDLE, TRICKLING = 64, 16
# A stall shows as seconds (a thread pool waiting out read timeouts); an answer
# from a server that is not stalled takes milliseconds even on a loaded machine.
PROMPT = 1.0

results = []


def check(name, ok, detail=""):
    results.append(bool(ok))
    print(f"{'ok  ' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""), flush=True)


def connect(port, timeout=PROMPT):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


class Reader:
    """Responses read one after another from one connection."""

    def __init__(self, s):
        self.s, self.data = s, b""

    def more(self):
        chunk = self.s.recv(65536)
        self.data += chunk
        return chunk

    def response(self, head_only=False):
        """(status, [(name, value)] without Date, body) of the next final response;
        interim (1xx) responses are passed over. The body is read by Content-Length,
        or to the end of the connection when there is none."""
        while True:
            while b"\r\n\r\n" not in self.data:
                if not self.more():
                    raise ConnectionError(f"closed after {len(self.data)} bytes: {self.data[:80]!r}")
            head, _, self.data = self.data.partition(b"\r\n\r\n")
            lines = head.decode("latin-1").split("\r\n")
            status = int(lines[0].split(" ")[1])
            if status >= 200:
                break
        headers = [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:]]
        headers = [(k.lower(), v) for k, v in headers if k.lower() != "date"]
        length = next((int(v) for k, v in headers if k == "content-length"), None)
        if head_only:
            length = 0
        if length is None:
            while self.more():
                pass
            length = len(self.data)
        while len(self.data) < length:
            if not self.more():
                raise ConnectionError(f"body cut at {len(self.data)} of {length}")
        body, self.data = self.data[:length], self.data[length:]
        return status, headers, body


def request(port, method, target, headers=(), body=b"", timeout=PROMPT):
    """One request on a fresh connection; the response and how long it took."""
    start = time.monotonic()
    with connect(port, timeout) as s:
        lines = [f"{method} {target} HTTP/1.1", "Host: 127.0.0.1", "Connection: close", *headers]
        s.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body)
        response = Reader(s).response(head_only=(method == "HEAD"))
    return response, time.monotonic() - start


def stalls(port):
    held = []
    try:
        for _ in range(IDLE + TRICKLING):
            held.append(connect(port, timeout=5))
    except OSError as e:
        check(f"{IDLE + TRICKLING} connections can be opened and held", False, f"{len(held)} opened, then {e!r}")
        for s in held:
            s.close()
        return
    idle, trickling = held[:IDLE], held[IDLE:]
    stop = threading.Event()

    def trickle():
        text = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"z" * 4096
        for i in range(len(text)):
            for s in trickling:
                try:
                    s.send(text[i:i + 1])
                except OSError:
                    pass
            if stop.wait(1.0):
                return

    thread = threading.Thread(target=trickle, daemon=True)
    thread.start()
    try:
        times = []
        for _ in range(6):
            try:
                (status, _, body), took = request(port, "GET", "/")
                times.append(took if status == 200 and body.startswith(b"<!DOCTYPE html>") else None)
            except OSError as e:  # includes the socket timeout
                times.append(f"{type(e).__name__}")
            time.sleep(0.4)
        check(f"with {IDLE} idle and {TRICKLING} trickling connections open, GET / is answered "
              f"within {PROMPT:.0f} s every time", all(isinstance(t, float) for t in times),
              ", ".join(f"{t:.3f} s" if isinstance(t, float) else str(t) for t in times))
        # The held connections were never answered nor dropped: they were simply waited on.
        alive = 0
        for s in idle + trickling:
            s.setblocking(False)
            try:
                alive += s.recv(1) != b""
            except BlockingIOError:
                alive += 1
            except OSError:
                pass
        check("the held connections are still open meanwhile", alive == IDLE + TRICKLING, f"{alive} open")
    finally:
        stop.set()
        thread.join()
        for s in idle + trickling:
            s.close()


def same_as_get(port, www):
    page = open(os.path.join(www, "index.html"), "rb").read()
    sound = open(os.path.join(www, "dzwieki", "krowa.mp3"), "rb").read()
    plain = {}
    for path, data in [("/", page), ("/dzwieki/krowa.mp3", sound)]:
        (status, headers, body), _ = request(port, "GET", path)
        plain[path] = (status, headers, body)
        check(f"plain GET {path} is the file", status == 200 and body == data, f"{status}, {len(body)} bytes")

    big_form = b"a=" + b"x" * 100_000
    chunked = b"5\r\nhello\r\n0\r\n\r\n"
    sound_path = "/dzwieki/krowa.mp3"
    cases = [
        # (what, method, target, extra headers, body, the path whose GET it must equal)
        ("Range bytes=abc", "GET", sound_path, ["Range: bytes=abc"], b"", sound_path),
        ("Range bytes=5-1", "GET", sound_path, ["Range: bytes=5-1"], b"", sound_path),
        ("Range bytes=", "GET", sound_path, ["Range: bytes="], b"", sound_path),
        ("Range items=0-1", "GET", sound_path, ["Range: items=0-1"], b"", sound_path),
        ("Range bytes=0-9", "GET", sound_path, ["Range: bytes=0-9"], b"", sound_path),
        ("TRACE", "TRACE", sound_path, [], b"", sound_path),
        ("PROPFIND", "PROPFIND", sound_path, ["Depth: 1"], b"", sound_path),
        ("an unknown method", "ZASIEJ", sound_path, [], b"", sound_path),
        ("a lower-case method", "get", sound_path, [], b"", sound_path),
        ("OPTIONS", "OPTIONS", "/", ["Access-Control-Request-Method: PUT"], b"", "/"),
        ("DELETE", "DELETE", sound_path, [], b"", sound_path),
        ("POST without a body", "POST", "/", [], b"", "/"),
        ("PUT without a body", "PUT", sound_path, [], b"", sound_path),
        ("PATCH without a body", "PATCH", "/", [], b"", "/"),
        ("POST with a 100 KB form", "POST", "/",
         ["Content-Type: application/x-www-form-urlencoded", f"Content-Length: {len(big_form)}"], big_form, "/"),
        ("PUT with a chunked body", "PUT", sound_path, ["Transfer-Encoding: chunked"], chunked, sound_path),
        ("POST waiting for 100-continue", "POST", "/", ["Expect: 100-continue", "Content-Length: 3"], b"abc", "/"),
        ("absolute-form target", "GET", f"http://127.0.0.1:{port}{sound_path}", [], b"", sound_path),
        ("absolute-form target naming another host", "GET", f"http://example.invalid{sound_path}?t=1", [],
         b"", sound_path),
        ("absolute-form target without a path", "GET", f"http://127.0.0.1:{port}", [], b"", "/"),
    ]
    for what, method, target, headers, body, path in cases:
        try:
            got, took = request(port, method, target, headers, body)
            check(f"{what}: as GET {path}", got == plain[path] and took < PROMPT,
                  f"{got[0]} {got[1]}, {len(got[2])} bytes, {took:.3f} s")
        except OSError as e:
            check(f"{what}: as GET {path}", False, repr(e))

    (status, headers, body), _ = request(port, "HEAD", sound_path)
    check("HEAD: the headers of GET, no body", (status, headers, body) == plain[sound_path][:2] + (b"",),
          f"{status} {headers} {body[:20]!r}")

    # CONNECT names no path (authority-form), so it gets the entry document. A 2xx
    # answer to CONNECT may not carry Content-Length; the page follows and the
    # connection closes.
    (status, headers, body), _ = request(port, "CONNECT", f"127.0.0.1:{port}")
    get_headers = [h for h in plain["/"][1] if h[0] != "content-length"]
    check("CONNECT: the page, as GET / but for Content-Length",
          status == 200 and body == page and [h for h in headers if h[0] != "content-length"] == get_headers,
          f"{status} {headers}")

    # A kept-alive connection: a request with a body, then another on the same
    # connection, each answered as GET.
    first = second = (0, [], b"")
    with connect(port) as s:
        s.sendall(b"POST /dzwieki/krowa.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\nab\r\n"
                  b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        reader = Reader(s)
        try:
            first = reader.response()
            second = reader.response()
        except OSError:
            pass
    # (Connection: close is not asked for here, so not answered either.)
    check("two requests on one connection, the first with a body",
          [h for h in first[1] if h[0] != "connection"] == [h for h in plain[sound_path][1] if h[0] != "connection"]
          and first[::2] == plain[sound_path][::2] and second[2] == page, f"{first[:2]} {second[:2]}")

    # Beyond the body limit the connection is closed unanswered; others go on.
    with connect(port, timeout=10) as s:
        s.sendall(b"PUT / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n")
        piece = b"100000\r\n" + b"y" * 0x100000 + b"\r\n"
        answered = b""
        try:
            for _ in range(40):
                s.sendall(piece)
            answered = s.recv(100)
        except OSError:
            pass
    check("a body beyond 16 MiB closes the connection unanswered", answered == b"", repr(answered[:40]))
    (status, _, body), _ = request(port, "GET", "/")
    check("...and the next client is answered", status == 200 and body == page)


def main():
    serve = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        www = os.path.join(tmp, "www")
        os.makedirs(os.path.join(www, "dzwieki"))
        with open(os.path.join(www, "index.html"), "wb") as f:
            f.write("<!DOCTYPE html><title>t</title><p>zażółć gęślą jaźń</p>".encode() + b"x" * 20000)
        with open(os.path.join(www, "dzwieki", "krowa.mp3"), "wb") as f:
            f.write(b"ID3\x04\x00\x00\x00\x00\x00\x00" + os.urandom(30000))
        proc = subprocess.Popen([serve, "--port", "0", "--www", www, "--quality", "5"],
                                stdout=subprocess.PIPE, text=True)
        try:
            url = proc.stdout.readline().strip()
            port = int(url.rstrip("/").rsplit(":", 1)[1])
            stalls(port)
            same_as_get(port, www)
            check("the server is still running", proc.poll() is None)
        finally:
            proc.terminate()
            try:
                status = proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                status = proc.wait()
        check(f"SIGTERM ends it with status 0 (got {status})", status == 0)
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
