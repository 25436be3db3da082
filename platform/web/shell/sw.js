// Keeps the whole game in a cache of its own so it starts without a network after the first
// visit. The build writes in the version (from the files' contents) and the list of files, the
// page as index.html once; every other file's name carries its contents' hash. A new build
// makes a new cache, and the old one goes once the new one is ready.
const CACHE = 'heartwood-/*VERSION*/';
const FILES = /*FILES*/[];

// The files are asked for as the page asked for them, so the browser's own cache answers with
// what the page has just loaded (the host keeps hashed files for a year, and the page and the
// manifest revalidate: a "not modified" carries no body). Nothing is downloaded twice. The page
// is asked for at the address it was opened at (./?seed=7, say), which the browser knows.
self.addEventListener('install', event => {
  event.waitUntil(Promise.all([caches.open(CACHE), openedAt()])
      .then(([cache, page]) => Promise.all([
        cache.addAll(FILES.filter(file => file !== 'index.html')),
        fetch(page).then(response => response.ok ? cache.put('index.html', response)
            : Promise.reject(new Error(`${page}: ${response.status}`))),
      ]))
      .then(() => self.skipWaiting()));
});

// Where a window of the game is open, as the page it loaded; else index.html.
function openedAt() {
  const scope = new URL(self.registration.scope);
  return self.clients.matchAll({type: 'window', includeUncontrolled: true}).then(windows => {
    for (const w of windows) {
      const url = new URL(w.url);
      url.hash = '';
      if (url.origin === scope.origin &&
          (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html'))
        return url.href;
    }
    return 'index.html';
  });
}

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
      .then(keys => Promise.all(keys
          .filter(key => key.startsWith('heartwood-') && key !== CACHE)
          .map(key => caches.delete(key))))
      .then(() => self.clients.claim()));
});

// The page comes from the network when there is one, so a returning player gets the newest
// version at once: its files have names of their own, which no older cache holds, so old and
// new never mix. Offline, the kept page (whatever its query, ?seed=...) and its files answer.
// Everything else: the cache first, then the network.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => caches.open(CACHE)
        .then(cache => cache.match('index.html'))
        .then(hit => hit || Promise.reject(new Error('offline, and the game is not kept yet')))));
    return;
  }
  event.respondWith(caches.open(CACHE)
      .then(cache => cache.match(request))
      .then(hit => hit || fetch(request)));
});
