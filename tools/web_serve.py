#!/usr/bin/env python3
"""Serves the browser build's site folder on a loopback port and prints its address.

    web_serve.py SITE_DIR [--port N] [--quiet]

Port 0 (the default) takes any free port. Answers carry the types browsers insist on for
WebAssembly and the manifest, and ask for revalidation so a rebuilt site is seen at once."""

import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".txt": "text/plain; charset=utf-8",
    }
    quiet = False

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def serve(site, port=0, quiet=False, ready=None):
    """Runs until interrupted; `ready(port)` is called once it listens."""
    handler = functools.partial(Handler, directory=site)
    Handler.quiet = quiet
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    if ready:
        ready(server.server_address[1])
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()

    def ready(port):
        print(f"web: serving {args.site} at http://127.0.0.1:{port}/ (Ctrl-C stops)", flush=True)

    serve(args.site, args.port, args.quiet, ready)


if __name__ == "__main__":
    sys.exit(main())
