// A static server for the page on 127.0.0.1: the page's own files from build/web at /, the tests'
// scripts (.txt) from the repository's tests under /tests/. Only GET and HEAD; nothing else of the build
// tree (its caches, objects, build files) and no link that leads out of those folders is served.
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

// What each folder serves: the page's files lie at the top of the build folder beside index.html;
// the tests' scripts anywhere below tests/.
const PAGE_TYPES = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.png']);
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
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                           'Content-Length': body.length, 'Cache-Control': 'no-store' });
      res.end(req.method === 'HEAD' ? undefined : body);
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
