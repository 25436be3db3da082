// Keeps the whole game in a cache of its own so it starts without a network after the first
// visit. The build writes in the version (from the files' contents) and the list of files: a
// new build makes a new cache, and the old one goes once the new one is ready.
const CACHE = 'heartwood-/*VERSION*/';
const FILES = /*FILES*/[];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE)
      .then(cache => cache.addAll(FILES.map(file => new Request(file, {cache: 'reload'}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
      .then(keys => Promise.all(keys
          .filter(key => key.startsWith('heartwood-') && key !== CACHE)
          .map(key => caches.delete(key))))
      .then(() => self.clients.claim()));
});

// The cache first, then the network. The page is the same whatever its query (?seed=...).
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
      .then(cache => cache.match(request, {ignoreSearch: request.mode === 'navigate'}))
      .then(hit => hit || fetch(request)));
});
