// Runs in the program's own scope before it starts: the save directory from IndexedDB, and a script
// named by ?script=PATH fetched from this page's own origin.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('rb-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('The saved game could not be read from the browser storage (' + err + '); starting anew.');
    removeRunDependency('rb-save');
  });

  var path = new URLSearchParams(location.search).get('script');
  if (path === null) return;
  var url = null;
  try {
    url = new URL(path, location.href);
  } catch (e) {}
  // Only this page's own files: a link cannot make the game fetch from elsewhere.
  if (!url || url.origin !== location.origin) {
    console.error('?script=' + path + ': only a script on this page\'s own site can be played');
    arguments_.push('--script', path);  // the program refuses it as unreadable, as on the desktop
    return;
  }
  addRunDependency('rb-script');
  fetch(url.href, {credentials: 'same-origin', cache: 'no-store'})
    .then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.text();
    })
    .then(function (text) {
      FS.writeFile('/script.txt', text);
      arguments_.push('--script', '/script.txt');
    }, function (e) {
      console.error('?script=' + path + ': ' + e.message);
      arguments_.push('--script', path);
    })
    .then(function () { removeRunDependency('rb-script'); });
});
