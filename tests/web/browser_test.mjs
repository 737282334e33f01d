// Tap Kitchen's page in headless Chromium at phone viewports, through real touch events: the
// first screen, breaking the product, every panel of the bottom bar, the language, cooking, a
// reload, a killed browser, offline play from the service worker, a second tab, the offline
// earnings, the ad cards and the developer tools; and, in a browser speaking English, the first
// start's language, mouse, pen, wheel and keys, and stored values that are damaged or foreign;
// the save's storage failing or taken away while playing, and stored values the game never
// writes; the backups, export and import, with the desktop's binary; long lines through the
// script entry, and which addresses open the developer tools.
// The page's script API (window.tapkitchen.script) reads the scene by the names the rules use.
//
//   node --test tests/web/browser_test.mjs      (scripts/test-web builds the site first)
// TK_SITE: the built site (build-web/site); TK_CHROMIUM: the browser (chromium on PATH);
// TK_BINARY: the desktop's tapkitchen for the save files that go between it and the page
// (build/tapkitchen when not given; those two tests skip when there is none and none was named);
// TK_SHOTS=DIR: take the screenshots into DIR (scripts/test-web --shots: docs/screenshots);
// without it none are taken.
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
const shots = process.env.TK_SHOTS || '';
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
const BLANK = '/test-blank.html';
// Serves `dir`; server.dir may be changed to serve another build at the same address.
function serve(dir = site) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    if (name === BLANK) {  // a document of the site's origin without the game (storeKeys)
      res.writeHead(200, {'Content-Type': 'text/html'});
      res.end('<!doctype html><link rel="icon" href="icon.svg"><title>blank</title>');
      return;
    }
    const file = path.join(server.dir, path.normalize(name));
    if (!file.startsWith(server.dir) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache'});
    fs.createReadStream(file).pipe(res);
  });
  server.dir = dir;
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

// A page of the game in a browser whose language is `lang` (navigator.language); `warnings`
// collects the page's warnings (the game's log lines) when given.
async function open(browser, url, phone, {lang = 'ru-RU', warnings = null} = {}) {
  const page = await browser.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`${phone.name}: console: ${m.text()}`);
    if (warnings && m.type() === 'warn') warnings.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(`${phone.name}: page error: ${e.message}`));
  await page.evaluateOnNewDocument((l) => {
    Object.defineProperty(Navigator.prototype, 'language', {get: () => l});
    Object.defineProperty(Navigator.prototype, 'languages', {get: () => [l]});
  }, lang);
  await page.emulate({viewport: phone.viewport, userAgent: USER_AGENT});
  await load(page, url);
  return page;
}

async function load(page, url) {
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.tapkitchen && (window.tapkitchen.stats.draws > 0 ||
                                                         window.tapkitchen.openElsewhere), {timeout: 30000});
}

async function snap(page, name) {
  if (shots) await page.screenshot({path: path.join(shots, `web_${name}.png`)});
}

// axe-core's audit of the page as it stands (every rule it runs by default, best practices
// included): the violations as "rule: the elements", none expected.
const AXE = fs.readFileSync(path.join(here, 'node_modules/axe-core/axe.min.js'), 'utf8');
async function audit(page, what) {
  if (!await page.evaluate(() => 'axe' in window)) await page.addScriptTag({content: AXE});
  const found = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  assert.deepEqual(found, [], `axe-core on ${what}`);
}

// Writes keys straight into the page's IndexedDB from a document of the site that is not the
// game (the game's page is gone, so nothing writes over them), as another program or a damaged
// disk could leave them. `keys`: name -> stored value (any structured-clone value).
async function storeKeys(page, url, keys) {
  await page.goto(url + BLANK.slice(1), {waitUntil: 'load'});
  await page.evaluate((keys) => new Promise((resolve, reject) => {
    const req = indexedDB.open('tapkitchen');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const tx = req.result.transaction('keys', 'readwrite');
      for (const [k, v] of Object.entries(keys)) tx.objectStore('keys').put(v, k);
      tx.oncomplete = () => { req.result.close(); resolve(); };
      tx.onabort = () => reject(tx.error);
    };
  }), keys);
}

// How the page stores values: "f:" and the float's bits in hex, "s:" and a text, "i:" and digits.
const storedFloat = (x) => {
  const v = new DataView(new ArrayBuffer(4));
  v.setFloat32(0, x);
  return 'f:' + v.getUint32(0).toString(16).padStart(8, '0');
};
// A moment as the game stores it (local date and time with its offset), `seconds` ago, in UTC.
const storedMoment = (secondsAgo) =>
  's:' + new Date(Date.now() - secondsAgo * 1000).toISOString().slice(0, 19).replace('T', ' ') + ' +0000';

const run = (page, text) => page.evaluate((t) => window.tapkitchen.script(t), text);
const one = async (page, line) => (await run(page, line))[0];
const settle = (page) => page.waitForFunction(() => window.tapkitchen.saveIdle(), {timeout: 10000});

// Where the canvas lies on the page, in device pixels: fitted inside the screen's safe area and
// centred there, as the painter does; a portrait safe area taller than 9:16 makes the canvas as
// tall (whole canvas units, 9:21 at most). {s, ox, oy, dpr, tall}: tall is its height in canvas
// units, and {t, b} the safe area's insets in device pixels.
const canvasPlace = (page) => page.evaluate(() => {
  const dpr = window.devicePixelRatio;
  const st = getComputedStyle(document.getElementById('safe'));
  const [t, r, b, l] = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft']
    .map((k) => Math.round(parseFloat(st[k]) * dpr));
  const W = Math.round(window.innerWidth * dpr) - l - r, H = Math.round(window.innerHeight * dpr) - t - b;
  const tall = Math.min(Math.max(Math.floor(H * 540 / W), 960), 1260);
  const s = Math.min(W / 540, H / tall);
  return {s, dpr, tall, t, b, ox: l + Math.floor((W - 540 * s) / 2), oy: t + Math.floor((H - tall * s) / 2)};
});

// Where a scene object is on the screen, in CSS pixels.
async function centre(page, target) {
  const [x, y, w, h] = (await one(page, `rect ${target}`)).split(' ').map(Number);
  const {s, dpr, ox, oy} = await canvasPlace(page);
  return [(ox + (x + w / 2) * s) / dpr, (oy + (y + h / 2) * s) / dpr];
}
async function touch(page, target) {
  const [x, y] = await centre(page, target);
  if (!Number.isFinite(x + y)) throw new Error(`${target} is nowhere: ${await run(page, `rect ${target}`)} ${JSON.stringify(await canvasPlace(page))}`);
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
        // Into the pantry: every tap breaks a product now; the station's first dish (fried eggs)
        // can be cooked once eggs came up among them.
        for (let i = 0; i < 40; ++i) {
          await run(page, 'call PanelsController.SetPanel 1\nframes 1');
          if (await one(page, 'enabled CoockingPanel/CoockButton1') === 'true') break;
          await touch(page, 'CoockingPanel/CloseButton');
          for (let k = 0; k < 3; ++k) await touch(page, 'MainScreen/Product');
        }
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
        await storeKeys(page, url, {LastSession: storedMoment(7200), LatestSeenTime: storedMoment(7200),
                                    Helper0Lvl: 'i:6', HelpersStrength: storedFloat(30)});
        await load(page, url);
        await run(page, 'frames 10');
        assert.equal(await one(page, 'active Popups/OfflinePanel'), 'true');
        assert.notEqual(await one(page, 'text TestClickOnObjectScript.prods_offline_text'), '');
        assert.equal(await one(page, 'text Popups/OfflinePanel/Away'), 'You were away 2 h');
        await snap(page, `offline_${phone.name}`);
        await audit(page, 'the offline popup');
        await touch(page, 'Popups/OfflinePanel/CloseButton');
        assert.equal(await one(page, 'active Popups/OfflinePanel'), 'false');
        // No helpers again: with them every reload below would pay the seconds it took.
        await run(page, 'set pref Helper0Lvl int 0\nset pref HelpersStrength float 0');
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
          await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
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
        // Chromium's own check of what an installable web app needs (manifest, icons, worker).
        const cdp = await page.createCDPSession();
        const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
        await cdp.detach();
        assert.deepEqual(installabilityErrors.map((e) => e.errorId), [], 'installability errors');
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

// What a browser and a store read before the game runs: the page's description and a viewport
// that lets the player zoom; a manifest a home screen can install from.
test('the page can be zoomed and described; the manifest installs', async () => {
  server = server || await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const html = await (await fetch(url)).text();
  const meta = (name) => (html.match(new RegExp(`<meta name="${name}" content="([^"]*)"`)) || [])[1];
  assert.match(meta('description') || '', /idle cooking game/);
  assert.doesNotMatch(meta('viewport'), /user-scalable|maximum-scale/, 'zoom is allowed');
  assert.match(meta('viewport'), /viewport-fit=cover/);
  const manifest = await (await fetch(url + 'manifest.webmanifest')).json();
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.orientation, 'portrait');
  assert.equal(manifest.theme_color, '#18120e');
  assert.ok(manifest.description.length > 20, manifest.description);
  const pngSize = async (src) => {  // the width and height in a PNG's header
    const bytes = new DataView(await (await fetch(url + src)).arrayBuffer());
    assert.equal(bytes.getUint32(0), 0x89504e47, `${src} is a PNG`);
    return `${bytes.getUint32(16)}x${bytes.getUint32(20)}`;
  };
  const icons = manifest.icons.filter((i) => i.type === 'image/png');
  for (const icon of icons) assert.equal(await pngSize(icon.src), icon.sizes, icon.src);
  assert.deepEqual(icons.map((i) => `${i.sizes} ${i.purpose}`).sort(),
                   ['192x192 any', '512x512 any', '512x512 maskable']);
  assert.ok(manifest.screenshots.length >= 1);
  for (const shot of manifest.screenshots) {
    assert.equal(await pngSize(shot.src), shot.sizes, shot.src);
    assert.equal(shot.form_factor, 'narrow');
  }
});

// Every shape of screen: tall phones, a tablet, a phone on its side, a notch. The canvas's own
// edge rows and columns go on to the screen's edges (no bars of the page's colour), and a tap
// still lands on what it shows.
test('every phone shape is filled to its edges and plays', async (t) => {
  server = server || await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(path.join(tmp, 'shapes'));
  const BARS = '24,18,14';
  const shapes = [[360, 800], [390, 844], [412, 915], [768, 1024], [844, 390],
                  [390, 844, {top: 47, bottom: 34}]];
  try {
    // One page for every shape, resized in place (a second page would find the save's lock still
    // held by the one before for a moment), and reloaded for the notch, which the page reads at
    // its start and at each resize.
    const page = await open(browser, url, PHONES[1]);
    await run(page, VETERAN.join('\n'));  // a player some way in, so the whole bottom bar shows
    await settle(page);
    await load(page, url);
    for (const [width, height, insets] of shapes) {
      const name = `${width}x${height}` + (insets ? '_notch' : '');
      await t.test(name, async () => {
        await page.setViewport({width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
        if (insets) {
          const cdp = await page.createCDPSession();
          await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets});
          await settle(page);
          await load(page, url);
        }
        await page.waitForFunction(() => document.getElementById('game').width ===
          Math.round(window.innerWidth * window.devicePixelRatio), {timeout: 10000});
        await run(page, 'frames 5');
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
        // The pixel at device pixel (x, y) of the canvas, as "r,g,b".
        const pixel = (x, y) => page.evaluate((x, y) => {
          const d = document.getElementById('game').getContext('2d').getImageData(x, y, 1, 1).data;
          return `${d[0]},${d[1]},${d[2]}`;
        }, x, y);
        const {s, ox, oy, tall, t: top_inset, b: bottom_inset} = await canvasPlace(page);
        const W = await page.evaluate(() => document.getElementById('game').width);
        const H = await page.evaluate(() => document.getElementById('game').height);
        if (insets) assert.ok(oy >= insets.top * 2, `the canvas starts below the notch (${oy})`);
        // The header right under the top of the safe area (the notch), the bottom bar on the
        // bottom edge of it, at every shape: no room is left above or below the game.
        const [, barY, , barH] = (await one(page, 'rect MainScreen/BottomBar')).split(' ').map(Number);
        assert.equal(barY + barH, tall, 'the bottom bar at the foot of the canvas');
        assert.ok(Math.abs(oy - top_inset) <= 1, `the canvas's top at the safe area's (${oy}, ${top_inset})`);
        const foot = oy + tall * s, safeFoot = H - bottom_inset;
        assert.ok(Math.abs(foot - safeFoot) <= 2, `the bottom bar on the safe area's bottom edge (${foot}, ${safeFoot})`);
        // Each edge of the screen shows what the canvas's edge shows there.
        const edges = async (what) => {
          const cx = Math.round(ox + 20 * s), top = oy + 1, bottom = Math.floor(oy + (tall - 2) * s);
          assert.equal(await pixel(cx, 0), await pixel(cx, top), `${what}: the top edge`);
          assert.equal(await pixel(cx, H - 1), await pixel(cx, bottom), `${what}: the bottom edge`);
          const cy = Math.round(oy + tall / 2 * s);
          assert.equal(await pixel(0, cy), await pixel(Math.ceil(ox + 1), cy), `${what}: the left edge`);
          assert.equal(await pixel(W - 1, cy), await pixel(Math.floor(ox + 538 * s), cy), `${what}: the right edge`);
          for (const [x, y] of [[cx, 0], [cx, H - 1], [0, cy], [W - 1, cy]])
            assert.notEqual(await pixel(x, y), BARS, `${what}: no bar at ${x},${y}`);
        };
        await edges('the main screen');
        await snap(page, `shape_${name}`);
        await touch(page, 'MainScreen/BottomBar/PantryButton');
        assert.equal(await one(page, 'active PantryPanel'), 'true', 'a tap on the bottom bar opens the pantry');
        await edges('the pantry');
        await touch(page, 'PantryPanel/CloseButton');
        assert.equal(await one(page, 'active PantryPanel'), 'false');
      });
    }
  } finally {
    await browser.close();
  }
});

// The game's widgets in the page's document: what Chromium's accessibility tree offers a screen
// reader (the buttons by their captions, the money, level and hit points), Tab in screen order,
// Enter and Space pressing as a tap does, and the offline summary spoken by the live region.
test('a screen reader and a keyboard reach the game', async (t) => {
  server = server || await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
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
      await storeKeys(page, url, {LastSession: storedMoment(7200), LatestSeenTime: storedMoment(7200),
                                  Helper0Lvl: 'i:6', HelpersStrength: storedFloat(30)});
      await load(page, url);
      await run(page, 'frames 10');
      assert.equal(await one(page, 'active Popups/OfflinePanel'), 'true');
      const summary = await one(page, 'text TestClickOnObjectScript.prods_offline_text');
      await page.waitForFunction((s) => document.getElementById('news').textContent.includes(s), {timeout: 5000}, summary);
      assert.equal(await page.$eval('#news', (n) => n.getAttribute('aria-live')), 'polite');
      await run(page, 'set pref Helper0Lvl int 0\nset pref HelpersStrength float 0');
      await settle(page);
    });

    await t.test('a completed order is spoken by the live region', async () => {
      // The first order asks for one portion of fried eggs: one cooked completes it. Every tap
      // breaks a product; the station's first dish can be cooked once eggs came up among them.
      await touch(page, 'Popups/OfflinePanel/CloseButton');
      assert.equal(await one(page, 'active Popups/OfflinePanel'), 'false');
      for (let i = 0; i < 40; ++i) {
        await run(page, 'call PanelsController.SetPanel 1\nframes 1');
        if (await one(page, 'enabled CoockingPanel/CoockButton1') === 'true') break;
        await touch(page, 'CoockingPanel/CloseButton');
        for (let k = 0; k < 3; ++k) await touch(page, 'MainScreen/Product');
      }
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
      const number = 'MainScreen/Effects/TapNumber0';
      // Where the first tap's number stands a frame after the tap and a third of a second later.
      const path = async () => {
        // The game's own tap (what shows is the question here, not the page's input).
        await run(page, 'tap MainScreen/Product\nframes 1');
        assert.notEqual(await one(page, `text ${number}/Text`), '', 'the tap shows its number');
        const at = await one(page, `rect ${number}`);
        await run(page, 'frames 20');
        return [at, await one(page, `rect ${number}`)];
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

// A new player in a browser speaking English, on a phone with a mouse and a pen too.
test('a first start in English; mouse, pen, wheel and keys; damaged stored values', async (t) => {
  server = server || await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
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

// The whole save as the page's IndexedDB holds it now, read through a connection of its own from
// `page` (any page of the site's origin): {keys: {name: value}, files: {name: value}}.
const storedSave = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const req = indexedDB.open('tapkitchen');
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const db = req.result, out = {keys: {}, files: {}};
    const tx = db.transaction(['keys', 'files'], 'readonly');
    for (const name of ['keys', 'files']) {
      const cursor = tx.objectStore(name).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        out[name][c.key] = c.value;
        c.continue();
      };
    }
    tx.oncomplete = () => { db.close(); resolve(out); };
    tx.onabort = () => reject(tx.error);
  };
}));
const names = (save) => ({keys: Object.keys(save.keys).sort(), files: Object.keys(save.files).sort()});

// The browser's storage failing or taken away under a running game: the game plays on with the
// save warning while writes fail, the page opens the database again and writes the whole save
// back, and a reload finds it; what is stored is never part of one save and part of another.
test('the save survives its storage closed, failing, deleted or half cleared', async (t) => {
  server = server || await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const phone = PHONES[0];
  const browser = await launch(path.join(tmp, 'recovery'));
  try {
    const warnings = [];
    const page = await browser.newPage();
    page.on('console', (m) => {
      if (m.type() === 'error') problems.push(`recovery: console: ${m.text()}`);
      if (m.type() === 'warn') warnings.push(m.text());
    });
    page.on('pageerror', (e) => problems.push(`recovery: page error: ${e.message}`));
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
  server = server || await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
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

// The desktop's binary, for the save files that go between it and the page (scripts/test names it
// with TK_BINARY; without it, build/tapkitchen when it is there).
const desktopBinary = process.env.TK_BINARY || path.join(root, 'build/tapkitchen');
const desktop = (args) => {
  const r = spawnSync(desktopBinary, args, {encoding: 'utf8', env: {...process.env, HOME: tmp}});
  assert.equal(r.status, 0, `tapkitchen ${args.join(' ')}: ${r.stderr}`);
  return r.stdout;
};
// A key of a desktop data directory, as `pref KEY` answers.
const desktopPref = (dir, key) => {
  const script = path.join(tmp, 'pref.tks');
  fs.writeFileSync(script, `pref ${key}\n`);
  return desktop(['script', script, '--data-dir', dir]).trim().split('\n').pop();
};

// The desktop's backups, export and import in the page: the same shelf kept in IndexedDB (the
// ten newest), listed in the settings panel and restored from there; the export a download of
// the desktop's save file, which the desktop's `save import` takes; and a desktop export taken
// through the page's file picker, checked as the desktop checks it.
test('backups, export and import in the page, to and from the desktop', async (t) => {
  server = server || await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const phone = PHONES[0];
  const browser = await launch(path.join(tmp, 'backups'));
  const downloads = fs.mkdtempSync(path.join(tmp, 'downloads-'));
  try {
    const page = await open(browser, url, phone);
    await run(page, VETERAN.join('\n'));
    await settle(page);
    await load(page, url);
    const backupsStored = async () => Object.keys((await page.evaluate(() => new Promise((resolve, reject) => {
      const req = indexedDB.open('tapkitchen');
      req.onerror = () => reject(req.error);
      req.onsuccess = () => {
        const out = {};
        const tx = req.result.transaction('backups', 'readonly');
        const c = tx.objectStore('backups').openCursor();
        c.onsuccess = () => { if (c.result) { out[c.result.key] = c.result.value.slice(0, 16); c.result.continue(); } };
        tx.oncomplete = () => { req.result.close(); resolve(out); };
      };
    })))).filter((n) => n.endsWith('.tksave')).sort();
    // Ten minutes of play make one timed backup; the money then is what it holds.
    const playTenMinutes = async (money) => {
      await run(page, `set pref Money float ${money}\nframes 61 10`);
      await settle(page);
    };

    await t.test('every ten minutes of play makes a backup, kept in IndexedDB, the ten newest', async () => {
      await playTenMinutes(1001);
      assert.deepEqual(await backupsStored(), ['backup-000001-timer.tksave']);
      for (let i = 2; i <= 11; ++i) await playTenMinutes(1000 + i);
      const kept = await backupsStored();
      assert.equal(kept.length, 10, kept.join(' '));
      assert.equal(kept[0], 'backup-000002-timer.tksave', 'the oldest went from the store too');
      assert.equal(kept[9], 'backup-000011-timer.tksave');
      await load(page, url);
      assert.deepEqual(await backupsStored(), kept, 'a reload keeps them');
    });

    await t.test('the settings panel lists them and a tap restores one', async () => {
      await run(page, 'set pref Money float 5');
      await touch(page, 'MainScreen/SettingsButton');
      await touch(page, 'SettingsPanel/BackupsButton');
      assert.equal(await one(page, 'active SettingsPanel/BackupsPanel'), 'true');
      assert.match(await one(page, 'text SettingsPanel/BackupsPanel/Row0/Text'), /^№11 .*по таймеру$/);
      assert.match(await one(page, 'text SettingsPanel/BackupsPanel/Row9/Text'), /^№2 /);
      assert.equal(await one(page, 'active SettingsPanel/BackupsPanel/Row10'), 'false');
      await run(page, 'frames 2');
      await snap(page, `backups_${phone.name}`);
      await audit(page, 'the list of backups');
      await touch(page, 'SettingsPanel/BackupsPanel/Row2');  // №9, with 1009
      await run(page, 'frames 2');
      assert.equal(await one(page, 'pref Money'), 'float 1009');
      await settle(page);
      assert.ok((await backupsStored()).includes('backup-000012-restore.tksave'), 'the save before it backed up');
      await load(page, url);
      assert.equal(await one(page, 'pref Money'), 'float 1009', 'a reload keeps the restored save');
    });

    await t.test("the export downloads the desktop's save file and the desktop imports it", async (t2) => {
      if (!fs.existsSync(desktopBinary)) {
        assert.ok(!process.env.TK_BINARY, `no desktop binary at ${desktopBinary}`);
        return t2.skip(`no desktop binary at ${desktopBinary}`);
      }
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      await run(page, 'set pref Money float 4242');
      await touch(page, 'MainScreen/SettingsButton');
      await run(page, 'frames 2');
      await snap(page, `settings_backups_${phone.name}`);
      await touch(page, 'SettingsPanel/BackupsButton');
      assert.equal(await one(page, 'active SettingsPanel/BackupsPanel/ImportFileButton'), 'true', 'the page takes files');
      await touch(page, 'SettingsPanel/BackupsPanel/ExportFileButton');
      const file = path.join(downloads, 'tapkitchen.tksave');
      for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 100));
      assert.ok(fs.existsSync(file), 'the file was downloaded');
      assert.match(fs.readFileSync(file, 'utf8'), /^TAPKITCHEN-SAVE 1 \d+ [0-9a-f]{8}\n\{/);
      const dir = path.join(tmp, 'desktop-from-page');
      assert.match(desktop(['save', 'import', file, '--data-dir', dir]), /imported/);
      assert.equal(desktopPref(dir, 'Money'), 'float 4242');
      assert.equal(desktopPref(dir, 'HatLevel'), 'int 3');
      await touch(page, 'SettingsPanel/BackupsPanel/CloseButton');
      await touch(page, 'SettingsPanel/CloseButton');
    });

    await t.test('a desktop export goes in through the file picker; a damaged one is refused', async (t2) => {
      if (!fs.existsSync(desktopBinary)) {
        assert.ok(!process.env.TK_BINARY, `no desktop binary at ${desktopBinary}`);
        return t2.skip(`no desktop binary at ${desktopBinary}`);
      }
      const dir = path.join(tmp, 'desktop-to-page');
      const script = path.join(tmp, 'desktop.tks');
      fs.writeFileSync(script, 'set pref Money float 98765\nset pref HatLevel int 5\nframes 2\n');
      desktop(['script', script, '--data-dir', dir]);
      const file = path.join(tmp, 'from-desktop.tksave');
      desktop(['save', 'export', file, '--data-dir', dir]);
      const bytes = fs.readFileSync(file);
      const damaged = path.join(tmp, 'damaged.tksave');
      const flipped = Buffer.from(bytes);
      flipped[flipped.length - 20] ^= 1;
      fs.writeFileSync(damaged, flipped);
      const pick = async (name) => {
        await touch(page, 'MainScreen/SettingsButton');
        await touch(page, 'SettingsPanel/BackupsButton');
        const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 5000}),
                                             touch(page, 'SettingsPanel/BackupsPanel/ImportFileButton')]);
        await chooser.accept([name]);
      };
      const before = await run(page, 'pref Money\npref HatLevel');
      await pick(damaged);
      await page.waitForFunction(() => window.tapkitchen.script('text SettingsPanel/BackupsPanel/Text')[0]
        .startsWith('Файл не принят'), {timeout: 5000});
      assert.match(await one(page, 'text SettingsPanel/BackupsPanel/Text'), /checksum/);
      assert.deepEqual(await run(page, 'pref Money\npref HatLevel'), before, 'nothing changed');
      await touch(page, 'SettingsPanel/BackupsPanel/CloseButton');
      await touch(page, 'SettingsPanel/CloseButton');
      await pick(file);
      await page.waitForFunction(() => window.tapkitchen.script('pref Money')[0] === 'float 98765', {timeout: 5000});
      assert.equal(await one(page, 'pref HatLevel'), 'int 5');
      await settle(page);
      await load(page, url);
      assert.deepEqual(await run(page, 'pref Money\npref HatLevel'), ['float 98765', 'int 5'], 'kept through a reload');
    });
  } finally {
    await browser.close();
  }
});

// The script entry as the README invites players to use it: a long line runs, one past the
// desktop's 1 MiB limit answers an error and the game plays on; and the address's dev parameter.
test('long script lines; only a dev parameter that asks opens the developer tools', async (t) => {
  server = server || await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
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

test('the console showed no error', () => {
  assert.deepEqual(problems, []);
});
