#!/usr/bin/env python3
"""Serves the built site for `scripts/web serve`: plain files with the types a browser wants for
WebAssembly and the manifest, no caching headers (the service worker keeps the site), on the
address given (127.0.0.1 unless --host was given).

scripts/web writes a brotli (.br) and a gzip (.gz) copy beside each file; a request whose
Accept-Encoding takes one of them gets that copy with its Content-Encoding, so the wasm crosses
the wire at a third of its size. Every answer says Vary: Accept-Encoding, so a cache between
never hands the compressed bytes to a client that did not ask for them."""

import email.utils
import functools
import http.server
import os
import sys

# Preferred first when a client weighs them alike: brotli is the smaller.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The weight (0..1) the Accept-Encoding header gives each coding; '*' for the rest."""
    weights = {}
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        name = name.strip().lower()
        if not name:
            continue
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    q = min(max(float(value), 0.0), 1.0)
                except ValueError:
                    q = 0.0  # a weight that cannot be read accepts nothing
        weights[name] = q
    return weights


def choose(header, path):
    """(coding, file) of the best precompressed copy of `path` the header accepts, or None."""
    weights = accepted(header)
    best = None
    for coding, ext in ENCODINGS:
        q = weights.get(coding, weights.get("*", 0.0))
        if q > 0 and os.path.isfile(path + ext) and (best is None or q > best[0]):
            best = (q, coding, path + ext)
    return best[1:] if best else None


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                             ".js": "text/javascript", ".svg": "image/svg+xml"})

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        picked = choose(self.headers.get("Accept-Encoding"), path) if os.path.isfile(path) else None
        if not picked:
            return super().send_head()  # the file as it is (or the directory's redirect, a 404)
        coding, encoded = picked
        try:
            f = open(encoded, "rb")
        except OSError:
            return super().send_head()
        st = os.fstat(f.fileno())
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.end_headers()
        return f

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def main():
    site, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    server = http.server.ThreadingHTTPServer((host, port), functools.partial(Handler, directory=site))
    shown = f"[{host}]" if ":" in host else host
    print(f"web: serving {site} at http://{shown}:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
