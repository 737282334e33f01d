// A player's session with the page in headless Chromium at each phone viewport and the tablet
// (support.mjs: PHONES), with axe-core on every panel, popup and ad card, through real
// touch events: the first screen, breaking the product, every panel of the bottom bar, cooking,
// the language, a reload, a level-up, a second tab, the offline earnings, the ad cards and the
// developer tools, a killed browser, Chromium's installability check and offline play from the
// service worker.
//
//   node --test tests/web/session_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM, TK_SHOTS: see support.mjs.
import {describe, it, test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {PHONES, PANELS, VETERAN, NO_HELPERS, tmp, serve, stop, launch, open, load, snap, audit,
        installabilityErrors, storeKeys, awayTwoHours, run, one, settle, touch, nextFrame, untilCookable,
        noConsoleErrors} from './support.mjs';

// Two sessions at a time, each on a server of its own, since its last step stops it.
describe("players' sessions", {concurrency: 2}, () => {
  for (const phone of PHONES) it(`a player's session at ${phone.name}`, async (t) => {
    const server = await serve();
    const url = `http://127.0.0.1:${server.address().port}/`;
    const profile = path.join(tmp, phone.name);
    let browser = await launch(profile);
    try {
      let page = await open(browser, url, phone);

      await t.test('the first screen shows the egg and 10 HP; ten taps break it', async () => {
        assert.equal(await one(page, 'text MainScreen/ProductName'), 'Яйцо');
        assert.equal(await one(page, 'text TestClickOnObjectScript.product_hp_text'), '10 HP');
        await snap(page, `first_${phone.name}`);
        for (let i = 0; i < 10; ++i) await touch(page, 'MainScreen/Product');
        assert.equal(await one(page, 'pref ProdsSmashedFixed'), 'float 1', 'one product broken');
      });

      await t.test('every bottom-bar button opens its panel and its close button closes it', async () => {
        await run(page, VETERAN.join('\n'));
        await settle(page);
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction(() => window.tapkitchen.stats.draws > 0);
        await run(page, 'frames 30');
        await snap(page, `main_${phone.name}`);
        await audit(page, 'the main screen');
        for (const [button, panel, shot] of PANELS) {
          assert.equal(await one(page, `active ${panel}`), 'false', `${panel} is closed at first`);
          await touch(page, button);
          assert.equal(await one(page, `active ${panel}`), 'true', `${button} opens ${panel}`);
          await snap(page, `${shot}_${phone.name}`);
          await audit(page, panel);
          await touch(page, `${panel}/CloseButton`);
          assert.equal(await one(page, `active ${panel}`), 'false', `${panel}'s close button closes it`);
        }
        await touch(page, 'MainScreen/SettingsButton');
        assert.equal(await one(page, 'active SettingsPanel'), 'true', 'the gear opens the settings');
        await snap(page, `settings_${phone.name}`);
        await audit(page, 'SettingsPanel');
        await touch(page, 'SettingsPanel/CloseButton');
        assert.equal(await one(page, 'active SettingsPanel'), 'false');
      });

      await t.test('cooking a dish from the pantry pays', async () => {
        await untilCookable(page);
        assert.equal(await one(page, 'enabled CoockingPanel/CoockButton1'), 'true', 'the pantry holds a dish');
        await snap(page, `cooking_${phone.name}`);
        const before = await one(page, 'pref Money');
        await touch(page, 'CoockingPanel/CoockButton1');
        await run(page, 'frames 2');
        const after = await one(page, 'pref Money');
        assert.ok(Number(after.split(' ')[1]) > Number(before.split(' ')[1]), `${before} -> ${after}`);
        // What it paid rises from the button.
        const paid = Number(after.split(' ')[1]) - Number(before.split(' ')[1]);
        const coins = (await run(page, [0, 1, 2, 3].map((i) => `text Popups/CoinFloats/CoinNumber${i}/Text`).join('\n')))
          .filter((t) => t !== '');
        assert.deepEqual(coins, [`+${paid}`]);
        await run(page, 'frames 10');
        await snap(page, `cooked_coins_${phone.name}`);
        await touch(page, 'CoockingPanel/CloseButton');
      });

      await t.test('the language switch turns every text to English', async () => {
        await touch(page, 'MainScreen/LangButton');
        await run(page, 'frames 2');
        assert.equal(await one(page, 'pref Lang'), 'text en');
        assert.match(await one(page, 'text MainScreen/ProductName'), /^[A-Za-z -]+$/);
        // Every label on the screen, asked for by its path: on the main screen and in each panel.
        const labels = (await run(page, 'tree')).filter((l) => /\tText\b| Text( |$)/.test(l))
          .map((l) => l.split('\t')[0]);
        assert.ok(labels.length > 50, `${labels.length} labels`);
        const russianShown = async () => {
          const answers = await run(page, labels.map((p) => `active ${p}\ntext ${p}`).join('\n'));
          return labels.filter((p, i) => answers[2 * i] === 'true' && /[А-Яа-яЁё]/.test(answers[2 * i + 1]));
        };
        assert.deepEqual(await russianShown(), [], 'the main screen');
        for (const [button, panel, shot] of PANELS) {
          await touch(page, button);
          assert.deepEqual(await russianShown(), [], panel);
          await snap(page, `${shot}_en_${phone.name}`);
          await touch(page, `${panel}/CloseButton`);
        }
        await snap(page, `main_en_${phone.name}`);
      });

      await t.test('a reload keeps money, levels, the pantry and the language', async () => {
        const keys = ['pref Money', 'pref HatLevel', 'pref Lang', 'file product_0.json', 'file product_1.json',
                      'pref Weapon0Lvl', 'pref DishesCoocked'];
        const before = await run(page, keys.join('\n'));
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction(() => window.tapkitchen.stats.draws > 0);
        assert.deepEqual(await run(page, keys.join('\n')), before);
      });

      await t.test('a new cooking level names what it unlocked', async () => {
        const level = Number((await one(page, 'pref HatLevel')).split(' ')[1]);
        await run(page, 'call CoockingLevelHandler.IncrExp 1000000\nframes 10');
        assert.equal(await one(page, 'text Popups/LevelUpFlourish/Banner/Title'), `Level ${level + 1}!`);
        assert.match(await one(page, 'text Popups/LevelUpFlourish/Banner/News'), /^New: [A-Z]/);
        await snap(page, `level_up_${phone.name}`);
        await run(page, 'wait 2.5\nframes 2');
        assert.equal(await one(page, 'active Popups/LevelUpFlourish/Banner'), 'false');
      });

      await t.test('a second tab says the game is open elsewhere and does not write', async () => {
        const second = await open(browser, url, phone);
        assert.equal(await second.evaluate(() => window.tapkitchen.openElsewhere), true);
        // In the player's language alone (the save speaks English by now), saying what to do.
        await second.waitForFunction(() => document.getElementById('note').textContent !== '');
        const said = await second.evaluate(() => document.getElementById('note').textContent);
        assert.match(said, /open in another tab: play there, or close that tab and reload this page/);
        assert.doesNotMatch(said, /[а-яё]/i);
        const money = await one(page, 'pref Money');
        await second.close();
        assert.equal(await one(page, 'pref Money'), money);
      });

      await t.test('coming back after two hours away pays the helpers\' work in the offline popup', async () => {
        await storeKeys(page, url, awayTwoHours());
        await load(page, url);
        await run(page, 'frames 10');
        assert.equal(await one(page, 'active Popups/OfflinePanel'), 'true');
        assert.notEqual(await one(page, 'text TestClickOnObjectScript.prods_offline_text'), '');
        assert.equal(await one(page, 'text Popups/OfflinePanel/Away'), 'You were away 2 h');
        await snap(page, `offline_${phone.name}`);
        await audit(page, 'the offline popup');
        await touch(page, 'Popups/OfflinePanel/CloseButton');
        assert.equal(await one(page, 'active Popups/OfflinePanel'), 'false');
        await run(page, NO_HELPERS);
      });

      await t.test('the ad cards and, with ?dev, the developer tools', async () => {
        await settle(page);
        await load(page, url + '?dev');
        assert.equal(await one(page, 'active Popups/DevPanel'), 'false');
        await touch(page, 'Popups/DevToggle');
        assert.equal(await one(page, 'active Popups/DevPanel'), 'true', 'the toggle opens the tools');
        await snap(page, `devtools_${phone.name}`);
        await audit(page, 'the developer tools');
        await touch(page, 'Popups/DevToggle');
        assert.equal(await one(page, 'active Popups/DevPanel'), 'false');
        // The video button turns on once its ad has loaded.
        await page.waitForFunction(() => window.tapkitchen.script('enabled MainScreen/VideoX2Button')[0] === 'true',
                                   {timeout: 10000});
        const shows = {rewarded: () => touch(page, 'MainScreen/VideoX2Button'),
                       interstitial: () => run(page, 'call ShowInterstitial.ShowAd\nframes 130')};
        for (const [name, show] of Object.entries(shows)) {
          await show();
          await run(page, 'frames 2');
          assert.match(await one(page, 'ad'), new RegExp(`^${name} `), `the ${name} card is up`);
          await nextFrame(page);
          await snap(page, `ad_${name}_${phone.name}`);
          await audit(page, `the ${name} card`);
          await run(page, 'ad skip\nframes 2');
          assert.equal(await one(page, 'ad'), 'none');
        }
      });

      await t.test('killing the browser a second after a purchase loses nothing', async () => {
        await run(page, 'call PanelsController.SetUpgradePanel 0\nframes 1');
        const level = await one(page, 'pref Weapon0Lvl');
        const buy = 'WeaponsPanel/WeaponsList/Content/WeaponRow0/Buy';
        // Once the panel is in place, a tap on the button reaches it.
        await page.waitForFunction((b) => window.tapkitchen.script(`hit ${b}`)[0].startsWith(b), {timeout: 5000}, buy)
          .catch(async (e) => {
            const state = await run(page, `hit ${buy}\nad\nactive WeaponsPanel\nactive Popups/OfflinePanel\nactive Popups/DevPanel\nrect ${buy}`);
            throw new Error(`the button takes no taps: ${state.join(' | ')}: ${e.message}`);
          });
        const where = await run(page, `hit ${buy}\nad\nenabled ${buy}\npref Money`);
        await touch(page, buy);
        const bought = await run(page, 'pref Weapon0Lvl\npref Money');
        assert.notEqual(bought[0], level, `the purchase happened (${where.join(' | ')})`);
        await new Promise((r) => setTimeout(r, 1000));
        browser.process().kill('SIGKILL');
        await new Promise((r) => browser.process().once('exit', r));
        browser = await launch(profile);
        page = await open(browser, url, phone);
        assert.deepEqual(await run(page, 'pref Weapon0Lvl\npref Money'), bought);
      });

      await t.test('the service worker serves the page with the server stopped', async () => {
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
        assert.deepEqual(await installabilityErrors(page), [], 'installability errors');
        await stop(server);
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction(() => window.tapkitchen.stats.draws > 0, {timeout: 20000});
        assert.equal(await one(page, 'pref Lang'), 'text en', 'the save is there too');
      });
    } finally {
      await browser.close();
      await stop(server);
    }
  });
});

noConsoleErrors();
