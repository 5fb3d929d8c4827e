// Keeps the page's files so that the page, once opened, reloads and builds
// with no network. Every request goes to the network first, so that a page
// published anew shows at once, and its answer is kept; without a network
// the kept copy answers.
'use strict';

const CACHE = 'quillark-page';
const PAGE_FILES = [
  './', 'index.html', 'quillark.css', 'quillark.js', 'quillark-module.js', 'quillark-worker.js',
  'pako_inflate.min.js', 'quillark.webmanifest', 'icon.svg',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PAGE_FILES))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  // Only the page's own files: blob: downloads and the rest pass by.
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (offline) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept !== undefined) return kept;
      throw offline;
    }
  })());
});
