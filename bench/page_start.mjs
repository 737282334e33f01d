// The page's start against a bare page, paired, in headless Chromium on localhost: navigation to
// the first drawn frame of the game's site, served by `scripts/web serve` (platform/web/serve.py,
// with its precompressed copies), against a page served the same way that only fetches and
// instantiates a tiny WebAssembly module and draws one frame into a canvas with what it returns.
// Each run is a new profile (nothing cached); the two alternate, game first in even pairs. Prints
// one JSON object: the medians of each side and of the pairs' ratios, with the quartiles, and the
// medians of the moments of the game's start (ms after navigation): its code downloaded, the
// stored save read, the code ready, the game started on the save, the first frame drawn, the
// first unit handed to IndexedDB.
//
//   node bench/page_start.mjs [PAIRS]      (TK_SITE: the built site, build-web/site)
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {createRequire} from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const site = process.env.TK_SITE || path.join(root, 'build-web/site');
const chromium = process.env.TK_CHROMIUM ||
  spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {encoding: 'utf8'}).stdout.trim();
const PAIRS = Number(process.argv[2] || 7);

// (module (func (export "colour") (result i32) (i32.const 0xfff8eb)))
const TINY_WASM = Uint8Array.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,              // magic, version
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f,                    // type: () -> i32
  0x03, 0x02, 0x01, 0x00,                                      // one function of that type
  0x07, 0x0a, 0x01, 0x06, 0x63, 0x6f, 0x6c, 0x6f, 0x75, 0x72, 0x00, 0x00,  // export "colour"
  0x0a, 0x09, 0x01, 0x07, 0x00, 0x41, 0xeb, 0xf1, 0xff, 0x07, 0x0b,        // i32.const, end
]);
const BARE_PAGE = `<!doctype html>
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>bare</title>
<style>html, body { margin: 0; height: 100%; } canvas { width: 100%; height: 100%; display: block; }</style>
<canvas id="c"></canvas>
<script>
  WebAssembly.instantiateStreaming(fetch('tiny.wasm')).then(({instance}) => {
    const c = document.getElementById('c');
    c.width = innerWidth * devicePixelRatio;
    c.height = innerHeight * devicePixelRatio;
    const rgb = instance.exports.colour();
    const g = c.getContext('2d');
    g.fillStyle = '#' + rgb.toString(16).padStart(6, '0');
    g.fillRect(0, 0, c.width, c.height);
    window.firstDraw = performance.now();
  });
</script>
`;

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tapkitchen-pagestart-'));
const bare = path.join(tmp, 'bare');
fs.mkdirSync(bare);
fs.writeFileSync(path.join(bare, 'index.html'), BARE_PAGE);
fs.writeFileSync(path.join(bare, 'tiny.wasm'), TINY_WASM);

function serve(dir) {
  const proc = spawn('python3', [path.join(root, 'platform/web/serve.py'), dir, '127.0.0.1', '0'],
                     {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/at (http:\/\/\S+\/)/);
      if (m) resolve({proc, url: m[1]});
    });
    proc.once('exit', (code) => reject(new Error(`serve.py exited ${code}`)));
  });
}

const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

let profiles = 0;
async function firstDraw(url, read, steps = null) {
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
                                          userDataDir: path.join(tmp, 'p' + profiles++)});
  try {
    const page = await browser.newPage();
    await page.emulate({viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(read, {timeout: 30000});
    if (steps) await page.waitForFunction(steps.ready, {timeout: 30000});
    return [await page.evaluate(read), steps && await page.evaluate(steps.read)];
  } finally {
    await browser.close();
  }
}
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const quartiles = (xs) => { const s = [...xs].sort((a, b) => a - b); return [s[Math.floor((s.length - 1) / 4)], s[Math.ceil(3 * (s.length - 1) / 4)]]; };

const game = await serve(site), floor = await serve(bare);
const gameMs = [], bareMs = [], stepsMs = [];
try {
  const readGame = () => window.tapkitchen && window.tapkitchen.stats.firstDraw;
  const readBare = () => window.firstDraw;
  // The start's moments; a build that does not keep one leaves it out.
  const steps = {
    ready: () => window.tapkitchen.stats.firstWrite || !('firstWrite' in window.tapkitchen.stats),
    read: () => {
      const s = window.tapkitchen.stats;
      const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('.wasm'));
      return {wasm_downloaded: wasm && wasm.responseEnd, save_read: s.saveRead, code_ready: s.runtimeReady,
              started: s.started, first_draw: s.firstDraw, first_write: s.firstWrite};
    },
  };
  for (let i = 0; i < PAIRS + 1; ++i) {  // the first pair warms the disk cache and is not counted
    const sides = [['game', () => firstDraw(game.url, readGame, steps)], ['bare', () => firstDraw(floor.url, readBare)]];
    if (i % 2) sides.reverse();
    const got = {};
    for (const [side, run] of sides) got[side] = await run();
    if (i === 0) continue;
    gameMs.push(got.game[0]);
    stepsMs.push(got.game[1]);
    bareMs.push(got.bare[0]);
  }
} finally {
  game.proc.kill();
  floor.proc.kill();
  fs.rmSync(tmp, {recursive: true, force: true});
}
const ratios = gameMs.map((g, i) => g / bareMs[i]);
const gameSteps = {};
for (const name of Object.keys(stepsMs[0] || {})) {
  const xs = stepsMs.map((s) => s[name]).filter((x) => typeof x === 'number' && x > 0);
  if (xs.length) gameSteps[name] = median(xs);
}
console.log(JSON.stringify({pairs: PAIRS, game_ms: gameMs, bare_ms: bareMs, game_median_ms: median(gameMs),
                            bare_median_ms: median(bareMs), ratio_median: median(ratios),
                            ratio_quartiles: quartiles(ratios), game_steps_median_ms: gameSteps}));
