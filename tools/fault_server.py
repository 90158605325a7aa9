#!/usr/bin/env python3
"""A web server that misbehaves on purpose, one way per path, for scripts/reliability.sh.

    tools/fault_server.py DATA_FILE [PORT]

Prints "port=<n>" once it listens on 127.0.0.1, then serves until killed. Every path but
/ok and the redirects that lead to it is a way for a server to fail the game:

    /ok                 the data file, as a good server sends it
    /no-answer          reads the request and never answers
    /slow-bytes         the data file at one byte every 0.2 s (far past the game's time-out)
    /slow-ok            the data file in 20 pieces over about 2 s (within the time-out)
    /cut-body           announces the whole length, sends half and closes
    /length-too-short   announces half the length, sends it all
    /length-garbage     a Content-Length that is not a number
    /redirect-loop      redirects to itself
    /redirect-file      redirects to file:///etc/passwd
    /redirect-ftp       redirects to ftp://127.0.0.1/data
    /redirect-ok        redirects to /ok
    /oversize           streams (chunked) 80 MiB of spaces, beyond the fetch cap
    /oversize-announced announces 80 MiB and sends nothing more
    /gzip               the data file gzipped, with Content-Encoding: gzip (the game asks for it)
    /gzip-broken        Content-Encoding: gzip over bytes that are not gzip
    /gzip-bomb          80 MiB of spaces gzipped to under 100 kB (cap 64 MiB, decoded)
    /http-404, /http-500, /http-503
    /empty              200 with an empty body
    /not-json           200 with an HTML error page
    /garbage-status     a status line that is not HTTP
    /huge-header        a 1 MiB header line
    /close-at-once      closes the connection without a byte
"""

import gzip
import socket
import sys
import threading
import time

DATA = open(sys.argv[1], "rb").read()
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 0


def head(status, headers):
    lines = ["HTTP/1.1 " + status] + [k + ": " + v for k, v in headers] + ["Connection: close", "", ""]
    return "\r\n".join(lines).encode()


def send_ok(conn, body, extra=()):
    conn.sendall(head("200 OK", [("Content-Length", str(len(body))), ("Content-Type", "text/plain")] + list(extra)) + body)


def redirect(conn, location):
    conn.sendall(head("302 Found", [("Location", location), ("Content-Length", "0")]))


def handle(conn):
    try:
        request = b""
        while b"\r\n\r\n" not in request:
            piece = conn.recv(4096)
            if not piece:
                return
            request += piece
        path = request.split(b" ")[1].decode("latin-1")
        if path == "/ok":
            send_ok(conn, DATA)
        elif path == "/no-answer":
            while conn.recv(4096):
                pass
        elif path == "/slow-bytes":
            conn.sendall(head("200 OK", [("Content-Length", str(len(DATA)))]))
            for i in range(len(DATA)):
                conn.sendall(DATA[i:i + 1])
                time.sleep(0.2)
        elif path == "/slow-ok":
            conn.sendall(head("200 OK", [("Content-Length", str(len(DATA)))]))
            step = len(DATA) // 20 + 1
            for i in range(0, len(DATA), step):
                conn.sendall(DATA[i:i + step])
                time.sleep(0.1)
        elif path == "/cut-body":
            conn.sendall(head("200 OK", [("Content-Length", str(len(DATA)))]) + DATA[: len(DATA) // 2])
        elif path == "/length-too-short":
            conn.sendall(head("200 OK", [("Content-Length", str(len(DATA) // 2))]) + DATA)
        elif path == "/length-garbage":
            conn.sendall(head("200 OK", [("Content-Length", "12abc")]) + DATA)
        elif path == "/redirect-loop":
            redirect(conn, "/redirect-loop")
        elif path == "/redirect-file":
            redirect(conn, "file:///etc/passwd")
        elif path == "/redirect-ftp":
            redirect(conn, "ftp://127.0.0.1/data")
        elif path == "/redirect-ok":
            redirect(conn, "/ok")
        elif path == "/oversize":
            conn.sendall(head("200 OK", [("Transfer-Encoding", "chunked")]))
            chunk = b" " * 65536
            framed = b"%x\r\n" % len(chunk) + chunk + b"\r\n"
            for _ in range(80 * 16):
                conn.sendall(framed)
            conn.sendall(b"0\r\n\r\n")
        elif path == "/oversize-announced":
            conn.sendall(head("200 OK", [("Content-Length", str(80 << 20))]))
            time.sleep(30)
        elif path == "/gzip":
            send_ok(conn, gzip.compress(DATA), [("Content-Encoding", "gzip")])
        elif path == "/gzip-broken":
            send_ok(conn, DATA[:4096], [("Content-Encoding", "gzip")])
        elif path == "/gzip-bomb":
            send_ok(conn, gzip.compress(b" " * (80 << 20), 9), [("Content-Encoding", "gzip")])
        elif path.startswith("/http-"):
            code = path[len("/http-"):]
            body = ("status " + code).encode()
            conn.sendall(head(code + " Error", [("Content-Length", str(len(body)))]) + body)
        elif path == "/empty":
            send_ok(conn, b"")
        elif path == "/not-json":
            send_ok(conn, b"<html><body><h1>502 Bad Gateway</h1></body></html>")
        elif path == "/garbage-status":
            conn.sendall(b"SPDY/9 banana\r\n\r\n" + DATA)
        elif path == "/huge-header":
            conn.sendall(b"HTTP/1.1 200 OK\r\nX-Big: " + b"a" * (1 << 20) + b"\r\nContent-Length: 2\r\n\r\n{}")
        elif path == "/close-at-once":
            pass
        else:
            conn.sendall(head("404 Not Found", [("Content-Length", "0")]))
    except OSError:
        pass  # the game gave up on us: that is what it should do
    finally:
        conn.close()


def main():
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", PORT))
    server.listen(64)
    print("port=%d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
