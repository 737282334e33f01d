// The page's save: IndexedDB under the game's save unit (tkSave: writing, flushing to the disk,
// writing the whole save back after a lost connection; the backups' folder with it), the checks
// of what was stored before the game is handed it (tkStored), and save files downloaded and
// picked (tkFiles, the settings' export and import).
'use strict';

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
  //
  // The stored save is read as soon as the page runs (through the connection index.html opened
  // at its first moment), beside the game's download and before the page knows it is the one copy
  // that may play (the lock); until it takes the save (own()), nothing is written, and a
  // connection lost meanwhile is only closed, and opened and read again when the save is taken.
  // A browser that holds no save at all (a first visit) does not wait for its database to be
  // made: the game starts on a new save at once, and the first write once the database is open
  // puts the whole save.
  const SYNC_AFTER_MS = 500, RETRY_MS = 1000;
  const STORES = ['keys', 'files', 'backups'];  // the save's keys and data files; its backups
  let db = null, unit = 0, writing = 0, unsynced = false, syncTimer = 0, retryTimer = 0;
  let syncAsked = false;  // a pause asked for the disk while nothing could be rewritten yet
  let lastWrite = null;  // [store, name, value]: rewritten by a flush that has nothing new
  let failing = false, reopening = false;
  let whole = 0, losses = 0;  // whole: the loss the next write must put the whole save back for
  let reading = null, owned = false;  // the first read; whether this page plays on the save
  let connecting = false;  // a new save plays while its database is still being made
  const unconfirmed = {keys: new Map(), files: new Map(), backups: new Map()};  // name -> [value, unit]
  const mirror = {keys: new Map(), files: new Map(), backups: new Map()};  // name -> value, as stored
  const foreign = {keys: 0, files: 0, backups: 0};  // stored entries whose name is no text

  // The database at its present version, or one version up when it lacks a store (made anew by
  // something that did not know them). `early`: the opening index.html began (tkEarly.db), taken
  // over unless it failed or was closed meanwhile.
  function open(version, early = null) {
    return new Promise((resolve, reject) => {
      if (early) {
        early.then((d) => (d.closedEarly ? open(version) : checked(d)), () => open(version)).then(resolve, reject);
        return;
      }
      const req = version ? indexedDB.open('tapkitchen', version) : indexedDB.open('tapkitchen');
      req.onupgradeneeded = () => {
        for (const name of STORES)
          if (!req.result.objectStoreNames.contains(name)) req.result.createObjectStore(name);
      };
      req.onsuccess = () => checked(req.result).then(resolve, reject);
      req.onerror = () => reject(req.error);
    });
  }

  // The connection `d`, watched for its loss, or one of the next version when it lacks a store.
  function checked(d) {
    if (STORES.some((name) => !d.objectStoreNames.contains(name))) {
      d.close();
      return open(d.version + 1);
    }
    d.onclose = () => lost(d, 'closed by the browser');
    // Another tab deletes or upgrades the database: it waits for this connection to close.
    d.onversionchange = () => lost(d, 'deleted or changed elsewhere');
    return Promise.resolve(d);
  }

  // Every entry of the save's stores as [name, value] pairs in name order, read in one
  // transaction (one request for the names and one for the values of each store, not one a row).
  function readStores(d) {
    return new Promise((resolve, reject) => {
      const out = {};
      let tx;
      try {
        tx = d.transaction(STORES, 'readonly');
      } catch (e) {  // "The database connection is closing"
        reject(e);
        return;
      }
      for (const name of STORES) {
        const store = tx.objectStore(name);
        const keys = store.getAllKeys(), values = store.getAll();
        values.onsuccess = () => { out[name] = keys.result.map((key, i) => [key, values.result[i]]); };
      }
      tx.oncomplete = () => resolve(out);
      tx.onabort = () => reject(tx.error);
    });
  }

  // A connection (`early`'s when given) and what it read.
  const openAndRead = (early = null) => open(undefined, early).then((d) => {
    db = d;
    return readStores(d);
  });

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
    if (!owned) return;  // not this page's save yet: taking it reads it again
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
    // Starts reading the stored save (at once, as the page runs); writes nothing.
    read() {
      if (!reading) reading = openAndRead(tkEarly.db);
      return reading;
    },
    // The stored keys and files as they were read, for the save's checks (tkStored), once the
    // page may play on the save; read again when the connection was lost meanwhile; none at once
    // when the browser holds no save at all.
    async take() {
      const fresh = await Promise.race([tkEarly.exists.then((exists) => !exists),
                                        api.read().then(() => false, () => false)]);
      if (fresh && !db) {
        // No stored save at all (a first visit): the game starts on a new one while the database
        // is still being made, and the first write once it is open puts the whole save (both
        // stores cleared first), so nothing found there by then could mix with it.
        whole = ++losses;
        connecting = true;
        const opened = () => {
          connecting = false;
          if (!owned) return;
          if (db) write(unsynced);
          else reopen(0);
        };
        reading.then(opened, opened);
        return {keys: [], files: [], backups: []};
      }
      let saved = await api.read().catch(() => null);  // tried once more below
      while (!saved || !db) saved = await openAndRead();
      return saved;
    },
    // The save is this page's from now on (after take() and the checks): writes may follow, and a
    // lost connection is opened again with the whole save written back.
    own() {
      owned = true;
      if (!db && !connecting) {
        whole = ++losses;
        reopen(0);
      }
    },
    // Another copy plays on the save: the connection of the read is closed, nothing written.
    release() {
      const close = () => {
        const d = db;
        db = null;
        if (!d) return;
        d.onclose = d.onversionchange = null;
        d.close();
      };
      if (reading) reading.then(close, close);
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
      if (!unit) stats.firstWrite = performance.now();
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
      // A file kept aside stays in the store for the player to look at; the game is handed its
      // name, which it lists (it says once what was set aside, and numbers the next one past it),
      // and never reads it: one that is no text, or too large, goes over empty.
      if (SET_ASIDE.test(name)) {
        files[name] = wrong ? '' : value;
        continue;
      }
      if (wrong) {
        const aside = asideName(name);
        tkSave.change('files', aside, value);
        tkSave.change('files', name, null);
        files[aside] = '';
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
