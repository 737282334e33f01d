// Tap Kitchen's page in headless Chromium at phone viewports, through real touch events: the
// first screen, breaking the product, every panel of the bottom bar, the language, cooking, a
// reload, a killed browser, offline play from the service worker, a second tab. The page's
// script API (window.tapkitchen.script) reads the scene by the names the rules use.
//
//   node --test tests/web/browser_test.mjs      (scripts/test-web builds the site first)
// TK_SITE: the built site (build-web/site); TK_CHROMIUM: the browser (chromium on PATH);
// TK_SHOTS: where the screenshots go (docs/screenshots).
import {test, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = process.env.TK_SITE || path.join(root, 'build-web/site');
const shots = process.env.TK_SHOTS || path.join(root, 'docs/screenshots');
const chromium = process.env.TK_CHROMIUM ||
  spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {encoding: 'utf8'}).stdout.trim();

const PHONES = [
  {name: '360x800', viewport: {width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
  {name: '390x844', viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
];
const USER_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130 Mobile Safari/537.36';

// ---- a server that can be stopped -----------------------------------------------------------

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png'};
function serve() {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
const stop = (server) => new Promise((resolve) => { server.closeAllConnections?.(); server.close(resolve); });

// ---- the browser ----------------------------------------------------------------------------

const problems = [];  // console errors and page errors of every page, checked at the end
async function launch(profile) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-features=Translate'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  return puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: profile});
}

async function open(browser, url, phone) {
  const page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`${phone.name}: console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`${phone.name}: page error: ${e.message}`));
  await page.emulate({viewport: phone.viewport, userAgent: USER_AGENT});
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.tapkitchen && (window.tapkitchen.stats.draws > 0 ||
                                                         window.tapkitchen.openElsewhere), {timeout: 30000});
  return page;
}

const run = (page, text) => page.evaluate((t) => window.tapkitchen.script(t), text);
const one = async (page, line) => (await run(page, line))[0];
const settle = (page) => page.waitForFunction(() => window.tapkitchen.saveIdle(), {timeout: 10000});

// Where a scene object is on the screen, in CSS pixels (the canvas letterboxed as the painter does).
async function centre(page, target) {
  const [x, y, w, h] = (await one(page, `rect ${target}`)).split(' ').map(Number);
  return page.evaluate((x, y, w, h) => {
    const W = window.innerWidth, H = window.innerHeight;
    const dpr = window.devicePixelRatio;
    const s = Math.min(W * dpr / 540, H * dpr / 960);
    const ox = Math.floor((W * dpr - 540 * s) / 2), oy = Math.floor((H * dpr - 960 * s) / 2);
    return [(ox + (x + w / 2) * s) / dpr, (oy + (y + h / 2) * s) / dpr];
  }, x, y, w, h);
}
async function touch(page, target) {
  const [x, y] = await centre(page, target);
  await page.touchscreen.tap(x, y);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
}

// A player some way in, so the whole bottom bar shows: keys set through the script, then a
// reload starts the game on them as a returning player.
const VETERAN = ['set pref Money float 25000', 'set pref ProdsSmashedFixed float 40',
  'set pref ProdsSmashed float 2', 'set pref DishesCoockedFixed float 150', 'set pref HatLevel int 3',
  'set pref ClickStrength float 40'];

const PANELS = [
  ['MainScreen/BottomBar/OrdersButton', 'OrdersPanel', 'orders'],
  ['MainScreen/BottomBar/RecipesButton', 'RecipesPanel', 'recipes'],
  ['MainScreen/BottomBar/PantryButton', 'PantryPanel', 'pantry'],
  ['MainScreen/BottomBar/WeaponsButton', 'WeaponsPanel', 'weapons'],
  ['MainScreen/BottomBar/HelpersButton', 'HelpersPanel', 'helpers'],
  ['MainScreen/BottomBar/BankruptcyButton', 'BankruptcyPanel', 'bankruptcy'],
];

let server;
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tapkitchen-web-'));
after(async () => {
  if (server) await stop(server);
  fs.rmSync(tmp, {recursive: true, force: true});
});

for (const phone of PHONES) {
  test(`a player's session at ${phone.name}`, async (t) => {
    server = server || await serve();
    const url = `http://127.0.0.1:${server.address().port}/`;
    const profile = path.join(tmp, phone.name);
    let browser = await launch(profile);
    try {
      let page = await open(browser, url, phone);

      await t.test('the first screen shows the egg and 10 HP; ten taps break it', async () => {
        assert.equal(await one(page, 'text MainScreen/ProductName'), 'Яйцо');
        assert.equal(await one(page, 'text TestClickOnObjectScript.product_hp_text'), '10 HP');
        await page.screenshot({path: path.join(shots, `web_first_${phone.name}.png`)});
        for (let i = 0; i < 10; ++i) await touch(page, 'MainScreen/Product');
        assert.equal(await one(page, 'pref ProdsSmashedFixed'), 'float 1', 'one product broken');
      });

      await t.test('every bottom-bar button opens its panel and its close button closes it', async () => {
        await run(page, VETERAN.join('\n'));
        await settle(page);
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction(() => window.tapkitchen.stats.draws > 0);
        await run(page, 'frames 30');
        await page.screenshot({path: path.join(shots, `web_main_${phone.name}.png`)});
        for (const [button, panel, shot] of PANELS) {
          assert.equal(await one(page, `active ${panel}`), 'false', `${panel} is closed at first`);
          await touch(page, button);
          assert.equal(await one(page, `active ${panel}`), 'true', `${button} opens ${panel}`);
          await page.screenshot({path: path.join(shots, `web_${shot}_${phone.name}.png`)});
          await touch(page, `${panel}/CloseButton`);
          assert.equal(await one(page, `active ${panel}`), 'false', `${panel}'s close button closes it`);
        }
      });

      await t.test('cooking a dish from the pantry pays', async () => {
        // Into the pantry: every tap breaks a product now; the station's first dish (fried eggs)
        // can be cooked once eggs came up among them.
        for (let i = 0; i < 40; ++i) {
          await run(page, 'call PanelsController.SetPanel 1\nframes 1');
          if (await one(page, 'enabled CoockingPanel/CoockButton1') === 'true') break;
          await touch(page, 'CoockingPanel/CloseButton');
          for (let k = 0; k < 3; ++k) await touch(page, 'MainScreen/Product');
        }
        assert.equal(await one(page, 'enabled CoockingPanel/CoockButton1'), 'true', 'the pantry holds a dish');
        await page.screenshot({path: path.join(shots, `web_cooking_${phone.name}.png`)});
        const before = await one(page, 'pref Money');
        await touch(page, 'CoockingPanel/CoockButton1');
        await run(page, 'frames 2');
        const after = await one(page, 'pref Money');
        assert.ok(Number(after.split(' ')[1]) > Number(before.split(' ')[1]), `${before} -> ${after}`);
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
        for (const [button, panel] of PANELS) {
          await touch(page, button);
          assert.deepEqual(await russianShown(), [], panel);
          await touch(page, `${panel}/CloseButton`);
        }
        await page.screenshot({path: path.join(shots, `web_main_en_${phone.name}.png`)});
      });

      await t.test('a reload keeps money, levels, the pantry and the language', async () => {
        await settle(page);
        const keys = ['pref Money', 'pref HatLevel', 'pref Lang', 'file product_0.json', 'file product_1.json',
                      'pref Weapon0Lvl', 'pref DishesCoocked'];
        const before = await run(page, keys.join('\n'));
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction(() => window.tapkitchen.stats.draws > 0);
        assert.deepEqual(await run(page, keys.join('\n')), before);
      });

      await t.test('a second tab says the game is open elsewhere and does not write', async () => {
        const second = await open(browser, url, phone);
        assert.equal(await second.evaluate(() => window.tapkitchen.openElsewhere), true);
        assert.match(await second.evaluate(() => document.getElementById('note').textContent), /open in another tab/);
        const money = await one(page, 'pref Money');
        await second.close();
        assert.equal(await one(page, 'pref Money'), money);
      });

      await t.test('killing the browser a second after a purchase loses nothing', async () => {
        await run(page, 'call PanelsController.SetUpgradePanel 0\nframes 1');
        const level = await one(page, 'pref Weapon0Lvl');
        await touch(page, 'WeaponsPanel/WeaponsList/Content/WeaponRow0/Buy');
        const bought = await run(page, 'pref Weapon0Lvl\npref Money');
        assert.notEqual(bought[0], level, 'the purchase happened');
        await new Promise((r) => setTimeout(r, 1000));
        browser.process().kill('SIGKILL');
        await new Promise((r) => browser.process().once('exit', r));
        browser = await launch(profile);
        page = await open(browser, url, phone);
        assert.deepEqual(await run(page, 'pref Weapon0Lvl\npref Money'), bought);
      });

      await t.test('the service worker serves the page with the server stopped', async () => {
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
        await stop(server);
        server = null;
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction(() => window.tapkitchen.stats.draws > 0, {timeout: 20000});
        assert.equal(await one(page, 'pref Lang'), 'text en', 'the save is there too');
        server = await serve();
      });
    } finally {
      await browser.close();
    }
  });
}

test('the console showed no error', () => {
  assert.deepEqual(problems, []);
});
