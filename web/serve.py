#!/usr/bin/env python3
"""Serves the built page (build-web/) on 127.0.0.1 for a browser on this machine.

Usage: web/serve.py DIR [--port N]   (N = 0: any free port). Prints the address
on its first line ("slimetoy: serving DIR at http://127.0.0.1:N/") and serves
until stopped. Only the page's own files are served (the files at the top of
DIR and its icons/ folder), never the build's other folders, and every answer
asks the browser to check back (no-cache), so a rebuilt page is seen at once.
"""
import argparse
import functools
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}


class PageHandler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def allowed(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        parts = [p for p in path.split("/") if p]
        if not parts:
            return True
        if any(p.startswith(".") for p in parts):
            return False
        if len(parts) == 1:
            return os.path.splitext(parts[0])[1] in TYPES
        return len(parts) == 2 and parts[0] == "icons"

    def do_GET(self):
        if not self.allowed():
            self.send_error(404)
            return
        super().do_GET()

    def do_HEAD(self):
        if not self.allowed():
            self.send_error(404)
            return
        super().do_HEAD()

    def log_message(self, fmt, *args):
        if os.environ.get("SLIMETOY_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve: no page in {args.dir} (build it with scripts/web.sh)")
    handler = functools.partial(PageHandler, directory=args.dir)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        sys.exit(f"serve: cannot listen on 127.0.0.1:{args.port}: {e.strerror} (try --port N)")
    print(f"slimetoy: serving {args.dir} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
