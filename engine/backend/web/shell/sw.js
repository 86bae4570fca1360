// The page's service worker: one build's files kept together in a cache named for their content, and
// served from it before the network, so a second visit starts without one. A new build installs its
// whole set into a cache of its own and marks it ready; the page switches to it at its next start,
// before any of the game's files load (it moves the "current" mark and loads again), so the game never
// runs a new script over an old program or old data. Whichever worker is active serves the set the
// mark names: the switch does not wait for the browser to hand over between workers.
// The build writes BUILD and FILES (each file's SHA-256) in.
'use strict';
const BUILD = '@RB_BUILD@';
const FILES = /*@RB_FILES@*/{};
// Files the page loads as NAME?v=VERSION: the same URL the page fetched, so the first install takes
// them from the browser's HTTP cache instead of downloading the game twice.
const VERSIONED = /*@RB_VERSIONED@*/[];

const scope = self.registration.scope;
const PREFIX = 'rollingbits ' + scope + ' ';
const CACHE = PREFIX + BUILD;
// The marks: "current", the set served, and "ready", the last set installed whole. The page reads and
// moves them too (app.js).
const MARKS = PREFIX + 'marks';
const markUrl = name => new URL('.rb-' + name, scope).href;
async function mark(name) {
  const hit = await (await caches.open(MARKS)).match(markUrl(name));
  return hit ? hit.text() : null;
}
async function setMark(name, build) {
  await (await caches.open(MARKS)).put(markUrl(name), new Response(build));
}

const hex = buf => Array.from(new Uint8Array(buf), b => b.toString(16).padStart(2, '0')).join('');

// A file of this build, checked against its hash: a server half way through an update may hand out
// an older file under the same name, and a set with one is no set at all.
async function fetchChecked(name, mode) {
  const url = new URL(name, scope);
  if (VERSIONED.includes(name)) url.search = '?v=' + FILES[name].slice(0, 12);
  const res = await fetch(url.href, { cache: mode, credentials: 'same-origin' });
  if (!res.ok) throw new Error(name + ': HTTP ' + res.status);
  const body = await res.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== FILES[name]) return null;
  const headers = new Headers(res.headers);
  headers.delete('Content-Encoding');  // the body kept is the decoded one
  headers.delete('Content-Length');
  return new Response(body, { status: 200, headers });
}

async function install() {
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(Object.keys(FILES).map(async name => {
      const res = (await fetchChecked(name, VERSIONED.includes(name) ? 'default' : 'no-cache')) ||
                  (await fetchChecked(name, 'reload'));
      if (!res) throw new Error(name + ' is not the file this build names');
      await cache.put(new URL(name, scope).href, res);
    }));
  } catch (e) {
    await caches.delete(CACHE);  // a part of a set is never used; the next visit tries again
    throw e;
  }
  await setMark('ready', BUILD);
  if (!(await mark('current'))) await setMark('current', BUILD);  // the first visit's set
}

self.addEventListener('install', e => e.waitUntil(install()));

// The page asks at its start, once it has switched to this worker's set; until then the old worker
// serves the same set.
self.addEventListener('message', e => {
  if (e.data === 'activate') self.skipWaiting();
});

self.addEventListener('fetch', e => {
  const req = e.request;
  if (req.method !== 'GET' || !req.url.startsWith(scope)) return;
  let name = new URL(req.url).pathname.slice(new URL(scope).pathname.length);
  if (name === '' && req.mode === 'navigate') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;  // a script to play, anything else: the network
  e.respondWith((async () => {
    const set = PREFIX + ((await mark('current')) || BUILD);
    const hit = await caches.open(set).then(c => c.match(new URL(name, scope).href));
    return hit || fetch(req);
  })());
});
