// A new version of Tap Kitchen's page served where the old one played: the service worker
// caches by version, and the new one takes over at the next start on the same save.
//
//   node --test tests/web/versions_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM: see support.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {PHONES, site, tmp, serve, stop, launch, open, run, one, settle, touch,
        noConsoleErrors} from './support.mjs';

// A new build served where the old one played (build B: build A with another version and
// another cache name, as the next commit's build has): the page plays on as A while B downloads,
// and the start after that is B, on the same save.
test('a new version takes over at the next start and keeps the save', async () => {
  const a = path.join(tmp, 'site-a'), b = path.join(tmp, 'site-b');
  fs.cpSync(site, a, {recursive: true});
  fs.cpSync(site, b, {recursive: true});
  const versionA = /const VERSION = '([^']+)'/.exec(fs.readFileSync(path.join(a, 'tapkitchen.js'), 'utf8'))[1];
  const versionB = '9.8.7 (0123456789ab)';
  assert.notEqual(versionA, versionB);
  const rewrite = (file, from, to) => {
    const text = fs.readFileSync(file, 'utf8');
    assert.ok(from.test(text), `${file} has ${from}`);
    fs.writeFileSync(file, text.replace(from, to));
  };
  rewrite(path.join(b, 'tapkitchen.js'), /const VERSION = '[^']+'/, `const VERSION = '${versionB}'`);
  // B's cache is named apart from A's by a word no build name holds (a build's own name is hex
  // digits, so a test for a last letter could mistake A's for B's).
  rewrite(path.join(b, 'sw.js'), /const CACHE = 'tapkitchen-([^']+)'/, "const CACHE = 'tapkitchen-$1-next'");
  const cacheB = /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(b, 'sw.js'), 'utf8'))[1];

  const own = await serve(a);
  const url = `http://127.0.0.1:${own.address().port}/`;
  const browser = await launch(path.join(tmp, 'versions'));
  try {
    const page = await open(browser, url, PHONES[0]);
    assert.equal(await page.evaluate(() => window.tapkitchen.version), versionA);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
    for (let i = 0; i < 10; ++i) await touch(page, 'MainScreen/Product');
    await settle(page);
    const played = await run(page, 'pref ProdsSmashedFixed\npref Money');
    assert.equal(played[0], 'float 1', 'one product broken on A');

    own.dir = b;
    // (B taking over while this start is under way loads the page again, which may cut it short.)
    await page.reload({waitUntil: 'load'}).catch(() => {});
    // This start finds B and downloads it; once B's worker holds every file it takes over (and
    // a page still starting then loads again as B, so the page may be navigating meanwhile: each
    // look is retried in the page that stands).
    const deadline = Date.now() + 30000;
    const until = async (what, check, arg) => {
      for (;;) {
        if (await page.evaluate(check, arg).catch(() => false)) return;
        if (Date.now() > deadline) assert.fail(`${what} within 30 s`);
        await new Promise((r) => setTimeout(r, 100));
      }
    };
    await until("B's worker active with only B's files", async (cacheB) => {
      const r = await navigator.serviceWorker.getRegistration();
      const names = await caches.keys();
      return !!(r && r.active && !r.waiting && !r.installing && navigator.serviceWorker.controller &&
                names.length === 1 && names[0] === cacheB);
    }, cacheB);
    // The next start is B: the tab is closed (nothing of it can still be loading) and the game
    // opened again in a new one.
    await page.close();
    const next = await open(browser, url, PHONES[0]);
    assert.equal(await next.evaluate(() => window.tapkitchen.openElsewhere || false), false);
    const now = await next.evaluate(() => window.tapkitchen.version);
    assert.equal(now, versionB, 'the start after the download is B');
    assert.equal(await one(next, 'text SettingsPanel/VersionText'), `Tap Kitchen ${versionB}`);
    assert.deepEqual(await run(next, 'pref ProdsSmashedFixed\npref Money'), played, 'the save is there');
    const caches = await next.evaluate(() => caches.keys());
    assert.deepEqual(caches, [cacheB], "only B's files are kept");
  } finally {
    await browser.close();
    await stop(own);
  }
});

noConsoleErrors();
