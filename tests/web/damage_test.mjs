// Entries in the save of Tap Kitchen's page that no build of the game writes, planted before the
// page starts: each is damage of that one key or file, and the rest of the save is kept.
//
//   node --test tests/web/damage_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM: see support.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {PHONES, VETERAN, BLANK, tmp, siteUrl, launch, open, load, storedSave, run, one, settle,
        noConsoleErrors} from './support.mjs';

// Puts `save` ({keys, files}: name -> text) in place of the stored one from a document of the site
// that is not the game, then plants one entry the game never writes: `bad` is [store, name, kind],
// the value made in the page (a structured-clone value a test cannot send as JSON).
async function plant(page, url, save, bad) {
  await page.goto(url + BLANK.slice(1), {waitUntil: 'load'});
  await page.evaluate((save, bad) => new Promise((resolve, reject) => {
    const make = {
      object: () => ({id: 3, count: 5}),
      bigint: () => 5n,
      cyclic: () => { const o = {a: 1}; o.self = o; return o; },
      text: () => '{}',
      'lone surrogate': () => 's:en\udc00',
      '50 MB': () => 's:' + 'x'.repeat(50 << 20),
      '2 MB': () => '{"id":2,' + ' '.repeat(2 << 20) + '}',
    };
    const req = indexedDB.open('tapkitchen');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const tx = req.result.transaction(['keys', 'files'], 'readwrite');
      for (const name of ['keys', 'files']) {
        const store = tx.objectStore(name);
        store.clear();
        for (const [k, v] of Object.entries(save[name])) store.put(v, k);
      }
      if (bad) tx.objectStore(bad[0]).put(make[bad[2]](), bad[1]);
      tx.oncomplete = () => { req.result.close(); resolve(); };
      tx.onabort = () => reject(tx.error);
    };
  }), save, bad);
}

// Stored entries the game never writes, each planted alone before the page starts: the page
// starts, every other key and file is still there, and the entry is damage of its own: a key
// reads its default, a data file is kept aside as NAME.corrupt and made again, a name that is no
// data file's is left alone; each with one line in the log.
test('a stored value the game did not expect is damage of that one key or file', async (t) => {
  const url = await siteUrl();
  const phone = PHONES[1];
  const browser = await launch(path.join(tmp, 'unexpected'));
  try {
    const warnings = [];
    const page = await open(browser, url, phone, {lang: 'en-US', warnings});
    const fresh = {};  // what a new game reads
    for (const key of ['Money', 'ClickStrength', 'Notation']) fresh[key] = await one(page, `pref ${key}`);
    await run(page, VETERAN.join('\n') + '\nset pref Notation text short');
    await settle(page);
    await load(page, url);
    await settle(page);
    const kept = await storedSave(page);
    assert.equal(typeof kept.files['product_3.json'], 'string', 'the save holds the product files');

    const cases = [
      // store, name, what is stored, what the game reads (a query and its answer), the log line
      ['files', 'product_3.json', 'object', ['file product_3.json', /"prod_id": 3,/], 'product_3.json'],
      ['files', 'dish_2.json', '2 MB', ['file dish_2.json', /"dish_id": 2,/], 'dish_2.json'],
      ['files', '', 'text', null, 'file ""'],
      ['files', 'sub/x.json', 'text', null, 'file "sub/x.json"'],
      ['files', '..', 'text', null, 'file ".."'],
      ['keys', 'Money', 'bigint', ['pref Money', fresh.Money], 'key "Money"'],
      ['keys', 'ClickStrength', 'cyclic', ['pref ClickStrength', fresh.ClickStrength], 'key "ClickStrength"'],
      ['keys', 'Notation', 'lone surrogate', ['pref Notation', fresh.Notation], 'key "Notation"'],
      ['keys', 'Odd\ud800', 'text', null, 'lone UTF-16 surrogate'],
      ['keys', 'Lang', '50 MB', ['pref Lang', 'text en'], 'key "Lang"'],
    ];
    for (const [store, name, kind, reads, line] of cases) {
      await t.test(`${kind} as the ${store === 'keys' ? 'key' : 'file'} ${JSON.stringify(name)}`, async () => {
        await plant(page, url, kept, [store, name, kind]);
        warnings.length = 0;
        await load(page, url);
        assert.equal(await one(page, 'text MainScreen/ProductName'), 'Egg', 'the game plays');
        if (reads) {
          const answer = (await run(page, reads[0])).join('\n');
          if (reads[1] instanceof RegExp) assert.match(answer, reads[1]);
          else assert.equal(answer, reads[1]);
        }
        const lines = warnings.filter((w) => w.includes(line));
        assert.equal(lines.length, 1, `one line: ${JSON.stringify(warnings)}`);
        // Every other key and file is there, as it was.
        assert.equal(await one(page, 'pref HatLevel'), 'int 3');
        if (name !== 'Money') assert.equal(await one(page, 'pref Money'), 'float 25000');
        await settle(page);
        const now = await storedSave(page);
        for (const other of ['keys', 'files'])
          for (const n of Object.keys(kept[other]))
            if (n !== name) assert.ok(n in now[other], `${other} ${n} is still stored`);
        if (store === 'files' && reads) {
          assert.equal(typeof now.files[`${name}.corrupt`], kind === 'object' ? 'object' : 'string',
                       'the stored value is kept aside');
        }
      });
    }
    await plant(page, url, kept, null);
  } finally {
    await browser.close();
  }
});

// Data files set aside, by the game (one does not parse, one holds another dish) and by the page
// (a value that is no text): each copy is kept in the store under its set-aside name across
// starts, as the desktop keeps NAME.corrupt beside the files, and never read as the file; the
// files are made again, the rest of the save is as it was, and the dialog names the three.
test('a file set aside stays in the store across starts, beside the rest of the save', async () => {
  const url = await siteUrl();
  const browser = await launch(path.join(tmp, 'set-aside'));
  try {
    const warnings = [];
    const page = await open(browser, url, PHONES[0], {lang: 'en-US', warnings});
    await run(page, VETERAN.join('\n'));
    await settle(page);
    await load(page, url);
    await settle(page);
    const kept = await storedSave(page);
    assert.match(kept.files['dish_2.json'], /"dish_id": 2,/);
    const unparsable = '{"prod_id": 3';
    const otherDish = kept.files['dish_2.json'].replace('"dish_id": 2,', '"dish_id": 5,');
    const planted = {keys: kept.keys, files: {...kept.files, 'product_3.json': unparsable, 'dish_2.json': otherDish}};
    await plant(page, url, planted, ['files', 'product_1.json', 'object']);
    warnings.length = 0;
    await load(page, url);

    const asides = {'dish_2.json.corrupt': otherDish, 'product_1.json.corrupt': {id: 3, count: 5},
                    'product_3.json.corrupt': unparsable};
    const setAsideLines = () => warnings.filter((w) => /moved aside|kept aside/.test(w));
    assert.equal(setAsideLines().length, 3, `one line each: ${JSON.stringify(warnings)}`);
    assert.equal(await one(page, 'active Popups/SetAsidePanel'), 'true');
    assert.match(await one(page, 'text Popups/SetAsidePanel/Body'),
                 /^Set aside as damaged: dish_2\.json, product_1\.json, product_3\.json\./);
    // Each start finds the copies where it left them, the files made again, the rest unchanged.
    const check = async (when) => {
      assert.match((await run(page, 'file product_3.json')).join('\n'), /"prod_id": 3,/, when);
      assert.match((await run(page, 'file dish_2.json')).join('\n'), /"dish_id": 2,/, when);
      assert.equal(await one(page, 'pref Money'), 'float 25000', when);
      assert.equal(await one(page, 'pref HatLevel'), 'int 3', when);
      await settle(page);
      const now = await storedSave(page);
      for (const [name, value] of Object.entries(asides)) assert.deepEqual(now.files[name], value, `${when}: ${name}`);
      for (const store of ['keys', 'files'])
        for (const name of Object.keys(kept[store])) assert.ok(name in now[store], `${when}: ${store} ${name} is stored`);
    };
    await check('the start that set them aside');
    await run(page, 'click Popups/SetAsidePanel/KeepButton\nframes 2');
    await settle(page);
    warnings.length = 0;
    await load(page, url);
    await check('the next start');
    assert.deepEqual(setAsideLines(), [], 'nothing more is set aside');
    assert.equal(await one(page, 'active Popups/SetAsidePanel'), 'false', 'told once');
    await plant(page, url, kept, null);
  } finally {
    await browser.close();
  }
});

noConsoleErrors();
