// The browser build's figures, in headless Chromium on localhost (scripts/bench-web):
//   - the site's transfer size, gzip, everything the first visit loads
//   - navigation to the first drawn frame (a new profile each run: nothing cached)
//   - a WebAssembly frame of the full scene with helpers hitting (tk_frame alone, and with the
//     drawing of what changed)
//   - a tap through a real touch, until its IndexedDB transaction is complete
//   - the idle page with helpers hitting: pictures drawn per second, and how many drew nothing
// Prints a Markdown table; TK_SITE is the built site (build-web/site).
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {createRequire} from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const site = process.env.TK_SITE || path.join(root, 'build-web/site');
const chromium = process.env.TK_CHROMIUM ||
  spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {encoding: 'utf8'}).stdout.trim();
const RUNS = Number(process.env.TK_RUNS || 7);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png'};
const server = http.createServer((req, res) => {
  let name = new URL(req.url, 'http://x').pathname;
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(site, path.normalize(name));
  if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  const body = zlib.gzipSync(fs.readFileSync(file));
  res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                      'Content-Encoding': 'gzip', 'Cache-Control': 'no-cache'});
  res.end(body);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tapkitchen-webbench-'));
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const rows = [];

// What the first visit loads, each file gzipped as the server sends it.
let transfer = 0;
for (const f of fs.readdirSync(site).filter((n) => !/\.(br|gz)$/.test(n))) transfer += zlib.gzipSync(fs.readFileSync(path.join(site, f))).length;
rows.push(['site transfer, gzip, everything the first visit loads', `${(transfer / 1e6).toFixed(2)} MB`, '≤ 1.5 MB', transfer <= 1.5e6]);

async function fresh(i) {
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
                                          userDataDir: path.join(tmp, 'p' + i)});
  const page = await browser.newPage();
  await page.emulate({viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
  return {browser, page};
}
const ready = (page) => page.waitForFunction(() => window.tapkitchen && window.tapkitchen.stats.draws > 0, {timeout: 30000});

const firsts = [];
for (let i = 0; i < RUNS; ++i) {
  const {browser, page} = await fresh(i);
  await page.goto(url, {waitUntil: 'load'});
  await ready(page);
  firsts.push(await page.evaluate(() => window.tapkitchen.stats.firstDraw));
  await browser.close();
}
rows.push([`navigation → first drawn frame, headless Chromium, localhost (median of ${RUNS})`, `${median(firsts).toFixed(0)} ms`, '≤ 500 ms', median(firsts) <= 500]);

// A save with helpers hitting, as the desktop's benchmarks use.
const {browser, page} = await fresh('helpers');
await page.goto(url, {waitUntil: 'load'});
await ready(page);
await page.evaluate(() => window.tapkitchen.script(['set pref Money float 5000', 'set pref Helper0Lvl int 8',
  'set pref Helper1Lvl int 7', 'set pref Helper2Lvl int 6', 'set pref Helper3Lvl int 5',
  'set pref HelpersStrength float 500'].join('\n')));
await page.waitForFunction(() => window.tapkitchen.saveIdle());
await page.reload({waitUntil: 'load'});
await ready(page);
const frame = await page.evaluate(() => {
  const n = 3000, t0 = performance.now();
  let drawn = 0;
  for (let i = 0; i < n; ++i) Module._tk_frame(1 / 60);
  const alone = (performance.now() - t0) * 1000 / n;
  const t1 = performance.now();
  for (let i = 0; i < n; ++i) if (Module._tk_frame(1 / 60) & 1) { Module._tk_draw(canvas.width, canvas.height); ++drawn; }
  return {alone, withDraw: (performance.now() - t1) * 1000 / n, drawn};
});
rows.push(['a WebAssembly frame of the full scene, helpers hitting (tk_frame)', `${frame.alone.toFixed(1)} µs`, '≤ 60 µs', frame.alone <= 60]);
rows.push([`the same with the drawing of what changed (${frame.drawn} of 3000 frames drew)`, `${frame.withDraw.toFixed(1)} µs`, '—', null]);

// Taps through real touch events, on the page with helpers hitting. A tap acts at its release;
// it is timed from the moment the page's pointerup handling begins until its unit is in
// IndexedDB. The page learns of a completed transaction only when its main thread gets to it
// (after a touch, Chromium presents the next picture first, up to a frame later), so a worker
// watches instead: its read-only transaction, made right after the game made the tap's write,
// starts only once that write is complete.
const product = (await page.evaluate(() => window.tapkitchen.script('rect MainScreen/Product')[0])).split(' ').map(Number);
const at = await page.evaluate(([x, y, w, h]) => {
  const W = innerWidth, H = innerHeight, dpr = devicePixelRatio, s = Math.min(W * dpr / 540, H * dpr / 960);
  return [(Math.floor((W * dpr - 540 * s) / 2) + (x + w / 2) * s) / dpr, (Math.floor((H * dpr - 960 * s) / 2) + (y + h / 2) * s) / dpr];
}, product);
await page.evaluate(async () => {
  const watcher = new Worker(URL.createObjectURL(new Blob([`
    let db;
    const open = indexedDB.open('tapkitchen');
    open.onsuccess = () => { db = open.result; postMessage(0); };
    onmessage = () => {
      db.transaction('keys', 'readonly').objectStore('keys').get('Money').onsuccess =
        () => postMessage(performance.timeOrigin + performance.now());
    };`], {type: 'text/javascript'})));
  await new Promise((r) => { watcher.onmessage = r; });
  const now = () => performance.timeOrigin + performance.now();
  const taps = window.__taps = [];
  let tap = null;
  const persist = tkSave.persist;
  tkSave.persist = (json) => {
    persist(json);
    if (tap && !tap.written) { tap.written = now(); watcher.postMessage(0); }
  };
  // The watcher's own cost: its read when no write is waiting.
  const alone = [];
  for (let i = 0; i < 20; ++i) {
    const t0 = now();
    alone.push(await new Promise((r) => { watcher.onmessage = (m) => r(m.data - t0); watcher.postMessage(0); }));
    await new Promise((r) => setTimeout(r, 20));
  }
  window.__watcherAlone = alone;
  watcher.onmessage = (m) => { const t = taps.find((x) => x.written && !x.stored); if (t) t.stored = m.data; };
  window.addEventListener('pointerup', (e) => { tap = {event: performance.timeOrigin + e.timeStamp, handled: now()}; taps.push(tap); }, true);
  document.addEventListener('pointerup', () => { tap = null; });
});
for (let i = 0; i < 60; ++i) {
  await page.touchscreen.tap(at[0], at[1]);
  await new Promise((r) => setTimeout(r, 120));
}
await new Promise((r) => setTimeout(r, 500));
const tapTimes = await page.evaluate(() => window.__taps.filter((t) => t.stored)
  .map((t) => ({total: t.stored - t.handled, toWrite: t.written - t.handled, delivery: t.handled - t.event})));
const p90 = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length * 0.9)]; };
const totals = tapTimes.map((t) => t.total);
rows.push([`a tap, including reaching durable storage (its IndexedDB transaction complete; median of ${tapTimes.length} of 60 real touches)`, `${median(totals).toFixed(2)} ms (p90 ${p90(totals).toFixed(2)} ms)`, '≤ 2 ms', median(totals) <= 2]);
rows.push([`  of it, the page's work until the tap's write is made`, `${median(tapTimes.map((t) => t.toWrite)).toFixed(2)} ms`, '—', null]);
const watcherAlone = await page.evaluate(() => window.__watcherAlone);
rows.push([`  the watcher's own read, with no write waiting (included above)`, `${median(watcherAlone).toFixed(2)} ms`, '—', null]);
rows.push([`  before it, the touch's delivery to the page (the browser's input pipeline)`, `${median(tapTimes.map((t) => t.delivery)).toFixed(2)} ms`, '—', null]);

// The idle page, helpers hitting: what it draws over ten seconds.
const idle = await page.evaluate(async () => {
  const s = window.tapkitchen.stats;
  const d0 = s.draws, e0 = s.emptyDraws, f0 = s.frames;
  await new Promise((r) => setTimeout(r, 10000));
  return {draws: (s.draws - d0) / 10, empty: s.emptyDraws - e0, frames: (s.frames - f0) / 10};
});
rows.push(['idle page, helpers hitting: pictures drawn per second', `${idle.draws.toFixed(1)} /s (${idle.frames.toFixed(0)} game frames/s)`, 'only those that change pixels', null]);
rows.push(['  of them drawing nothing (no region changed)', `${idle.empty}`, '0', idle.empty === 0]);
await browser.close();
server.close();
fs.rmSync(tmp, {recursive: true, force: true});

console.log('| what | measured | target | met? |\n|---|---|---|---|');
for (const [what, value, target, ok] of rows)
  console.log(`| ${what} | ${value} | ${target} | ${ok === null ? '—' : ok ? 'yes' : 'NO'} |`);
