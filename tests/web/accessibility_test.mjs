// Tap Kitchen's page for a screen reader and a keyboard: the game's widgets mirrored in the
// page's document as Chromium's accessibility tree offers them, Tab in screen order, Enter and
// Space pressing as a tap does, the live region, and less motion for a browser that asks.
//
//   node --test tests/web/accessibility_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM: see support.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {PHONES, VETERAN, NO_HELPERS, tmp, siteUrl, launch, open, load, audit, storeKeys, awayTwoHours,
        run, one, settle, touch, untilCookable, noConsoleErrors} from './support.mjs';

// The game's widgets in the page's document: what Chromium's accessibility tree offers a screen
// reader (the buttons by their captions, the money, level and hit points), Tab in screen order,
// Enter and Space pressing as a tap does, and the offline summary spoken by the live region.
test('a screen reader and a keyboard reach the game', async (t) => {
  const url = await siteUrl();
  const browser = await launch(path.join(tmp, 'reader'));
  const phone = PHONES[1];
  try {
    const page = await open(browser, url, phone);
    await run(page, VETERAN.join('\n'));
    await settle(page);
    await load(page, url);
    await run(page, 'frames 5');
    const mirrored = () => page.waitForFunction(() => document.querySelectorAll('#widgets button').length > 5, {timeout: 10000});
    await mirrored();

    await t.test("the accessibility tree names the buttons and holds the money, level and hit points", async () => {
      const names = [];
      const walk = (n) => { if (n.name) names.push(`${n.role}: ${n.name}`); for (const c of n.children || []) walk(c); };
      walk(await page.accessibility.snapshot());
      for (const caption of ['Заказы', 'Рецепты', 'Кладовая', 'Утварь', 'Помощники', 'Банкротство'])
        assert.ok(names.includes(`button: ${caption}`), `${caption} in ${names.join(' | ')}`);
      const texts = names.filter((n) => !n.startsWith('button:')).join(' | ');
      assert.match(texts, /25000/, 'the money');
      assert.match(texts, /Уровень 3/, 'the level');
      assert.match(texts, new RegExp(await one(page, 'text TestClickOnObjectScript.product_hp_text')), 'the hit points');
    });

    await t.test('Tab goes through the buttons in screen order; Enter and Space press them', async () => {
      const order = await page.evaluate(() => [...document.querySelectorAll('#widgets button')]
        .map((b) => [b.dataset.path, parseFloat(b.style.top), parseFloat(b.style.left)]));
      for (let i = 1; i < order.length; ++i) {
        const [, top, left] = order[i], [, top0, left0] = order[i - 1];
        assert.ok(top > top0 - 8 && (top > top0 + 8 || left > left0), `${order[i - 1][0]} before ${order[i][0]}`);
      }
      await page.focus('#game');
      const focused = () => page.evaluate(() => document.activeElement.dataset.path || document.activeElement.id);
      const seen = [];
      for (let i = 0; i < order.length; ++i) {
        await page.keyboard.press('Tab');
        seen.push(await focused());
      }
      assert.deepEqual(seen, order.map(([p]) => p), 'Tab visits every button once, in order');
      // Back to the pantry's button and press it with Enter: the pantry opens.
      await page.focus('#game');
      const pantry = order.findIndex(([p]) => p === 'MainScreen/BottomBar/PantryButton');
      assert.ok(pantry >= 0, 'the pantry button is mirrored');
      for (let i = 0; i <= pantry; ++i) await page.keyboard.press('Tab');
      assert.equal(await focused(), 'MainScreen/BottomBar/PantryButton');
      await page.keyboard.press('Enter');
      assert.equal(await one(page, 'active PantryPanel'), 'true', 'Enter pressed the pantry button');
      // The panel's buttons are mirrored now; its close button by Space.
      await page.waitForFunction(() => [...document.querySelectorAll('#widgets button')]
        .some((b) => b.dataset.path === 'PantryPanel/CloseButton'), {timeout: 5000});
      await page.focus('[data-path="PantryPanel/CloseButton"]');
      await page.keyboard.press('Space');
      assert.equal(await one(page, 'active PantryPanel'), 'false', 'Space pressed the close button');
      await page.waitForFunction(() => ![...document.querySelectorAll('#widgets button')]
        .some((b) => b.dataset.path === 'PantryPanel/CloseButton'), {timeout: 5000});
      await audit(page, 'the main screen with its widgets mirrored');
    });

    await t.test('the offline summary is spoken by the live region', async () => {
      await settle(page);
      await storeKeys(page, url, awayTwoHours());
      await load(page, url);
      await run(page, 'frames 10');
      assert.equal(await one(page, 'active Popups/OfflinePanel'), 'true');
      const summary = await one(page, 'text TestClickOnObjectScript.prods_offline_text');
      await page.waitForFunction((s) => document.getElementById('news').textContent.includes(s), {timeout: 5000}, summary);
      assert.equal(await page.$eval('#news', (n) => n.getAttribute('aria-live')), 'polite');
      await run(page, NO_HELPERS);
      await settle(page);
    });

    await t.test('a completed order is spoken by the live region', async () => {
      // The first order asks for one portion of fried eggs: one cooked completes it.
      await touch(page, 'Popups/OfflinePanel/CloseButton');
      assert.equal(await one(page, 'active Popups/OfflinePanel'), 'false');
      await untilCookable(page);
      await touch(page, 'CoockingPanel/CoockButton1');
      await touch(page, 'CoockingPanel/CloseButton');
      await touch(page, 'MainScreen/BottomBar/OrdersButton');
      await touch(page, 'OrdersPanel/OrderButton');
      assert.equal(await one(page, 'pref CoockingLevel'), 'int 2', 'the order completed');
      await page.waitForFunction(() => document.getElementById('news').textContent
        .includes('Заказ выполнен. Уровень заказов: 2. Награда: 5'), {timeout: 5000});
    });

    await t.test('a browser that asks for less motion gets still marks; the setting turns them back', async () => {
      // A start that plays (not one that found the save still held by the page before).
      const start = async () => {
        await load(page, url);
        await page.waitForFunction(() => window.tapkitchen.stats.draws > 0, {timeout: 10000});
      };
      await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
      await start();
      // A tap's number comes from the plain pool or, one tap in a hundred, from the crits'; the
      // page seeds its chance from the clock, so either may show.
      const numbers = [...Array(8).keys()].map((i) => `MainScreen/Effects/TapNumber${i}`)
        .concat([...Array(4).keys()].map((i) => `MainScreen/Effects/CritNumber${i}`));
      // Where the first tap's number stands a frame after the tap and a third of a second later.
      const path = async () => {
        // The game's own tap (what shows is the question here, not the page's input).
        await run(page, 'tap MainScreen/Product\nframes 1');
        const texts = await run(page, numbers.map((n) => `text ${n}/Text`).join('\n'));
        const shown = numbers.filter((n, i) => texts[i] !== '');
        assert.equal(shown.length, 1, `the tap shows its number: ${texts.join(' | ')}`);
        const at = await one(page, `rect ${shown[0]}`);
        await run(page, 'frames 20');
        return [at, await one(page, `rect ${shown[0]}`)];
      };
      const [still0, still1] = await path();
      assert.equal(still1, still0, 'the number stands still');
      assert.equal(await one(page, 'text SettingsPanel/MotionButton/Text'), 'Эффекты: без движения');
      await touch(page, 'MainScreen/SettingsButton');
      await touch(page, 'SettingsPanel/MotionButton');
      assert.equal(await one(page, 'text SettingsPanel/MotionButton/Text'), 'Эффекты: в движении');
      assert.equal(await one(page, 'pref ReduceMotion'), 'int 0');
      await touch(page, 'SettingsPanel/CloseButton');
      await run(page, 'frames 60');  // the numbers of before gone
      await settle(page);
      await start();
      const [moving0, moving1] = await path();
      const y = (rect) => Number(rect.split(' ')[1]);
      assert.ok(y(moving1) < y(moving0) - 20, `the number rises again: ${moving0} -> ${moving1}`);
      await page.emulateMediaFeatures([]);
    });
  } finally {
    await browser.close();
  }
});

noConsoleErrors();
