// What every browser test of Tap Kitchen's page shares: the site's server, headless Chromium at
// phone viewports, the page's script API (window.tapkitchen.script, which reads the scene by the
// names the rules use), taps on the canvas where a scene object shows, axe-core, and the page's
// IndexedDB read and written from outside the game. Each *_test.mjs file beside it imports this
// and runs in a process of its own (node --test), so each file has its own server, temporary
// folder and list of console errors.
//
// TK_SITE: the built site (build-web/site); TK_CHROMIUM: the browser (chromium on PATH);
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
export const root = path.resolve(here, '../..');
export const site = process.env.TK_SITE || path.join(root, 'build-web/site');
const shots = process.env.TK_SHOTS || '';
const chromium = process.env.TK_CHROMIUM ||
  spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {encoding: 'utf8'}).stdout.trim();

// The screens a player's whole session, axe-core on every panel and the installability check run
// at: three phones of 9:19.5 to 9:20 and a tablet (the other tests take the first two).
export const PHONES = [
  {name: '360x800', viewport: {width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
  {name: '390x844', viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
  {name: '412x915', viewport: {width: 412, height: 915, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
  {name: '768x1024', viewport: {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true}},
];
export const USER_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130 Mobile Safari/537.36';

// This file's temporary folder (browser profiles, downloads, save files), gone at the end.
export const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tapkitchen-web-'));

// ---- a server that can be stopped -----------------------------------------------------------

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png'};
export const BLANK = '/test-blank.html';
// Serves `dir` on a port of the system's choosing; server.dir may be changed to serve another
// build at the same address.
export function serve(dir = site) {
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
export const stop = (server) => new Promise((resolve) => { server.closeAllConnections?.(); server.close(resolve); });

// The built site's address, served by this file's one server (started at the first ask, and again
// at the next ask after stopSite: a new port, so a new origin with a save of its own).
let shared = null;
export async function siteUrl() {
  shared = shared || await serve();
  return `http://127.0.0.1:${shared.address().port}/`;
}
export async function stopSite() {
  if (shared) await stop(shared);
  shared = null;
}

after(async () => {
  await stopSite();
  fs.rmSync(tmp, {recursive: true, force: true});
});

// ---- the browser ----------------------------------------------------------------------------

const problems = [];  // console errors and page errors of every page, checked at the end
export async function launch(profile) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-features=Translate'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  return puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: profile});
}

// Keeps `page`'s console errors and page errors for noConsoleErrors, named by `label`, and its
// warnings (the game's log lines) in `warnings` when given.
export function watch(page, label, warnings = null) {
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`${label}: console: ${m.text()}`);
    if (warnings && m.type() === 'warn') warnings.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(`${label}: page error: ${e.message}`));
}

// The last test of a file: no page it opened showed an error.
export function noConsoleErrors() {
  test('the console showed no error', () => {
    assert.deepEqual(problems, []);
  });
}

// A page of the game in a browser whose language is `lang` (navigator.language); `warnings`
// collects the page's warnings (the game's log lines) when given.
export async function open(browser, url, phone, {lang = 'ru-RU', warnings = null} = {}) {
  const page = await browser.newPage();
  watch(page, phone.name, warnings);
  await page.evaluateOnNewDocument((l) => {
    Object.defineProperty(Navigator.prototype, 'language', {get: () => l});
    Object.defineProperty(Navigator.prototype, 'languages', {get: () => [l]});
  }, lang);
  await page.emulate({viewport: phone.viewport, userAgent: USER_AGENT});
  await load(page, url);
  return page;
}

// Loads the game's page until it has drawn its first frame and run the game's first frame after
// it (what a start shows at its first frame, such as the set-aside dialog, is up), or said it
// is open elsewhere.
export async function load(page, url) {
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.tapkitchen && ((window.tapkitchen.stats.draws > 0 &&
                                                          window.tapkitchen.stats.frames > 0) ||
                                                         window.tapkitchen.openElsewhere), {timeout: 30000});
}

export async function snap(page, name) {
  if (shots) await page.screenshot({path: path.join(shots, `web_${name}.png`)});
}

export const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

// axe-core's audit of the page as it stands (every rule it runs by default, best practices
// included): the violations as "rule: the elements", none expected.
const AXE = fs.readFileSync(path.join(here, 'node_modules/axe-core/axe.min.js'), 'utf8');
export async function audit(page, what) {
  if (!await page.evaluate(() => 'axe' in window)) await page.addScriptTag({content: AXE});
  const found = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  assert.deepEqual(found, [], `axe-core on ${what}`);
}

// Chromium's own check of what an installable web app needs (manifest, icons, worker): the
// errors' ids, none expected.
export async function installabilityErrors(page) {
  const cdp = await page.createCDPSession();
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  await cdp.detach();
  return installabilityErrors.map((e) => e.errorId);
}

// ---- the save, from outside the game --------------------------------------------------------

// Writes keys straight into the page's IndexedDB from a document of the site that is not the
// game (the game's page is gone, so nothing writes over them), as another program or a damaged
// disk could leave them. `keys`: name -> stored value (any structured-clone value).
export async function storeKeys(page, url, keys) {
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
export const storedFloat = (x) => {
  const v = new DataView(new ArrayBuffer(4));
  v.setFloat32(0, x);
  return 'f:' + v.getUint32(0).toString(16).padStart(8, '0');
};
// A moment as the game stores it (local date and time with its offset), `seconds` ago, in UTC.
export const storedMoment = (secondsAgo) =>
  's:' + new Date(Date.now() - secondsAgo * 1000).toISOString().slice(0, 19).replace('T', ' ') + ' +0000';

// Keys that make the next start come back after two hours away with a helper at work, so the
// offline popup shows what it earned.
export const awayTwoHours = () => ({LastSession: storedMoment(7200), LatestSeenTime: storedMoment(7200),
                                    Helper0Lvl: 'i:6', HelpersStrength: storedFloat(30)});
// No helpers again: with them every reload after would pay the seconds it took.
export const NO_HELPERS = 'set pref Helper0Lvl int 0\nset pref HelpersStrength float 0';

// The whole save as the page's IndexedDB holds it now, read through a connection of its own from
// `page` (any page of the site's origin): {keys: {name: value}, files: {name: value}}.
export const storedSave = (page) => page.evaluate(() => new Promise((resolve, reject) => {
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
export const names = (save) => ({keys: Object.keys(save.keys).sort(), files: Object.keys(save.files).sort()});

// ---- the game -------------------------------------------------------------------------------

export const run = (page, text) => page.evaluate((t) => window.tapkitchen.script(t), text);
export const one = async (page, line) => (await run(page, line))[0];
export const settle = (page) => page.waitForFunction(() => window.tapkitchen.saveIdle(), {timeout: 10000});

// Where the canvas lies on the page, in device pixels: fitted inside the screen's safe area and
// centred there, as the painter does; a portrait safe area taller than 9:16 makes the canvas as
// tall (whole canvas units, 9:21 at most). {s, ox, oy, dpr, tall}: tall is its height in canvas
// units, and {t, b} the safe area's insets in device pixels.
export const canvasPlace = (page) => page.evaluate(() => {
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
export async function centre(page, target) {
  const [x, y, w, h] = (await one(page, `rect ${target}`)).split(' ').map(Number);
  const {s, dpr, ox, oy} = await canvasPlace(page);
  return [(ox + (x + w / 2) * s) / dpr, (oy + (y + h / 2) * s) / dpr];
}
export async function touch(page, target) {
  const [x, y] = await centre(page, target);
  if (!Number.isFinite(x + y)) throw new Error(`${target} is nowhere: ${await run(page, `rect ${target}`)} ${JSON.stringify(await canvasPlace(page))}`);
  await page.touchscreen.tap(x, y);
  await nextFrame(page);
}

// A player some way in, so the whole bottom bar shows: keys set through the script, then a
// reload starts the game on them as a returning player.
export const VETERAN = ['set pref Money float 25000', 'set pref ProdsSmashedFixed float 40',
  'set pref ProdsSmashed float 2', 'set pref DishesCoockedFixed float 150', 'set pref HatLevel int 3',
  'set pref ClickStrength float 40'];

export const PANELS = [
  ['MainScreen/BottomBar/OrdersButton', 'OrdersPanel', 'orders'],
  ['MainScreen/BottomBar/RecipesButton', 'RecipesPanel', 'recipes'],
  ['MainScreen/BottomBar/PantryButton', 'PantryPanel', 'pantry'],
  ['MainScreen/BottomBar/WeaponsButton', 'WeaponsPanel', 'weapons'],
  ['MainScreen/BottomBar/HelpersButton', 'HelpersPanel', 'helpers'],
  ['MainScreen/BottomBar/BankruptcyButton', 'BankruptcyPanel', 'bankruptcy'],
];

// Plays into the pantry until the station's first dish (fried eggs) can be cooked, and leaves the
// pantry open: every tap breaks a product now, and eggs come up among them.
export async function untilCookable(page) {
  for (let i = 0; i < 40; ++i) {
    await run(page, 'call PanelsController.SetPanel 1\nframes 1');
    if (await one(page, 'enabled CoockingPanel/CoockButton1') === 'true') break;
    await touch(page, 'CoockingPanel/CloseButton');
    for (let k = 0; k < 3; ++k) await touch(page, 'MainScreen/Product');
  }
}
