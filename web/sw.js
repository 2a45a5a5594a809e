// Plays the game offline: the build's files are cached when the service
// worker is installed, and served from the cache first. Each build stamps
// its own version here, so a new build's worker fills a new cache and drops
// the old one.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'encore-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('encore-') && name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// What the first visit did not cache (the full fonts, which only a band
// name beyond Latin needs) is kept once fetched.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(event.request, { ignoreSearch: true }).then(
        (cached) =>
          cached ||
          fetch(event.request).then((response) => {
            if (response.ok && new URL(event.request.url).origin === self.location.origin) cache.put(event.request, response.clone());
            return response;
          }),
      ),
    ),
  );
});
