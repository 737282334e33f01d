// Tap Kitchen in the browser: the page around the game's WebAssembly (tapkitchen-wasm.js). It
// keeps the save in IndexedDB, sizes the canvas to the viewport at the device's pixel ratio,
// carries out the painter's drawing commands on the canvas, forwards pointer, wheel and keys,
// pauses when the page is hidden, plays the tap click through WebAudio and offers
// window.tapkitchen.script(text) for scripted play.
'use strict';

const canvas = document.getElementById('game');
const ctx = canvas.getContext('2d', {alpha: false});
const stats = {frames: 0, draws: 0, emptyDraws: 0, regions: 0, persisted: 0, persistMs: [],
               started: 0, firstDraw: 0, persistent: null};
let running = false;

// ---- drawing ---------------------------------------------------------------------------------

const tkCanvas = (() => {
  const measure = document.createElement('canvas').getContext('2d');
  const widths = new Map();
  const lines = new Map();
  const emoji = new Map();
  const decoder = new TextDecoder();
  const font = (bold, px) => (bold ? 'bold ' : '') + px + 'px sans-serif';
  const emojiFont = (px) => px + 'px "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji", sans-serif';
  const rgba = (ops, i) => 'rgba(' + ops[i] + ',' + ops[i + 1] + ',' + ops[i + 2] + ',' + (ops[i + 3] / 255) + ')';

  function line(bold, px) {
    const key = bold + ':' + px;
    let l = lines.get(key);
    if (!l) {
      measure.font = font(bold, px);
      const m = measure.measureText('HgЯй');
      const ascent = m.fontBoundingBoxAscent || px * 0.93;
      const descent = m.fontBoundingBoxDescent || px * 0.24;
      l = {ascent, height: Math.ceil(ascent + descent)};
      lines.set(key, l);
    }
    return l;
  }

  function textWidth(text, bold, px) {
    const key = bold + ':' + px + ':' + text;
    let w = widths.get(key);
    if (w === undefined) {
      if (widths.size > 20000) widths.clear();
      measure.font = font(bold, px);
      w = measure.measureText(text).width;
      widths.set(key, w);
    }
    return w;
  }

  // An emoji drawn once per size (and grey for a disabled button), then copied.
  function picture(text, w, h, grey) {
    const key = text + ':' + w + 'x' + h + (grey ? ':g' : '');
    let c = emoji.get(key);
    if (!c) {
      if (emoji.size > 400) emoji.clear();
      c = document.createElement('canvas');
      c.width = Math.max(1, w);
      c.height = Math.max(1, h);
      const e = c.getContext('2d');
      const px = Math.floor(Math.min(w, h) * 0.84);
      e.font = emojiFont(px);
      e.textAlign = 'center';
      e.textBaseline = 'middle';
      if (grey) e.filter = 'grayscale(1) opacity(0.85)';
      e.fillText(text, w / 2, h / 2 + px * 0.06);
      emoji.set(key, c);
    }
    return c;
  }

  function run(ops, strings) {
    let clipped = false;
    const str = (i) => decoder.decode(strings.subarray(ops[i], ops[i] + ops[i + 1]));
    for (let i = 0; i < ops.length;) {
      switch (ops[i]) {
        case 1:  // region: clip to it and clear it
          if (clipped) ctx.restore();
          ctx.save();
          ctx.beginPath();
          ctx.rect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          ctx.clip();
          ctx.fillStyle = rgba(ops, i + 5);
          ctx.fillRect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          clipped = true;
          i += 9;
          break;
        case 2:  // clip, inside the region
          ctx.restore();
          ctx.save();
          ctx.beginPath();
          ctx.rect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          ctx.clip();
          i += 5;
          break;
        case 3:  // fill, rounded or square
          ctx.fillStyle = rgba(ops, i + 5);
          if (ops[i + 9] >= 0.5) {
            ctx.beginPath();
            ctx.roundRect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4], ops[i + 9]);
            ctx.fill();
          } else {
            ctx.fillRect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          }
          i += 10;
          break;
        case 4: {  // one line of text at its line box's top-left corner
          const bold = ops[i + 3], px = ops[i + 4];
          ctx.font = font(bold, px);
          ctx.fillStyle = rgba(ops, i + 7);
          ctx.fillText(str(i + 1), ops[i + 5], ops[i + 6] + line(bold, px).ascent);
          i += 11;
          break;
        }
        case 5: {  // a colour emoji in its rectangle
          const x = ops[i + 3], y = ops[i + 4];
          const w = Math.round(ops[i + 5]), h = Math.round(ops[i + 6]);
          const r = ops[i + 7], g = ops[i + 8], b = ops[i + 9], a = ops[i + 10];
          const grey = !(r === 255 && g === 255 && b === 255) && r === g && g === b;
          ctx.globalAlpha = a / 255;
          ctx.drawImage(picture(str(i + 1), w, h, grey), Math.round(x), Math.round(y));
          ctx.globalAlpha = 1;
          i += 11;
          break;
        }
        default:
          console.warn('tapkitchen: unknown drawing command ' + ops[i]);
          i = ops.length;
      }
    }
    if (clipped) ctx.restore();
  }

  return {textWidth, lineHeight: (bold, px) => line(bold, px).height, run};
})();

// ---- sound -----------------------------------------------------------------------------------

const tkSound = (() => {
  let audio = null;
  const buffers = [];  // by the game's clip index, made at a clip's first play
  return {
    // Browsers start sound only after the player touched the page.
    unlock() {
      if (audio || !running) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context();
      audio.resume();
    },
    // Clip `clip` of the game's sounds; the browser mixes clips that overlap.
    play(clip) {
      if (!audio || audio.state !== 'running') return;
      if (!buffers[clip]) {
        const at = Module._tk_sound_samples(clip, audio.sampleRate), n = Module._tk_sound_count();
        if (!at || n <= 0) return;
        const buffer = audio.createBuffer(1, n, audio.sampleRate);
        const data = buffer.getChannelData(0);
        for (let k = 0; k < n; ++k) data[k] = Module.HEAP16[(at >> 1) + k] / 32768;
        buffers[clip] = buffer;
      }
      const source = audio.createBufferSource();
      source.buffer = buffers[clip];
      source.connect(audio.destination);
      source.start();
    },
  };
})();

// ---- the save --------------------------------------------------------------------------------

const tkSave = (() => {
  // Every frame's unit is written at once in a transaction of its own, with 'relaxed' durability
  // (complete once the browser's storage holds it, which survives a killed browser, without
  // waiting for the disk) and committed without waiting for the requests' answers. IndexedDB
  // carries out transactions over the same stores in the order they were made, and each one
  // holds every change not yet confirmed stored, so a transaction that fails is covered by the
  // next: what is stored is always the state after some frame. A 'strict' transaction, which
  // makes the browser flush its storage to the disk (and the relaxed ones before it with it),
  // follows within half a second of the first write not yet flushed, and at once when the page
  // is paused or hidden.
  //
  // The whole save is also held here, as stored (`mirror`). The browser may close the database
  // (its storage cleared or evicted, a failing disk), another tab may delete it or clear one of
  // its stores, and a write may fail: then the database is opened again and the whole save
  // written back in one transaction (both stores cleared first), so what is stored is never a
  // mix of two saves. Each write also counts both stores, which tells when someone else removed
  // entries. `failing()` is true from a failed write until one succeeds (the game's warning).
  const SYNC_AFTER_MS = 500, RETRY_MS = 1000;
  const STORES = ['keys', 'files', 'backups'];  // the save's keys and data files; its backups
  let db = null, unit = 0, writing = 0, unsynced = false, syncTimer = 0, retryTimer = 0;
  let syncAsked = false;  // a pause asked for the disk while nothing could be rewritten yet
  let lastWrite = null;  // [store, name, value]: rewritten by a flush that has nothing new
  let failing = false, reopening = false;
  let whole = 0, losses = 0;  // whole: the loss the next write must put the whole save back for
  const unconfirmed = {keys: new Map(), files: new Map(), backups: new Map()};  // name -> [value, unit]
  const mirror = {keys: new Map(), files: new Map(), backups: new Map()};  // name -> value, as stored
  const foreign = {keys: 0, files: 0, backups: 0};  // stored entries whose name is no text

  // The database at its present version, or one version up when it lacks a store (made anew by
  // something that did not know them).
  function open(version) {
    return new Promise((resolve, reject) => {
      const req = version ? indexedDB.open('tapkitchen', version) : indexedDB.open('tapkitchen');
      req.onupgradeneeded = () => {
        for (const name of STORES)
          if (!req.result.objectStoreNames.contains(name)) req.result.createObjectStore(name);
      };
      req.onsuccess = () => {
        const d = req.result;
        if (STORES.some((name) => !d.objectStoreNames.contains(name))) {
          d.close();
          open(d.version + 1).then(resolve, reject);
          return;
        }
        d.onclose = () => lost(d, 'closed by the browser');
        // Another tab deletes or upgrades the database: it waits for this connection to close.
        d.onversionchange = () => lost(d, 'deleted or changed elsewhere');
        resolve(d);
      };
      req.onerror = () => reject(req.error);
    });
  }

  function readAll(store) {
    return new Promise((resolve, reject) => {
      const out = [];
      const tx = db.transaction(store, 'readonly');
      const req = tx.objectStore(store).openCursor();
      req.onsuccess = () => {
        const c = req.result;
        if (!c) return resolve(out);
        out.push([c.key, c.value]);
        c.continue();
      };
      req.onerror = () => reject(req.error);
    });
  }

  const pending = () => STORES.some((name) => unconfirmed[name].size > 0) || whole > 0;

  function warnFailing(why) {
    if (failing) return;  // one line while it lasts
    failing = true;
    console.warn('tapkitchen: the save could not be written (' + why + '); trying again');
  }

  // The connection `d` is gone or failed: the whole save goes back once a new one is open.
  function lost(d, why) {
    if (d && d !== db) return;  // an older connection, already replaced
    if (db) {
      try { db.close(); } catch (_) { /* closed already */ }
    }
    db = null;
    whole = ++losses;
    if (why) warnFailing(why);
    reopen(why === 'deleted or changed elsewhere' ? 0 : RETRY_MS);
  }

  function reopen(after) {
    if (reopening) return;
    reopening = true;
    clearTimeout(retryTimer);
    retryTimer = setTimeout(() => {
      retryTimer = 0;
      open().then((d) => {
        reopening = false;
        db = d;
        write(unsynced);
      }, (e) => {
        reopening = false;
        warnFailing(e && e.name);
        reopen(RETRY_MS);
      });
    }, after);
  }

  function write(strict) {
    if (!db) return;
    const upTo = unit, changes = pending(), wholeFor = whole;
    if (!changes && !(strict && lastWrite)) return;
    let tx;
    try {
      tx = db.transaction(STORES, 'readwrite', {durability: strict ? 'strict' : 'relaxed'});
    } catch (e) {  // "The database connection is closing"
      lost(db, e.name);
      return;
    }
    const expected = {}, counted = {};
    let newest = lastWrite;
    try {
      for (const name of STORES) {
        const store = tx.objectStore(name);
        if (wholeFor) {
          store.clear();
          for (const [key, value] of mirror[name]) {
            store.put(value, key);
            newest = [name, key, value];
          }
        } else {
          for (const [key, [value]] of unconfirmed[name]) {
            if (value === null) store.delete(key);
            else store.put(value, key);
            newest = [name, key, value];
          }
        }
        if (!changes) {  // the newest value again, only for the flush to the disk
          const [store2, key, value] = lastWrite;
          if (store2 === name) {
            if (value === null) store.delete(key);
            else store.put(value, key);
          }
        }
        expected[name] = mirror[name].size + (wholeFor ? 0 : foreign[name]);
        const count = store.count();
        count.onsuccess = () => { counted[name] = count.result; };
      }
    } catch (e) {
      try { tx.abort(); } catch (_) { /* aborted already */ }
      lost(db, e.name);
      return;
    }
    if (tx.commit) tx.commit();
    ++writing;
    const began = performance.now();
    const connection = db;
    tx.oncomplete = () => {
      --writing;
      lastWrite = newest;
      if (wholeFor) {
        for (const name of STORES) foreign[name] = 0;
        if (whole === wholeFor) whole = 0;
      }
      // Stored: what no later unit changed since.
      for (const name of STORES)
        for (const [key, [, at]] of unconfirmed[name]) if (at <= upTo) unconfirmed[name].delete(key);
      if (failing && !pending()) {
        failing = false;
        console.warn('tapkitchen: the save is written again');
      }
      if (STORES.some((name) => counted[name] !== expected[name]) && !whole) {
        // Entries went missing behind our back (another tab cleared a store): the whole again.
        console.warn('tapkitchen: the stored save lost entries elsewhere; writing it back whole');
        whole = ++losses;
        write(strict);
        return;
      }
      if (strict) {
        unsynced = writing > 0 || pending();
        clearTimeout(syncTimer);
        syncTimer = 0;
      } else {
        unsynced = true;
      }
      if (unsynced && syncAsked && writing === 0) {
        syncAsked = false;
        write(true);
      } else if (unsynced && !syncTimer) {
        syncTimer = setTimeout(() => { syncTimer = 0; write(true); }, SYNC_AFTER_MS);
      }
      if (changes) {
        stats.persisted++;
        stats.persistMs.push(performance.now() - began);
        if (stats.persistMs.length > 1000) stats.persistMs.shift();
      }
    };
    tx.onabort = () => {
      --writing;
      // The changes stay unconfirmed; a new connection writes the whole save back.
      warnFailing(tx.error && tx.error.name);
      unsynced = true;
      lost(connection, null);
    };
  }

  const api = {
    // The stored keys and files as they were read, for the save's checks (tkSaved).
    async load() {
      db = await open();
      return {keys: await readAll('keys'), files: await readAll('files'), backups: await readAll('backups')};
    },
    // Before the game starts: an entry as stored (the mirror holds it for a whole write-back),
    // one whose name is no text (it goes at the first whole write-back), and a change to make
    // with the first write (a stored value kept aside under another name).
    hold(store, name, value) { mirror[store].set(name, value); },
    foreign(store) { foreign[store]++; },
    change(store, name, value) {
      if (value === null) mirror[store].delete(name);
      else mirror[store].set(name, value);
      unconfirmed[store].set(name, [value, unit]);
    },
    has: (store, name) => mirror[store].has(name),
    // A file of the backups' folder written (its text) or removed (null), kept with the save.
    backup(name, value) {
      api.change('backups', name, value);
      write(false);
    },
    // One committed unit of the game: {"keys": {name: value or null}, "files": {...}}.
    persist(json) {
      const set = JSON.parse(json);
      ++unit;
      for (const name of ['keys', 'files']) {
        for (const [key, value] of Object.entries(set[name] || {})) {
          unconfirmed[name].set(key, [value, unit]);
          if (value === null) mirror[name].delete(key);
          else mirror[name].set(key, value);
        }
      }
      write(false);
    },
    // Everything written so far goes to the disk now (the page is paused or hidden).
    sync() {
      if (!unsynced && writing === 0 && !pending()) return;
      if (pending() || lastWrite) write(true);
      else syncAsked = true;  // the first write is still on its way: once it is stored
    },
    idle: () => writing === 0 && !pending(),
    synced: () => writing === 0 && !pending() && !unsynced,
    failing: () => failing,
  };
  return api;
})();

// What the game is handed of the stored save. A stored entry the game never wrote (a value that
// is no text, a text too large or not valid UTF-16, a file name that is no data file's) is damage
// of that one entry only, never a page that cannot start: a key's value goes to the game as
// damaged (it reads its default, with one line in the log); a data file's is kept aside in the
// store as NAME.corrupt (the game makes the file again), with one line; a name that is no data
// file's is left alone, with one line. Sizes are looked at before anything else, with the game's
// own read limit.
const tkStored = (() => {
  const LIMIT = 1 << 20;  // the game's read limit for a data file, and a script line's
  const BACKUP_LIMIT = 64 << 20;  // the largest save file the game reads
  const wellFormed = (text) => (text.isWellFormed ? text.isWellFormed()
    : !/[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/.test(text));
  // The UTF-8 length, counted only when it could be over the limit.
  const tooLarge = (text) => text.length > LIMIT ||
    (text.length * 3 > LIMIT && new TextEncoder().encode(text).length > LIMIT);
  const quoted = (name) => JSON.stringify(name.length > 60 ? name.slice(0, 60) + '…' : name);
  const SET_ASIDE = /\.corrupt(\.\d+)?$/;

  // What is wrong with a stored text, or '' when nothing is.
  function problem(value) {
    if (typeof value !== 'string') {
      if (value === null) return 'nothing (null)';
      if (Array.isArray(value)) return 'a list, not a text';
      const kind = typeof value;
      return (kind === 'object' ? 'an object' : 'a ' + (kind === 'bigint' ? 'BigInt' : kind)) + ', not a text';
    }
    if (tooLarge(value)) return 'a text over ' + LIMIT + ' bytes';
    if (!wellFormed(value)) return 'a text with a lone UTF-16 surrogate';
    return '';
  }

  const dataFileName = (name) => name !== '' && name !== '.' && name !== '..' && name[0] !== '.' &&
    !/[/\\\0]/.test(name) && wellFormed(name);

  function asideName(name) {
    for (let n = 0; ; ++n) {
      const aside = name + '.corrupt' + (n ? '.' + n : '');
      if (!tkSave.has('files', aside)) return aside;
    }
  }

  // {keys: name -> encoded value or {damaged: why}, files: name -> content, backups: likewise}
  return function prepare(saved) {
    const keys = {}, files = {};
    for (const [name, value] of saved.keys) {
      if (typeof name !== 'string') {
        tkSave.foreign('keys');
        console.warn('tapkitchen: a stored key whose name is not a text is ignored');
        continue;
      }
      tkSave.hold('keys', name, value);
      if (!wellFormed(name)) {
        console.warn('tapkitchen: the stored key ' + quoted(name) + ' has a name with a lone UTF-16 surrogate and is ignored');
        continue;
      }
      const wrong = problem(value);
      keys[name] = wrong ? {damaged: wrong} : value;
    }
    for (const [name, value] of saved.files) {
      if (typeof name !== 'string') {
        tkSave.foreign('files');
        console.warn('tapkitchen: a stored file whose name is not a text is ignored');
        continue;
      }
      tkSave.hold('files', name, value);
    }
    for (const [name, value] of saved.files) {
      if (typeof name !== 'string') continue;
      if (!dataFileName(name)) {
        console.warn('tapkitchen: the stored file ' + quoted(name) + ' is not a data file\'s name and is ignored');
        continue;
      }
      const wrong = problem(value);
      if (SET_ASIDE.test(name)) {  // kept aside earlier: there for the player to look at
        if (!wrong) files[name] = value;
        continue;
      }
      if (wrong) {
        const aside = asideName(name);
        tkSave.change('files', aside, value);
        tkSave.change('files', name, null);
        console.warn('tapkitchen: the stored file ' + quoted(name) + ' holds ' + wrong + '; kept aside as ' +
                     quoted(aside) + ' and made again');
        continue;
      }
      files[name] = value;
    }
    // The backups' folder: backup-NUMBER-WHY.tksave and the shelf's set-asides.json.
    const backups = {};
    for (const [name, value] of saved.backups) {
      if (typeof name !== 'string') {
        tkSave.foreign('backups');
        console.warn('tapkitchen: a stored backup whose name is not a text is ignored');
        continue;
      }
      tkSave.hold('backups', name, value);
      if (!/^backup-\d+-[A-Za-z]+\.tksave$/.test(name) && name !== 'set-asides.json') {
        console.warn('tapkitchen: the stored backup ' + quoted(name) + ' is not a backup\'s name and is ignored');
        continue;
      }
      const wrong = typeof value === 'string' && value.length > BACKUP_LIMIT ? 'a text over ' + BACKUP_LIMIT + ' bytes'
        : typeof value === 'string' ? (wellFormed(value) ? '' : 'a text with a lone UTF-16 surrogate') : problem(value);
      if (wrong) {
        console.warn('tapkitchen: the stored backup ' + quoted(name) + ' holds ' + wrong + ' and is ignored');
        continue;
      }
      backups[name] = value;
    }
    return {keys, files, backups};
  };
})();

// ---- save files in and out --------------------------------------------------------------------

// The settings panel's "Export file" downloads the save file the desktop's `save export` writes;
// "Import file" opens the file picker, and the file chosen goes to the game, which checks it as
// the desktop's `save import` does and shows a refusal on the panel.
const tkFiles = (() => {
  const picker = document.createElement('input');
  picker.type = 'file';
  picker.accept = '.tksave';
  picker.hidden = true;
  picker.setAttribute('aria-hidden', 'true');
  picker.tabIndex = -1;
  document.body.appendChild(picker);
  picker.addEventListener('change', async () => {
    const file = picker.files && picker.files[0];
    picker.value = '';
    if (!file || !running) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const at = Module._tk_alloc(bytes.length + 1);
    if (!at) return;
    try {
      Module.HEAPU8.set(bytes, at);
      Module._tk_import_file(at, bytes.length);
    } finally {
      Module._tk_free(at);
    }
    tick();
  });
  return {
    offer(name, bytes) {
      const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      a.hidden = true;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    },
    // Called from the game during the tap on the button, which lets the page open the picker.
    ask() { picker.click(); },
  };
})();

// ---- the widgets for a screen reader and the keyboard ----------------------------------------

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

// Where the canvas lies in the canvas's pixels, as the painter fits it: [scale, x, y].
function canvasPlace() {
  const dpr = window.devicePixelRatio || 1;
  const [t, r, b, l] = safeArea(dpr);
  const W = canvas.width - l - r, H = canvas.height - t - b;
  const tall = running ? Module._tk_canvas_height() : 960;  // taller on a tall phone
  const s = Math.min(W / 540, H / tall);
  return [s, l + Math.floor((W - 540 * s) / 2), t + Math.floor((H - tall * s) / 2)];
}

// ---- the page --------------------------------------------------------------------------------

let drawPending = false;
function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(() => {
    drawPending = false;
    if (!running) return;
    const regions = Module._tk_draw(canvas.width, canvas.height);
    if (regions > 0) tkWidgets.soon();
    stats.regions += regions;
    stats.draws++;
    if (regions === 0) stats.emptyDraws++;
    if (!stats.firstDraw) stats.firstDraw = performance.now();
  });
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
// build instead, before the save is opened. A game already running plays on; its next start is
// the new build.
let reloadingAsNewBuild = false;
if (navigator.serviceWorker?.controller) {
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (running || reloadingAsNewBuild) return;
    reloadingAsNewBuild = true;
    location.reload();
  });
}

async function start() {
  if (navigator.storage && navigator.storage.persist) {
    // Asked once: a browser may then keep the save when it runs short of room.
    navigator.storage.persist().then((granted) => { stats.persistent = granted; }, () => {});
  }
  const saved = tkStored(await tkSave.load());
  await runtimeReady;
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
  fit();  // the safe area, now that the game can take it
  stats.started = performance.now();
  last = performance.now();
  setInterval(tick, 1000 / 60);
  requestDraw();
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

let runtimeResolve;
const runtimeReady = new Promise((resolve) => { runtimeResolve = resolve; });
var Module = {
  noInitialRun: true,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),  // the game's log lines: warnings, not page errors
  onRuntimeInitialized: () => runtimeResolve(),
};

window.tapkitchen = {
  version: VERSION,
  stats,
  saveIdle: () => tkSave.idle(),
  saveSynced: () => tkSave.synced(),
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

// One copy of the game per save: a second tab says so and neither plays nor writes.
if (navigator.locks) {
  navigator.locks.request('tapkitchen-save', {ifAvailable: true}, (lock) => {
    if (!lock) {
      window.tapkitchen.openElsewhere = true;
      return sayNote('elsewhere');
    }
    start().catch((e) => { console.warn('tapkitchen: ' + e); sayNote('failed'); });
    return new Promise(() => {});  // held while this page lives
  });
} else {
  start();
}

if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
