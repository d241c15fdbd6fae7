// The offline copy: every file of the game, fetched once and answered from the cache after that.
// The build writes each file's SHA-256 below (web/StampServiceWorker.cmake); a new build is a new
// cache, and a cached file whose digest does not match (damaged on disk) is fetched again.
'use strict';
const DIGESTS = @DIGESTS@;
const CACHE = 'wreckoning-@VERSION@';
const FILES = Object.keys(DIGESTS);

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, '0')).join('');
}
// The file's name inside the game's folder ('' for the folder itself), or null for another address.
function fileOf(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return name in DIGESTS ? name : null;
}
async function intact(name, response) {
  if (!response || !response.ok) return false;
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return hex(digest) === DIGESTS[name];
}
async function fetchAndKeep(cache, name) {
  const response = await fetch(name, { cache: 'no-store' });
  if (response.ok && await intact(name, response)) await cache.put(name, response.clone());
  return response;
}

self.addEventListener('install', function (event) {
  event.waitUntil((async function () {
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map(name => fetchAndKeep(cache, name)));
    await self.skipWaiting();
  })());
});
self.addEventListener('activate', function (event) {
  event.waitUntil((async function () {
    for (const key of await caches.keys()) {
      if (key.startsWith('wreckoning-') && key !== CACHE) await caches.delete(key);
    }
    await self.clients.claim();
  })());
});
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  const name = fileOf(new URL(event.request.url));
  if (!name) return;
  event.respondWith((async function () {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(name);
    if (await intact(name, hit)) return hit;
    if (hit) await cache.delete(name);
    return fetchAndKeep(cache, name);
  })());
});
