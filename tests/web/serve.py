#!/usr/bin/env python3
"""Serves the browser build's folder on 127.0.0.1, compressed with gzip as a web server would.

    serve.py DIR PORT [/PREFIX/=DIR ...]   (PORT 0 picks a free one, printed as "serving PORT")

Each /PREFIX/=DIR serves another folder under that path (the tests' scenario files).

Files are compressed once and kept; every answer says Cache-Control: no-cache so the browser asks
again (the service worker keeps the offline copy)."""
import gzip
import http.server
import mimetypes
import os
import sys

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
         '.data': 'application/octet-stream', '.html': 'text/html; charset=utf-8', '.css': 'text/css',
         '.png': 'image/png', '.txt': 'text/plain; charset=utf-8', '.json': 'application/json'}


class Handler(http.server.BaseHTTPRequestHandler):
    root = '.'
    mounts = {}
    cache = {}

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split('?', 1)[0].split('#', 1)[0]
        if path.endswith('/'):
            path += 'index.html'
        root = self.root
        for prefix, folder in self.mounts.items():
            if path.startswith(prefix):
                root, path = folder, path[len(prefix):]
        full = os.path.realpath(os.path.join(root, path.lstrip('/')))
        if not full.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(full):
            self.send_error(404)
            return
        stamp = os.path.getmtime(full)
        cached = self.cache.get(full)
        if not cached or cached[0] != stamp:
            with open(full, 'rb') as f:
                body = f.read()
            cached = (stamp, body, gzip.compress(body, 9))
            self.cache[full] = cached
        zipped = 'gzip' in self.headers.get('Accept-Encoding', '')
        body = cached[2] if zipped else cached[1]
        self.send_response(200)
        ext = os.path.splitext(full)[1]
        self.send_header('Content-Type', TYPES.get(ext) or mimetypes.guess_type(full)[0] or 'application/octet-stream')
        if zipped:
            self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        self.wfile.write(body)


def main():
    Handler.root = sys.argv[1]
    for mount in sys.argv[3:]:
        prefix, folder = mount.split('=', 1)
        Handler.mounts[prefix] = folder
    server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[2])), Handler)
    # One write: a reader may see each write of an unbuffered stdout as a chunk of its own.
    sys.stdout.write('serving %d\n' % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == '__main__':
    main()
