// Runs in the program's scope before it starts: the page's screen-reader layer. The game's buttons are
// mirrored as real, transparent buttons over the canvas (src/web_a11y.cpp sends the list whenever it
// changes), grouped by their panels; touches pass through them to the canvas. What the game says of
// its status goes into a live region.
Module.rbA11y = (function () {
  'use strict';
  var screenNames = { zh: 'Rolling Bits 弹珠机游戏画面', en: 'Rolling Bits, the marble machine game' };
  var canvas = document.getElementById('canvas');
  var layer = document.createElement('div');
  layer.id = 'rb-a11y';
  layer.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;pointer-events:none;';
  var said = document.createElement('div');
  said.id = 'rb-said';
  said.setAttribute('role', 'status');
  said.setAttribute('aria-live', 'polite');
  // Out of sight, not out of the reader's reach.
  said.style.cssText = 'position:absolute;left:0;top:0;width:1px;height:1px;overflow:hidden;' +
                       'clip-path:inset(50%);white-space:nowrap;';
  layer.appendChild(said);
  document.body.appendChild(layer);
  var buttons = new Map(), panels = new Map();
  var following = false;  // the page moves its focus after the game's, and does not report it back

  function language(tag) {
    if (!canvas) return;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', /^zh/i.test(tag || '') ? screenNames.zh : screenNames.en);
  }
  language(document.documentElement.lang);

  function place() {
    if (!canvas) return;
    var r = canvas.getBoundingClientRect();
    layer.style.left = r.left + 'px';
    layer.style.top = r.top + 'px';
  }
  window.addEventListener('resize', place);

  function makeButton(id) {
    var el = document.createElement('button');
    el.type = 'button';
    el.style.cssText = 'position:absolute;margin:0;padding:0;border:0;background:transparent;color:transparent;' +
                       'outline:none;overflow:hidden;font-size:1px;pointer-events:none;';
    el.addEventListener('click', function (e) {
      e.preventDefault();
      Module._rb_a11y_press(id);
      Module._rb_page_wake(1);  // a sleeping game takes it at once
    });
    el.addEventListener('focus', function () {
      if (!following) { Module._rb_a11y_focused(id); Module._rb_page_wake(1); }
    });
    return el;
  }

  // Children of box in this order, moving only what is out of place (a moved element loses the focus).
  function arrange(box, kids, keep) {
    kids.forEach(function (el, i) {
      if (box.children[i] !== el) box.insertBefore(el, box.children[i] || null);
    });
    for (var i = box.children.length - 1; i >= kids.length; --i) {
      var el = box.children[i];
      if (el !== keep) el.remove();
    }
  }

  function update(json) {
    var tree = JSON.parse(json);
    place();
    var seen = new Map(), top = layer, order = [];
    tree.p.forEach(function (p) {
      var el = panels.get(p[0]);
      if (!el) {
        el = document.createElement('div');
        panels.set(p[0], el);
      }
      el.setAttribute('role', p[1] ? 'dialog' : 'group');
      if (p[1]) el.setAttribute('aria-modal', 'true'); else el.removeAttribute('aria-modal');
      if (p[2]) el.setAttribute('aria-label', p[2]); else el.removeAttribute('aria-label');
      if (p[1]) top = el;
      seen.set(p[0], []);
    });
    var kept = new Set();
    tree.b.forEach(function (b) {
      var el = buttons.get(b[0]);
      if (!el) buttons.set(b[0], (el = makeButton(b[0])));
      kept.add(b[0]);
      el.style.left = b[2] + 'px';
      el.style.top = b[3] + 'px';
      el.style.width = b[4] + 'px';
      el.style.height = b[5] + 'px';
      if (el.textContent !== b[6]) el.textContent = b[6];
      var group = b[1] && seen.get(b[1]);
      if (group) {
        if (!group.length) order.push(panels.get(b[1]));
        group.push(el);
      } else {
        order.push(el);
      }
    });
    seen.forEach(function (kids, id) { arrange(panels.get(id), kids, said); });
    panels.forEach(function (el, id) { if (!seen.has(id)) panels.delete(id); });
    buttons.forEach(function (el, id) { if (!kept.has(id)) buttons.delete(id); });
    // The live region stays where a reader can hear it: inside a modal dialog, the rest is out of reach.
    order.push(said);
    arrange(layer, order.filter(function (el) { return el !== said || top === layer; }), null);
    if (top !== layer) top.appendChild(said);
  }

  function focus(id) {
    var el = buttons.get(id);
    if (!el || document.activeElement === el) return;
    following = true;
    el.focus({ preventScroll: true });
    following = false;
  }

  function say(text) {
    (window.rbSaid = window.rbSaid || []).push(text);
    var line = document.createElement('p');
    line.textContent = text;
    said.appendChild(line);
    while (said.children.length > 8) said.firstChild.remove();
  }

  return { update: update, focus: focus, say: say, language: language };
})();
