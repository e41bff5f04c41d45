// The service worker that keeps the game for offline play and fast reloads. scripts/web puts three lines
// before this text: VERSION (a digest of the page and its files' names), START (the files a start needs) and
// ALL (every file of this version named by its content hash).
// Files named with their content hash never change: they are answered from the cache, fetched once. The
// page, its manifest and icons are asked of the network first (validators make that a few hundred bytes),
// the cached copy answering when the network is cut. A new version installs beside the old one and, once
// active, takes over from the old cache the hashed files it names too (the same name is the same content:
// the player's language, the music) and removes the old cache: no file of one version is served to the other.
var CACHE = 'tarvexa-' + VERSION;
var HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(START); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  var named = {};
  ALL.forEach(function (n) { named[new URL(n, self.location.href).pathname] = true; });
  event.waitUntil(Promise.all([caches.open(CACHE), caches.keys()]).then(function (opened) {
    var cache = opened[0];
    var old = opened[1].filter(function (k) { return k.indexOf('tarvexa-') === 0 && k !== CACHE; });
    return Promise.all(old.map(function (k) {
      return caches.open(k).then(function (previous) {
        return previous.keys().then(function (requests) {
          return Promise.all(requests.filter(function (r) { return named[new URL(r.url).pathname]; })
            .map(function (r) {
              return cache.match(r).then(function (have) {
                return have || previous.match(r).then(function (response) { return cache.put(r, response); });
              });
            }));
        });
      }).then(function () { return caches.delete(k); });
    }));
  }).then(function () { return self.clients.claim(); }));
});

// The page names what else its visit fetched (the player's language, the music): kept from the browser's cache.
self.addEventListener('message', function (event) {
  var keep = (event.data && event.data.keep) || [];
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(keep.map(function (url) {
      return cache.match(url).then(function (found) { return found || cache.add(url).catch(function () {}); });
    }));
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (HASHED.test(url.pathname)) {
    event.respondWith(caches.open(CACHE).then(function (cache) {
      return cache.match(request).then(function (found) {
        return found || fetch(request).then(function (response) {
          if (response.ok) cache.put(request, response.clone());
          return response;
        });
      });
    }));
    return;
  }
  // The page itself whatever its arguments (?arg=...), and the few files named without a hash.
  var key = request.mode === 'navigate' ? new Request(new URL('./', self.location.href).href) : request;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put(key, copy); });
    }
    return response;
  }).catch(function () {
    return caches.open(CACHE).then(function (cache) { return cache.match(key, { ignoreSearch: true }); })
      .then(function (found) { return found || Response.error(); });
  }));
});
