// The offline copy: every file of the game, fetched once and answered from the cache after that.
// A new build changes FILES' version line (written by the build), which replaces the cache.
'use strict';
const VERSION = 'dev';
const CACHE = 'wreckoning-' + VERSION;
const FILES = ['./', 'index.html', 'page.js', 'page.css', 'manifest.webmanifest', 'icon-256.png',
  'wreckoning.js', 'wreckoning.wasm', 'wreckoning.data'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.startsWith('wreckoning-') && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});
// Cache first (offline start); a cached answer that is not whole (an error status, or a body shorter
// than it says) is dropped and fetched again.
self.addEventListener('fetch', function (event) {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.searchParams.has('scenario')) url.search = '';
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(url.pathname === '/' ? 'index.html' : event.request, { ignoreSearch: true }).then(function (hit) {
      return whole(hit).then(function (ok) {
        if (ok) return hit;
        return fetch(event.request).then(function (response) {
          if (response.ok && FILES.some(function (f) { return url.pathname.endsWith('/' + f.replace('./', '')); })) {
            cache.put(event.request, response.clone());
          }
          return response;
        });
      });
    });
  }));
});
function whole(response) {
  if (!response || !response.ok) return Promise.resolve(false);
  const length = response.headers.get('Content-Length');
  if (!length) return Promise.resolve(true);
  return response.clone().arrayBuffer().then(function (body) { return body.byteLength === Number(length); });
}
