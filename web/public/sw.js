// SPDX-License-Identifier: GPL-3.0-or-later
// The page's service worker: keeps the site's files for offline use, and
// gives every response the headers that make the page cross-origin
// isolated, for hosts that cannot send them (two build threads need it).
// The build writes the list of files below.
const Files = self.__SITE_FILES__ || ['./', './index.html'];
const Cache = 'zorventala-' + (self.__SITE_VERSION__ || 'dev');

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(Cache)
      .then((cache) => cache.addAll(Files))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('zorventala-') && n !== Cache).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === 'opaque') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

// The network first, so a new site is seen at once; the cache when offline.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(Cache);
      try {
        const response = await fetch(request);
        // Stored while the page already reads it: the cache's write is not
        // on the way to the page.
        if (response.ok && !url.search) event.waitUntil(cache.put(request, response.clone()));
        return isolated(response);
      } catch (error) {
        const cached = (await cache.match(request, { ignoreSearch: true })) ||
          (request.mode === 'navigate' ? await cache.match('./index.html') : undefined);
        if (cached) return isolated(cached);
        throw error;
      }
    })(),
  );
});
