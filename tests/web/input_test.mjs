// A new player of Tap Kitchen's page in a browser speaking English, on a phone with a mouse and a
// pen too: the first start's language; touch, mouse, pen, pinches, the wheel and keys; stored
// values that are damaged or foreign; a write the browser refuses; when changes reach the disk;
// and a change kept through a killed browser.
//
//   node --test tests/web/input_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM: see support.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {PHONES, PANELS, tmp, siteUrl, launch, open, load, storeKeys, run, one, settle, touch, centre,
        noConsoleErrors} from './support.mjs';

// A new player in a browser speaking English, on a phone with a mouse and a pen too.
test('a first start in English; mouse, pen, wheel and keys; damaged stored values', async (t) => {
  const url = await siteUrl();
  const phone = PHONES[1];
  const profile = path.join(tmp, 'english');
  let browser = await launch(profile);
  try {
    const warnings = [];
    let page = await open(browser, url, phone, {lang: 'en-US', warnings});

    const fresh = {};  // a new game's keys, as the damaged ones must read
    await t.test('the first start speaks the browser\'s language', async () => {
      for (const key of ['Money', 'HatLevel', 'ClickStrength']) fresh[key] = await one(page, `pref ${key}`);
      assert.equal(await one(page, 'pref Lang'), 'text en');
      assert.equal(await one(page, 'text MainScreen/ProductName'), 'Egg');
    });

    await t.test('touch, mouse and pen each tap the product once', async () => {
      const cdp = await page.target().createCDPSession();
      const inputs = {
        touch: (x, y) => page.touchscreen.tap(x, y),
        mouse: (x, y) => page.mouse.click(x, y),
        pen: async (x, y) => {
          for (const type of ['mousePressed', 'mouseReleased'])
            await cdp.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0,
                                                        clickCount: 1, pointerType: 'pen'});
        },
      };
      for (const [kind, tap] of Object.entries(inputs)) {
        const before = Number((await one(page, 'pref StatTaps')).split(' ')[1] || 0);
        const [x, y] = await centre(page, 'MainScreen/Product');
        await tap(x, y);
        await run(page, 'frames 1');
        assert.equal(await one(page, 'pref StatTaps'), `int ${before + 1}`, kind);
      }
    });

    await t.test('a pinch that starts on the product or a button presses nothing', async () => {
      const cdp = await page.target().createCDPSession();
      const touches = (type, points) => cdp.send('Input.dispatchTouchEvent',
        {type, touchPoints: points.map(([x, y], id) => ({x, y, id}))});
      // One finger on the target, a second beside it; the second moves `steps` times by `step`
      // pixels (the first too when `both`), then both lift.
      const pinch = async ([x, y], {steps, step, both}) => {
        await touches('touchStart', [[x, y]]);
        await touches('touchStart', [[x, y], [x + 30, y + 30]]);
        for (let i = 1; i <= steps; ++i) {
          const d = i * step, e = both ? d : 0;
          await touches('touchMove', [[x - e, y - e], [x + 30 + d, y + 30 + d]]);
        }
        await touches('touchEnd', []);
        await run(page, 'frames 2');
      };
      const gestures = [
        ['a pinch the browser takes for a zoom (it cancels both pointers)', {steps: 6, step: 10, both: true}],
        ['a pinch too small to zoom (both pointers lift where they are)', {steps: 3, step: 1, both: false}],
      ];
      const targets = [['MainScreen/Product', 'pref StatTaps'], ['MainScreen/SettingsButton', 'active SettingsPanel']];
      for (const [gesture, how] of gestures) {
        for (const [target, look] of targets) {
          const before = await one(page, look);
          await pinch(await centre(page, target), how);
          assert.equal(await one(page, look), before, `${gesture} on ${target}`);
          await cdp.send('Emulation.setPageScaleFactor', {pageScaleFactor: 1});  // the zoom undone
        }
      }
      // One finger still plays.
      await touch(page, 'MainScreen/SettingsButton');
      assert.equal(await one(page, 'active SettingsPanel'), 'true', 'a tap after the pinches');
      await touch(page, 'SettingsPanel/CloseButton');
      assert.equal(await one(page, 'active SettingsPanel'), 'false');
    });

    await t.test('the wheel scrolls the list under the pointer', async () => {
      // Ten tools bought once each show eleven rows, more than the list holds.
      await run(page, Array.from({length: 10}, (_, i) => `set pref Weapon${i}Lvl int 1`).join('\n'));
      await settle(page);
      await load(page, url);
      await run(page, 'call PanelsController.SetUpgradePanel 0\nframes 1');
      const top = async () => Number((await one(page, 'rect WeaponsPanel/WeaponsList/Content/WeaponRow0')).split(' ')[1]);
      const start = await top();
      const [x, y] = await centre(page, 'WeaponsPanel/WeaponsList');
      await page.mouse.move(x, y);
      await page.mouse.wheel({deltaY: 300});
      await run(page, 'frames 2');
      const scrolled = await top();
      assert.ok(scrolled < start, `the rows moved up: ${start} -> ${scrolled}`);
      await page.mouse.move(x, 40);  // above the list: the wheel scrolls nothing there
      await page.mouse.wheel({deltaY: -300});
      await run(page, 'frames 2');
      assert.equal(await top(), scrolled, 'the wheel away from the list');
      await page.mouse.move(x, y);
      await page.mouse.wheel({deltaY: -300});
      await run(page, 'frames 2');
      assert.equal(await top(), start, 'and back');
    });

    await t.test('keys: a number opens a panel, Escape closes it, F1 shows the keys', async () => {
      await page.keyboard.press('Escape');
      await run(page, 'frames 1');
      assert.equal(await one(page, 'active WeaponsPanel'), 'false', 'Escape closed the open panel');
      await page.keyboard.press('1');
      await run(page, 'frames 1');
      const open = [];
      for (const [, panel] of PANELS) if (await one(page, `active ${panel}`) === 'true') open.push(panel);
      assert.equal(open.length, 1, `key 1 opened one panel: ${open}`);
      await page.keyboard.press('Escape');
      await run(page, 'frames 1');
      assert.equal(await one(page, `active ${open[0]}`), 'false');
      await page.keyboard.press('F1');
      await run(page, 'frames 1');
      assert.equal(await one(page, 'active Popups/KeysHelp'), 'true');
      await page.keyboard.press('Escape');
      await run(page, 'frames 1');
      assert.equal(await one(page, 'active Popups/KeysHelp'), 'false');
    });

    await t.test('a damaged or foreign stored value gives the default and one log line', async () => {
      const cases = [
        // key, what is stored, what the game reads
        ['Money', 'f:not-hex', fresh.Money],                  // damaged
        ['HatLevel', 12, fresh.HatLevel],                     // foreign: a number, not a stored text
        ['ClickStrength', {f: 3}, fresh.ClickStrength],       // foreign: an object
        ['Lang', 'q:ru', 'text en'],                          // damaged: the first start chooses again
      ];
      await settle(page);
      await storeKeys(page, url, Object.fromEntries(cases.map(([k, v]) => [k, v])));
      warnings.length = 0;
      await load(page, url);
      for (const [key, , expected] of cases) {
        assert.equal(await one(page, `pref ${key}`), expected, key);
        const lines = warnings.filter((w) => w.includes(`key "${key}"`));
        assert.equal(lines.length, 1, `one line for ${key}: ${JSON.stringify(lines)}`);
      }
      assert.equal(await one(page, 'text MainScreen/ProductName'), 'Egg', 'the game plays on');
    });

    await t.test('a write the browser refuses is made again, whole, with the later changes', async () => {
      // The next two transactions that write Money fail instead of committing, as on a full or
      // failing disk.
      await page.evaluate(() => {
        let refuse = 2;
        const refused = new WeakSet();
        const put = IDBObjectStore.prototype.put, commit = IDBTransaction.prototype.commit;
        IDBObjectStore.prototype.put = function (value, key) {
          if (key === 'Money' && refuse > 0) {
            --refuse;
            refused.add(this.transaction);
          }
          return put.call(this, value, key);
        };
        IDBTransaction.prototype.commit = function () {
          if (refused.has(this)) this.abort();
          else commit.call(this);
        };
        window.__refusedLeft = () => refuse;
      });
      warnings.length = 0;
      await run(page, 'set pref Money float 111\nset pref HatLevel int 4');
      await run(page, 'set pref Money float 222');
      await settle(page);
      assert.equal(await page.evaluate(() => window.__refusedLeft()), 0, 'both writes were refused');
      assert.equal(warnings.filter((w) => /could not be written/.test(w)).length, 1, 'one line for the failure');
      await load(page, url);
      assert.deepEqual(await run(page, 'pref Money\npref HatLevel'), ['float 222', 'int 4']);
    });

    await t.test('a change is flushed to the disk soon after, and at once when the page is hidden', async () => {
      await page.evaluate(() => {
        window.__durability = [];
        const transaction = IDBDatabase.prototype.transaction;
        IDBDatabase.prototype.transaction = function (stores, mode, options) {
          if (mode === 'readwrite') window.__durability.push(options && options.durability);
          return transaction.call(this, stores, mode, options);
        };
      });
      await run(page, 'set pref Money float 333');
      await page.waitForFunction(() => window.__durability.includes('strict'), {timeout: 5000});
      assert.equal((await page.evaluate(() => window.__durability))[0], 'relaxed', 'the change itself');
      await settle(page);
      const atHide = await page.evaluate(() => {
        window.__durability.length = 0;
        window.tapkitchen.script('set pref Money float 444');
        Object.defineProperty(document, 'hidden', {get: () => true, configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));
        const made = [...window.__durability];
        delete document.hidden;
        document.dispatchEvent(new Event('visibilitychange'));
        return made;
      });
      assert.ok(atHide.includes('strict'), `hiding the page flushes at once: ${atHide}`);
      await settle(page);
    });

    await t.test('a change the browser has stored survives the browser killed at once', async () => {
      // Stored, not yet flushed to the disk: a killed browser keeps what its storage took.
      await run(page, 'set pref Money float 777');
      await settle(page);
      browser.process().kill('SIGKILL');
      await new Promise((r) => browser.process().once('exit', r));
      browser = await launch(profile);
      page = await open(browser, url, phone, {lang: 'en-US'});
      assert.equal(await one(page, 'pref Money'), 'float 777');
    });
  } finally {
    await browser.close();
  }
});

noConsoleErrors();
