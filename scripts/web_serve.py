#!/usr/bin/env python3
"""Serves the web build (build/web/) as a host should: each file sent
compressed when the browser takes it (NAME.br, NAME.gz, made by
scripts/web_page.py, with the Content-Encoding that says so), files whose
names carry the build's version kept by the browser for a year, the page,
its manifest and its service worker checked on every visit (answered
"304 Not Modified" while they have not changed).

    scripts/web_serve.py [--port N] [--bind ADDRESS] [--quiet] [DIRECTORY]

Prints "serving on URL" once it listens (port 0: any free port), then one
line a request unless --quiet.
"""
import argparse
import email.utils
import hashlib
import http.server
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".woff2": "font/woff2",
    ".webmanifest": "application/manifest+json",
}
VERSIONED = re.compile(r"\.[0-9a-f]{10}\.[A-Za-z0-9.]+$")
KEEP = "public, max-age=31536000, immutable"
CHECK = "no-cache"


def accepted(header: str) -> set:
    """The encodings an Accept-Encoding header takes (q=0 refuses one)."""
    taken = set()
    for part in header.split(","):
        name, _, params = part.strip().partition(";")
        if name and not re.search(r"q\s*=\s*0(\.0*)?\s*$", params):
            taken.add(name.strip().lower())
    return taken


class Handler(http.server.BaseHTTPRequestHandler):
    directory: Path = ROOT / "build" / "web"
    quiet = False
    protocol_version = "HTTP/1.1"

    def handle(self):
        # A browser that drops a connection (a page left mid-load) is no fault.
        try:
            super().handle()
        except (ConnectionError, TimeoutError):
            pass

    def do_GET(self):
        self.send(body=True)

    def do_HEAD(self):
        self.send(body=False)

    def send(self, body: bool):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        try:
            relative = Path(*[p for p in path.split("/") if p not in ("", ".")])
        except TypeError:
            relative = Path()
        if ".." in relative.parts:
            self.fail(403)
            return
        file = self.directory / relative
        if file.is_dir():
            file = file / "index.html"
        if not file.is_file() or file.suffix in (".br", ".gz"):
            self.fail(404)
            return
        encoding = None
        sent = file
        takes = accepted(self.headers.get("Accept-Encoding", ""))
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            candidate = file.with_name(file.name + suffix)
            if name in takes and candidate.is_file():
                encoding, sent = name, candidate
                break
        stat = sent.stat()
        tag = '"' + hashlib.sha1(f"{sent.name}:{stat.st_size}:{stat.st_mtime_ns}".encode()).hexdigest()[:20] + '"'
        headers = {
            "Content-Type": TYPES.get(file.suffix, "application/octet-stream"),
            "Cache-Control": KEEP if VERSIONED.search(file.name) else CHECK,
            "ETag": tag,
            "Last-Modified": email.utils.formatdate(stat.st_mtime, usegmt=True),
            "Vary": "Accept-Encoding",
        }
        if encoding:
            headers["Content-Encoding"] = encoding
        if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            for name in ("Cache-Control", "ETag", "Vary"):
                self.send_header(name, headers[name])
            self.end_headers()
            return
        data = sent.read_bytes()
        self.send_response(200)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)

    def fail(self, status: int):
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            sys.stdout.write("%s %s\n" % (self.command, self.path))
            sys.stdout.flush()


def main() -> int:
    parser = argparse.ArgumentParser(description="Serves the web build with compression and cache lifetimes.")
    parser.add_argument("directory", nargs="?", default=str(ROOT / "build" / "web"))
    parser.add_argument("--port", type=int, default=int(os.environ.get("ENCORE_WEB_PORT", "8080")))
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    Handler.directory = Path(args.directory).resolve()
    Handler.quiet = args.quiet
    server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print(f"serving on http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
