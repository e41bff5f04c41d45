#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 only, as a real host in front of the game would: compressed
(Brotli where the browser accepts it and python3-brotli is there, else gzip), files named by their
content hash kept by browsers for a year, every other file with validators (ETag, Last-Modified) so that a
reload asks again and gets "not modified". What a visit transfers can be measured here.

usage: serve.py SITE_DIR [PORT] [--log]
  PORT 0 picks a free one; the chosen port is printed on the first line.
  --log prints one line per answer: "served STATUS BYTES PATH" (BYTES as sent, headers included).
"""
import email.utils
import gzip
import hashlib
import http.server
import os
import re
import sys
import threading

try:
    import brotli
except ImportError:  # gzip alone
    brotli = None

args = [a for a in sys.argv[1:] if not a.startswith('--')]
LOG = '--log' in sys.argv
SITE = os.path.abspath(args[0])
PORT = int(args[1]) if len(args) > 1 else 8080
COMPRESSED = ('.wasm', '.js', '.html', '.data', '.webmanifest', '.json')
TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html; charset=utf-8',
         '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
         '.json': 'application/json', '.png': 'image/png', '.mp3': 'audio/mpeg'}
HASHED = re.compile(r'\.[0-9a-f]{12}\.[a-z0-9]+$')
cache = {}
lock = threading.Lock()


def encoded(path, mtime, body, encoding):
    key = (path, mtime, encoding)
    with lock:
        if key in cache:
            return cache[key]
    if encoding == 'br':
        data = brotli.compress(body, quality=9)
    else:
        data = gzip.compress(body, 6)
    with lock:
        cache[key] = data
    return data


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def __init__(self, *a, **kw):
        super().__init__(*a, directory=SITE, **kw)

    def log_message(self, fmt, *a):
        pass

    def answer(self, status, headers, body=b''):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(body)
        if LOG:
            head = sum(len(h) + len(v) + 4 for h, v in headers) + 40
            print(f'served {status} {len(body) + head} {self.path}', flush=True)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        path = self.translate_path(self.path.split('?', 1)[0])
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        ext = os.path.splitext(path)[1]
        if not path.startswith(SITE + os.sep) or not os.path.isfile(path):
            self.answer(404, [('Content-Type', 'text/plain')], b'not found\n')
            return
        mtime = os.path.getmtime(path)
        with open(path, 'rb') as f:
            body = f.read()
        # Weak: the same content is sent in more than one encoding.
        etag = 'W/"' + hashlib.sha1(body).hexdigest()[:20] + '"'
        headers = [('Content-Type', TYPES.get(ext, 'application/octet-stream')), ('ETag', etag),
                   ('Last-Modified', email.utils.formatdate(mtime, usegmt=True)), ('Vary', 'Accept-Encoding')]
        if HASHED.search(path):
            headers.append(('Cache-Control', 'public, max-age=31536000, immutable'))
        else:
            headers.append(('Cache-Control', 'no-cache'))
        if self.headers.get('If-None-Match') == etag:
            self.answer(304, headers)
            return
        if ext in COMPRESSED:
            accepted = self.headers.get('Accept-Encoding', '')
            encoding = 'br' if brotli and re.search(r'\bbr\b', accepted) else \
                'gzip' if re.search(r'\bgzip\b', accepted) else None
            if encoding:
                body = encoded(path, mtime, body, encoding)
                headers.append(('Content-Encoding', encoding))
        self.answer(200, headers, body)


def warm():
    # A host keeps its files compressed ahead of time: so does this one, for gzip, from the start.
    for name in sorted(os.listdir(SITE)):
        path = os.path.join(SITE, name)
        if os.path.isfile(path) and os.path.splitext(name)[1] in COMPRESSED:
            with open(path, 'rb') as f:
                encoded(path, os.path.getmtime(path), f.read(), 'gzip')


threading.Thread(target=warm, daemon=True).start()
server = http.server.ThreadingHTTPServer(('127.0.0.1', PORT), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
