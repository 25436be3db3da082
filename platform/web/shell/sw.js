// Keeps the whole game in a cache of its own so it starts without a network after the first
// visit. The build writes in the version (from the files' contents) and the list of files, the
// page as index.html once; every other file's name carries its contents' hash. A new build
// makes a new cache, and the old one goes once the new one is ready.
const CACHE = 'heartwood-/*VERSION*/';
const FILES = /*FILES*/[];

// Each file is taken from the browser's own cache, which holds what the page has just loaded,
// and from the network only when it is not there: nothing is downloaded twice. The page is
// looked for at the address it was opened at (./?seed=7, say) and kept as index.html.
self.addEventListener('install', event => {
  event.waitUntil(Promise.all([caches.open(CACHE), openedAt()])
      .then(([cache, page]) => Promise.all(FILES.map(file =>
        alreadyLoaded(file === 'index.html' ? page : file).then(response => response.ok
          ? cache.put(file, response) : Promise.reject(new Error(`${file}: ${response.status}`))))))
      .then(() => self.skipWaiting()));
});

// What the page has just loaded may not be in the browser's cache the moment the worker
// installs (it is written there once it has all come in), so a miss is asked again a few times
// before the file is downloaded a second time.
function alreadyLoaded(url, triesLeft = 4) {
  const again = () => triesLeft > 0
    ? new Promise(resolve => setTimeout(resolve, 250)).then(() => alreadyLoaded(url, triesLeft - 1))
    : fetch(url);
  return fetch(url, {cache: 'only-if-cached', mode: 'same-origin'})
      .then(response => response.ok ? response : again(), again);
}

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
// new never mix. The kept page's ETag goes along, whatever the address's query (?seed=...), so
// an unchanged page comes back as a bodiless "not modified" and the kept one answers; offline
// the kept one answers too. Everything else: the cache first, then the network.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(caches.open(CACHE).then(cache => cache.match('index.html').then(kept => {
      const tag = kept && kept.headers.get('ETag');
      return fetch(request.url, {headers: tag ? {'If-None-Match': tag} : {}})
          .then(response => response.status === 304 && kept ? kept
              : kept || siteFile(request.url) !== 'index.html' ? response : keep(cache, 'index.html', response))
          .catch(error => kept || Promise.reject(error));
    })));
    return;
  }
  event.respondWith(caches.open(CACHE).then(cache => cache.match(request).then(hit => {
    if (hit) return hit;
    const file = siteFile(request.url);
    return file ? fetch(request).then(response => keep(cache, file, response)) : fetch(request);
  })));
});

// The browser may empty the cache (short of space, say) and a player may clear it: a file of
// the site missed is kept again as it comes from the network, so the game plays offline again
// after one visit online instead of never until a new version ships.
function keep(cache, file, response) {
  if (!response.ok) return response;
  return cache.put(file, response.clone()).then(() => response, () => response);
}

// The site's name for a file of this version at `url` (the page as index.html), or null.
function siteFile(url) {
  const scope = new URL(self.registration.scope);
  const {origin, pathname} = new URL(url);
  if (origin !== scope.origin || !pathname.startsWith(scope.pathname)) return null;
  const file = pathname.slice(scope.pathname.length) || 'index.html';
  return FILES.includes(file) ? file : null;
}
