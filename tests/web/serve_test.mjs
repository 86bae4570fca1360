// The test server serves the page's files and the tests' scripts and nothing else: not the rest of the
// build folder, not a link that leads out of either folder, not a path that climbs out.
//   node tests/web/serve_test.mjs     (exit 0 when every case holds)
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { serve } from './serve.mjs';

const tmp = mkdtempSync(path.join(os.tmpdir(), 'rb_serve_'));
const page = path.join(tmp, 'web'), tests = path.join(tmp, 'tests'), outside = path.join(tmp, 'secret.txt');
mkdirSync(path.join(page, 'CMakeFiles'), { recursive: true });
mkdirSync(path.join(tests, 'e2e'), { recursive: true });
writeFileSync(outside, 'secret');
writeFileSync(path.join(page, 'index.html'), 'page');
writeFileSync(path.join(page, 'rollingbits.js'), 'js');
writeFileSync(path.join(page, 'CMakeCache.txt'), 'cache');
writeFileSync(path.join(page, 'build.ninja'), 'ninja');
writeFileSync(path.join(page, 'CMakeFiles', 'x.js'), 'object');
symlinkSync(outside, path.join(page, 'leak.js'));
symlinkSync(tmp, path.join(page, 'up'));
writeFileSync(path.join(tests, 'e2e', 'play.txt'), 'script');
writeFileSync(path.join(tests, 'e2e', 'test.cpp'), 'source');
symlinkSync(outside, path.join(tests, 'e2e', 'leak.txt'));
symlinkSync(path.join(tests, 'e2e', 'play.txt'), path.join(tests, 'inside.txt'));

// A raw request, so that no client tidies the path first.
function get(server, rawPath, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: server.address().port, path: rawPath, method }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ code: res.statusCode, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

const cases = [
  ['/', 200, 'page'],
  ['/index.html', 200, 'page'],
  ['/rollingbits.js', 200, 'js'],
  ['/tests/e2e/play.txt', 200, 'script'],
  ['/tests/inside.txt', 200, 'script'],  // a link that stays inside is fine
  ['/CMakeCache.txt', 404],
  ['/build.ninja', 404],
  ['/CMakeFiles/x.js', 404],
  ['/leak.js', 403],
  ['/up/secret.txt', 403],
  ['/tests/e2e/leak.txt', 403],
  ['/tests/e2e/test.cpp', 404],
  // Climbing out: the URL's dots resolve first, onto names the page does not have.
  ['/tests/../secret.txt', 404],
  ['/%2e%2e/secret.txt', 404],
  ['/tests/%2e%2e/%2e%2e/secret.txt', 404],
  ['/tests/e2e%2f..%2f..%2f..%2fsecret.txt', 403],
  ['/missing.js', 404],
  ['/%E0%A4%A', 404],
];

const server = await serve(page, tests);
let failed = 0;
try {
  for (const [p, code, body] of cases) {
    const r = await get(server, p);
    const ok = r.code === code && (body === undefined || r.body === body) && !r.body.includes('secret');
    if (!ok) {
      failed++;
      console.log(`FAIL ${p}: ${r.code} ${JSON.stringify(r.body)}, wanted ${code}`);
    }
  }
  const post = await get(server, '/index.html', 'POST');
  if (post.code !== 405) { failed++; console.log(`FAIL POST: ${post.code}`); }
} finally {
  server.close();
  rmSync(tmp, { recursive: true, force: true });
}
console.log(failed ? `${failed} of ${cases.length + 1} cases failed` : `all ${cases.length + 1} cases hold`);
process.exit(failed ? 1 : 0);
