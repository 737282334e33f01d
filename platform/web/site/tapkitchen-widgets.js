// The page's accessible layer (tkWidgets): the game's buttons and texts mirrored in the document
// for a screen reader and the keyboard.
'use strict';

// The game's reachable widgets (tk_widgets: buttons with their captions, texts) mirrored in the
// document over the canvas, in screen order: Tab moves between the buttons, Enter or Space
// presses one as a tap would, a screen reader reads the texts. News (a level-up, the offline
// summary, an order completed) is spoken through a polite live region. The list is asked for a moment after the
// picture changes, never on the way of a tap.
const tkWidgets = (() => {
  const layer = document.getElementById('widgets');
  const news = document.getElementById('news');
  const ASK_AFTER_MS = 150;
  let last = '', keys = [], timer = 0, spoken = new Set();

  function place(el, w) {
    const r = canvasBox || (canvasBox = canvas.getBoundingClientRect());
    const dpr = window.devicePixelRatio || 1;
    const [s, ox, oy] = canvasPlace();
    el.style.left = (r.left + (ox + w.x * s) / dpr) + 'px';
    el.style.top = (r.top + (oy + w.y * s) / dpr) + 'px';
    el.style.width = (w.w * s / dpr) + 'px';
    el.style.height = (w.h * s / dpr) + 'px';
  }

  function make(w) {
    if (w.k === 'b') {
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.path = w.p;
      b.addEventListener('click', () => {
        if (!running) return;
        tkSound.unlock();
        Module.ccall('tk_press', 'number', ['string'], [b.dataset.path]);
        tick();
        soon();
      });
      return b;
    }
    return document.createElement('p');
  }

  function update(el, w) {
    if (w.k === 'b') {
      if (el.getAttribute('aria-label') !== w.l) el.setAttribute('aria-label', w.l);
      el.setAttribute('aria-disabled', w.e ? 'false' : 'true');
    } else if (el.textContent !== w.l) {
      el.textContent = w.l;
    }
    place(el, w);
  }

  function refresh() {
    timer = 0;
    if (!running) return;
    // What the game announced with no text on screen (an order completed).
    const told = JSON.parse(Module.UTF8ToString(Module._tk_news()));
    if (told.length) news.textContent = told.join(' ');
    const json = Module.UTF8ToString(Module._tk_widgets());
    if (json === last) return;
    last = json;
    const list = JSON.parse(json);
    const now = list.map((w) => w.k + ':' + w.p + ':' + (w.k === 't' ? w.l : ''));
    if (now.join('\n') !== keys.join('\n')) {
      // Another set of widgets: rebuilt in screen order, the focus kept on the same button.
      const focused = document.activeElement && document.activeElement.dataset
        ? document.activeElement.dataset.path : null;
      layer.replaceChildren(...list.map(make));
      keys = now;
      if (focused) for (const el of layer.children) if (el.dataset.path === focused) { el.focus(); break; }
    }
    list.forEach((w, i) => update(layer.children[i], w));
    // News: each text said once while it shows.
    const shown = new Set(list.filter((w) => w.n && w.k === 't').map((w) => w.l));
    const fresh = [...shown].filter((l) => !spoken.has(l));
    spoken = shown;
    if (fresh.length) news.textContent = [...told, ...fresh].join(' ');
  }

  function soon() {
    if (!timer) timer = setTimeout(refresh, ASK_AFTER_MS);
  }

  return {soon, refresh, owns: (el) => layer.contains(el)};
})();
