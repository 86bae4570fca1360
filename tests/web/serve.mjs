// A static server for the page on 127.0.0.1: build/web at /, the repository's tests under /tests/.
// Only GET of files below those two folders; a request that leaves them is refused.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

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
