// A static server for the page on 127.0.0.1: build/web at /, the repository's tests under /tests/.
// Only GET of files below those two folders; a request that leaves them is refused. Responses are
// cacheable (a file asked for as NAME?v=VERSION for a year, any other revalidated) and gzipped for a
// client that takes it.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { gzip } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.css': 'text/css',
};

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
  const roots = [['/tests/', path.resolve(testsDir)], ['/', path.resolve(pageDir)]];
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') throw Object.assign(new Error(), { code: 405 });
      let url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (url === '/') url = '/index.html';
      const [prefix, root] = roots.find(([p]) => url.startsWith(p));
      const file = path.resolve(root, '.' + url.slice(prefix.length - 1));
      if (file !== root && !file.startsWith(root + path.sep)) throw Object.assign(new Error(), { code: 403 });
      if (!(await stat(file)).isFile()) throw Object.assign(new Error(), { code: 404 });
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
