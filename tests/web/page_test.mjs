// Tap Kitchen's page before and beside play: what a browser and a store read (the description,
// a viewport that allows zoom, the manifest and its icons and screenshots), and every shape of
// screen, from tall phones to a tablet, a phone on its side and a notch, filled to its edges.
//
//   node --test tests/web/page_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM, TK_SHOTS: see support.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {PHONES, VETERAN, tmp, siteUrl, launch, open, load, snap, run, one, settle, touch, canvasPlace,
        noConsoleErrors} from './support.mjs';

// What a browser and a store read before the game runs: the page's description and a viewport
// that lets the player zoom; a manifest a home screen can install from.
test('the page can be zoomed and described; the manifest installs', async () => {
  const url = await siteUrl();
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
  const url = await siteUrl();
  const browser = await launch(path.join(tmp, 'shapes'));
  const BARS = '24,18,14';
  // The phones and the tablet every check runs at, a phone on its side and one with a notch.
  const shapes = [...PHONES.map(({viewport: {width, height}}) => [width, height]), [844, 390],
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

noConsoleErrors();
