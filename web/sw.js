// Keeps the game's files so it starts without a network after its first load. The cache's name
// carries the build's fingerprint (web.sh writes it in), so a new build replaces the old files.
const CACHE = 'tug-@BUILD@';
const FILES = ['./', 'index.html', 'app.js', 'tug.js', 'tug.wasm', 'tug.data',
               'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
                        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tug-') && k !== CACHE)
                                        .map((k) => caches.delete(k))))
        .then(() => self.clients.claim()));
});

// The game's own files come from the cache; anything else (the remote configuration, the
// network clock) goes to the network as it would without a service worker.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(caches.open(CACHE)
        .then((cache) => cache.match(request, { ignoreSearch: true }))
        .then((hit) => hit || fetch(request)));
});
