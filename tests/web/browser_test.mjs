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
//    F3 opens and closes the developer overlays, A, B and Space play a row.
// 3c. The page as an app, on a server of its own over a copy of the build: the manifest and its icons;
//    persistent storage asked at the consent; the service worker keeps the whole set, so with the
//    server stopped a reload starts the game with its save; a new build replaces the set as a whole
//    at the next start. The server's caching, compression and types; the page at a phone's size with
//    its toolbar showing; the page's own messages in the browser's language.
// 4. The gate levels' scripted play-throughs log in the browser what they log headless; the full
//    adder's three additions with the overlays' turbo x4 log exactly the headless lines, in order.
// 5. Phones (844x390 at DPR 3): held upright, a card asks to turn the phone and the game stands still
//    under it; the machine swiped away again and again stays in view and its reset button brings it
//    back; exit and decline end in their cards, whose button starts the page again; a three-finger tap
//    toggles the developer overlays only with ?dev=1.
// 5b. A screen reader's view: every button of the consent dialog, the main menu, the settings (in both
//    languages) and level 1 named in Chromium's accessibility tree and pressed through it, a table
//    played so, its rows' results heard in the live region.
// 5c. Lifecycle: the idle menu asks for no animation frames; sound on an audio worklet, resting while
//    silent, the menu's music alone on the page's own audio graph with the mixer not pulled; a hidden
//    page's game stands still with its mixer silent; a lost WebGL context is restored with the picture.
// 6. With --figures: every file's size raw and gzipped and what the first picture waits for; navigation
//    to the first painted consent dialog and menu on localhost and on an emulated slow link; frame times;
//    the full adder's frame intervals in turbo against a page that only clears its canvas;
//    animation frames a second in the idle menu; the browser's CPU with a blank page and with the idle
//    menu (playing and at rest) in turns.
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
              out: 'build/web-test', figures: false, only: '' };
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
  // --only TEXT: a developer's shortcut to the checks whose names hold TEXT (some lean on earlier ones).
  if (opt.only && !name.includes(opt.only)) return;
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
// CPU ticks (1/100 s) a process and all its descendants have used so far; with byKind, also by the kind
// of each process (Chromium's --type, a utility process by its service: "audio", "network", ...).
function cpuTicks(root, byKind = false) {
  const procs = new Map();
  for (const d of readdirSync('/proc').filter(x => /^\d+$/.test(x))) {
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // from the state on: ppid 1, utime 11, stime 12
      procs.set(+d, { ppid: +f[1], ticks: +f[11] + +f[12] });
    } catch {}
  }
  let total = 0;
  const mine = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of procs) if (!mine.has(pid) && mine.has(p.ppid)) { mine.add(pid); grew = true; }
  }
  const kinds = {};
  for (const pid of mine) {
    const ticks = procs.get(pid)?.ticks || 0;
    total += ticks;
    if (!byKind) continue;
    let kind = 'browser';
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = cmd.match(/--type=([\w-]+)/)?.[1];
      const sub = cmd.match(/--utility-sub-type=(\w+)/)?.[1];
      if (type) kind = type === 'utility' && sub ? sub : type;
    } catch {}
    kinds[kind] = (kinds[kind] || 0) + ticks;
  }
  return byKind ? { total, ...kinds } : total;
}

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

await check('a browser that asks for reduced motion: the game starts with it', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await p.goto(`${origin}/index.html?script=/tests/web/language_kept.txt`);
    expect(await ended(p) === 0, 'the script failed');
    const lines = await log(p);
    expect(lines.includes('Settings: music 100, sound 100, language zh, reduced motion.'),
           `the wish was not taken: ${lines.filter(l => l.startsWith('Settings'))}`);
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

// ---- phones
// The walk over every screen (tests/layout/walk.txt) at phone, tablet and desktop sizes, the banner
// showing: every button a child's finger can hit (44x44 CSS px, 8 px from the next), every label big
// enough to read (12 px, reading text 14), the machine's captions at each level's opening view (10 px).
// Then real touches on a phone lying down.
function walkFaults(lines, { machines = true } = {}) {
  const out = [], body = ['BinaryAnimShow.speak', 'GuideText.texts'];  // the narrator's lines, the guides' steps
  let screen = 0, shown = [], fonts = 0, captions = 0;
  const gaps = () => shown.forEach(([a, ra], i) => shown.slice(i + 1).forEach(([b, rb]) => {
    const gap = Math.max(rb[0] - (ra[0] + ra[2]), ra[0] - (rb[0] + rb[2]), rb[1] - (ra[1] + ra[3]), ra[1] - (rb[1] + rb[3]));
    if (gap < 8) out.push(`screen ${screen}: ${a} and ${b} ${gap} px apart`);
  }));
  for (const l of lines) {
    let m;
    if ((m = l.match(/^buttons (\d+)$/))) { gaps(); ++screen; shown = []; }
    else if ((m = l.match(/^button (\S+) = (-?\d+) (-?\d+) (\d+) (\d+)$/))) {
      const r = m.slice(2).map(Number);
      shown.push([m[1], r]);
      if (r[2] < 44 || r[3] < 44) out.push(`screen ${screen}: ${m[1]} is ${r[2]}x${r[3]}`);
    } else if ((m = l.match(/^font (\S+) = ([\d.]+)$/))) {
      ++fonts;
      const limit = body.some(b => m[1].startsWith(b)) ? 14 : 12;
      if (Number(m[2]) < limit) out.push(`${m[1]} drawn at ${m[2]} px`);
    } else if ((m = l.match(/^captions = ([\d.]+)$/))) {
      ++captions;
      if (Number(m[1]) < 10) out.push(`screen ${screen}: a machine caption drawn at ${m[1]} px`);
    }
  }
  gaps();
  if (!screen || !fonts) out.push('the walk logged no buttons or fonts');
  if (machines && !captions) out.push('the walk measured no machine captions');
  return out;
}
const phoneSizes = [[844, 390, 3, true], [667, 375, 2, true], [1024, 768, 2, true], [1280, 720, 1, false]];
await Promise.all(phoneSizes.map(([width, height, scale, mobile]) => check(`every screen at ${width}x${height}@${scale}: fingers' and eyes' sizes`, async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: true, isMobile: mobile });
    await p.goto(`${origin}/index.html?script=/tests/layout/walk.txt`);
    const code = await ended(p, 600);
    const lines = await log(p);
    expect(code === 0, `exit ${code}: ${lines.slice(-3).join(' | ')}`);
    const found = walkFaults(lines);
    expect(!found.length, `${found.length} faults: ${found.slice(0, 12).join('; ')}`);
  } finally {
    await context.close();
  }
})));

await check('a phone lying down (844x390@3): consent, level list and a gate level\'s table by real touches', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    await p.goto(`${origin}/index.html?script=/tests/web/first_visit.txt`);
    for (const b of ['Manager.privacySure', 'MainUI.mainBtn[1]', 'MainUI.sclectBtn[1]', 'TipsBtu.button',
                     'SoloLogicUI.A_Btu', 'SoloLogicUI.B_Btu', 'SoloLogicUI.startBtu'])
      await touch(p, b);
    const lines = await waitFor(p, 'a marked row', l => l.some(x => x.startsWith('count RightMark')) && l);
    expect(lines.includes('count RightMark = 1'), `one right mark expected: ${lines.filter(x => x.startsWith('count RightMark'))}`);
    expect(await ended(p) === 0, 'the script failed');
  } finally {
    await context.close();
  }
});

await check('a phone lying down (844x390@3): the settings and three additions in the full adder by real touches', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    await p.goto(`${origin}/index.html?script=/tests/web/phone_touches.txt`);
    for (const b of ['Manager.privacySure', 'SettingsPanel.openBtn', 'SettingsPanel.musicDown'])
      await touch(p, b);
    await waitFor(p, 'the music turned down', l => l.some(x => /^Music volume \d+\.$/.test(x)));
    for (const b of ['SettingsPanel.closeBtn', 'MainUI.mainBtn[1]', 'MainUI.sclectBtn[9]']) await touch(p, b);
    const count = (l, text) => l.filter(x => x.includes(text)).length;
    for (let n = 1; n <= 3; ++n) {
      for (const b of ['PlusButtonUI.inputButtonA.btus[0]', 'PlusButtonUI.inputButtonB.btus[0]', 'PlusButtonUI.plusBtu'])
        await touch(p, b);
      await waitFor(p, `addition ${n}`, l => count(l, 'Plus lot 4 end.') >= n, 300);
      if (n === 3) break;
      const resets = count(await log(p), 'Reset the pass.');
      await touch(p, 'PlusButtonUI.resetBtu');
      await waitFor(p, `the reset after addition ${n}`, l => count(l, 'Reset the pass.') > resets, 60);
    }
    const lines = await log(p);
    expect(count(lines, 'A  1 0 0 0') >= 3 && count(lines, 'B  1 0 0 0') >= 3, `the bits touched: ${lines.filter(x => /^[AB]  /.test(x))}`);
    expect(await ended(p, 60) === 0, 'the script failed');
  } finally {
    await context.close();
  }
});


// ---- phones: cards and view
// A phone held sideways at 844x390 (DPR 3): the card that asks to turn it, the machine that cannot be
// swiped away, the cards a page ends in, and the three-finger tap that only a developer's page takes.
const phone = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const upright = { ...phone, width: 390, height: 844 };
// The card as the page shows it: its kind, texts, whether it covers the whole page opaquely, and what
// the middle of the page is.
const cardState = p => p.evaluate(() => {
  const c = document.getElementById('rb-card');
  if (!c || c.hidden) return null;
  const r = c.getBoundingClientRect(), b = c.querySelector('button'), bg = getComputedStyle(c).backgroundColor;
  const middle = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
  return { kind: c.dataset.kind, title: c.querySelector('h1').textContent, button: b && b.textContent,
           buttonRect: b && (({ x, y, width, height }) => ({ x, y, width, height }))(b.getBoundingClientRect()),
           covers: r.left <= 0 && r.top <= 0 && r.right >= innerWidth && r.bottom >= innerHeight,
           opaque: /^rgb\(/.test(bg), middleIsCard: c.contains(middle) };
});
// The canvas cut down to 160x90, 16 levels a channel, and the share of such pictures' pixels that differ.
const picture = p => p.evaluate(() => {
  const c = document.createElement('canvas');
  c.width = 160; c.height = 90;
  const g = c.getContext('2d');
  g.drawImage(document.getElementById('canvas'), 0, 0, c.width, c.height);
  return Array.from(g.getImageData(0, 0, c.width, c.height).data, v => v >> 4);
});
const changed = (a, b) => {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
  return n / (a.length / 4);
};
const cdpFingers = async (p, points) => {
  const cdp = await p.target().createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await sleep(50);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
};

await check('upright, a card asks to turn the phone: nothing under it takes a touch and game time stands still; turned, play goes on', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.setViewport(phone);
    await p.goto(`${origin}/index.html?script=/tests/web/phones_turn.txt`);
    await waitFor(p, 'level 1 with its tip closed', l => l.includes('count SoloLogicUI = 1'));
    expect(await cardState(p) === null, 'a card on a phone lying down');
    await p.setViewport(upright);
    await waitFor(p, 'the pause', l => l.some(x => x.startsWith('The device is held upright')), 20);
    const card = await cardState(p);
    expect(card && card.kind === 'turn' && card.title === '请把设备横过来', `no turn card in Chinese: ${JSON.stringify(card)}`);
    expect(card.covers && card.opaque && card.middleIsCard, `the card does not cover the page: ${JSON.stringify(card)}`);
    const before = (await log(p)).length;
    // Touches all over the card, where the level's buttons lie under it; then longer than the script's
    // wait of game time.
    for (const fx of [0.1, 0.3, 0.5, 0.7, 0.9])
      for (const fy of [0.1, 0.5, 0.9]) { await p.touchscreen.tap(upright.width * fx, upright.height * fy); await sleep(40); }
    await p.keyboard.press('Space');
    await sleep(6000);
    const during = (await log(p)).slice(before);
    expect(during.length === 0, `the game went on under the card: ${during.join(' | ')}`);
    await p.setViewport(phone);
    const lines = await waitFor(p, 'the level again after the wait', l => l.includes('count ViewReset = 1') && l, 30);
    expect(await cardState(p) === null, 'the card stayed after the phone was turned');
    const after = lines.slice(before);
    expect(after[0] === 'The device is turned sideways: play goes on.', `first line after turning: ${after[0]}`);
    expect(!after.some(l => l.includes('open scene.</color>') || l.includes('UI sound')), `something was pressed: ${after.join(' | ')}`);
    expect(await ended(p) === 0, 'the script failed');
  } finally {
    await context.close();
  }
});

await check('swiped away again and again, the machine never leaves the view; its reset button brings it back', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.setViewport(phone);
    await p.goto(`${origin}/index.html?script=/tests/web/phones_view.txt`);
    const prefix = 'rect ViewReset.button = ';
    const r = await waitFor(p, 'the reset button', l => { const x = l.find(y => y.startsWith(prefix)); return x && x.slice(prefix.length).split(' ').map(Number); });
    expect(r[2] >= 44 && r[3] >= 44, `the reset button is ${r[2]}x${r[3]} CSS px`);
    await sleep(800);
    const machine = async () => { await sleep(500); return 1 - (await colours(p)).top; };
    const start = await machine();
    // Over the machine, away from the buttons: long swipes, each way, three rounds.
    const [x, y] = [300, 200];
    const cdp = await p.target().createCDPSession();
    const swipe = async (dx, dy) => {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
      for (let i = 1; i <= 8; ++i) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + dx * i / 8, y: y + dy * i / 8, id: 1 }] });
        await sleep(16);
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    const opening = await picture(p);
    let least = start;
    for (let round = 0; round < 3; ++round)
      for (const [dx, dy] of [[-400, 0], [400, 0], [0, -180], [0, 180], [-400, -180], [400, 180]]) {
        await swipe(dx, dy);
        least = Math.min(least, await machine());
      }
    await swipe(-400, 0);
    await sleep(500);
    const moved = changed(opening, await picture(p));
    expect(least >= start * 0.5, `the machine left the view: ${(least * 100).toFixed(1)} % of the screen not backdrop, ${(start * 100).toFixed(1)} % at the start`);
    expect(moved > 0.02, `the swipes did not move the view (${(moved * 100).toFixed(1)} % of the picture changed)`);
    await p.touchscreen.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
    await waitFor(p, 'the reset', l => l.includes('View reset.'), 20);
    await sleep(500);
    const back = changed(opening, await picture(p));
    expect(back < 0.005, `the button did not bring back the opening view (${(back * 100).toFixed(1)} % of the picture differs)`);
    expect(await ended(p) === 0, 'the script failed');
  } finally {
    await context.close();
  }
});

await check('exit and decline in a page end in their card, in the game\'s language; its button starts again', async () => {
  const cases = [
    { script: 'phones_exit.txt', language: 'zh-CN', kind: 'exit', title: '你已经退出了游戏', button: '重新开始', again: '保存值同意过隐私政䇿' },
    { script: 'phones_decline.txt', language: 'en-US', kind: 'decline', title: 'You did not accept the privacy notice', button: 'Read the notice again', again: '新用户打开隐私政䇿询问' },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    try {
      const p = await openPage(context, c.language);
      await p.setViewport(phone);
      await p.goto(`${origin}/index.html?script=/tests/web/${c.script}`);
      expect(await ended(p) === 0, `${c.script}: the run did not end with 0`);
      let card = null;
      for (let i = 0; i < 50 && !card; ++i) { card = await cardState(p); if (!card) await sleep(100); }
      expect(card && card.kind === c.kind && card.title === c.title && card.button === c.button,
             `${c.kind}: ${JSON.stringify(card)}`);
      expect(card.covers && card.opaque, `${c.kind}: the card does not cover the page`);
      expect(card.buttonRect.width >= 44 && card.buttonRect.height >= 44, `${c.kind}: its button is ${card.buttonRect.width}x${card.buttonRect.height}`);
      const focused = await p.evaluate(() => document.activeElement && document.activeElement.tagName);
      expect(focused === 'BUTTON', `${c.kind}: the button does not have the focus (${focused})`);
      await Promise.all([p.waitForNavigation(), p.touchscreen.tap(card.buttonRect.x + card.buttonRect.width / 2, card.buttonRect.y + card.buttonRect.height / 2)]);
      await waitFor(p, `a new start after the ${c.kind} card`, l => l.includes(c.again), 60).catch(e => {
        if (!/the script ended/.test(e.message)) throw e;
      });
      expect((await log(p)).includes(c.again), `${c.kind}: after the tap the game did not start again ("${c.again}")`);
    } finally {
      await context.close();
    }
  }
});

await check('a three-finger tap opens the overlays only with ?dev=1, which opens them from the start', async () => {
  // Three fingers at once on the menu's empty bottom band.
  const fingers = [{ x: 120, y: 370, id: 1 }, { x: 170, y: 370, id: 2 }, { x: 220, y: 370, id: 3 }];
  for (const dev of [false, true]) {
    const context = await browser.createBrowserContext();
    try {
      const p = await openPage(context);
      await p.setViewport(phone);
      await p.goto(`${origin}/index.html?script=/tests/web/phones_dev.txt${dev ? '&dev=1' : ''}`);
      await waitFor(p, 'the menu', l => l.includes('count MainUI = 1'));
      expect((await log(p)).includes('Developer overlays on.') === dev, dev ? 'not open from the start' : 'open without ?dev=1');
      await cdpFingers(p, fingers);
      await sleep(1500);
      const lines = await log(p);
      if (dev) expect(lines.includes('Developer overlays off.'), 'the three-finger tap did not close them');
      else expect(!lines.some(l => l.startsWith('Developer overlays')), `three fingers opened them: ${lines.slice(-3)}`);
    } finally {
      await context.close();
    }
  }
});

// ---- keyboard
// The keyboard-only play-through as the page plays it, and real keys: Tab and Enter reach the game's
// focus, keys held with Ctrl, Alt or Meta stay the browser's.
await check('keyboard only in the page: the play-through logs its lines; Tab and Enter accept the consent', async () => {
  const want = readFileSync(path.join(repo, 'tests/e2e/keyboard/keyboard.txt'), 'utf8').split('\n')
    .filter(l => l.startsWith('#> ')).map(l => l.slice(3));
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.goto(`${origin}/index.html?script=/tests/e2e/keyboard/keyboard.txt`);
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
  // A first visit again (fresh storage), the consent dialog answered with the page's own key events.
  const fresh = await browser.createBrowserContext();
  try {
    const q = await openPage(fresh);
    await q.goto(`${origin}/index.html?script=/tests/web/keyboard_consent.txt`);
    const order = await waitFor(q, 'the consent dialog\'s buttons', l => {
      const f = l.find(x => x.startsWith('focusable = '));
      return f && f.slice('focusable = '.length).split(' | ');
    }, 60);
    const sure = order.indexOf('Manager.privacySure');
    expect(sure >= 0, `the consent button cannot be reached by keys: ${order}`);
    const prevented = (code, mods) => q.evaluate((code, mods) => {
      const e = new KeyboardEvent('keydown', { code, key: code, bubbles: true, cancelable: true, ...mods });
      window.dispatchEvent(e);
      window.dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true, cancelable: true, ...mods }));
      return e.defaultPrevented;
    }, code, mods);
    for (const [code, mods] of [['KeyF', { ctrlKey: true }], ['KeyR', { ctrlKey: true }], ['KeyP', { metaKey: true }],
                                ['ArrowLeft', { altKey: true }], ['Tab', { ctrlKey: true }]])
      expect(!(await prevented(code, mods)), `${code} with ${Object.keys(mods)} was kept from the browser`);
    // Tab alone is the game's: the page's own focus does not move off the game. It is the first step.
    expect(await prevented('Tab', {}), 'Tab was left to the browser');
    await sleep(300);
    for (let i = 1; i <= sure; ++i) { await q.keyboard.press('Tab'); await sleep(150); }
    await q.keyboard.press('Enter');
    await waitFor(q, 'the menu', l => l.includes('To main.'), 30);
    expect(await ended(q) === 0, 'the consent script failed');
  } finally {
    await fresh.close();
  }
});

// ---- screen reader
// Every node of the page's accessibility tree, as a screen reader meets them; and the buttons' names.
const accessibleNodes = async p => {
  const nodes = [];
  const walk = n => { nodes.push(n); (n.children || []).forEach(walk); };
  walk(await p.accessibility.snapshot());
  return nodes;
};
const accessibleButtons = async p => (await accessibleNodes(p)).filter(n => n.role === 'button').map(n => n.name);
// The page's mirror of the interface, read as a screen reader reads it: every button of the consent
// dialog, the main menu, the settings (in both languages) and level 1 in Chromium's accessibility tree
// with its name, each pressed through the tree (a click on the page's button, as a reader's activation
// is), and the live region hearing the rows of a played table.
await check('screen reader: every button named in the accessibility tree, pressed through it, the rows said', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context, 'en-US');
    const tree = () => accessibleNodes(p);
    const buttons = () => accessibleButtons(p);
    // The tree's buttons once every wanted name is among them.
    const screen = async (what, want, seconds = 60) => {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        const names = await buttons();
        if (want.every(w => names.includes(w))) return names;
        if (Date.now() > end) throw new Error(`${what}: the tree's buttons are [${names.join(' | ')}], not all of [${want.join(' | ')}]; the log ends ${(await log(p)).slice(-6).join(' | ')}`);
        await sleep(200);
      }
    };
    const waitForName = async (what, test, seconds = 60) => {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        const hit = (await buttons()).find(test);
        if (hit) return hit;
        if (Date.now() > end) throw new Error(`${what}: not in the tree's buttons [${(await buttons()).join(' | ')}]`);
        await sleep(200);
      }
    };
    const press = async name => expect(await p.evaluate(n => {
      const b = [...document.querySelectorAll('#rb-a11y button')].find(e => e.textContent === n);
      if (b) b.click();
      return !!b;
    }, name), `no button "${name}" in the page's mirror`);
    const said = () => p.evaluate(() => [window.rbSaid || [], document.getElementById('rb-said').textContent]);
    const heard = async (what, text, seconds = 90) => {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        const [lines, region] = await said();
        if (lines.includes(text) && region.includes(text)) return;
        if (Date.now() > end) throw new Error(`${what}: the live region never said "${text}"; it said [${lines.join(' | ')}]`);
        await sleep(200);
      }
    };

    await p.goto(`${origin}/index.html`);
    let names = await screen('the consent dialog', ['English', '中文', 'I Agree', 'No Thanks']);
    expect(names.length === 4, `the consent dialog has 4 buttons, the tree ${names.length}: ${names}`);
    const dialog = (await tree()).find(n => n.role === 'dialog');
    expect(dialog && dialog.name === 'Your Privacy', `no dialog "Your Privacy" in the tree: ${dialog && dialog.name}`);
    await heard('the consent', 'Your Privacy');
    expect((await said())[0].some(l => l.startsWith('Welcome to Rolling Bits!')), 'the consent text was not said');
    const canvasName = () => p.evaluate(() => document.getElementById('canvas').getAttribute('aria-label'));
    expect(/marble machine/.test(await canvasName()), `the canvas is named "${await canvasName()}"`);

    await press('I Agree');
    names = await screen('the main menu', ['Play', 'Choose a Level', 'Quit', 'Settings']);
    expect(names.every(n => n.trim()), `a button of the main menu has no name: ${names}`);

    await press('Settings');
    const settingsEn = ['Music 100: less', 'Music 100: more', 'Sound Effects 100: less', 'Sound Effects 100: more',
                        'Mute, Off', 'Full Screen, Off', 'English', '中文', 'Done'];
    names = await screen('the settings', settingsEn);
    // The menu under the dialog is out of reach (the banner above both is not: it takes touches too).
    expect(!names.some(n => ['Play', 'Choose a Level', 'Quit', 'Settings'].includes(n)), `the settings dialog lets the reader out: ${names}`);
    await press('中文');
    await screen('the settings in Chinese', ['音乐音量 100：减小', '静音，关', '好了', 'English']);
    expect(await p.evaluate(() => document.documentElement.lang) === 'zh-CN', 'lang did not follow the switch');
    expect(/弹珠机/.test(await canvasName()), `the canvas is named "${await canvasName()}" in Chinese`);
    await press('English');
    await screen('the settings in English again', settingsEn);
    await press('Done');

    await screen('the main menu again', ['Choose a Level']);
    await press('Choose a Level');
    await screen('the level list', ['The AND Gate']);
    await press('The AND Gate');
    names = await screen('level 1', ['A, 0', 'B, 0', 'Start!', 'Reset', 'Menu: The AND Gate']);
    expect(names.every(n => n.trim()), `a button of level 1 has no name: ${names}`);

    // The first table (1 1 -> 1, 0 0 -> 0) by the tree alone, with a run that is no row of it between;
    // each run's result said.
    for (const [a, b, out, judged] of [[1, 1, 1, 'right!'], [0, 1, 0, 'wrong, try again.'], [0, 0, 0, 'right!']]) {
      for (const [tile, want] of [['A', a], ['B', b]]) {
        // The tiles come back into the tree once the last run's balls have stopped.
        const now = await waitForName(`the ${tile} tile`, n => n.startsWith(`${tile}, `));
        if (now !== `${tile}, ${want}`) {
          await press(now);
          await screen(`${tile} set`, [`${tile}, ${want}`]);
        }
      }
      await screen('start ready', ['Start!']);
      await press('Start!');
      await heard(`the row ${a} ${b}`, `A ${a}, B ${b}, out ${out}: ${judged}`);
    }
    await heard('the table', 'Table complete!');
  } finally {
    await context.close();
  }
});
// A press between two of the page's frames, the loop awake and about to sleep on the consent dialog,
// is taken as any other: woken by a page event, the loop runs a frame that draws, one that draws
// nothing, then sleeps; the press comes right after the second (a browser callback after the game's).
await check('screen reader: a press between two frames, just before the page sleeps, is taken', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context, 'en-US');
    await p.goto(`${origin}/index.html`);
    await waitFor(p, 'the consent dialog', l => l.includes('Settings: music 100, sound 100, language en.') &&
                                             l.includes('新用户打开隐私政䇿询问'));
    await settle(p, 'the mirror', () => [...document.querySelectorAll('#rb-a11y button')].some(e => e.textContent === 'I Agree') || { wait: 1 }, undefined, 30);
    await sleep(1000);  // asleep on the dialog
    expect(await p.evaluate(() => new Promise(done => {
      window.dispatchEvent(new Event('resize'));
      requestAnimationFrame(() => requestAnimationFrame(() => {
        const b = [...document.querySelectorAll('#rb-a11y button')].find(e => e.textContent === 'I Agree');
        if (b) b.click();
        done(!!b);
      }));
    })), 'no "I Agree" in the page\'s mirror');
    await waitFor(p, 'the main menu after the press', l => l.includes('To main.'), 20);
  } finally {
    await context.close();
  }
});
// ---- large text and names after a language switch
// The screens that grow the whole way at the large text size (tests/layout/walk_large.txt), walked at
// that size on phones lying down: every button a finger's size and 8 px from the next, the narrator
// 14 px.
await Promise.all([[844, 390, 3], [667, 375, 2]].map(([width, height, scale]) => check(`large text at ${width}x${height}@${scale}: fingers' and eyes' sizes`, async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context);
    await p.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: true, isMobile: true });
    await p.goto(`${origin}/index.html?script=/tests/layout/walk_large.txt`);
    const code = await ended(p, 600);
    const lines = await log(p);
    expect(code === 0, `exit ${code}: ${lines.slice(-3).join(' | ')}`);
    expect(lines.includes('text SettingsPanel.textSizeValue = "大"'), 'the walk did not set the large text size');
    const found = walkFaults(lines, { machines: false });  // the walk opens no machine
    expect(!found.length, `${found.length} faults: ${found.slice(0, 12).join('; ')}`);
  } finally {
    await context.close();
  }
})));
// A language chosen inside a level: the bit tiles a reader hears are named in it as the menu closes,
// not only once they are pressed again.
await check('screen reader: the bit tiles take the language chosen in the level at once', async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage(context, 'en-US');
    const buttons = () => accessibleButtons(p);
    const screen = async (what, want, seconds = 60) => {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        const names = await buttons();
        if (want.every(w => names.includes(w))) return names;
        if (Date.now() > end) throw new Error(`${what}: the tree's buttons are [${names.join(' | ')}], not all of [${want.join(' | ')}]`);
        await sleep(200);
      }
    };
    const press = async name => expect(await p.evaluate(n => {
      const b = [...document.querySelectorAll('#rb-a11y button')].find(e => e.textContent === n);
      if (b) b.click();
      return !!b;
    }, name), `no button "${name}" in the page's mirror`);
    await p.goto(`${origin}/index.html`);
    for (const [what, name] of [['the consent dialog', 'I Agree'], ['the main menu', 'Choose a Level'],
                                ['the level list', 'The AND Gate']]) {
      await screen(what, [name]);
      await press(name);
    }
    await screen('level 1', ['A, 0', 'B, 0']);
    for (const [what, name] of [['the level', 'Menu: The AND Gate'], ['the system menu', 'Settings'],
                                ['the settings', '中文'], ['the settings in Chinese', '好了'], ['the system menu in Chinese', '继续玩']]) {
      await screen(what, [name]);
      await press(name);
    }
    const names = await screen('level 1 in Chinese', ['A，0', 'B，0'], 20);
    expect(!names.some(n => /^[AB], /.test(n)), `a tile kept its English name: ${names}`);
  } finally {
    await context.close();
  }
});
// ---- lifecycle
// The menu standing still asks for no animation frames and its sound output rests when nothing sounds;
// a hidden page stands still and silent; a lost WebGL context comes back with the picture.
const lifecycle = {};
{
  const context = await browser.createBrowserContext();
  const p = await openPage(context);
  const state = () => p.evaluate(() => ({ frames: window.rbAnimationFrames || 0, time: Module._rb_page_game_time(),
                                         audio: Module.rbAudio?.state, path: Module.rbAudio?.rbPath,
                                         mixed: Module.rbAudio?.rbMixed ?? 0, loops: Module.rbAudio?.rbLoops?.size ?? 0,
                                         music: Module.rbAudio?.rbMusic?.state }));
  // Shown or hidden as a browser does it, without another tab in front.
  const setHidden = hidden => p.evaluate(h => {
    for (const [k, v] of [['hidden', h], ['visibilityState', h ? 'hidden' : 'visible']])
      Object.defineProperty(document, k, { get: () => v, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  try {
    await check('lifecycle: the sound output runs on a worklet and rests while nothing sounds', async () => {
      // The consent dialog plays nothing: a key lets the sound start, and it rests soon after.
      await p.goto(`${origin}/index.html`);
      await waitFor(p, 'the consent dialog', l => l.includes('新用户打开隐私政䇿询问'));
      await p.keyboard.press('KeyQ');  // a key the game leaves alone
      await settle(p, 'the sound output run', () => Module.rbAudio?.rbMixed > 0 || { wait: 1 }, undefined, 10);
      await sleep(1500);
      const a = await state();
      expect(a.path === 'worklet', `the sound plays on "${a.path}", not an audio worklet`);
      expect(a.audio === 'suspended', `nothing sounding, the output is ${a.audio}`);
      await sleep(500);
      expect((await state()).mixed === a.mixed, 'the rested output still pulls the mixer');
    });

    await check('lifecycle: the idle menu asks for no animation frames and wakes for input', async () => {
      await p.goto(`${origin}/index.html?script=/tests/web/offline_consent.txt`);
      expect(await ended(p) === 0, 'the consent script failed');
      await settled(p);
      await p.goto(`${origin}/index.html`);
      await waitFor(p, 'the menu', l => l.includes('To main.'));
      await sleep(2000);  // the menu's entrance played out
      const a = await state();
      await sleep(3000);
      const b = await state();
      lifecycle.idleMenuAnimationFramesPerSecond = +((b.frames - a.frames) / 3).toFixed(2);
      lifecycle.idleMenuGameSecondsPerSecond = +((b.time - a.time) / 3).toFixed(2);
      console.log(`  idle menu: ${lifecycle.idleMenuAnimationFramesPerSecond} animation frames a second, ` +
                  `game time ${lifecycle.idleMenuGameSecondsPerSecond} s a second`);
      expect(b.frames === a.frames, `${b.frames - a.frames} animation frames in 3 s of the idle menu`);
      expect(b.time - a.time > 2, `the game's clock moved ${(b.time - a.time).toFixed(2)} s in 3 s of sleep`);
      await p.mouse.move(300, 300);
      await p.mouse.move(320, 310);
      await sleep(300);
      const c = await state();
      expect(c.frames > b.frames, 'a mouse move over the canvas did not wake the page');
    });

    await check('lifecycle: hidden, the game pauses and the mixer is silent; shown, both go on', async () => {
      await p.keyboard.press('KeyQ');  // a key the game leaves alone: the browser lets the sound start
      await settle(p, 'the sound running', () => Module.rbAudio?.state === 'running' || { wait: 1 }, undefined, 10);
      const a = await state();
      await sleep(1000);
      const b = await state();
      // The menu's music plays on the page's own graph and output: while it sounds alone the mixer is not
      // pulled and its output rests. Nothing sounding, the output rests within a second.
      const playing = await p.evaluate(() => Module.rbAudio.rbWanted);
      console.log(`  sound: ${a.path}, ${playing ? 'the music playing' : 'nothing sounding'}, the mixer's output ${b.audio}, ` +
                  `the music's ${b.music}, ${b.loops} looping clip(s) on the page's graph, ${b.mixed - a.mixed} frames mixed in 1 s`);
      if (playing) expect(b.music === 'running' && b.loops === 1, `music playing, yet its output is ${b.music} with ${b.loops} looping clips`);
      if (playing) expect(b.mixed === a.mixed && b.audio === 'suspended', `the music alone, yet the mixer made ${b.mixed - a.mixed} frames, its output ${b.audio}`);
      else expect(b.audio === 'suspended', `nothing sounding, yet the output is ${b.audio}`);
      await setHidden(true);
      await sleep(500);  // the suspend and the last queued block
      const c = await state();
      await sleep(2000);
      const d = await state();
      expect(d.audio === 'suspended' && d.music !== 'running', `hidden, the sound outputs are ${d.audio} and ${d.music}`);
      expect(d.mixed === c.mixed, `hidden, the mixer made ${d.mixed - c.mixed} frames`);
      expect(d.time === c.time, `hidden, the game's clock moved ${(d.time - c.time).toFixed(3)} s`);
      expect(d.frames === c.frames, `hidden, ${d.frames - c.frames} animation frames`);
      await setHidden(false);
      await sleep(2500);
      const e = await state();
      expect(e.time - d.time > 1 && e.time - d.time < 3.5, `shown again, the game's clock moved ${(e.time - d.time).toFixed(2)} s in 2.5 s`);
      if (playing) expect(e.music === 'running' && e.loops === 1, `shown again, the music's output is ${e.music} with ${e.loops} looping clips`);
      const lines = await log(p);
      expect(lines.includes('The page is hidden: the game pauses.') && lines.includes('The page is shown: the game goes on.'),
             'no log lines for hidden and shown');
    });

    await check('lifecycle: a lost WebGL context comes back with the picture', async () => {
      // The extension is had only while the context lives: kept for the restore.
      const lose = what => p.evaluate(w => {
        window.rbLose ||= document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        window.rbLose[w]();
      }, what);
      await lose('loseContext');
      await waitFor(p, 'the lost context logged', l => l.some(x => x.includes('The picture is lost')), 10);
      expect((await p.evaluate(() => document.getElementById('canvas').getContext('webgl2').isContextLost())), 'the context is not lost');
      const gone = await colours(p);
      expect(gone.distinct < 12, `the lost context still shows a picture (${gone.distinct} colours)`);
      await lose('restoreContext');
      await waitFor(p, 'the restored context logged', l => l.includes('The picture is back (WebGL context restored).'), 10);
      await sleep(500);
      const c = await colours(p);
      await p.screenshot({ path: path.join(opt.out, 'context_restored.png') });
      expect(c.distinct >= 12 && c.top <= 0.9, `after the restore the menu looks blank: ${c.distinct} colours, the largest ${(c.top * 100).toFixed(0)} %`);
      const errors = (await log(p)).filter(l => l.startsWith('error: '));
      expect(errors.length === 0, `errors: ${errors.join(' | ')}`);
    });
  } finally {
    await context.close();
  }
}

if (opt.figures) {
  // What the figure checks found, into figures.json as each adds its part.
  const figures = {};
  const writeFigures = part => {
    Object.assign(figures, part);
    writeFileSync(path.join(opt.out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  };
  const median = a => { const b = [...a].sort((x, y) => x - y), h = b.length >> 1; return b.length % 2 ? b[h] : (b[h - 1] + b[h]) / 2; };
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
    const ms = a => +median(a).toFixed(2);
    writeFigures({
      files: sizes,
      beforeFirstPicture: { files: firstPicture, raw: sum(firstPicture, 'raw'), gzip: sum(firstPicture, 'gzip') },
      whole: { raw: sum(pageFiles, 'raw'), gzip: sum(pageFiles, 'gzip') },
      timings,
      menuLoggedMs: Math.round(menuMs),
      menuFrameMs: ms(menu), menuFrameIntervalMs: ms(menuGaps),
      adderFrameMs: ms(busy), adderFrameMsMax: +Math.max(...busy).toFixed(2), adderFrameIntervalMs: ms(busyGaps),
      ...lifecycle,
    });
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

  // The full adder adding in turbo at speed 4 against a page that only clears a WebGL 2 canvas of the
  // same size every animation frame (tests/web/clear_only.html), in turns in the same browser: the
  // intervals between the browser's animation frames, which hold SwiftShader's drawing of each page,
  // over a few seconds of each (the addition lasts about as long). Each turn's game is a first visit of
  // its own.
  await check('figures: the full adder in turbo against a clear-only page, frame intervals', async () => {
    const turns = 4, seconds = 3;
    const intervals = p => p.evaluate(ms => new Promise(resolve => {
      const t = [];
      const tick = now => {
        t.push(now);
        if (now - t[0] < ms) requestAnimationFrame(tick); else resolve(t.slice(1).map((x, i) => x - t[i]));
      };
      requestAnimationFrame(tick);
    }), seconds * 1000);
    const clearPage = readFileSync(path.join(here, 'clear_only.html'), 'utf8');
    const game = [], clear = [], callback = [], cpuGame = [], cpuClear = [];
    // % of a core by kind of process over one turn's frames: where the drawing goes.
    const cpuShare = (a, b) => Object.fromEntries(['renderer', 'gpu-process'].map(k => [k, +(((b[k] || 0) - (a[k] || 0)) / seconds).toFixed(1)]));
    let addedThrough = 0;
    for (let i = 0; i < turns; ++i) {
      const context = await browser.createBrowserContext();
      try {
        const p = await openPage(context);
        await p.goto(`${origin}/index.html?script=/tests/web/adder_turbo.txt`);
        await waitFor(p, 'the adder in turbo', l => l.some(x => x.includes('turbo<color=#FFAA00> State')));
        await sleep(500);
        const before = cpuTicks(browser.process().pid, true);
        const gaps = await intervals(p);
        cpuGame.push(cpuShare(before, cpuTicks(browser.process().pid, true)));
        game.push(...gaps);
        // Our frame callbacks of those frames.
        callback.push(...await p.evaluate(n => window.rbFrameMs.slice(-n), gaps.length));
        if (!(await log(p)).some(x => x.includes('Plus lot 4 end.'))) ++addedThrough;
        await p.close();
        const r = await openPage(context);
        await r.setContent(clearPage);
        await sleep(2000);
        const clearBefore = cpuTicks(browser.process().pid, true);
        clear.push(...await intervals(r));
        cpuClear.push(cpuShare(clearBefore, cpuTicks(browser.process().pid, true)));
        expect(await r.evaluate(() => window.rbCleared) > 0, 'the clear-only page cleared nothing');
        await r.close();
      } finally {
        await context.close();
      }
    }
    const at = (a, q) => { const b = [...a].sort((x, y) => x - y); return +b[Math.min(b.length - 1, Math.floor(q * b.length))].toFixed(2); };
    const stats = a => ({ frames: a.length, p50: at(a, 0.5), p99: at(a, 0.99), max: +Math.max(...a).toFixed(2) });
    const turbo = { turns, secondsEach: seconds, turnsStillAdding: addedThrough, adderTurbo: stats(game),
                    clearOnly: stats(clear), adderFrameCallback: stats(callback), adderCpu: cpuGame, clearOnlyCpu: cpuClear };
    turbo.p99Ratio = +(turbo.adderTurbo.p99 / turbo.clearOnly.p99).toFixed(2);
    writeFigures({ adderTurboFrames: turbo });
    console.log(JSON.stringify(turbo, null, 2));
    const ms = x => `p50 ${x.p50}, p99 ${x.p99}, max ${x.max} ms`;
    console.log(`  frame intervals over ${turns} turns of ${seconds} s: the full adder in turbo ${ms(turbo.adderTurbo)}; ` +
                `clear only ${ms(turbo.clearOnly)}; p99 ${turbo.p99Ratio}x (goal 1.3x: ${turbo.p99Ratio <= 1.3 ? 'met' : 'MISSED'})`);
    expect(addedThrough === turns, `${turns - addedThrough} of ${turns} additions ended before their frames were counted`);
  });

  // The whole browser's CPU (every process of it, by kind) with a blank page and with the menu standing
  // still, in turns in the same browser and storage, so the load of the machine falls on both alike. The
  // consent is given first in that storage and the service worker has cached the set: the menu then
  // opens as a returning player has it, without a script. Each page is sampled once it has settled: the
  // blank one after its start, the menu once its entrance, its storage and the music's arrival are done
  // and it asks for no more frames. The menu is sampled as the browser lets it sound (it may let the
  // music start without a touch), then with the output rested, as a player has it before a first touch.
  await check('figures: the browser\'s CPU, blank page and idle menu in turns', async () => {
    const rounds = 5, sampleMs = 8000;
    const c = await browser.createBrowserContext();
    try {
      const first = await openPage(c);
      await first.goto(`${origin}/index.html?script=/tests/web/offline_consent.txt`);
      expect(await ended(first) === 0, 'the consent script failed');
      await settled(first);
      await first.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
      await first.close();
      const sample = async () => {
        const a = cpuTicks(browser.process().pid, true);
        await sleep(sampleMs);
        const b = cpuTicks(browser.process().pid, true);
        // Ticks of 1/100 s a second: % of a core.
        return Object.fromEntries(Object.keys({ ...a, ...b }).map(
            k => [k, +(((b[k] || 0) - (a[k] || 0)) / (sampleMs / 1000)).toFixed(2)]));
      };
      // The site's service worker lives on idle for half a minute after its last fetch, and a closed
      // menu's process takes a few seconds to let go of the game: both stopped or past before a sample,
      // so each sees the page's own steady cost.
      const stopWorkers = async page => {
        const s = await page.createCDPSession();
        await s.send('ServiceWorker.enable');
        await s.send('ServiceWorker.stopAllWorkers');
        await s.detach();
      };
      // A closed page's process lets go of it in bursts some seconds later: a page at rest is sampled
      // once the whole browser has had a quiet second (at most 10 s waited).
      const quiet = async () => {
        for (const end = Date.now() + 10000; Date.now() < end;) {
          const a = cpuTicks(browser.process().pid);
          await sleep(1000);
          if (cpuTicks(browser.process().pid) - a <= 1) return;
        }
      };
      const blank = [], menu = [], resting = [], sounds = [];
      for (let i = 0; i < rounds; ++i) {
        const b = await openPage(c);
        await b.goto('about:blank');
        await stopWorkers(b);
        await sleep(3000);
        await quiet();
        blank.push(await sample());
        await b.close();

        const q = await openPage(c);
        await q.goto(`${origin}/index.html`);
        await waitFor(q, 'the menu', l => l.includes('To main.'));
        await settle(q, 'the menu standing still', () => {
          // No frame asked for and no line logged for a second and a half, the storage idle, the music in.
          const now = `${window.rbAnimationFrames || 0} ${window.rbLog.length}`, t = performance.now();
          if (!window.rbStill || window.rbStill.now !== now) window.rbStill = { now, since: t };
          const music = performance.getEntriesByType('resource').some(e => e.name.includes('music.ogg') && e.responseEnd > 0);
          return (t - window.rbStill.since > 1500 && Module.rbStore.idle() && music) || { wait: 1 };
        }, undefined, 30);
        await stopWorkers(q);
        await sleep(1000);
        sounds.push(await q.evaluate(() => Module.rbAudio?.rbMusic?.state || Module.rbAudio?.state || 'none'));
        menu.push(await sample());
        await q.evaluate(() => Module.rbAudio?.rbRest ? Module.rbAudio.rbRest() : Module.rbAudio?.suspend());
        await sleep(500);
        await quiet();
        resting.push(await sample());
        await q.close();
      }
      const total = a => a.map(x => x.total);
      const spread = a => [Math.min(...total(a)), Math.max(...total(a))];
      const byKind = a => Object.fromEntries(Object.keys(Object.assign({}, ...a)).map(k => [k, +median(a.map(x => x[k] || 0)).toFixed(2)]));
      const cpu = {
        rounds, sampleSeconds: sampleMs / 1000, idleMenuSoundOutput: sounds,
        blankPercent: +median(total(blank)).toFixed(2), blankSpread: spread(blank),
        idleMenuPercent: +median(total(menu)).toFixed(2), idleMenuSpread: spread(menu),
        idleMenuRestingPercent: +median(total(resting)).toFixed(2), idleMenuRestingSpread: spread(resting),
        blankRounds: total(blank), idleMenuRounds: total(menu), idleMenuRestingRounds: total(resting),
        blankByKind: byKind(blank), idleMenuByKind: byKind(menu), idleMenuRestingByKind: byKind(resting),
      };
      // A ratio against a blank page of next to nothing: the blank page is counted at 0.1% at least.
      const ratio = x => +(x / Math.max(cpu.blankPercent, 0.1)).toFixed(2);
      cpu.idleMenuRatio = ratio(cpu.idleMenuPercent);
      cpu.idleMenuRestingRatio = ratio(cpu.idleMenuRestingPercent);
      writeFigures({ browserCpu: cpu });
      console.log(JSON.stringify(cpu, null, 2));
      const goal = r => r <= 2 ? 'met' : 'MISSED';
      const pc = (m, [lo, hi]) => `${m}% (${lo}-${hi})`;
      console.log(`  the browser's CPU over ${rounds} rounds of ${sampleMs / 1000} s, median (spread): blank page ` +
                  `${pc(cpu.blankPercent, cpu.blankSpread)}; idle menu, sound output ${sounds.join('/')}, ` +
                  `${pc(cpu.idleMenuPercent, cpu.idleMenuSpread)}, ${cpu.idleMenuRatio}x (goal 2x: ${goal(cpu.idleMenuRatio)}); ` +
                  `with the output resting ${pc(cpu.idleMenuRestingPercent, cpu.idleMenuRestingSpread)}, ` +
                  `${cpu.idleMenuRestingRatio}x (goal 2x: ${goal(cpu.idleMenuRestingRatio)})`);
    } finally {
      await c.close();
    }
  });
}

await browser.close();
server.close();
rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
