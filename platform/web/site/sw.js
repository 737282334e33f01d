// Keeps the whole site for offline play: everything is cached at install, and every request is
// answered from the cache first (the network only for what is not cached). A new build has a new
// cache name (written by scripts/web): it is downloaded whole in the background while the old one
// plays, then takes over, so the next start is the new build (a page still starting then loads
// again, tapkitchen.js).
const CACHE = 'tapkitchen-@BUILD@';
const FILES = ['./', 'index.html', 'tapkitchen.js', 'tapkitchen-wasm.js', 'tapkitchen-wasm.wasm',
               'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.match(event.request, {ignoreSearch: true})
    .then((hit) => hit || fetch(event.request)));
});
