// Backups, export and import in Tap Kitchen's page, to and from the desktop's binary.
//
//   node --test tests/web/backups_test.mjs      (scripts/test-web builds the site first)
// TK_SITE, TK_CHROMIUM, TK_SHOTS: see support.mjs. TK_BINARY: the desktop's tapkitchen for the save
// files that go between it and the page (build/tapkitchen when not given; those two tests skip
// when there is none and none was named).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {PHONES, VETERAN, root, tmp, siteUrl, launch, open, load, snap, audit, run, one, settle, touch,
        noConsoleErrors} from './support.mjs';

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
  const url = await siteUrl();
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

noConsoleErrors();
