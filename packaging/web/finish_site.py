#!/usr/bin/env python3
"""Finishes the browser build's site: names every file the game fetches by its content hash (so that a
host can let browsers keep it for ever and a new version never mixes with an old one), then writes
packages.js (what the page fetches, under which names and how big) and sw.js (the service worker with the
version, the files a start needs and every hashed file of the version).

usage: finish_site.py SITE DEFAULT_LANGUAGE SW_TEMPLATE
"""
import hashlib
import json
import os
import re
import sys

site, default, template = sys.argv[1], sys.argv[2], sys.argv[3]
# Named as they are: the page and what it names before it knows any hash.
PLAIN = {'index.html', 'loader.js', 'packages.js', 'sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'}

files, sizes = {}, {}
for name in sorted(os.listdir(site)):
    path = os.path.join(site, name)
    if name in PLAIN or not os.path.isfile(path):
        continue
    with open(path, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:12]
    stem, ext = os.path.splitext(name)
    hashed = f'{stem}.{digest}{ext}'
    os.replace(path, os.path.join(site, hashed))
    files[name] = hashed
    sizes[name] = os.path.getsize(os.path.join(site, hashed))

languages = {}
for name in files:
    m = re.fullmatch(r'lang-(.+)\.js', name)
    if m:
        languages[m.group(1)] = {'script': name, 'bytes': sizes[f'lang-{m.group(1)}.data']}
music = {n: sizes[n] for n in files if n.startswith('musica_') and n.endswith('.mp3')}
packages = {'default': default, 'files': files, 'sizes': sizes,
            'shared': {'script': 'shared.js', 'bytes': sizes['shared.data']},
            'languages': dict(sorted(languages.items())), 'music': music}
with open(os.path.join(site, 'packages.js'), 'w') as f:
    f.write('var TARVEXA_PACKAGES = ' + json.dumps(packages, indent=None, separators=(',', ':')) + ';\n')

# A start needs the page, the game and the shared package; the language and the music are added by the page.
start = ['./', 'packages.js', 'loader.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'] + \
    [files[n] for n in ('tarvexa.js', 'tarvexa.wasm', 'shared.js', 'shared.data')]
with open(os.path.join(site, 'packages.js'), 'rb') as f:
    version = hashlib.sha256(f.read() + open(os.path.join(site, 'loader.js'), 'rb').read() +
                             open(os.path.join(site, 'index.html'), 'rb').read()).hexdigest()[:12]
with open(template) as f:
    worker = f.read()
with open(os.path.join(site, 'sw.js'), 'w') as f:
    f.write(f'var VERSION = {json.dumps(version)};\nvar START = {json.dumps(start)};\n'
            f'var ALL = {json.dumps(sorted(files.values()))};\n' + worker)
print(f'{len(files)} files named by their content, version {version}')
