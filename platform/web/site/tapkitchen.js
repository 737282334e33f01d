// Tap Kitchen in the browser: the page around the game's WebAssembly (tapkitchen-wasm.js). This
// script sizes the canvas to the viewport at the device's pixel ratio, forwards pointer, wheel and
// keys, pauses when the page is hidden, starts the game on the stored save and offers
// window.tapkitchen.script(text) for scripted play. Its parts come before it in the site's one
// script (scripts/web joins them in order), each with one job: the drawing (tapkitchen-canvas.js),
// the sound (tapkitchen-sound.js), the save in IndexedDB with its export and import
// (tapkitchen-save.js) and the widgets mirrored for a screen reader and the keyboard
// (tapkitchen-widgets.js). They share the page's state declared here (canvas, ctx, stats,
// running), read only once the game runs.
'use strict';

const canvas = document.getElementById('game');
const ctx = canvas.getContext('2d', {alpha: false});
// The start's moments (performance.now()): the stored save read, the game's code ready, the game
// started on the save, its first frame drawn, the first unit handed to IndexedDB.
const stats = {frames: 0, draws: 0, emptyDraws: 0, regions: 0, persisted: 0, persistMs: [],
               saveRead: 0, runtimeReady: 0, started: 0, firstDraw: 0, firstWrite: 0, persistent: null};
let running = false;

// Where the canvas lies in the canvas's pixels, as the painter fits it: [scale, x, y].
function canvasPlace() {
  const dpr = window.devicePixelRatio || 1;
  const [t, r, b, l] = safeArea(dpr);
  const W = canvas.width - l - r, H = canvas.height - t - b;
  const tall = running ? Module._tk_canvas_height() : 960;  // taller on a tall phone
  const s = Math.min(W / 540, H / tall);
  return [s, l + Math.floor((W - 540 * s) / 2), t + Math.floor((H - tall * s) / 2)];
}

let drawPending = false;
function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(() => {
    drawPending = false;
    draw();
  });
}

function draw() {
  if (!running) return;
  const regions = Module._tk_draw(canvas.width, canvas.height);
  if (regions > 0) tkWidgets.soon();
  stats.regions += regions;
  stats.draws++;
  if (regions === 0) stats.emptyDraws++;
  if (!stats.firstDraw) {
    stats.firstDraw = performance.now();
    setTimeout(afterFirstFrame, 0);  // a task of its own: after the frame is on the screen
  }
}

// The screen's safe area (notch, rounded corners, home bar) as the browser gives it to CSS.
const safeProbe = document.getElementById('safe');
function safeArea(dpr) {
  const st = getComputedStyle(safeProbe);
  return ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft']
    .map((side) => Math.round((parseFloat(st[side]) || 0) * dpr));
}

let canvasBox = null;  // the canvas's place on the page, asked once per layout (input reads it)
function fit() {
  canvasBox = null;
  const dpr = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(window.innerWidth * dpr));
  const h = Math.max(1, Math.round(window.innerHeight * dpr));
  if (running) Module._tk_safe_area(...safeArea(dpr));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
    if (running) Module._tk_resized();
  }
  if (running) requestDraw();
}

let last = 0;
function tick() {
  if (!running) return;
  const now = performance.now();
  const dt = Math.min((now - last) / 1000, 1 / 3);
  last = now;
  const flags = Module._tk_frame(dt);
  stats.frames++;
  if (flags & 1) requestDraw();
}

function devicePoint(e) {
  const r = canvasBox || (canvasBox = canvas.getBoundingClientRect());
  return [(e.clientX - r.left) * canvas.width / r.width, (e.clientY - r.top) * canvas.height / r.height];
}

// kind: 0 down, 1 move, 2 up, 3 cancelled. A second finger coming down (a pinch to zoom) and the
// browser taking the pointer over (pointercancel) end the press without a tap.
function pointer(kind) {
  return (e) => {
    if (!running) return;
    if (!e.isPrimary) {
      if (kind === 0) Module._tk_pointer(3, 0, 0, canvas.width, canvas.height);
      return;
    }
    e.preventDefault();
    if (kind === 0) {
      tkSound.unlock();
      canvas.focus();
      try { canvas.setPointerCapture(e.pointerId); } catch (_) { /* already released */ }
    }
    if (kind === 1 && e.buttons === 0 && e.pointerType === 'mouse') return;
    const [x, y] = devicePoint(e);
    Module._tk_pointer(kind, x, y, canvas.width, canvas.height);
    tick();  // the press acts at once, not at the next timer
  };
}

const KEY_NAMES = {Escape: 'escape', Enter: 'return', Backspace: 'backspace', ' ': 'space', Tab: 'tab',
                   ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right'};
function key(e) {
  if (!running || e.ctrlKey || e.metaKey || e.altKey) return;
  // Tab moves between the mirrored widgets; Enter and Space press the one that has the focus.
  if (e.key === 'Tab') return;
  if ((e.key === 'Enter' || e.key === ' ') && tkWidgets.owns(document.activeElement)) return;
  const name = KEY_NAMES[e.key] || (e.key.length === 1 ? e.key.toLowerCase() : e.key.toLowerCase());
  const types = e.key.length === 1;
  if (types && Module._tk_wants_text()) Module.ccall('tk_text', null, ['string'], [e.key]);
  Module.ccall('tk_key', null, ['string', 'number', 'number'], [name, e.repeat ? 1 : 0, types ? 1 : 0]);
  if (!/^F\d+$/.test(e.key) || e.key === 'F1') e.preventDefault();
  tick();
}

function setPaused(paused) {
  if (!running) return;
  if (paused) afterFirstFrame();  // hidden before its first frame: the boot's unit goes now
  Module._tk_pause(paused ? 1 : 0);  // hands over what changed
  if (paused) tkSave.sync();
  if (!paused) {
    last = performance.now();
    requestDraw();
  }
}

function note(text) {
  const n = document.getElementById('note');
  n.textContent = text;
  n.style.display = 'flex';
  canvas.style.display = 'none';
}

// The developer tools open for a `dev` parameter that is bare or says yes (`?dev`, `?dev=1`,
// `?dev=true`, also among others: `?x=1&dev`); `?dev=0`, `?dev=false` or any other value keep
// them closed, and so does a parameter that only contains the word (`?devx`, `?x=dev`).
function devToolsAsked(search) {
  const value = new URLSearchParams(search).get('dev');
  return value === '' || value === '1' || value === 'true';
}

// The build's version and commit (written by scripts/web), shown in the settings.
const VERSION = '@VERSION@';

// A new build's service worker takes over once it holds every file (sw.js). A page that is still
// starting then could load the rest of its files from the new build: it loads again as the new
// build instead, before the game starts on the save. A game already running plays on; its next
// start is the new build.
let reloadingAsNewBuild = false;
if (navigator.serviceWorker?.controller) {
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (running || reloadingAsNewBuild) return;
    reloadingAsNewBuild = true;
    location.reload();
  });
}

// The start: the stored save (read since the page ran, tkSave.read) and the game's code (being
// downloaded and compiled meanwhile) both ready, the game starts on the save and its first frame
// is drawn; what it saved while booting (a new save's first keys and files) is written right
// after (afterFirstFrame).
async function start() {
  const saved = tkStored(await tkSave.take());
  tkSave.own();
  stats.saveRead = performance.now();
  await runtimeReady;
  stats.runtimeReady = performance.now();
  if (reloadingAsNewBuild) return;
  const FS = Module.FS;
  FS.mkdirTree('/save');
  FS.mkdirTree('/boot');
  for (const [name, content] of Object.entries(saved.files)) FS.writeFile('/save/' + name, content);
  FS.mkdirTree('/save/backups');
  for (const [name, content] of Object.entries(saved.backups)) FS.writeFile('/save/backups/' + name, content);
  FS.writeFile('/boot/keys.json', JSON.stringify(saved.keys));
  fit();
  // A first start speaks the browser's language; ?dev in the address opens the developer tools.
  const dev = devToolsAsked(location.search) ? 1 : 0;
  // A browser that asks for less motion gets still marks for the hit effects (unless the game's
  // own setting says otherwise).
  const still = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  if (Module.ccall('tk_start', 'number', ['number', 'string', 'number', 'string', 'number'],
                   [Date.now() % 2147483647, navigator.language || '', dev, VERSION, still]) !== 0) {
    sayNote('failed');
    return;
  }
  running = true;
  bootUnitHeld = true;
  fit();  // the safe area, now that the game can take it
  stats.started = performance.now();
  last = performance.now();
  // The first frame is drawn at once rather than at the next animation frame: the screen shows
  // it at its next refresh either way, and the start does not wait a frame for nothing.
  draw();
  if (document.hidden) afterFirstFrame();  // no frame is drawn while hidden: nothing to wait for
}

// Right after the first frame: the boot's unit is handed over to be written at once, the frames
// begin, and what the start need not wait for is asked: that the browser keep the save when it
// runs short of room, and the service worker (which downloads the whole site once more).
let bootUnitHeld = false;
function afterFirstFrame() {
  if (!bootUnitHeld) return;
  bootUnitHeld = false;
  Module._tk_flush();
  last = performance.now();
  setInterval(tick, 1000 / 60);
  if (navigator.storage && navigator.storage.persist)
    navigator.storage.persist().then((granted) => { stats.persistent = granted; }, () => {});
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
}

canvas.addEventListener('pointerdown', pointer(0));
canvas.addEventListener('pointermove', pointer(1));
canvas.addEventListener('pointerup', pointer(2));
canvas.addEventListener('pointercancel', pointer(3));
canvas.addEventListener('wheel', (e) => {
  if (!running) return;
  e.preventDefault();
  const [x, y] = devicePoint(e);
  const notches = -e.deltaY / (e.deltaMode === 1 ? 3 : 100);
  Module._tk_wheel(x, y, canvas.width, canvas.height, notches);
  tick();
}, {passive: false});
for (const type of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick'])
  document.addEventListener(type, (e) => e.preventDefault());
// One finger never scrolls the page; two may zoom it (touch-action: pinch-zoom in index.html).
document.addEventListener('touchmove', (e) => { if (e.touches.length < 2) e.preventDefault(); }, {passive: false});
window.addEventListener('keydown', key);
window.addEventListener('resize', fit);
document.addEventListener('visibilitychange', () => setPaused(document.hidden));
window.addEventListener('pagehide', () => setPaused(true));
window.addEventListener('pageshow', () => { if (!document.hidden) setPaused(false); });

let runtimeResolve, runtimeReject;
const runtimeReady = new Promise((resolve, reject) => { runtimeResolve = resolve; runtimeReject = reject; });
var Module = {
  noInitialRun: true,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),  // the game's log lines: warnings, not page errors
  onRuntimeInitialized: () => runtimeResolve(),
  // The code index.html began compiling (tkEarly.code) is instantiated with the imports
  // tapkitchen-wasm.js makes; a server that does not send it as application/wasm (no streaming
  // compile) gets it read whole and compiled then.
  instantiateWasm(imports, receive) {
    tkEarly.code
      .catch(() => fetch('tapkitchen-wasm.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)))
      .then((code) => WebAssembly.instantiate(code, imports))
      .then((instance) => receive(instance), (e) => runtimeReject(e));
    return {};
  },
};

window.tapkitchen = {
  version: VERSION,
  stats,
  // Nothing waits to be written: not the boot's unit before the first frame either.
  saveIdle: () => !bootUnitHeld && tkSave.idle(),
  saveSynced: () => !bootUnitHeld && tkSave.synced(),
  // Lines of the automation language against the live game; its answer lines.
  // The text goes over in memory the game allocates: a long line must not land on the stack.
  script(text) {
    if (!running) return ['error: the game is not running'];
    const source = String(text);
    const bytes = Module.lengthBytesUTF8(source);
    const buffer = Module._tk_alloc(bytes + 1);
    if (!buffer) return ['error: the script is too long for the page\'s memory'];
    let answer;
    try {
      Module.stringToUTF8(source, buffer, bytes + 1);
      answer = Module.UTF8ToString(Module._tk_script(buffer, bytes));
    } finally {
      Module._tk_free(buffer);
    }
    requestDraw();
    const lines = answer.split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    return lines;
  },
};

// The player's language for a note the game cannot show itself: the saved one ("Lang": "en" is
// English, any other code Russian, as in the game), else the browser's for a save without one.
// Only read: this page may be the second one on the save.
function noteLanguage() {
  const browser = /^ru($|[-_.@])/i.test(navigator.language || '') ? 'ru' : 'en';
  return new Promise((resolve) => {
    let req;
    try {
      req = indexedDB.open('tapkitchen', 1);
    } catch (e) {
      resolve(browser);
      return;
    }
    req.onupgradeneeded = () => req.transaction.abort();  // no save here: make none
    req.onerror = () => resolve(browser);
    req.onsuccess = () => {
      const db = req.result;
      try {
        const get = db.transaction('keys', 'readonly').objectStore('keys').get('Lang');
        get.onsuccess = () => {
          db.close();
          const v = typeof get.result === 'string' && get.result.startsWith('s:') ? get.result.slice(2) : '';
          resolve(v === '' ? browser : v === 'en' ? 'en' : 'ru');
        };
        get.onerror = () => { db.close(); resolve(browser); };
      } catch (e) {
        db.close();
        resolve(browser);
      }
    };
  });
}

const NOTES = {
  elsewhere: {
    en: 'Tap Kitchen is already open in another tab: play there, or close that tab and reload this page.',
    ru: 'Tap Kitchen уже открыта в другой вкладке: играйте там или закройте ту вкладку и обновите эту страницу.',
  },
  failed: {
    en: 'The game could not start. Reload the page to try again.',
    ru: 'Игру не удалось запустить. Обновите страницу, чтобы попробовать ещё раз.',
  },
};
async function sayNote(which) {
  note(NOTES[which][await noteLanguage()]);
}

// The stored save is read at once, beside the game's download and the lock's answer; a failed
// read is the start's failure (tkSave.take).
tkSave.read().catch(() => {});

// One copy of the game per save (the lock index.html asked for): a second tab says so and neither
// plays nor writes.
tkEarly.lock.then((held) => {
  if (!held) {
    tkSave.release();
    window.tapkitchen.openElsewhere = true;
    return sayNote('elsewhere');
  }
  return start().catch((e) => { console.warn('tapkitchen: ' + e); sayNote('failed'); });
});

