// The page's download and upload of the saved game, against the desktop's
// `encore save import` and `encore save export`: a download imports on the
// desktop with the same values, a desktop export uploaded to the page plays
// on with the same values, and a bad file is refused in the same one line,
// changing nothing.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const ENCORE = process.env.ENCORE_BINARY || path.resolve(__dirname, '..', '..', 'build', 'release', 'encore');

let folder;

before(() => {
  assert.ok(fs.existsSync(ENCORE), `${ENCORE} is built (cmake --build --preset release), or ENCORE_BINARY names it`);
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'encore-web-save-'));
});

after(() => {
  fs.rmSync(folder, { recursive: true, force: true });
});

const shared = s.servedChromium({ before, after });

function encore(...args) {
  const run = spawnSync(ENCORE, args, { encoding: 'utf8', env: { ...process.env, TZ: 'UTC' } });
  return { status: run.status, out: run.stdout, error: run.stderr.trim() };
}

// A document's entries as {key: value}.
function valuesOf(text) {
  return Object.fromEntries(JSON.parse(text).keys.map((entry) => [entry.key, entry.value]));
}

// A phone whose storage holds this save when the page first opens.
async function phoneWithSave(prefs) {
  const context = await s.phone(shared.browser);
  await context.addInitScript((t) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('encore.save', t);
      sessionStorage.setItem('seeded', 'yes');
    }
  }, s.saveText(prefs));
  return context;
}

const PLAYED = { BandName: 'The Travellers', firsttimeInstallProject: 'yes', 'Luna VoxIsModelBuyed': 'Yes', CurrentLevel: 3, TotalCoins: 4321 };

async function upload(page, name, buffer) {
  await page.setInputFiles('#save-upload', { name, mimeType: 'application/json', buffer });
}

async function noticeLine(page) {
  await page.locator('#notice').waitFor({ state: 'visible' });
  return page.locator('#notice').textContent();
}

test('a save downloaded from the page imports on the desktop with the same values', async () => {
  const context = await phoneWithSave(PLAYED);
  const page = await s.openGame(context, shared.server.url);
  await s.waitForSave(page, (p) => p.BandName === 'The Travellers');
  await s.tapObject(page, '/Canvas/HudTop/SettingsButton');
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    s.tapObject(page, '/Canvas/SettingsWindow/Panel/Export'),
  ]);
  assert.match(download.suggestedFilename(), /^encore-save-\d{4}-\d\d-\d\d\.json$/);
  const file = path.join(folder, 'downloaded.json');
  await download.saveAs(file);
  const downloaded = valuesOf(fs.readFileSync(file, 'utf8'));
  for (const key of ['BandName', 'Luna VoxIsModelBuyed', 'CurrentLevel']) assert.equal(downloaded[key], PLAYED[key], key);
  assert.ok(downloaded.TotalCoins >= PLAYED.TotalCoins);

  const save = path.join(folder, 'downloaded.db');
  const imported = encore('save', 'import', file, '--save', save);
  assert.equal(imported.status, 0, imported.error);
  const exported = encore('save', 'export', '--save', save);
  assert.equal(exported.status, 0, exported.error);
  assert.deepEqual(valuesOf(exported.out), downloaded, 'the desktop holds every value of the download');
  await context.close();
});

test('a desktop export uploaded to the page plays on with the same values, and the game it replaced is kept', async () => {
  // A genuine desktop export: a document imported, then exported again.
  const source = path.join(folder, 'source.json');
  fs.writeFileSync(source, s.saveText({ ...PLAYED, BandName: 'The Desktop Band', CurrentLevel: 4, TotalCoins: 98765 }));
  const save = path.join(folder, 'desktop.db');
  assert.equal(encore('save', 'import', source, '--save', save).status, 0);
  const exportFile = path.join(folder, 'desktop-export.json');
  const exported = encore('save', 'export', '--save', save, exportFile);
  assert.equal(exported.status, 0, exported.error);
  const desktop = valuesOf(fs.readFileSync(exportFile, 'utf8'));

  const context = await phoneWithSave({ ...PLAYED, BandName: 'The Phone Band' });
  const page = await s.openGame(context, shared.server.url);
  await s.waitForSave(page, (p) => p.BandName === 'The Phone Band');
  const phoneSave = await page.evaluate(() => localStorage.getItem('encore.save'));
  await upload(page, 'desktop-export.json', fs.readFileSync(exportFile));
  assert.equal(await noticeLine(page), 'Playing desktop-export.json. The game it replaced is kept in this browser.');

  const played = await s.waitForSave(page, (p) => p.BandName === 'The Desktop Band');
  for (const [key, value] of Object.entries(desktop)) {
    if (key === 'TotalCoins' || key === 'OfflineTimer') continue; // they move on as the game plays
    assert.deepEqual(played[key], value, key);
  }
  assert.equal(await page.evaluate(() => window.encore.query('pref get CurrentLevel')), JSON.stringify({ key: 'CurrentLevel', value: 4 }));
  await s.waitForSave(page, (p) => p.TotalCoins > desktop.TotalCoins);
  const kept = await page.evaluate(() => localStorage.getItem('encore.save.before-upload'));
  assert.equal(valuesOf(kept).BandName, 'The Phone Band');
  assert.ok(valuesOf(kept).TotalCoins >= valuesOf(phoneSave).TotalCoins, 'the replaced game kept its last values');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a bad file is refused in the desktop import\'s one line, and nothing changes', async () => {
  const document = (keys, top = {}) =>
    JSON.stringify({ format: 'encore-save', formatVersion: 1, gameVersion: 'test', exportedAt: '2026-01-01T00:00:00Z', keys, ...top });
  const bad = [
    ['not JSON', Buffer.from('{"format": "encore-save"')],
    ['another format', Buffer.from(document([], { format: 'other-game' }))],
    ['a later version', Buffer.from(document([], { formatVersion: 2 }))],
    ['a key of the wrong kind', Buffer.from(document([{ key: 'CurrentLevel', kind: 'text', value: '4' }]))],
    ['an integer outside 32 bits', Buffer.from(document([{ key: 'TotalCoins', kind: 'integer', value: 2147483648 }]))],
    ['bytes that are not UTF-8', Buffer.concat([Buffer.from(document([{ key: 'BandName', kind: 'text', value: '@' }]).split('@')[0]), Buffer.from([0xff, 0xfe]), Buffer.from('"}]}')])],
    ['too large', Buffer.alloc(16 * 1024 * 1024 + 10, 0x20)],
  ];

  const context = await phoneWithSave(PLAYED);
  const page = await s.openGame(context, shared.server.url);
  await s.waitForSave(page, (p) => p.BandName === 'The Travellers');
  const storedNames = () => page.evaluate(() => Object.keys(localStorage).sort());
  const namesBefore = await storedNames();
  for (const [what, bytes] of bad) {
    const name = `bad-${what.replace(/ /g, '-')}.json`;
    const file = path.join(folder, name);
    fs.writeFileSync(file, bytes);
    const desktop = encore('save', 'import', file, '--save', path.join(folder, 'refused.db'));
    assert.equal(desktop.status, 1, `${what}: the desktop refuses it`);
    const reason = desktop.error.slice(`encore: ${file}: `.length);

    await page.evaluate(() => (document.getElementById('notice').hidden = true));
    await upload(page, name, bytes);
    assert.equal(await noticeLine(page), `Upload refused, nothing changed: ${name}: ${reason}`, what);
    assert.deepEqual(await storedNames(), namesBefore, `${what}: nothing is kept or added`);
    const prefs = await s.savedPrefs(page);
    for (const key of ['BandName', 'CurrentLevel', 'Luna VoxIsModelBuyed']) assert.equal(prefs[key], PLAYED[key], `${what}: ${key}`);
  }
  assert.equal(fs.existsSync(path.join(folder, 'refused.db')), false);
  assert.ok((await page.evaluate(() => window.encore.query('get /Canvas'))).length > 0, 'the game plays on');
  await context.close();
});

test("the settings window's Export downloads the save, and its Import uploads one", async () => {
  const context = await phoneWithSave(PLAYED);
  const page = await s.openGame(context, shared.server.url);
  await s.waitForSave(page, (p) => p.BandName === 'The Travellers');
  await s.tapObject(page, '/Canvas/HudTop/SettingsButton');
  const [download] = await Promise.all([page.waitForEvent('download'), s.tapObject(page, '/Canvas/SettingsWindow/Panel/Export')]);
  const file = path.join(folder, 'from-settings.json');
  await download.saveAs(file);
  assert.equal(valuesOf(fs.readFileSync(file, 'utf8')).BandName, 'The Travellers');
  const note = JSON.parse(await page.evaluate(() => window.encore.query('get SaveTransfer.textNote')));
  assert.equal(note.value.text, `Saved to ${download.suggestedFilename()}`);

  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), s.tapObject(page, '/Canvas/SettingsWindow/Panel/Import')]);
  await chooser.setFiles({ name: 'moved.json', mimeType: 'application/json', buffer: Buffer.from(s.saveText({ ...PLAYED, BandName: 'The Moved Band' })) });
  await s.waitForSave(page, (p) => p.BandName === 'The Moved Band');
  assert.deepEqual(page.problems, []);
  await context.close();
});
