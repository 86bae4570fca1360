// A static server for the page on 127.0.0.1: the page's own files from build/web at /, the tests'
// scripts (.txt) from the repository's tests under /tests/. Only GET and HEAD; nothing else of the build
// tree (its caches, objects, build files) and no link that leads out of those folders is served.
// Responses are cacheable (a file asked for as NAME?v=VERSION for a year, any other revalidated) and
// gzipped for a client that takes it.
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { gzip } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.css': 'text/css', '.ogg': 'audio/ogg',
};

// What each folder serves: the page's files lie at the top of the build folder beside index.html;
// the tests' scripts anywhere below tests/.
const PAGE_TYPES = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.ogg', '.png', '.svg', '.webmanifest']);
const allowed = {
  page: (rel) => !rel.includes(path.sep) && PAGE_TYPES.has(path.extname(rel)),
  tests: (rel) => path.extname(rel) === '.txt',
};

const refuse = (code) => Object.assign(new Error(), { code });

// The file a request names, once its real path (every link followed) is inside the real root and of
// a kind that root serves; a refusal otherwise.
async function resolveInside(root, kind, file) {
  const realRoot = await realpath(root);
  let real;
  try { real = await realpath(file); } catch { throw refuse(404); }
  const rel = path.relative(realRoot, real);
  if (!rel || rel.startsWith('..') || path.isAbsolute(rel)) throw refuse(403);
  if (!allowed[kind](rel)) throw refuse(404);
  return real;
}

// ---- caching and compression
// A versioned name (?v=, the build's hash of the file) never changes what it names: browsers keep it.
// Anything else (index.html, sw.js, the manifest, the icons, scripts) is asked after each time, which
// costs a 304 when it has not changed.
function cacheControl(req) {
  return new URL(req.url, 'http://x').searchParams.has('v') ? 'public, max-age=31536000, immutable' : 'no-cache';
}

const gzipAsync = promisify(gzip);
const gzipped = new Map();  // file -> { tag, body }: the large files are compressed once per version
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.txt', '.svg', '.webmanifest', '.json', '.css']);
async function encoded(req, file, tag, body) {
  if (!COMPRESSIBLE.has(path.extname(file)) || body.length < 256) return null;
  if (!/\bgzip\b/.test(req.headers['accept-encoding'] || '')) return null;
  const hit = gzipped.get(file);
  if (hit && hit.tag === tag) return hit.body;
  const z = await gzipAsync(body);
  gzipped.set(file, { tag, body: z });
  return z;
}

async function sendFile(req, res, file) {
  const info = await stat(file);
  const tag = `W/"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;  // weak: gzipped or not
  const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                    'Cache-Control': cacheControl(req), ETag: tag, Vary: 'Accept-Encoding',
                    'Last-Modified': info.mtime.toUTCString() };
  if (req.headers['if-none-match'] === tag) {
    res.writeHead(304, headers);
    res.end();
    return;
  }
  let body = await readFile(file);
  const z = await encoded(req, file, tag, body);
  if (z) {
    headers['Content-Encoding'] = 'gzip';
    body = z;
  }
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
}

export function serve(pageDir, testsDir, port = 0) {
  const roots = [['/tests/', path.resolve(testsDir), 'tests'], ['/', path.resolve(pageDir), 'page']];
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') throw refuse(405);
      let url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (url.includes('\0')) throw refuse(404);
      if (url === '/') url = '/index.html';
      const [prefix, root, kind] = roots.find(([p]) => url.startsWith(p));
      const named = path.resolve(root, '.' + url.slice(prefix.length - 1));
      if (named !== root && !named.startsWith(root + path.sep)) throw refuse(403);
      const file = await resolveInside(root, kind, named);
      if (!(await stat(file)).isFile()) throw refuse(404);
      await sendFile(req, res, file);
    } catch (e) {
      const code = e.code === 403 || e.code === 405 ? e.code : 404;
      res.writeHead(code, { 'Content-Type': 'text/plain' });
      res.end(String(code));
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

// ./run.sh --web: serve until stopped.
if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const [pageDir, testsDir, port] = process.argv.slice(2);
  const server = await serve(pageDir, testsDir || path.join(pageDir, 'tests'), Number(port || 0));
  console.log(`Rolling Bits: http://127.0.0.1:${server.address().port}/  (Ctrl-C stops)`);
}
