// The save directory /save, kept in IndexedDB one record a file (the database, store and record shape
// earlier builds of the page wrote, so their saves read on).
//
// - Only the files the program names are stored, each on its own: a tab writes the files it wrote and
//   never deletes another's.
// - A write reads the stored copy and writes in one read-write transaction, which IndexedDB runs one at
//   a time across every tab of the site; the program's merge for the file (the save: the higher level
//   of both) decides what is stored, so a tab holding an older state never writes it over a newer one.
// - Every record read back is checked; one of the wrong shape is moved aside under "damaged/NAME/TIME"
//   and the file reads as missing.
// - Storage missing, refused, full or not answering: the game starts anyway, a line on the page and in
//   the log says so, and each later save tries again (with a time limit, so saving never sticks).
var rbStore = (function () {
  var DB_NAME = '/save', DB_VERSION = 21, STORE = 'FILE_DATA', DIR = '/save/';
  var FILE_MODE = 33188;  // a regular file, rw-r--r--
  var OPEN_MS = 5000, READ_MS = 5000, WRITE_MS = 10000;
  var MAX_FILE_BYTES = 4 << 20;

  var db = null;          // the open database
  var gone = false;       // no IndexedDB in this browser at all: nothing to retry
  var unavailable = false;  // the start-up or the last save found no usable storage
  var kept = {};          // name -> true: the program's files that are stored
  var busy = {}, again = {};
  var pendingLines = [], logReady = false;
  var language = null;    // the player's, once settings.ini is read

  // Log lines go through the program's log once it has one; before that they wait.
  function log(level, text) {
    if (logReady) Module.ccall('rb_page_note', null, ['number', 'string'], [level, text]);
    else pendingLines.push([level, text]);
  }

  // One line over the top of the canvas, in the player's language when it is known.
  function show(zh, en) {
    var el = document.getElementById('note');
    if (!el) {
      el = document.createElement('div');
      el.id = 'note';
      el.setAttribute('role', 'status');
      document.body.appendChild(el);
    }
    el.textContent = language === 'en' ? en : language === 'zh' ? zh : zh + ' / ' + en;
    window.rbNote = el.textContent;
  }
  function hide() {
    var el = document.getElementById('note');
    if (el) el.remove();
    window.rbNote = '';
  }

  function text(e) {
    if (!e) return 'unknown error';
    if (e.name && e.message) return e.name + ': ' + e.message;
    return String(e.message || e.name || e);
  }

  // A promise that gives up after ms with "did not answer".
  function within(ms, what, start) {
    return new Promise(function (resolve, reject) {
      var timer = setTimeout(function () { reject(new Error(what + ' did not answer within ' + ms / 1000 + ' s')); }, ms);
      try {
        start(function (v) { clearTimeout(timer); resolve(v); }, function (e) { clearTimeout(timer); reject(e); });
      } catch (e) {
        clearTimeout(timer);
        reject(e);
      }
    });
  }

  function open() {
    if (db) return Promise.resolve(db);
    var idb;
    try { idb = window.indexedDB; } catch (e) { idb = null; }  // site data refused may throw here
    if (!idb) {
      gone = true;
      return Promise.reject(new Error('this browser gives the page no IndexedDB'));
    }
    var late = false;
    return within(OPEN_MS, 'opening the storage', function (resolve, reject) {
      var req = idb.open(DB_NAME, DB_VERSION);
      req.onupgradeneeded = function () {
        var store = req.result.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE)
                                                                 : req.result.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      req.onsuccess = function () {
        var d = req.result;
        if (late) { d.close(); return; }  // given up on already: the next save opens it again
        if (!d.objectStoreNames.contains(STORE)) {
          d.close();
          reject(new Error('the storage has no "' + STORE + '" store'));
          return;
        }
        // Another tab upgrading or deleting the database: let it, and open again at the next save.
        d.onversionchange = function () { d.close(); if (db === d) db = null; };
        d.onclose = function () { if (db === d) db = null; };
        db = d;
        resolve(d);
      };
      req.onerror = function (e) { e.preventDefault(); reject(req.error); };
      req.onblocked = function () {};  // an older tab holds it open; it answers once that one closes
    }).catch(function (e) { late = true; throw e; });
  }

  // What a stored record holds: {bytes} for a file, {dir: true}, or {damaged: why}.
  function check(value) {
    if (value === null || typeof value !== 'object') return {damaged: 'it is ' + (value === null ? 'null' : typeof value) + ', not a file record'};
    var c = value.contents;
    if (c === undefined) {
      if (typeof value.mode === 'number' && (value.mode & 61440) === 16384) return {dir: true};
      return {damaged: 'it has no contents'};
    }
    if (c instanceof ArrayBuffer) c = new Uint8Array(c);
    if (!(c instanceof Uint8Array)) return {damaged: 'its contents are ' + (c === null ? 'null' : Array.isArray(c) ? 'an array' : typeof c) + ', not bytes'};
    if (value.mode !== undefined && (typeof value.mode !== 'number' || (value.mode & 61440) !== 32768))
      return {damaged: 'its mode is ' + JSON.stringify(value.mode) + ', not a file\'s'};
    if (c.length > MAX_FILE_BYTES) return {damaged: 'it holds ' + c.length + ' bytes, more than a file of the game can be'};
    return {bytes: c};
  }

  // A plain file name under /save/, or null for any other key (another program's, a kept-aside record).
  function nameOf(key) {
    if (typeof key !== 'string' || key.indexOf(DIR) !== 0) return null;
    var name = key.slice(DIR.length);
    if (!name || name === '.' || name === '..' || name.length > 255 || /[\/\0]/.test(name)) return null;
    return name;
  }

  function asideKey(name) { return 'damaged/' + name + '/' + new Date().toISOString(); }

  function record(bytes) { return {timestamp: new Date(), mode: FILE_MODE, contents: bytes}; }

  function transaction(d, mode) {
    var tx = d.transaction([STORE], mode);
    return {tx: tx, store: tx.objectStore(STORE)};
  }

  // Start-up: every file of the directory into /save; the run waits for it, for a bounded time.
  function load(done) {
    var damaged = [];
    open().then(function (d) {
      return within(READ_MS, 'reading the storage', function (resolve, reject) {
        var t = transaction(d, 'readonly'), files = [];
        var req = t.store.openCursor();
        req.onsuccess = function () {
          var cur = req.result;
          if (!cur) return;
          var name = nameOf(cur.key);
          if (name !== null) {
            var r = check(cur.value);
            if (r.bytes) files.push([name, r.bytes]);
            else if (r.damaged) damaged.push([name, r.damaged]);
          }
          cur.continue();
        };
        t.tx.oncomplete = function () { resolve(files); };
        t.tx.onabort = function () { reject(t.tx.error || new Error('reading the storage was aborted')); };
      });
    }).then(function (files) {
      files.forEach(function (f) {
        FS.writeFile(DIR + f[0], f[1]);
        if (f[0] === 'settings.ini') {
          var m = /^\s*language\s*=\s*(zh|en)\s*$/m.exec(new TextDecoder().decode(f[1]));
          if (m) language = m[1];
        }
      });
      if (damaged.length) return moveAside(damaged);
    }).catch(function (e) {
      unavailable = true;
      log(1, 'The browser\'s storage cannot be used (' + text(e) + '): progress will not be kept this visit.');
      show('浏览器存储无法使用，本次的游戏进度不会保存。', 'The browser\'s storage cannot be used: progress will not be kept this visit.');
    }).then(done, done);
  }

  // Damaged records out of the way, each still damaged when looked at again (another tab may have
  // written a good one since): kept under their own key, and the file reads as missing.
  function moveAside(damaged) {
    return within(READ_MS, 'moving a damaged record aside', function (resolve, reject) {
      var t = transaction(db, 'readwrite'), moved = [];
      damaged.forEach(function (dmg) {
        var key = DIR + dmg[0];
        var req = t.store.get(key);
        req.onsuccess = function () {
          if (req.result === undefined || !check(req.result).damaged) return;
          var aside = asideKey(dmg[0]);
          t.store.put(req.result, aside);
          t.store.delete(key);
          moved.push([dmg[0], dmg[1], aside]);
        };
      });
      t.tx.oncomplete = function () { resolve(moved); };
      t.tx.onabort = function () { reject(t.tx.error || new Error('aborted')); };
    }).then(function (moved) {
      moved.forEach(function (m) {
        log(2, 'The browser\'s storage held a damaged record for ' + m[0] + ' (' + m[1] + '); it is kept aside as "' +
               m[2] + '" and ' + m[0] + ' reads as missing.');
      });
    }, function (e) {
      damaged.forEach(function (dmg) {
        log(2, 'The browser\'s storage holds a damaged record for ' + dmg[0] + ' (' + dmg[1] + '), which could not be moved aside (' +
               text(e) + '); ' + dmg[0] + ' reads as missing.');
      });
    });
  }

  // The stored copy and this tab's written one through the program's merge: the bytes to store, null
  // for the written ones, or 'damaged' when the stored bytes are no file the program reads.
  function merged(name, stored, written) {
    var f = Module['_rb_page_merge'];
    if (!f) return null;
    var n = lengthBytesUTF8(name) + 1, p = _malloc(n + stored.length + written.length + 1);
    try {
      stringToUTF8(name, p, n);
      HEAPU8.set(stored, p + n);
      HEAPU8.set(written, p + n + stored.length);
      var kind = f(p, p + n, stored.length, p + n + stored.length, written.length);
      if (kind === 2) return 'damaged';
      if (kind !== 1) return null;
      var out = Module['_rb_page_merged_data'](), size = Module['_rb_page_merged_size']();
      return HEAPU8.slice(out, out + size);
    } finally {
      _free(p);
    }
  }

  function writeOnce(name) {
    var written;
    try {
      written = FS.readFile(DIR + name);
    } catch (e) {
      return Promise.resolve();  // removed since: nothing to keep
    }
    return open().then(function (d) {
      var aside = null, unreadable = null;
      return within(WRITE_MS, 'writing to the storage', function (resolve, reject) {
        var t = transaction(d, 'readwrite'), key = DIR + name, out = written;
        var req = t.store.get(key);
        req.onsuccess = function () {
          try {
            var r = req.result === undefined ? {} : check(req.result);
            if (r.bytes) {
              var m = merged(name, r.bytes, written);
              if (m === 'damaged') unreadable = asideKey(name);
              else if (m) out = m;
            } else if (r.damaged) {
              aside = [asideKey(name), r.damaged];
            }
            if (aside || unreadable) t.store.put(req.result, aside ? aside[0] : unreadable);
            t.store.put(record(out), key);
          } catch (e) {
            t.tx.abort();
            reject(e);
          }
        };
        t.tx.oncomplete = function () {
          try {
            if (out !== written) FS.writeFile(DIR + name, out);
          } catch (e) {}  // this tab's copy only: the stored one is right
          resolve();
        };
        t.tx.onabort = function () { reject(t.tx.error || new Error('the write was aborted')); };
      }).then(function () {
        if (aside)
          log(2, 'The browser\'s storage held a damaged record for ' + name + ' (' + aside[1] + '); it is kept aside as "' +
                 aside[0] + '" and this game\'s ' + name + ' is stored in its place.');
        // The game itself said what it could not read in it when it started.
        if (unreadable) log(0, 'The unreadable ' + name + ' of the browser\'s storage is kept aside as "' + unreadable + '".');
      });
    });
  }

  // After every write of a kept file: stored once the write before it is done, with the latest bytes.
  function write(name) {
    if (!kept[name] || gone) return;
    if (busy[name]) {
      again[name] = true;
      return;
    }
    busy[name] = true;
    writeOnce(name).then(function () {
      if (unavailable) {
        unavailable = false;
        log(0, 'The browser\'s storage answers again: progress is kept from here on.');
        hide();
      }
    }, function (e) {
      if (gone) return;  // said once at start-up
      unavailable = true;
      Module.ccall('rb_save_sync_failed', null, ['string'], [text(e)]);
      show('游戏进度未能保存到浏览器存储，游戏照常继续。', 'Progress could not be kept in the browser\'s storage; play goes on.');
    }).then(function () {
      if (again[name]) {
        again[name] = false;
        busy[name] = false;
        write(name);
      } else {
        busy[name] = false;
      }
    });
  }

  return {
    load: load,
    write: write,
    keep: function (name) { kept[name] = true; },
    // No write under way (for a test, before it looks at the storage).
    idle: function () { return !Object.keys(busy).some(function (k) { return busy[k]; }); },
    logReady: function () {
      logReady = true;
      var lines = pendingLines;
      pendingLines = [];
      lines.forEach(function (l) { log(l[0], l[1]); });
    },
  };
})();
Module.rbStore = rbStore;
