// The page's cards: a message that covers the whole page, in the game's language (the document's),
// with the game standing still under it. One for a phone held upright, which goes once the phone is
// turned; one for each way the game ends by itself (leaving, or the privacy notice declined), since a
// page cannot close itself: its button starts the page again. Its own element and style, apart from the
// rest of the page; the button is a real one, reachable by keys and by screen readers.
var rbCards = (function () {
  'use strict';
  var texts = {
    turn: {
      zh: ['请把设备横过来', '这个游戏要横着玩。转过来以后，游戏从刚才停下的地方接着玩。'],
      en: ['Turn your device sideways', 'The game is played lying down. Turn it, and play goes on where it stopped.'],
    },
    exit: {
      zh: ['你已经退出了游戏', '网页不能自己关闭。你可以关掉这个页面，也可以重新开始。', '重新开始'],
      en: ['You have left the game', 'A page cannot close itself. Close this page, or start again.', 'Start again'],
    },
    decline: {
      zh: ['你没有同意隐私说明', '没有你的同意，游戏不会开始。你可以关掉这个页面，也可以再读一遍隐私说明。', '再读一遍隐私说明'],
      en: ['You did not accept the privacy notice', 'Without your consent the game does not start. Close this page, or read the notice again.', 'Read the notice again'],
    },
  };
  // The game is laid out lying down; a phone held upright would show it as a thin band.
  var upright = window.matchMedia ? window.matchMedia('(orientation: portrait) and (pointer: coarse) and (max-aspect-ratio: 3/4)') : null;
  var card = null, shown = null, shownLang = null, ended = false;

  function language() {
    return /^zh/i.test(document.documentElement.lang || '') ? 'zh' : 'en';
  }

  function build() {
    var style = document.createElement('style');
    style.textContent =
      '#rb-card { position: fixed; inset: 0; z-index: 1000; display: flex; flex-direction: column; align-items: center;' +
      ' justify-content: center; gap: 16px; padding: 24px; box-sizing: border-box; background: #1b2230; color: #eef2f8;' +
      ' font: 18px/1.5 sans-serif; text-align: center; touch-action: none; }' +
      '#rb-card[hidden] { display: none; }' +
      '#rb-card h1 { margin: 0; font-size: 26px; font-weight: 600; }' +
      '#rb-card p { margin: 0; max-width: 32em; }' +
      '#rb-card .rb-turn { width: 72px; height: 44px; border: 4px solid #6cc3ff; border-radius: 8px; }' +
      '#rb-card button { min-width: 200px; min-height: 56px; padding: 8px 24px; border: 0; border-radius: 12px;' +
      ' background: #6cc3ff; color: #10202e; font: 600 20px sans-serif; cursor: pointer; }';
    document.head.appendChild(style);
    card = document.createElement('div');
    card.id = 'rb-card';
    card.setAttribute('role', 'alertdialog');
    card.setAttribute('aria-modal', 'true');
    card.setAttribute('aria-labelledby', 'rb-card-title');
    card.hidden = true;
    // Nothing under the card takes a touch, a click or the wheel.
    ['touchstart', 'touchmove', 'touchend', 'wheel', 'contextmenu'].forEach(function (ev) {
      card.addEventListener(ev, function (e) { if (e.cancelable && e.target.tagName !== 'BUTTON') e.preventDefault(); }, { passive: false });
    });
    document.body.appendChild(card);
  }

  function show(kind) {
    if (!document.body) return;
    if (!card) build();
    var lang = language();
    if (shown === kind && shownLang === lang && !card.hidden) return;
    var t = texts[kind][lang];
    card.textContent = '';
    card.dataset.kind = kind;
    if (kind === 'turn') {
      var mark = document.createElement('div');
      mark.className = 'rb-turn';
      mark.setAttribute('aria-hidden', 'true');
      card.appendChild(mark);
    }
    var title = document.createElement('h1');
    title.id = 'rb-card-title';
    title.textContent = t[0];
    card.appendChild(title);
    var body = document.createElement('p');
    body.textContent = t[1];
    card.appendChild(body);
    if (t[2]) {
      var again = document.createElement('button');
      again.type = 'button';
      again.textContent = t[2];
      // Loading the page again is a new start: the consent is asked again where it was declined.
      again.addEventListener('click', function () { location.reload(); });
      card.appendChild(again);
    }
    card.hidden = false;
    shown = kind;
    shownLang = lang;
    if (t[2]) card.querySelector('button').focus();
  }

  function hide() {
    if (card) card.hidden = true;
    shown = null;
  }

  return {
    // Polled by the game every frame: true while the turn card shows (the game then stands still).
    upright: function () {
      if (ended) return false;
      if (upright && upright.matches) {
        show('turn');
        return true;
      }
      if (shown === 'turn') hide();
      return false;
    },
    // The game ended by itself: 'exit' or 'decline'.
    end: function (kind) {
      ended = true;
      show(kind);
    },
  };
})();
window.rbCards = rbCards;
