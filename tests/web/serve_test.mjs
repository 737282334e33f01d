// `scripts/web serve` (platform/web/serve.py) answers Accept-Encoding with the brotli and gzip
// copies scripts/web writes beside each file: asked with and without it, every file's bytes
// decode to the file itself, with the Content-Encoding and Vary a browser and a cache need; and
// a browser served that way installs the service worker, keeps the real wasm and plays offline.
//
//   node --test tests/web/serve_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM: see support.mjs.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import {root, site, tmp, launch} from './support.mjs';

let server, base;
before(async () => {
  server = spawn('python3', [path.join(root, 'platform/web/serve.py'), site, '127.0.0.1', '0'],
                 {stdio: ['ignore', 'pipe', 'inherit']});
  base = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/at (http:\/\/\S+\/)/);
      if (m) resolve(m[1]);
    });
    server.once('exit', (code) => reject(new Error(`serve.py exited ${code}: ${out}`)));
  });
});
after(() => server?.kill());

function get(url, headers, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = http.request(url, {method, headers}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    });
    req.on('error', reject);
    req.end();
  });
}

const decode = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b};

// What each Accept-Encoding must be answered with (the site's text files all have both copies).
const CASES = [
  {accept: null, coding: 'none'},
  {accept: 'identity', coding: 'none'},
  {accept: 'gzip, deflate', coding: 'gzip'},
  {accept: 'br', coding: 'br'},
  {accept: 'gzip, deflate, br', coding: 'br'},              // what Chromium sends
  {accept: 'br;q=0.5, gzip', coding: 'gzip'},               // the client's weights rule
  {accept: 'br;q=0, gzip;q=0', coding: 'none'},             // q=0 refuses
  {accept: '*', coding: 'br'},
  {accept: '*;q=0, gzip', coding: 'gzip'},
  {accept: 'BR', coding: 'br'},                             // coding names ignore case
  {accept: 'br;q=x', coding: 'none'},                       // a weight that cannot be read
];

test('each file, asked with and without Accept-Encoding, decodes to the file', async (t) => {
  const files = fs.readdirSync(site).filter((n) => !/\.(br|gz)$/.test(n) && fs.statSync(path.join(site, n)).isFile());
  assert.ok(files.includes('tapkitchen-wasm.wasm') && files.includes('sw.js'), files.join(' '));
  for (const name of files) {
    const original = fs.readFileSync(path.join(site, name));
    const compressed = !name.endsWith('.png');
    if (compressed) {
      assert.ok(fs.existsSync(path.join(site, name + '.br')) && fs.existsSync(path.join(site, name + '.gz')),
                `${name} has its .br and .gz`);
    }
    await t.test(name, async () => {
      for (const c of CASES) {
        const headers = c.accept === null ? {} : {'Accept-Encoding': c.accept};
        const res = await get(base + name, headers);
        const coding = compressed ? c.coding : 'none';
        const what = `${name} with Accept-Encoding ${c.accept}`;
        assert.equal(res.status, 200, what);
        assert.equal(res.headers['content-encoding'], coding === 'none' ? undefined : coding, what);
        assert.equal(res.headers.vary, 'Accept-Encoding', what);
        assert.equal(Number(res.headers['content-length']), res.body.length, what);
        assert.ok(decode[coding](res.body).equals(original), `${what}: the bytes decode to the file`);
        if (coding !== 'none') assert.ok(res.body.length < original.length, `${what}: smaller on the wire`);
      }
    });
  }
  const wasm = fs.statSync(path.join(site, 'tapkitchen-wasm.wasm')).size;
  const wasmBr = fs.statSync(path.join(site, 'tapkitchen-wasm.wasm.br')).size;
  assert.ok(wasmBr * 2 < wasm, `the wasm crosses the wire at under half its size (${wasmBr} of ${wasm})`);
});

test('the folder, a HEAD and a missing file', async () => {
  const index = fs.readFileSync(path.join(site, 'index.html'));
  const res = await get(base, {'Accept-Encoding': 'br'});
  assert.equal(res.headers['content-encoding'], 'br');
  assert.equal(res.headers['content-type'], 'text/html');
  assert.ok(zlib.brotliDecompressSync(res.body).equals(index));
  const head = await get(base + 'tapkitchen-wasm.wasm', {'Accept-Encoding': 'gzip'}, 'HEAD');
  assert.equal(head.headers['content-encoding'], 'gzip');
  assert.equal(head.headers['content-type'], 'application/wasm');
  assert.equal(head.body.length, 0);
  assert.equal((await get(base + 'nothing.js', {'Accept-Encoding': 'br'})).status, 404);
});

test('a browser served compressed installs the service worker and plays offline', async () => {
  const browser = await launch(path.join(tmp, 'served'));
  try {
    const page = await browser.newPage();
    const encodings = {};
    page.on('response', (r) => { encodings[new URL(r.url()).pathname] = r.headers()['content-encoding']; });
    await page.goto(base, {waitUntil: 'load'});
    await page.waitForFunction(() => window.tapkitchen && window.tapkitchen.stats.draws > 0, {timeout: 30000});
    assert.equal(encodings['/tapkitchen-wasm.wasm'], 'br', JSON.stringify(encodings));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
    // The service worker keeps the decoded wasm, byte for byte.
    const cached = await page.evaluate(async () => {
      const hit = await caches.match('tapkitchen-wasm.wasm');
      if (!hit) return null;
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await hit.arrayBuffer()));
      return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
    });
    const want = crypto.createHash('sha256').update(fs.readFileSync(path.join(site, 'tapkitchen-wasm.wasm'))).digest('hex');
    assert.equal(cached, want);
    await page.setOfflineMode(true);
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => window.tapkitchen.stats.draws > 0, {timeout: 20000});
  } finally {
    await browser.close();
  }
});
