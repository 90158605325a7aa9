// Keeps the program (page, code, data package, icons) for starts without a network. The
// version is stamped in when the site is built, so a new build replaces the old cache. The
// story's data file is not kept: it is always fetched, and without a network the game says so
// as it does anywhere else.
const VERSION = "kaiwa-@VERSION@";
const PROGRAM = ["./", "index.html", "kaiwa.js", "kaiwa.wasm", "kaiwa.data",
                 "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(PROGRAM))
                    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== VERSION).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length)
                                                        : null;
  if (path === null || !(path === "" || PROGRAM.includes(path))) return;
  event.respondWith(caches.open(VERSION).then((cache) =>
    cache.match(path === "" ? "./" : path).then((hit) => hit || fetch(event.request))));
});
