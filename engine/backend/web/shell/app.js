// The page's own start, before the game's: its messages in the player's language (the browser's until
// the game says its own), the versioned names and sizes of the game's files, and the service worker
// that keeps them for visits without a network. The build writes the versions and sizes in.
(function () {
  'use strict';
  var versions = /*@RB_VERSIONS@*/{};
  var sizes = /*@RB_SIZES@*/{};  // bytes as the game reads them (a server's gzip aside)
  var chinese = /^zh(-|_|$)/i.test(navigator.language || '');
  document.documentElement.lang = chinese ? 'zh-CN' : 'en';
  var texts = {
    loading: ['Rolling Bits 正在载入…', 'Rolling Bits is loading…'],
    noWebgl: ['此浏览器无法显示游戏：它不支持 WebGL 2。', 'This browser cannot show the game: it has no WebGL 2.'],
    failed: ['游戏未能加载。请检查网络后重新打开页面。', 'The game could not be loaded. Check the network and open the page again.'],
  };
  var sw = 'serviceWorker' in navigator ? navigator.serviceWorker : null;

  function register() {
    if (!sw) return;
    sw.register('sw.js', { scope: './' }).catch(function (e) {
      console.warn('The service worker could not be registered or updated: ' + e.message);
    });
  }

  window.rbPage = {
    text: function (key) { return texts[key][chinese ? 0 : 1]; },
    // NAME?v=VERSION for the game's files, so a server may let browsers keep them.
    url: function (name) { return versions[name] ? name + '?v=' + versions[name] : name; },
    size: function (name) { return sizes[name] || 0; },
    // Runs begin() once this start's files are settled: when a newer build waits installed, the page
    // switches to it first and loads again.
    start: function (module, begin) {
      module.locateFile = function (name, dir) { return (dir || '') + rbPage.url(name); };
      // The worker installs after the game's files arrived, from the browser's cache, not the network.
      var init = module.onRuntimeInitialized;
      module.onRuntimeInitialized = function () {
        if (init) init.apply(this, arguments);
        register();
      };
      if (!sw || !sw.controller || !window.caches) return begin();
      var scope = new URL('./', location.href).href;
      var prefix = 'rollingbits ' + scope + ' ';
      var markUrl = function (name) { return new URL('.rb-' + name, scope).href; };
      var begun = false;
      var once = function () { if (!begun) { begun = true; begin(); } };
      caches.open(prefix + 'marks').then(function (marks) {
        var read = function (name) {
          return marks.match(markUrl(name)).then(function (r) { return r ? r.text() : null; });
        };
        return Promise.all([read('current'), read('ready')]).then(function (m) {
          var current = m[0], ready = m[1];
          if (ready && current !== ready) {
            // A newer set is installed whole: serve it from now on, and start again with it.
            return marks.put(markUrl('current'), new Response(ready)).then(function () {
              sw.getRegistration().then(function (reg) { if (reg && reg.waiting) reg.waiting.postMessage('activate'); });
              location.reload();
            });
          }
          once();
          // This start runs the current set; the others' caches go.
          if (current) caches.keys().then(function (keys) {
            keys.forEach(function (k) {
              if (k.indexOf(prefix) === 0 && k !== prefix + 'marks' && k !== prefix + current) caches.delete(k);
            });
          });
        });
      }).catch(once);
    },
  };
})();
