#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 only, gzip-compressed where the browser accepts it (as any web
server in front of the game would), so that what a visit transfers can be measured here.

usage: serve.py SITE_DIR [PORT]   (PORT 0 picks a free one; the chosen port is printed on the first line)
"""
import gzip
import http.server
import os
import sys

SITE = os.path.abspath(sys.argv[1])
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
COMPRESSED = ('.wasm', '.js', '.html', '.data')
TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html; charset=utf-8',
         '.data': 'application/octet-stream'}
cache = {}


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=SITE, **kwargs)

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        path = self.translate_path(self.path.split('?', 1)[0])
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        ext = os.path.splitext(path)[1]
        if not path.startswith(SITE + os.sep) or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, 'rb') as f:
            body = f.read()
        encoding = None
        if ext in COMPRESSED and 'gzip' in self.headers.get('Accept-Encoding', ''):
            key = (path, os.path.getmtime(path))
            if key not in cache:
                cache[key] = gzip.compress(body, 6)
            body = cache[key]
            encoding = 'gzip'
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(ext, 'application/octet-stream'))
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-cache')
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(('127.0.0.1', PORT), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
