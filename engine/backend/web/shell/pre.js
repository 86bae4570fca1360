// Runs in the program's own scope before it starts: the save directory from the browser's storage
// (storage.js), and a script named by ?script=PATH fetched from this page's own site.
var RB_MAX_SCRIPT_BYTES = 1 << 20;  // as --script reads at most
var RB_SCRIPT_MS = 30000;

// However a run ends, window.rbExit says how, as the exit code does on the command line.
function rbEnd(code) {
  if (window.rbExit == null) window.rbExit = code;
}
Module.onAbort = function () { rbEnd(1); };

// A script that is not played: said on the page and in the log, exit 2, and the game does not start
// (the command line refuses such a script before a window opens).
function rbRefuseScript(path, why) {
  var line = '?script=' + path + ': ' + why;
  (window.rbLog = window.rbLog || []).push('error: ' + line);
  console.error(line);
  var text = document.getElementById('text');
  if (text) text.textContent = 'The script cannot be played: ' + why;
  var bar = document.getElementById('bar');
  if (bar) bar.remove();
  rbEnd(2);
}

// The body read up to the limit and no further: a larger one (or an endless one) is cut off unread.
function rbReadLimited(response) {
  var length = Number(response.headers.get('Content-Length'));
  if (length > RB_MAX_SCRIPT_BYTES) return Promise.reject(new Error('it is ' + length + ' bytes long; a script is at most ' + RB_MAX_SCRIPT_BYTES));
  var reader = response.body.getReader(), chunks = [], total = 0;
  function next() {
    return reader.read().then(function (part) {
      if (part.done) {
        var all = new Uint8Array(total), at = 0;
        chunks.forEach(function (c) { all.set(c, at); at += c.length; });
        return all;
      }
      total += part.value.length;
      if (total > RB_MAX_SCRIPT_BYTES) {
        reader.cancel().catch(function () {});
        throw new Error('it is more than ' + RB_MAX_SCRIPT_BYTES + ' bytes long; a script is at most ' + RB_MAX_SCRIPT_BYTES);
      }
      chunks.push(part.value);
      return next();
    });
  }
  return next();
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  addRunDependency('rb-save');
  rbStore.load(function () { removeRunDependency('rb-save'); });

  var query = new URLSearchParams(location.search);
  // ?dev=1 is the page's --dev: the developer overlays open, and a three-finger tap toggles them.
  if (query.get('dev') === '1') arguments_.push('--dev');
  var path = query.get('script');
  if (path === null) return;
  addRunDependency('rb-script');  // never removed for a script refused: the game does not start
  var url = null;
  try {
    url = new URL(path, location.href);
  } catch (e) {}
  // Only this page's own files over http(s): a link cannot make the game play from elsewhere, nor a
  // data:, blob:, javascript: or file: address.
  if (!url || url.origin !== location.origin || (url.protocol !== 'http:' && url.protocol !== 'https:')) {
    rbRefuseScript(path, 'only a script on this page\'s own site can be played');
    return;
  }
  var stop = new AbortController();
  var timer = setTimeout(function () { stop.abort(); }, RB_SCRIPT_MS);
  fetch(url.href, {credentials: 'same-origin', cache: 'no-store', mode: 'same-origin', signal: stop.signal})
    .then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return rbReadLimited(r);
    })
    .then(function (bytes) {
      clearTimeout(timer);
      FS.writeFile('/script.txt', bytes);
      arguments_.push('--script', '/script.txt');
      removeRunDependency('rb-script');
    }, function (e) {
      clearTimeout(timer);
      rbRefuseScript(path, e.name === 'AbortError' ? 'it did not arrive within ' + RB_SCRIPT_MS / 1000 + ' s' : e.message);
    });
});

// The music is no part of the first download: fetched once the game runs, it joins the file system
// where the game looks for it, and the game is told (it comes or not: a missing one is a silent menu).
var RB_LATER = [['music.ogg', 'Music/Marked']];
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  RB_LATER.forEach(function (later) {
    var name = later[0], clip = later[1];
    var done = function () { Module.ccall('rb_page_asset_arrived', null, ['string'], [clip]); };
    var url = Module.locateFile ? Module.locateFile(name, '') : name;
    var file = '/assets/' + clip + '.ogg';
    fetch(url, {credentials: 'same-origin'})
      .then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      })
      .then(function (bytes) {
        FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
        FS.writeFile(file, new Uint8Array(bytes));
      })
      .catch(function (e) {
        Module.ccall('rb_page_note', null, ['number', 'string'], [1, 'The page could not fetch ' + name + ' (' + (e.message || e) + ').']);
      })
      .then(done);
  });
});
