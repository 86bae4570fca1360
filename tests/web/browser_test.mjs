// The game in headless Chromium (SwiftShader's WebGL 2), against build/web served on 127.0.0.1.
//
//   node tests/web/browser_test.mjs --page build/web --game build/release/app/rollingbits
//        --dump build/release/tests/web/rb_save_dump [--out DIR] [--figures]
//
// 1. First visit: the consent dialog; real touches at the buttons' `rect`s accept it, open the level
//    list and level 1, set A and B and start, until a table row is marked; a screenshot shows the scene.
// 2. Reload: no dialog; the start button continues as the desktop game does; the save read back
//    from the page decodes to the dictionary the desktop game writes for the same play.
// 3. The browser's storage: two tabs on one store, in both orders, then a third visit (the furthest
//    level and the settings kept); damaged records; a full storage (a failed save logged, a later one
//    kept); no IndexedDB at all; scripts refused, missing, too large or endless (exit 2).
//    An English browser's first visit shows the consent dialog in English; its language switch
//    relabels it and is kept.
// 3b. The view and the keys: the wheel and a pinch zoom over the machine, a double tap resets it;
//    F3 opens and closes the developer overlays, A, B and Space play a row. An upright phone is asked
//    to turn sideways.
// 3c. The page as an app, on a server of its own over a copy of the build: the manifest and its icons;
//    persistent storage asked at the consent; the service worker keeps the whole set, so with the
//    server stopped a reload starts the game with its save; a new build replaces the set as a whole
//    at the next start. The server's caching, compression and types; the page at a phone's size with
//    its toolbar showing; the page's own messages in the browser's language.
// 4. The gate levels' scripted play-throughs log in the browser what they log headless; the full
//    adder's three additions with the overlays' turbo x4 log exactly the headless lines, in order.
// 5. With --figures: every file's size raw and gzipped and what the first picture waits for; navigation
//    to the first painted consent dialog and menu on localhost and on an emulated slow link; frame times.
// Chromium: $RB_CHROMIUM, or chromium on PATH. Ends with "N passed, N failed".
import { execFileSync } from 'node:child_process';
import { request } from 'node:http';
import { appendFileSync, copyFileSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync, mkdirSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const opt = { page: 'build/web', game: 'build/release/app/rollingbits', dump: 'build/release/tests/web/rb_save_dump',
              out: 'build/web-test', figures: false };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i].replace(/^--/, '');
  if (a === 'figures') opt.figures = true;
  else if (a in opt) opt[a] = process.argv[++i];
  else { console.error(`browser_test: unknown option ${process.argv[i]}`); process.exit(2); }
}
for (const k of ['page', 'game', 'dump', 'out']) opt[k] = path.resolve(repo, opt[k]);
mkdirSync(opt.out, { recursive: true });

function findChromium() {
  if (process.env.RB_CHROMIUM) return process.env.RB_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':'))
    for (const name of ['chromium', 'chromium-browser'])
      try { if (statSync(path.join(dir, name)).isFile()) return path.join(dir, name); } catch {}
  console.error('browser_test: no chromium on PATH (scripts/setup installs it; RB_CHROMIUM names another)');
  process.exit(2);
}

let passed = 0, failed = 0;
async function check(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    ++passed;
    console.log(`[ OK ] ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`[FAIL] ${name}: ${e.message}`);
  }
}
function expect(cond, what) { if (!cond) throw new Error(what); }
const sleep = ms => new Promise(r => setTimeout(r, ms));

const server = await serve(opt.page, path.join(repo, 'tests'));
const origin = `http://127.0.0.1:${server.address().port}`;
const profile = mkdtempSync(path.join(tmpdir(), 'rb-chromium-'));
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
              '--no-default-browser-check', '--mute-audio', `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses to run as root with it
const browser = await puppeteer.launch({ executablePath: findChromium(), args, headless: true,
                                         defaultViewport: { width: 1280, height: 720, hasTouch: true } });

// A page in its own storage (IndexedDB), logging console errors of the page itself. Its browser speaks
// Chinese unless told otherwise, whatever this machine's locale: the scripts' expected lines are the
// Chinese game's.
async function openPage(context, language = 'zh-CN') {
  const page = await context.newPage();
  await page.evaluateOnNewDocument(tag => {
    Object.defineProperty(Navigator.prototype, 'language', { get: () => tag, configurable: true });
  }, language);
  await page.setViewport({ width: 1280, height: 720, hasTouch: true });
  page.on('pageerror', e => console.log(`  page error: ${e.message}`));
  return page;
}
const log = page => page.evaluate(() => window.rbLog || []);
async function waitFor(page, what, test, seconds = 90) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const [lines, exit] = await page.evaluate(() => [window.rbLog || [], window.rbExit]);
    const hit = test(lines);
    if (hit !== undefined && hit !== false) return hit;
    if (exit != null) throw new Error(`the script ended (exit ${exit}) before ${what}; last lines: ${lines.slice(-5).join(' | ')}`);
    if (Date.now() > end) throw new Error(`no ${what} within ${seconds} s; last lines: ${lines.slice(-5).join(' | ')}`);
    await sleep(100);
  }
}
const ended = (page, seconds = 120) => waitFor(page, 'the end of the script', () => undefined, seconds).catch(e => {
  const m = e.message.match(/exit (\d+)/);
  if (!m) throw e;
  return Number(m[1]);
});
// Touches the middle of the rectangle the script logged for this button ("rect PATH = X Y W H").
async function touch(page, button) {
  const prefix = `rect ${button} = `;
  const r = await waitFor(page, `"${prefix}..."`, lines => {
    const l = lines.find(x => x.startsWith(prefix));
    return l && l.slice(prefix.length).split(' ').map(Number);
  });
  await page.touchscreen.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
}
// The canvas's colours: how many distinct ones (16 levels a channel) and the largest one's share.
const colours = page => page.evaluate(() => {
  const src = document.getElementById('canvas');
  const c = document.createElement('canvas');
  c.width = 320; c.height = 180;
  const g = c.getContext('2d');
  g.drawImage(src, 0, 0, c.width, c.height);
  const d = g.getImageData(0, 0, c.width, c.height).data;
  const count = new Map();
  for (let i = 0; i < d.length; i += 4) {
    const k = (d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | d[i + 2] >> 4;
    count.set(k, (count.get(k) || 0) + 1);
  }
  return { distinct: count.size, top: Math.max(...count.values()) / (c.width * c.height) };
});
// The desktop game, headless, in a Chinese locale whatever this machine's (as the pages are).
const chineseEnv = { ...process.env, LC_MESSAGES: 'zh_CN.UTF-8' };
delete chineseEnv.LC_ALL;
function dump(file) {
  return execFileSync(opt.dump, [file], { encoding: 'utf8' }).trim().split('\n').map(l => l.split('\t'));
}

const visits = await browser.createBrowserContext();
let page = await openPage(visits);
const expectedSaveScript = path.join(opt.out, 'desktop_save.txt');

await check('first visit: consent, menu and level 1 by touches, a row marked', async () => {
  await page.goto(`${origin}/index.html?script=/tests/web/first_visit.txt`);
  await waitFor(page, 'the consent dialog', l => l.includes('新用户打开隐私政䇿询问'));
  await touch(page, 'Manager.privacySure');
  await waitFor(page, 'the main menu', l => l.includes('count MainUI = 1'));
  await touch(page, 'MainUI.mainBtn[1]');
  await touch(page, 'MainUI.sclectBtn[1]');
  await touch(page, 'TipsBtu.button');
  await touch(page, 'SoloLogicUI.A_Btu');
  await touch(page, 'SoloLogicUI.B_Btu');
  await touch(page, 'SoloLogicUI.startBtu');
  const lines = await waitFor(page, 'a marked row', l => l.some(x => x.startsWith('count RightMark')) && l);
  expect(lines.includes('<color=#FFAA00>Result </color> 1 1 1'), 'the run 1 1 gave no "Result 1 1 1"');
  expect(lines.includes('count RightMark = 1'), `one right mark expected: ${lines.filter(x => x.startsWith('count RightMark'))}`);
  expect(await ended(page) === 0, 'the script failed');
  const c = await colours(page);
  await page.screenshot({ path: path.join(opt.out, 'level1.png') });
  expect(c.distinct >= 12 && c.top <= 0.9, `the scene looks blank: ${c.distinct} colours, the largest ${(c.top * 100).toFixed(0)} %`);
});

// The desktop game through the same play (its own buttons pressed headless): its save and the level
// its start button opens after the restart.
const desktopData = mkdtempSync(path.join(tmpdir(), 'rb-desktop-'));
writeFileSync(expectedSaveScript, ['frames 2', 'press Manager.privacySure', 'wait 0.5', 'press MainUI.mainBtn[1]',
  'wait 0.5', 'press MainUI.sclectBtn[1]', 'until-log "open scene.</color>" 5', 'quit', ''].join('\n'));
execFileSync(opt.game, ['--headless', '--data-dir', desktopData, '--script', expectedSaveScript],
             { stdio: 'ignore', env: chineseEnv });
const desktopOpens = execFileSync(opt.game, ['--headless', '--data-dir', desktopData, '--script',
                                             path.join(here, 'second_visit_desktop.txt')],
                                { encoding: 'utf8', env: chineseEnv })
  .split('\n').find(l => l.includes('open scene.</color>'));

let pageSave = null;
await check('reload: no dialog, the start button continues as on the desktop, the save persisted', async () => {
  await page.goto(`${origin}/index.html?script=/tests/web/second_visit.txt`);
  await touch(page, 'MainUI.mainBtn[0]');
  const opened = await waitFor(page, 'a level open', l => l.find(x => x.includes('open scene.</color>')));
  const lines = await log(page);
  expect(!lines.includes('新用户打开隐私政䇿询问'), 'the consent dialog was shown again');
  expect(lines.includes('保存值同意过隐私政䇿'), 'the saved consent was not read');
  expect(opened === desktopOpens, `the page opened "${opened}", the desktop "${desktopOpens}"`);
  expect(await ended(page) === 0, 'the script failed');
  pageSave = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/save/game.data'))));
});

await check('the page\'s save decodes to the dictionary the desktop game writes', async () => {
  expect(pageSave, 'no save read from the page');
  const file = path.join(opt.out, 'page-game.data');
  writeFileSync(file, pageSave);
  const desktop = dump(path.join(desktopData, 'game.data')), web = dump(file);
  expect(web.map(e => e[0]).join() === desktop.map(e => e[0]).join(), `keys differ: ${web.map(e => e[0])} / ${desktop.map(e => e[0])}`);
  for (let i = 0; i < web.length; ++i) {
    const [key, kind, value] = web[i];
    expect(kind === desktop[i][1], `${key}: ${kind} in the page, ${desktop[i][1]} on the desktop`);
    // Each installation has its own identifier and creation time: the same form only.
    const form = key === 'idClient' ? v => v.replace(/[0-9a-f]/g, 'x') : key === 'userStamp' ? v => v.replace(/\d/g, '9') : v => v;
    expect(form(value) === form(desktop[i][2]), `${key}: ${value} in the page, ${desktop[i][2]} on the desktop`);
  }
});
rmSync(desktopData, { recursive: true, force: true });
await visits.close();

await check('an English browser\'s first visit: the consent dialog in English, its switch to Chinese kept', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context, 'en-US');
    // Every language the document is marked with, in order.
    await p.evaluateOnNewDocument(() => {
      window.rbLangs = [];
      new MutationObserver(records => { for (const r of records) window.rbLangs.push(r.oldValue); })
        .observe(document, { attributes: true, subtree: true, attributeFilter: ['lang'], attributeOldValue: true });
    });
    await p.goto(`${origin}/index.html?script=/tests/web/language_switch.txt`);
    expect(await ended(p) === 0, 'the script failed');
    const langs = await p.evaluate(() => [...window.rbLangs, document.documentElement.lang].filter((l, i, a) => l !== a[i - 1]));
    expect(langs.join() === 'zh-CN,en,zh-CN', `the document's language went ${langs.join(' -> ')}, not zh-CN -> en -> zh-CN`);
    let lines = await log(p);
    expect(lines.includes('Settings: music 100, sound 100, language en.'), 'the page did not start in English');
    expect(lines.includes('text PrivacyTexts.title = "Your Privacy"'), 'the dialog is not in English');
    expect(lines.includes('text PrivacyTexts.title = "隐私说明"'), 'the switch did not relabel the dialog');
    await sleep(500);  // the settings' copy into the browser's storage
    await p.goto(`${origin}/index.html?script=/tests/web/language_kept.txt`);
    expect(await ended(p) === 0, 'the second script failed');
    lines = await log(p);
    expect(lines.includes('Settings: music 100, sound 100, language zh.'), 'the choice was not kept');
    expect(lines.includes('text PrivacyTexts.title = "隐私说明"'), 'the dialog came back in English');
  } finally {
    await context.close();
  }
});

// ---- the browser's storage

// A log line into the page's program, for a script waiting on "go on".
const goOn = page => page.evaluate(() => Module.ccall('rb_page_note', null, ['number', 'string'], [0, 'go on']));
// "go on" until the line the next step logs is there (a script may not be waiting yet).
async function goOnUntil(page, what, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    await goOn(page);
    await sleep(300);
    if ((await log(page)).some(l => l.includes(what))) return;
    if (Date.now() > end) throw new Error(`no "${what}" after "go on"`);
  }
}
async function settled(page) {
  const end = Date.now() + 20000;
  while (!(await page.evaluate(() => Module.rbStore.idle()))) {
    if (Date.now() > end) throw new Error('a write to the storage never ended');
    await sleep(100);
  }
}
// The records of the page's store, read in the page: key -> the record's shape in a few words.
const records = page => page.evaluate(() => new Promise((resolve, reject) => {
  const req = indexedDB.open('/save');
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const out = {}, t = req.result.transaction(['FILE_DATA'], 'readonly');
    t.objectStore('FILE_DATA').openCursor().onsuccess = e => {
      const c = e.target.result;
      if (!c) return;
      const v = c.value;
      out[c.key] = v && v.contents instanceof Uint8Array ? `bytes ${v.contents.length}` : JSON.stringify(v);
      c.continue();
    };
    t.oncomplete = () => { req.result.close(); resolve(out); };
  };
}));
const saveOf = async page => {
  const file = path.join(opt.out, `save-${Date.now()}.data`);
  writeFileSync(file, Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/save/game.data')))));
  return Object.fromEntries(dump(file).map(([k, , v]) => [k, v]));
};
async function pageWithErrors(context) {
  const p = await openPage(context);
  p.errors = [];
  p.on('pageerror', e => p.errors.push(e.message));
  return p;
}

for (const order of [['ahead', 'behind'], ['behind', 'ahead']]) {
  await check(`two tabs on one storage, the one ${order[0]} writing first: the next visit has the furthest level and the settings`, async () => {
    const context = await browser.createBrowserContext();
    try {
      // Both open (and read the storage) before either plays.
      const tabs = {};
      for (const name of ['ahead', 'behind']) {
        tabs[name] = await pageWithErrors(context);
        await tabs[name].goto(`${origin}/index.html?script=/tests/web/tab_${name}.txt`);
        await waitFor(tabs[name], 'the consent dialog', l => l.includes('新用户打开隐私政䇿询问'));
        await settled(tabs[name]);
      }
      for (const name of order) {
        await tabs[name].bringToFront();  // a tab behind gets no frames
        await goOn(tabs[name]);
        expect(await ended(tabs[name]) === 0, `the ${name} tab's script failed`);
        await settled(tabs[name]);
      }
      const behind = await log(tabs.behind);
      if (order[0] === 'ahead')
        expect(behind.includes('The stored save was further on (another copy of the game played on it): highest level 8 kept.'),
               'the tab behind did not take the stored level');
      const third = await pageWithErrors(context);
      await third.bringToFront();
      await third.goto(`${origin}/index.html?script=/tests/web/third_visit.txt`);
      expect(await ended(third) === 0, 'the third visit failed');
      const lines = await log(third);
      expect(lines.includes('保存值同意过隐私政䇿'), 'the consent was not kept');
      expect(lines.some(l => l.startsWith('Settings: ') && l.endsWith(', language en.')), `the settings were not kept: ${lines.filter(l => l.startsWith('Settings'))}`);
      const save = await saveOf(third);
      expect(save.maxSave === '8', `highest level ${save.maxSave}, not 8`);
      expect(save.currentPlay === (order[1] === 'ahead' ? '8' : '3'), `last level ${save.currentPlay}, not the last tab's`);
      for (const p of [tabs.ahead, tabs.behind, third]) expect(!p.errors.length, `page errors: ${p.errors}`);
    } finally {
      await context.close();
    }
  });
}

await check('damaged records in the storage: kept aside, one error line each, a new game', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await pageWithErrors(context);
    // Any page of the site gives the store; the game's own shape, with the damage in it.
    await p.goto(`${origin}/tests/web/third_visit.txt`);
    await p.evaluate(() => new Promise((resolve, reject) => {
      const req = indexedDB.open('/save', 21);
      req.onupgradeneeded = () => req.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      req.onerror = () => reject(req.error);
      req.onsuccess = () => {
        const t = req.result.transaction(['FILE_DATA'], 'readwrite'), s = t.objectStore('FILE_DATA');
        s.put({ timestamp: 'yesterday', mode: 33188, contents: 'not bytes' }, '/save/game.data');
        s.put(42, '/save/settings.ini');
        t.oncomplete = () => { req.result.close(); resolve(); };
        t.onerror = () => reject(t.error);
      };
    }));
    await p.goto(`${origin}/index.html?script=/tests/web/third_visit.txt`);
    expect(await ended(p) === 0, 'the run failed');
    await settled(p);
    const lines = await log(p);
    const damaged = lines.filter(l => l.includes('damaged record'));
    expect(damaged.length === 2 && damaged.every(l => l.startsWith('error: ')), `damaged-record lines: ${damaged.join(' | ')}`);
    expect(damaged.some(l => l.includes('for game.data (its contents are string, not bytes)')), `no line for game.data: ${damaged}`);
    expect(lines.includes('新用户打开隐私政䇿询问') && lines.includes('No saved game'), 'no new game');
    expect(!p.errors.length, `page errors: ${p.errors}`);
    const keys = await records(p);
    const aside = Object.keys(keys).filter(k => k.startsWith('damaged/'));
    expect(aside.some(k => k.startsWith('damaged/game.data/')) && aside.some(k => k.startsWith('damaged/settings.ini/')),
           `the damaged records were not kept aside: ${Object.keys(keys)}`);
    expect(/^bytes \d+$/.test(keys['/save/game.data']), `the new save was not stored: ${keys['/save/game.data']}`);
    // A record of the right shape whose bytes are no save: the game says so, and the bytes are kept aside.
    await p.evaluate(() => new Promise((resolve, reject) => {
      const req = indexedDB.open('/save');
      req.onsuccess = () => {
        const t = req.result.transaction(['FILE_DATA'], 'readwrite');
        t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array([1, 2, 3, 4, 5, 6, 7]) }, '/save/game.data');
        t.oncomplete = () => { req.result.close(); resolve(); };
        t.onerror = () => reject(t.error);
      };
    }));
    await p.goto(`${origin}/index.html?script=/tests/web/third_visit.txt`);
    expect(await ended(p) === 0, 'the run over unreadable bytes failed');
    await settled(p);
    const after = await log(p);
    expect(after.some(l => l.startsWith('error: Save file /save/game.data cannot be used')), 'the unreadable save was not reported');
    expect(after.some(l => l.startsWith('The unreadable game.data of the browser\'s storage is kept aside as "damaged/game.data/')),
           'the unreadable save was not kept aside');
    const kept = await records(p);
    expect(Object.entries(kept).some(([k, v]) => k.startsWith('damaged/game.data/') && v === 'bytes 7'), `the bytes are gone: ${JSON.stringify(kept)}`);
    expect(!p.errors.length, `page errors: ${p.errors}`);
  } finally {
    await context.close();
  }
});

await check('a full storage: the first save fails and is logged, one after space is freed is kept', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await pageWithErrors(context);
    // Chromium weighs the quota when the store is opened: a tiny one from the start.
    const cdp = await p.target().createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    await p.goto(`${origin}/index.html?script=/tests/web/storage_steps.txt`);
    await waitFor(p, 'the consent dialog', l => l.includes('新用户打开隐私政䇿询问'));
    const failure = 'warning: The save could not be kept in the browser\'s storage (QuotaExceededError';
    await waitFor(p, 'the new player\'s save failing', l => l.some(x => x.startsWith(failure)), 30);
    expect((await p.evaluate(() => window.rbNote || '')).includes('游戏进度未能保存'), 'no line on the page');
    await goOnUntil(p, 'To main.');
    await waitFor(p, 'the consent\'s save failing', l => l.filter(x => x.startsWith(failure)).length >= 2, 30);
    await settled(p);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin });
    await goOnUntil(p, 'Select menu.');
    expect(await ended(p) === 0, 'the script failed');
    await settled(p);
    const lines = await log(p);
    expect(lines.includes('The browser\'s storage answers again: progress is kept from here on.'), 'the later save was not kept');
    expect(!(await p.evaluate(() => window.rbNote)), 'the line stayed on the page');
    expect(!p.errors.length, `page errors: ${p.errors}`);
    const again = await pageWithErrors(context);
    await again.goto(`${origin}/index.html?script=/tests/web/third_visit.txt`);
    expect(await ended(again) === 0, 'the next visit failed');
    expect((await log(again)).includes('保存值同意过隐私政䇿'), 'the save after the freed space was not kept');
  } finally {
    await context.close();
  }
});

// No IndexedDB at all, and one whose opening never answers: the game starts all the same.
const noStorage = {
  'no IndexedDB': [() => { delete window.indexedDB; Object.defineProperty(window, 'indexedDB', { value: undefined }); },
                   'Error: this browser gives the page no IndexedDB'],
  'a storage that never answers': [() => { IDBFactory.prototype.open = () => ({}); },
                                   'Error: opening the storage did not answer within 5 s'],
};
await Promise.all(Object.entries(noStorage).map(([what, [setUp, reason]]) => check(`${what}: the game starts, says progress is not kept, and plays`, async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await pageWithErrors(context);
    await p.evaluateOnNewDocument(setUp);
    await p.goto(`${origin}/index.html?script=/tests/web/storage_steps.txt`);
    await waitFor(p, 'the consent dialog', l => l.includes('新用户打开隐私政䇿询问'));
    await goOnUntil(p, 'To main.');
    await goOnUntil(p, 'Select menu.');
    expect(await ended(p) === 0, 'the script failed');
    const lines = await log(p);
    expect(lines.includes(`warning: The browser's storage cannot be used (${reason}): progress will not be kept this visit.`),
           `no warning: ${lines.filter(l => l.includes('storage'))}`);
    expect(lines.includes('count SoloLogicUI = 1'), 'the level did not open');
    expect((await p.evaluate(() => window.rbNote || '')).includes('progress will not be kept this visit'), 'no line on the page');
    expect(!p.errors.length, `page errors: ${p.errors}`);
  } finally {
    await context.close();
  }
})));

await check('a script refused, missing, too large, endless or malformed ends with exit 2 and leaves the tab answering', async () => {
  const context = await browser.createBrowserContext();
  try {
    const cases = ['javascript:alert(1)', 'data:text/plain,frames%202', `blob:${origin}/0b5e1c2d`, 'file:///etc/passwd',
                   'http://example.com/script.txt', '/tests/web/no_such_script.txt', '/rollingbits.wasm', '/dev/urandom',
                   '/tests/web/CMakeLists.txt'];  // the last read, but no script: the program refuses it
    await Promise.all(cases.map(async script => {
      const p = await pageWithErrors(context);
      // /dev/urandom as a server would send it: bytes without end.
      await p.evaluateOnNewDocument(() => {
        const real = window.fetch;
        window.fetch = (url, init) => !String(url).endsWith('/dev/urandom') ? real(url, init) : Promise.resolve(new Response(
          new ReadableStream({ pull(c) { c.enqueue(crypto.getRandomValues(new Uint8Array(65536))); } })));
      });
      await p.goto(`${origin}/index.html?script=${encodeURIComponent(script)}`);
      const code = await ended(p, 20);
      expect(code === 2, `${script}: exit ${code}`);
      const lines = await log(p);
      if (!script.endsWith('CMakeLists.txt'))
        expect(lines.some(l => l.startsWith(`error: ?script=${script}: `)), `${script}: no error line: ${lines.slice(-3)}`);
      expect(!p.errors.length, `${script}: page errors: ${p.errors}`);
      await p.close();
    }));
  } finally {
    await context.close();
  }
});

await check('the wheel and a pinch zoom the machine, a double tap resets it; F3, A, B and Space work', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.goto(`${origin}/index.html?script=/tests/web/view_and_keys.txt`);
    await waitFor(p, 'level 1 with its tip closed', l => l.includes('count SoloLogicUI = 1'));
    await sleep(800);
    // Over the machine's board, away from every button: how much of the screen the backdrop keeps.
    const [x, y] = [420, 390];
    const backdrop = async () => { await sleep(600); return (await colours(p)).top; };
    const start = await backdrop();
    await p.mouse.move(x, y);
    for (let i = 0; i < 3; ++i) { await p.mouse.wheel({ deltaY: -100 }); await sleep(80); }
    const wheeled = await backdrop();
    expect(wheeled < start - 0.03, `the wheel did not zoom in: backdrop ${start.toFixed(3)} then ${wheeled.toFixed(3)}`);
    await p.touchscreen.tap(x, y);
    await sleep(60);
    await p.touchscreen.tap(x, y);
    const reset = await backdrop();
    expect(Math.abs(reset - start) < 0.01, `a double tap did not reset the view: ${start.toFixed(3)} then ${reset.toFixed(3)}`);
    // Two fingers moving apart, as CDP delivers them to the page's touch events.
    const cdp = await p.target().createCDPSession();
    const fingers = d => [{ x: x - d, y, id: 1 }, { x: x + d, y, id: 2 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(40) });
    for (let d = 50; d <= 160; d += 10) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
      await sleep(16);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const pinched = await backdrop();
    expect(pinched < start - 0.03, `the pinch did not zoom in: backdrop ${start.toFixed(3)} then ${pinched.toFixed(3)}`);
    await p.keyboard.press('F3');
    await waitFor(p, 'the overlays open', l => l.includes('Developer overlays on.'), 20);
    await p.keyboard.press('F3');
    await waitFor(p, 'the overlays closed', l => l.includes('Developer overlays off.'), 20);
    for (const key of ['KeyA', 'KeyB', 'Space']) { await p.keyboard.press(key); await sleep(300); }
    const lines = await waitFor(p, 'a result', l => l.some(x => x.startsWith('<color=#FFAA00>Result </color>')) && l, 30);
    expect(lines.includes('<color=#FFAA00>Result </color> 1 1 1'), `A, B and Space did not play 1 1: ${lines.filter(l => l.includes('Result'))}`);
    expect(await ended(p) === 0, 'the script failed');
  } finally {
    await context.close();
  }
});

await check('a phone held upright is asked to turn sideways; lying down, or at a desk, it is not', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    const shown = async (width, height, touch) => {
      await p.setViewport({ width, height, hasTouch: touch, isMobile: touch });
      return p.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    };
    await p.goto(`${origin}/index.html`);
    expect(await shown(390, 844, true), 'no hint on an upright phone');
    expect(!(await shown(844, 390, true)), 'a hint on a phone lying down');
    expect(!(await shown(600, 900, false)), 'a hint in a narrow desktop window');
  } finally {
    await context.close();
  }
});

// One simulation everywhere: the page steps the game as a headless run does, so the full adder's log
// (contact sounds, slots and balls interleaved) is the headless one line for line, date stamps aside.
const replay = check('the full adder in the browser logs the headless lines, line for line', async () => {
  const script = 'tests/e2e/replay/full_turbo.txt';
  const data = mkdtempSync(path.join(tmpdir(), 'rb-replay-'));
  const stamp = l => l.replace(/[0-9]{1,2}\/[0-9]{1,2}\/[0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}/g, 'STAMP');
  let want;
  try {
    want = execFileSync(opt.game, ['--headless', '--data-dir', data, '--script', path.join(repo, script)],
      { encoding: 'utf8' }).split('\n').filter(l => l !== '').map(stamp);
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.goto(`${origin}/index.html?script=/${script}`);
    const code = await ended(p, 600);
    // The page's own lines (no sound in a headless browser) are no part of the game's.
    const got = (await log(p)).filter(l => !/^(No sound in this browser|Persistent storage |No persistent storage )/.test(l)).map(stamp);
    expect(code === 0, `exit ${code}`);
    const first = want.findIndex((l, i) => got[i] !== l);
    expect(first < 0 && got.length === want.length,
      `line ${first + 1} of ${want.length}: headless "${want[first]}", the page "${got[first]}"`);
  } finally {
    await context.close();
  }
});

// ---- the page as an app
// The build's set as its service worker names it, copied (page files only) to a folder of its own.
const swText = readFileSync(path.join(opt.page, 'sw.js'), 'utf8');
const setOf = text => ({ files: JSON.parse(text.match(/const FILES = (\{[\s\S]*?\});/)[1]),
                         versioned: JSON.parse(text.match(/const VERSIONED = (\[.*?\]);/)[1]),
                         build: text.match(/const BUILD = '(\w+)';/)[1] });
const built = setOf(swText);
const appDir = mkdtempSync(path.join(tmpdir(), 'rb-app-'));
for (const name of [...Object.keys(built.files), 'sw.js']) copyFileSync(path.join(opt.page, name), path.join(appDir, name));
let appServer = await serve(appDir, path.join(repo, 'tests'));
const appPort = appServer.address().port, appOrigin = `http://127.0.0.1:${appPort}`;
const stopApp = () => new Promise(r => { appServer.close(r); appServer.closeAllConnections(); });
// page.evaluate until it returns something, riding over the page's own reloads.
async function settle(p, what, fn, arg, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    try { last = await p.evaluate(fn, arg); if (last && !last.wait) return last; } catch (e) { last = e.message; }
    if (Date.now() > end) throw new Error(`no ${what} within ${seconds} s (${JSON.stringify(last)})`);
    await sleep(200);
  }
}
// This page's caches and, for each, the files it holds with their SHA-256.
const cachesOf = p => p.evaluate(async () => {
  const hex = b => Array.from(new Uint8Array(b), x => x.toString(16).padStart(2, '0')).join('');
  const out = {};
  for (const key of (await caches.keys()).filter(k => !k.endsWith(' marks'))) {
    const c = await caches.open(key);
    out[key] = {};
    for (const req of await c.keys())
      out[key][new URL(req.url).pathname.slice(1)] = hex(await crypto.subtle.digest('SHA-256', await (await c.match(req)).arrayBuffer()));
  }
  return out;
});
const sameSet = (held, files) => JSON.stringify(Object.entries(held || {}).sort()) === JSON.stringify(Object.entries(files).sort());

const appContext = await browser.createBrowserContext();
const app = await openPage(appContext);

await check('installable: the manifest parses and names icons that exist; the page links icons and the home-screen tags', async () => {
  await app.goto(`${appOrigin}/index.html?script=/tests/web/offline_consent.txt`);
  const r = await app.evaluate(async () => {
    const sizeOf = async url => {
      const res = await fetch(url);
      const b = new DataView(await res.arrayBuffer());
      return { ok: res.ok, type: res.headers.get('content-type'), w: b.getUint32(16), h: b.getUint32(20) };
    };
    const href = sel => document.querySelector(sel)?.href;
    const manifestUrl = href('link[rel=manifest]');
    const m = JSON.parse(await (await fetch(manifestUrl)).text());
    const icons = [];
    for (const i of m.icons) {
      const url = new URL(i.src, manifestUrl).href;
      icons.push({ ...i, got: i.type === 'image/png' ? await sizeOf(url) : { ok: (await fetch(url)).ok } });
    }
    const links = [];
    for (const sel of ['link[rel=icon]', 'link[rel=apple-touch-icon]'])
      for (const l of document.querySelectorAll(sel)) links.push([sel, (await fetch(l.href)).ok]);
    const meta = n => document.querySelector(`meta[name="${n}"]`)?.content;
    return { m, icons, links, theme: meta('theme-color'), apple: meta('apple-mobile-web-app-capable'),
             android: meta('mobile-web-app-capable'), viewport: meta('viewport') };
  });
  const { m } = r;
  expect(m.name === 'Rolling Bits' && m.short_name, `name ${m.name}, short name ${m.short_name}`);
  expect(m.start_url === './' && m.scope === './', `start ${m.start_url}, scope ${m.scope}`);
  expect(['standalone', 'fullscreen'].includes(m.display) && m.orientation === 'landscape', `display ${m.display}, orientation ${m.orientation}`);
  expect(m.background_color === '#1b2230' && /^#[0-9a-f]{6}$/.test(m.theme_color), `colours ${m.background_color} ${m.theme_color}`);
  for (const i of r.icons) {
    expect(i.got.ok, `${i.src} is not there`);
    if (i.type === 'image/png')
      expect(i.got.type === 'image/png' && i.sizes === `${i.got.w}x${i.got.h}`, `${i.src}: ${i.got.type} ${i.got.w}x${i.got.h}, the manifest says ${i.sizes}`);
  }
  const has = (size, purpose) => r.icons.some(i => i.sizes === size && (i.purpose || 'any').split(' ').includes(purpose));
  expect(has('192x192', 'any') && has('512x512', 'any') && has('512x512', 'maskable'), 'no 192, 512 and maskable icons');
  expect(r.links.length >= 2 && r.links.every(l => l[1]), `icon links: ${JSON.stringify(r.links)}`);
  expect(r.theme && r.apple === 'yes' && r.android === 'yes', 'no theme colour or home-screen tags');
  expect(/viewport-fit=cover/.test(r.viewport), 'the page does not reach under a notch');
});

await check('consent given: the browser is asked to keep the storage, and its answer logged', async () => {
  const code = await ended(app);
  const lines = await log(app);
  expect(code === 0, `the script failed (exit ${code}): ${lines.slice(-4).join(' | ')}`);
  const at = lines.indexOf('同意隐私政䇿');
  const answer = lines.findIndex(l => /^(Persistent storage (granted|refused)|No persistent storage)/.test(l));
  expect(at >= 0 && answer > at, `no answer logged after the consent: ${lines.filter(l => /ersistent/.test(l))}`);
});

await check('the service worker keeps the whole set and controls the page after a reload', async () => {
  await settle(app, 'an active worker', () => navigator.serviceWorker.getRegistration().then(r => r?.active?.state === 'activated' || { wait: 1 }));
  const held = await cachesOf(app);
  const keys = Object.keys(held);
  expect(keys.length === 1 && keys[0].endsWith(' ' + built.build), `caches: ${keys}`);
  expect(sameSet(held[keys[0]], built.files), `the cache holds ${Object.keys(held[keys[0]])}, not the build's set`);
  await app.goto(`${appOrigin}/index.html`);
  await waitFor(app, 'the menu', l => l.includes('To main.'));
  expect(await app.evaluate(() => !!navigator.serviceWorker.controller), 'the reloaded page has no service worker');
});

await check('with the server stopped a reload starts the game, and the save is there', async () => {
  await stopApp();
  await app.goto(`${appOrigin}/index.html`);
  const lines = await waitFor(app, 'the menu', l => l.includes('To main.') && l);
  expect(lines.includes('保存值同意过隐私政䇿') && !lines.includes('新用户打开隐私政䇿询问'), 'the saved consent was not read');
  const save = await app.evaluate(() => Module.FS.readFile('/save/game.data').length);
  expect(save > 0, 'no save');
});

await check('a new build replaces the old set as a whole at the next start', async () => {
  // One file changed: the build's step writes the new hashes and cache name.
  appendFileSync(path.join(appDir, 'rollingbits.js'), '\n// rebuilt\n');
  const named = Object.keys(built.files).filter(n => !built.versioned.includes(n) && n !== 'app.js');
  execFileSync('python3', [path.join(repo, 'tools/webassets/page_files.py'), path.join(repo, 'engine/backend/web/shell'), appDir,
                           '--versioned', ...built.versioned, '--named', ...named], { stdio: 'ignore' });
  const next = setOf(readFileSync(path.join(appDir, 'sw.js'), 'utf8'));
  expect(next.build !== built.build, 'the changed file did not change the build\'s name');
  appServer = await serve(appDir, path.join(repo, 'tests'), appPort);
  // This start runs the old set; the new one installs beside it and waits.
  await app.goto(`${appOrigin}/index.html`);
  await settle(app, 'the new set installed', build => caches.open(`rollingbits ${new URL('./', location.href).href} marks`)
    .then(c => c.match(new URL('.rb-ready', location.href).href)).then(r => r && r.text()).then(t => t === build || { wait: 1, ready: t }), next.build);
  let held = await cachesOf(app);
  expect(sameSet(held[Object.keys(held).find(k => k.endsWith(built.build))], built.files), 'the old set was touched before the switch');
  expect(sameSet(held[Object.keys(held).find(k => k.endsWith(next.build))], next.files), 'the new set is not complete while waiting');
  // The next start switches, then runs the new set only.
  await app.goto(`${appOrigin}/index.html`);
  const js = `rollingbits.js?v=${next.files['rollingbits.js'].slice(0, 12)}`;
  await settle(app, 'the new set running', name => (window.rbLog || []).includes('To main.') &&
    performance.getEntriesByType('resource').some(e => e.name.endsWith(name)) ||
    { wait: 1, loaded: performance.getEntriesByType('resource').map(e => e.name).filter(n => /rollingbits/.test(n)) }, js);
  held = await cachesOf(app);
  const keys = Object.keys(held);
  expect(keys.length === 1 && keys[0].endsWith(' ' + next.build), `caches after the switch: ${keys}`);
  expect(sameSet(held[keys[0]], next.files), 'the new cache does not hold the new set');
});
await appContext.close();
await stopApp();
rmSync(appDir, { recursive: true, force: true });

await check('the server: the right types, gzip when asked, versioned files kept and the rest revalidated', async () => {
  const v = built.files['rollingbits.wasm'].slice(0, 12);
  const get = (url, headers = {}) => new Promise((resolve, reject) => {
    request(`${origin}${url}`, { headers }, res => { res.resume(); res.on('end', () => resolve(res)); }).on('error', reject).end();
  });
  const cases = [
    ['/rollingbits.wasm?v=' + v, 'application/wasm', /max-age=\d{6,}/],
    ['/rollingbits.data', 'application/octet-stream', /no-cache/],
    ['/rollingbits.js', 'text/javascript', /no-cache/],
    ['/index.html', 'text/html; charset=utf-8', /no-cache/],
    ['/sw.js', 'text/javascript', /no-cache/],
    ['/manifest.webmanifest', 'application/manifest+json', /no-cache/],
    ['/icon-192.png', 'image/png', /no-cache/],
    ['/icon.svg', 'image/svg+xml', /no-cache/],
  ];
  for (const [url, type, cache] of cases) {
    const res = await get(url, { 'Accept-Encoding': 'gzip, deflate' });
    expect(res.statusCode === 200 && res.headers['content-type'] === type, `${url}: ${res.statusCode} ${res.headers['content-type']}`);
    expect(cache.test(res.headers['cache-control']), `${url}: Cache-Control ${res.headers['cache-control']}`);
    const zipped = res.headers['content-encoding'] === 'gzip';
    expect(zipped === !url.endsWith('.png'), `${url}: Content-Encoding ${res.headers['content-encoding']}`);
  }
  const plain = await get('/rollingbits.wasm');
  expect(!plain.headers['content-encoding'], 'gzip sent to a client that did not ask for it');
  const again = await get('/index.html', { 'If-None-Match': plain.headers.etag && (await get('/index.html')).headers.etag });
  expect(again.statusCode === 304, `an unchanged index.html was sent again (${again.statusCode})`);
});

await check('at a phone\'s size with its toolbar showing, the game fills the visible screen and keeps clear of the notch', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    // Lying down, the toolbar taking most of the height.
    await p.setViewport({ width: 844, height: 300, hasTouch: true, isMobile: true });
    await p.goto(`${origin}/index.html`);
    const box = () => p.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, w: innerWidth,
               h: window.visualViewport ? visualViewport.height : innerHeight };
    });
    let b = await box();
    expect(b.top >= 0 && b.bottom <= b.h + 0.5 && b.bottom >= b.h - 1 && b.right - b.left >= b.w - 1,
           `the canvas is at ${b.top}..${b.bottom} of a visible ${b.h}`);
    // A notch on the left and the home bar below, where the browser can pretend them.
    const cdp = await p.target().createCDPSession();
    const insets = { top: 0, left: 47, right: 47, bottom: 21 };
    const pretended = await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets }).then(() => true, () => false);
    if (pretended) {
      b = await box();
      expect(b.left >= insets.left && b.right <= b.w - insets.right && b.bottom <= b.h - insets.bottom,
             `the canvas reaches under the notch or the home bar: ${JSON.stringify(b)}`);
    }
  } finally {
    await context.close();
  }
});

await check('the page\'s own messages (loading, no WebGL 2, failed) are in the browser\'s language', async () => {
  const cases = [
    ['zh-CN', '正在载入', 'WebGL 2', '未能加载'],
    ['en-GB', 'loading', 'has no WebGL 2', 'could not be loaded'],
  ];
  for (const [language, loading, noWebgl, failed] of cases) {
    const context = await browser.createBrowserContext();
    try {
      const p = await openPage(context, language);
      const text = () => p.evaluate(() => [document.documentElement.lang, document.getElementById('text')?.textContent]);
      // The game's script held back, then refused.
      await p.setRequestInterception(true);
      let refuse;
      const held = new Promise(r => { refuse = r; });
      p.on('request', req => /rollingbits\.js/.test(req.url()) ? held.then(() => req.abort()) : req.continue());
      await p.goto(`${origin}/index.html`, { waitUntil: 'domcontentloaded' });
      const [lang, shown] = await text();
      expect(lang === (language.startsWith('zh') ? 'zh-CN' : 'en'), `${language}: the page's language is ${lang}`);
      expect(shown.includes(loading), `${language}: loading shows "${shown}"`);
      refuse();
      await settle(p, 'the failure message', f => document.getElementById('text').textContent.includes(f) || { wait: 1 }, failed, 10);
      // No WebGL 2.
      await p.evaluateOnNewDocument(() => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };
      });
      await p.goto(`${origin}/index.html`);
      const [, none] = await text();
      expect(none.includes(noWebgl), `${language}: without WebGL 2 the page says "${none}"`);
    } finally {
      await context.close();
    }
  }
});

// The gate levels, each in fresh storage, side by side: the "#>" lines of each script in order.
const levels = process.env.RB_WEB_LEVELS ? process.env.RB_WEB_LEVELS.split(',') : ['level1_and.txt', 'level2_or.txt', 'level3_not.txt', 'level4_nand.txt', 'level5_xor.txt'];
await Promise.all(levels.map(name => check(`gate level play-through in the browser: ${name}`, async () => {
  const want = readFileSync(path.join(repo, 'tests/e2e/levels', name), 'utf8').split('\n')
    .filter(l => l.startsWith('#> ')).map(l => l.slice(3));
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.goto(`${origin}/index.html?script=/tests/e2e/levels/${name}`);
    const code = await ended(p, 600);
    const lines = await log(p);
    let at = 0;
    for (const w of want) {
      const found = lines.findIndex((l, i) => i >= at && l.includes(w));
      expect(found >= 0, `"${w}" missing after line ${at} (exit ${code})`);
      at = found + 1;
    }
    expect(code === 0, `exit ${code}`);
  } finally {
    await context.close();
  }
})));
await replay;

if (opt.figures) {
  // Every file of the page, raw and gzipped; those the first picture waits for are the page, its
  // start script and the program's script, code and data.
  const firstPicture = ['index.html', 'app.js', 'rollingbits.js', 'rollingbits.wasm', 'rollingbits.data'];
  const pageFiles = readdirSync(opt.page).filter(f => statSync(path.join(opt.page, f)).isFile() &&
                                                       /\.(html|js|wasm|data|ogg|png|svg|webmanifest)$/.test(f));
  const sizes = Object.fromEntries(pageFiles.map(f => {
    const b = readFileSync(path.join(opt.page, f));
    return [f, { raw: b.length, gzip: gzipSync(b, { level: 9 }).length }];
  }));
  const sum = (names, k) => names.reduce((n, f) => n + (sizes[f] ? sizes[f][k] : 0), 0);

  // Navigation to the first painted picture (the canvas showing more than a cleared screen), with
  // the bytes that came over the network before it and in all, from the browser's own accounting.
  async function paintedVisit(context, url, link) {
    const p = await openPage(context);
    const cdp = await p.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
    if (link) {
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
                                                           downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    }
    const got = [];
    cdp.on('Network.loadingFinished', e => got.push({ at: Date.now(), bytes: e.encodedDataLength }));
    const start = Date.now();
    // Not waited for: the page is watched while it loads.
    const loaded = p.goto(url, { waitUntil: 'load', timeout: 60000 }).catch(() => {});
    let paintedMs = null;
    while (Date.now() - start < 60000) {
      const c = await colours(p).catch(() => null);
      if (c && c.distinct >= 6) { paintedMs = await p.evaluate(() => Math.round(performance.now())); break; }
      await sleep(50);
    }
    const paintedAt = Date.now();
    await loaded;
    await sleep(link ? 3000 : 1000);  // the music and the worker's copy come after
    const before = got.filter(g => g.at <= paintedAt).reduce((n, g) => n + g.bytes, 0);
    const all = got.reduce((n, g) => n + g.bytes, 0);
    if (link) await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    return { page: p, figure: { paintedMs, bytesBeforePicture: before, bytesInAll: all } };
  }
  await check('figures: download size, first painted frames, frame times', async () => {
    const timings = {};
    for (const [name, link] of [['localhost', false], ['link 1.6 Mbit/s, 150 ms, CPU x4', true]]) {
      const context = await browser.createBrowserContext();
      try {
        const first = await paintedVisit(context, `${origin}/index.html?script=/tests/web/offline_consent.txt`, link);
        await waitFor(first.page, 'the menu', l => l.includes('count MainUI = 1'));
        await first.page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
        await sleep(2000);
        await first.page.close();
        const again = await paintedVisit(context, `${origin}/index.html?script=/tests/web/second_visit.txt`, link);
        await again.page.close();
        timings[name] = { newPlayerConsentDialog: first.figure, returningPlayerMenu: again.figure };
      } finally {
        await context.close();
      }
    }

    const context = await browser.createBrowserContext();
    const p = await openPage(context);
    await p.goto(`${origin}/index.html?script=/tests/web/busiest.txt`);
    await waitFor(p, 'the adder running', l => l.some(x => x.includes('OnClick Lot once.')));
    await sleep(5000);
    // The time our frame callback takes, and the time between the browser's frames (which also
    // holds the drawing SwiftShader does for the page), over 120 frames.
    const frames = () => p.evaluate(() => new Promise(resolve => {
      const t = [];
      const tick = now => { t.push(now); if (t.length < 121) requestAnimationFrame(tick); else resolve([window.rbFrameMs.slice(-120), t.slice(1).map((x, i) => x - t[i])]); };
      requestAnimationFrame(tick);
    }));
    const [busy, busyGaps] = await frames();
    // Consent given: the reload goes straight to the menu.
    await p.goto(`${origin}/index.html?script=/tests/web/second_visit.txt`);
    await waitFor(p, 'the menu', l => l.includes('To main.'));
    const menuMs = await p.evaluate(() => window.rbLogTimes[window.rbLog.indexOf('To main.')]);
    await sleep(2000);
    const [menu, menuGaps] = await frames();
    await context.close();
    const median = a => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
    const ms = a => +median(a).toFixed(2);
    const figures = {
      files: sizes,
      beforeFirstPicture: { files: firstPicture, raw: sum(firstPicture, 'raw'), gzip: sum(firstPicture, 'gzip') },
      whole: { raw: sum(pageFiles, 'raw'), gzip: sum(pageFiles, 'gzip') },
      timings,
      menuLoggedMs: Math.round(menuMs),
      menuFrameMs: ms(menu), menuFrameIntervalMs: ms(menuGaps),
      adderFrameMs: ms(busy), adderFrameMsMax: +Math.max(...busy).toFixed(2), adderFrameIntervalMs: ms(busyGaps),
    };
    writeFileSync(path.join(opt.out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
    console.log(JSON.stringify(figures, null, 2));
    const mb = n => (n / 1e6).toFixed(2) + ' MB';
    console.log(`before the first picture ${mb(figures.beforeFirstPicture.gzip)} gzipped (goal 0.70 MB: ` +
                `${figures.beforeFirstPicture.gzip <= 0.7e6 ? 'met' : 'MISSED'}); the whole first download ` +
                `${mb(figures.whole.gzip)} (goal 1.00 MB: ${figures.whole.gzip <= 1.0e6 ? 'met' : 'MISSED'})`);
    const slow = timings['link 1.6 Mbit/s, 150 ms, CPU x4'];
    console.log(`on the slow link: consent dialog painted at ${slow.newPlayerConsentDialog.paintedMs} ms (goal 6000: ` +
                `${slow.newPlayerConsentDialog.paintedMs <= 6000 ? 'met' : 'MISSED'}), a returning player's menu at ` +
                `${slow.returningPlayerMenu.paintedMs} ms (goal 1000: ${slow.returningPlayerMenu.paintedMs <= 1000 ? 'met' : 'MISSED'})`);
    expect(figures.whole.raw < 5 * 1024 * 1024, `the download is ${figures.whole.raw} bytes, over 5 MB`);
    expect(sizes['music.ogg'] && !firstPicture.includes('music.ogg'), 'the music is a file of its own');
  });
}

await browser.close();
server.close();
rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
