// The browser build's figures, in headless Chromium on localhost (scripts/bench-web):
//   - the site's transfer size, gzip, everything the first visit loads
//   - navigation to the first drawn frame (a new profile each run: nothing cached)
//   - a WebAssembly frame of the full scene with helpers hitting (tk_frame alone, and with the
//     drawing of what changed)
//   - a tap including reaching durable storage (the IndexedDB transaction complete)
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
for (const f of fs.readdirSync(site)) transfer += zlib.gzipSync(fs.readFileSync(path.join(site, f))).length;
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

// Taps: the press and release handled, then until the transaction that holds the tap is complete.
const taps = await page.evaluate(async () => {
  const out = [];
  const persisted0 = window.tapkitchen.stats.persisted, hp0 = window.tapkitchen.script('pref ProdsSmashed')[0];
  const [x, y, w, h] = window.tapkitchen.script('rect MainScreen/Product')[0].split(' ').map(Number);
  const W = canvas.width, H = canvas.height, s = Math.min(W / 540, H / 960);
  const px = Math.floor((W - 540 * s) / 2) + (x + w / 2) * s, py = Math.floor((H - 960 * s) / 2) + (y + h / 2) * s;
  for (let i = 0; i < 40; ++i) {
    await new Promise((r) => setTimeout(r, 50));
    while (!window.tapkitchen.saveIdle()) await new Promise((r) => setTimeout(r, 1));
    const p0 = window.tapkitchen.stats.persisted;
    const t0 = performance.now();
    Module._tk_pointer(0, px, py, W, H);
    Module._tk_pointer(2, px, py, W, H);
    Module._tk_frame(1 / 60);
    while (!window.tapkitchen.saveIdle()) await new Promise((r) => setTimeout(r, 0));
    const dt = performance.now() - t0;
    if (window.tapkitchen.stats.persisted > p0) out.push(dt);  // the taps that wrote a unit
  }
  return {out, check: [window.tapkitchen.stats.persisted - persisted0]};
});
rows.push([`a tap that saves, including reaching durable storage (IndexedDB transaction complete; median of ${taps.out.length} of 40 taps that wrote)`, `${median(taps.out).toFixed(2)} ms`, '≤ 2 ms', median(taps.out) <= 2]);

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
