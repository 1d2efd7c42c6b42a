// Offline start: the game's files are kept in a cache named after the build, so a phone with no
// connection still opens the game (it then shows the game's own "no connection" notice and retry).
// The game server's answers are never cached: only the files listed at build time are served from here.
'use strict';

const VERSION = '__VERSION__';
const FILES = __FILES__;
const CACHE = 'lumora-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith('lumora-') && n !== CACHE)
                                                       .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

const scope = new URL(self.registration.scope);
const known = new Set(FILES.map((f) => new URL(f, scope).pathname));

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== scope.origin) return;
  const isVoice = url.pathname.startsWith(scope.pathname + 'audio/voices/');
  if (!known.has(url.pathname) && !isVoice) return;  // the game server's API: always the network
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(event.request, {ignoreSearch: true});
    if (hit) return hit;
    const reply = await fetch(event.request);
    // A language's voices are kept once fetched, so that language then plays offline too.
    if (reply.ok && isVoice) cache.put(event.request, reply.clone());
    return reply;
  }));
});
