// The save of Tap Kitchen's page when the browser's storage fails or is taken away under a
// running game: the database closed, failing, deleted or half cleared; and a new save's first
// unit when the browser is killed as it is written.
//
//   node --test tests/web/recovery_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM: see support.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {PHONES, VETERAN, USER_AGENT, BLANK, tmp, siteUrl, launch, watch, load, storedFloat, storedSave, names,
        run, one, settle, noConsoleErrors} from './support.mjs';

// The browser's storage failing or taken away under a running game: the game plays on with the
// save warning while writes fail, the page opens the database again and writes the whole save
// back, and a reload finds it; what is stored is never part of one save and part of another.
test('the save survives its storage closed, failing, deleted or half cleared', async (t) => {
  const url = await siteUrl();
  const phone = PHONES[0];
  const browser = await launch(path.join(tmp, 'recovery'));
  try {
    const warnings = [];
    const page = await browser.newPage();
    watch(page, 'recovery', warnings);
    // Every connection the page opens, so a test can close it under the game; and the page's
    // requests for persistent storage.
    await page.evaluateOnNewDocument(() => {
      window.__connections = [];
      window.__persistAsked = 0;
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (...args) {
        const req = open.apply(this, args);
        req.addEventListener('success', () => window.__connections.push(req.result));
        return req;
      };
      if (!window.StorageManager) return;  // not a secure context (the tab's first blank page)
      const persist = StorageManager.prototype.persist;
      StorageManager.prototype.persist = function () {
        ++window.__persistAsked;
        return persist.call(this);
      };
    });
    await page.emulate({viewport: phone.viewport, userAgent: USER_AGENT});
    await load(page, url);
    await run(page, VETERAN.join('\n'));
    await settle(page);
    await load(page, url);
    await settle(page);

    const warningShown = () => one(page, 'active MainScreen/SaveWarningText');
    const waitWarning = (shown) => page.waitForFunction((want) =>
      window.tapkitchen.script('active MainScreen/SaveWarningText')[0] === want, {timeout: 20000}, String(shown));
    // Money set to `value` now, kept through a reload with every stored key and file.
    const survives = async (value, what) => {
      await settle(page);
      const before = names(await storedSave(page));
      await load(page, url);
      assert.equal(await one(page, 'pref Money'), `float ${value}`, `${what}: the reload finds the save`);
      assert.equal(await one(page, 'pref HatLevel'), 'int 3', what);
      await settle(page);
      assert.deepEqual(names(await storedSave(page)), before, `${what}: every key and file is stored`);
    };

    await t.test('the page asks for persistent storage', async () => {
      assert.ok(await page.evaluate(() => window.__persistAsked) >= 1);
    });

    await t.test('a connection closed under the game is opened again and the whole save written back', async () => {
      const before = await storedSave(page);
      await page.evaluate(() => { for (const db of window.__connections) db.close(); });
      await run(page, 'set pref Money float 4321');
      await waitWarning(true);
      await waitWarning(false);
      await settle(page);
      const after = await storedSave(page);
      assert.deepEqual(names(after), names(before), 'no key or file went missing');
      assert.equal(after.keys.Money, storedFloat(4321));
      await survives(4321, 'closed');
    });

    await t.test('the warning shows while writes fail and goes once they work', async () => {
      await page.evaluate(() => {
        window.__full = true;
        const transaction = IDBDatabase.prototype.transaction;
        IDBDatabase.prototype.transaction = function (stores, mode, options) {
          if (mode === 'readwrite' && window.__full) throw new DOMException('the disk is full', 'QuotaExceededError');
          return transaction.call(this, stores, mode, options);
        };
      });
      warnings.length = 0;
      await run(page, 'set pref Money float 5000');
      await waitWarning(true);
      await run(page, 'set pref Money float 5001');
      await new Promise((r) => setTimeout(r, 2500));  // more than one retry
      assert.equal(await warningShown(), 'true', 'still failing, still shown');
      assert.equal(await page.evaluate(() => window.tapkitchen.saveIdle()), false, 'nothing stored yet');
      assert.equal(warnings.filter((w) => /could not be written/.test(w)).length, 1, 'one line while it fails');
      await page.evaluate(() => { window.__full = false; });
      await waitWarning(false);
      await survives(5001, 'failing writes');
    });

    // Another page of the site's origin, which is not the game.
    const other = await browser.newPage();
    await other.goto(url + BLANK.slice(1), {waitUntil: 'load'});
    await page.bringToFront();  // the game plays on in the front tab; the other works from behind

    await t.test('the database deleted while playing is made again with the whole save', async () => {
      const before = names(await storedSave(page));
      await other.evaluate(() => new Promise((resolve, reject) => {
        const req = indexedDB.deleteDatabase('tapkitchen');
        req.onsuccess = () => resolve();
        req.onerror = () => reject(req.error);
      }));
      await run(page, 'set pref Money float 6000');
      await settle(page);
      assert.deepEqual(names(await storedSave(page)), before, 'every key and file is back');
      await survives(6000, 'deleted');
    });

    for (const cleared of ['keys', 'files']) {
      await t.test(`another tab clearing only the ${cleared} leaves no mix: the whole comes back`, async () => {
        const before = names(await storedSave(page));
        await other.evaluate((store) => new Promise((resolve, reject) => {
          const req = indexedDB.open('tapkitchen');
          req.onerror = () => reject(req.error);
          req.onsuccess = () => {
            const tx = req.result.transaction(store, 'readwrite');
            tx.objectStore(store).clear();
            tx.oncomplete = () => { req.result.close(); resolve(); };
            tx.onabort = () => reject(tx.error);
          };
        }), cleared);
        const money = cleared === 'keys' ? 7000 : 8000;
        await run(page, `set pref Money float ${money}`);
        await settle(page);
        assert.deepEqual(names(await storedSave(page)), before, 'every key and file is back');
        await survives(money, `${cleared} cleared`);
      });
    }
    await other.close();
  } finally {
    await browser.close();
  }
});

// A new save's first frame is drawn before its first unit (every key and file the boot made) is
// written; the unit follows at once, in one transaction: a browser killed right at the first
// frame leaves all of it (and maybe later units) or nothing, never a part, and the next start
// plays either way.
test("a new save is drawn first, then stored whole at once; a kill at its first frame leaves all or none", async (t) => {
  const url = await siteUrl();
  const phone = PHONES[0];
  // A new save's page in a new profile, killed once `ready` holds after its first frame; then
  // what the page's first write transaction put, the save a blank page of the site finds in the
  // profile, and the page of the next start.
  const killedAfter = async (name, ready) => {
    const profile = path.join(tmp, name);
    let browser = await launch(profile);
    const page = await browser.newPage();
    watch(page, name);
    await page.evaluateOnNewDocument(() => {
      window.__firstUnit = null;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        if (!window.__firstUnit) window.__firstUnit = {tx: this.transaction, keys: [], files: []};
        if (window.__firstUnit.tx === this.transaction) window.__firstUnit[this.name].push(key);
        return put.call(this, value, key);
      };
    });
    await page.emulate({viewport: phone.viewport, userAgent: USER_AGENT});
    await load(page, url);
    const stats = await ready(page);
    await page.waitForFunction(() => window.__firstUnit, {timeout: 10000});
    const first = await page.evaluate(() => ({keys: window.__firstUnit.keys.sort(), files: window.__firstUnit.files.sort()}));
    browser.process().kill('SIGKILL');
    await new Promise((r) => browser.process().once('exit', r));
    browser = await launch(profile);
    const blank = await browser.newPage();
    watch(blank, name + ', blank');
    await blank.goto(url + BLANK.slice(1), {waitUntil: 'load'});
    const left = names(await storedSave(blank));
    const next = await browser.newPage();
    watch(next, name + ', next start');
    await next.emulate({viewport: phone.viewport, userAgent: USER_AGENT});
    await load(next, url);
    return {stats, first, left, browser, next};
  };
  const holds = (left, first) => first.keys.every((k) => left.keys.includes(k)) &&
                                 first.files.every((f) => left.files.includes(f));

  await t.test('drawn first, then written whole without waiting: a kill once it is stored keeps it', async () => {
    const {stats, first, left, browser, next} = await killedAfter('new-save-stored', async (page) => {
      await settle(page);
      return page.evaluate(() => window.tapkitchen.stats);
    });
    try {
      assert.ok(stats.firstDraw > 0 && stats.firstWrite >= stats.firstDraw,
                `first frame ${stats.firstDraw} ms, first write ${stats.firstWrite} ms`);
      for (const key of ['Money', 'Lang', 'HatLevel', 'Weapon0Lvl', 'LastSession'])
        assert.ok(first.keys.includes(key), `the first unit has the key ${key}`);
      for (const file of ['dish_0.json', 'dish_44.json'])
        assert.ok(first.files.includes(file), `the first unit has the file ${file}`);
      assert.ok(holds(left, first), 'every key and file of the first unit is stored');
      assert.equal(await one(next, 'pref Lang'), 'text en', 'the next start plays on it');
    } finally {
      await browser.close();
    }
  });

  await t.test('a kill as the first unit is written leaves the whole of it or nothing', async () => {
    const {first, left, browser, next} = await killedAfter('new-save-first-frame', async () => null);
    try {
      const nothing = left.keys.length === 0 && left.files.length === 0;
      assert.ok(nothing || holds(left, first),
                `stored after the kill: ${left.keys.length} keys and ${left.files.length} files; the first ` +
                `unit has ${first.keys.length} and ${first.files.length}`);
      assert.equal(await one(next, 'pref Lang'), 'text en', 'the next start plays');
    } finally {
      await browser.close();
    }
  });
});

noConsoleErrors();
