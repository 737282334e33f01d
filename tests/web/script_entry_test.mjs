// The script entry of Tap Kitchen's page and the address's dev parameter.
//
//   node --test tests/web/script_entry_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM: see support.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {PHONES, tmp, siteUrl, launch, open, load, run, one, settle, noConsoleErrors} from './support.mjs';

// The script entry as the README invites players to use it: a long line runs, one past the
// desktop's 1 MiB limit answers an error and the game plays on; and the address's dev parameter.
test('long script lines; only a dev parameter that asks opens the developer tools', async (t) => {
  const url = await siteUrl();
  const phone = PHONES[0];
  const browser = await launch(path.join(tmp, 'script-entry'));
  try {
    const page = await open(browser, url, phone);

    await t.test('a 300 KB line runs; one over 1 MiB is an error at its line; the game plays on', async () => {
      const long = 'x'.repeat(300 * 1024);
      assert.deepEqual(await run(page, `set pref Long text ${long}\npref Nope`), ['missing']);
      assert.equal(await one(page, 'pref Long'), `text ${long}`);
      const over = 'set pref Long text ' + 'y'.repeat(1 << 20);
      assert.deepEqual(await run(page, `pref Nope\n${over}\npref Nope`),
                       ['missing', 'error: line 2: the line is longer than 1 MiB']);
      assert.equal(await one(page, 'pref Long'), `text ${long}`, 'the line over the limit did not run');
      const frames = await page.evaluate(() => window.tapkitchen.stats.frames);
      await page.waitForFunction((f) => window.tapkitchen.stats.frames > f + 10, {timeout: 5000}, frames);
      assert.equal(await one(page, 'text MainScreen/ProductName'), 'Яйцо', 'the game plays on');
    });

    await t.test('the developer tools open for ?dev and a yes, never for a no or another name', async () => {
      const cases = [['?dev=0', false], ['?dev=false', false], ['?devx', false], ['?x=dev', false],
                     ['?dev', true], ['?x=1&dev', true], ['?dev=1', true], ['?dev=true', true]];
      for (const [query, opens] of cases) {
        await settle(page);
        await load(page, url + query);
        assert.equal(await one(page, 'active Popups/DevToggle'),
                     opens ? 'true' : "error: line 1: no object at 'Popups/DevToggle'", query);
      }
    });
  } finally {
    await browser.close();
  }
});

noConsoleErrors();
