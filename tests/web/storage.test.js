// The page's save in the browser's storage: written whole at most once a
// second and at once when the page is hidden, and a browser whose storage is
// full (at the first start, during play, for an upload, with an unreadable
// save to keep aside) told in one line while the game plays on, the stored
// save unchanged.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const shared = s.servedChromium({ before, after });

const PLAYED = { BandName: 'The Keepers', firsttimeInstallProject: 'yes', 'Luna VoxIsModelBuyed': 'Yes', CurrentLevel: 3, TotalCoins: 4321 };

// A phone whose storage holds `prefs` (none: a first start; a string: that
// text as the stored save), whose every
// write of the save is recorded in window.saveWrites (its time and text),
// and whose storage is full while window.storageFull is true (from the
// start when `full`).
async function phone(prefs, full = false) {
  const context = await s.phone(shared.browser);
  await context.addInitScript(
    ([text, startFull]) => {
      if (text !== null && !sessionStorage.getItem('seeded')) {
        localStorage.setItem('encore.save', text);
        sessionStorage.setItem('seeded', 'yes');
      }
      window.saveWrites = [];
      window.storageFull = startFull;
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (window.storageFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        if (key === 'encore.save') window.saveWrites.push({ at: performance.now(), text: String(value) });
        return setItem.call(this, key, value);
      };
    },
    [prefs === null || typeof prefs === 'string' ? prefs : s.saveText(prefs), full],
  );
  return context;
}

function valuesOf(text) {
  return Object.fromEntries(JSON.parse(text).keys.map((entry) => [entry.key, entry.value]));
}

async function notice(page) {
  await page.locator('#notice').waitFor({ state: 'visible' });
  return page.locator('#notice').textContent();
}

async function hide(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    window.hiddenAt = performance.now();
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

// The game's save played to the storage, which is then full; the stored text.
async function fillStorage(page) {
  await s.waitForSave(page, (p) => p.BandName === 'The Keepers');
  return page.evaluate(() => {
    window.storageFull = true;
    return localStorage.getItem('encore.save');
  });
}

async function coins(page) {
  return JSON.parse(await page.evaluate(() => window.encore.query('pref get TotalCoins'))).value;
}

test('the save is written whole at most once a second, and at once when the page is hidden', async () => {
  const context = await phone(PLAYED);
  const page = await s.openGame(context, shared.server.url);
  await page.waitForTimeout(4000);
  const writes = await page.evaluate(() => window.saveWrites);
  assert.ok(writes.length >= 2, 'the game saved as it played: ' + writes.length);
  for (let i = 1; i < writes.length; ++i) {
    assert.ok(writes[i].at - writes[i - 1].at >= 990, `writes ${i - 1} and ${i} ${writes[i].at - writes[i - 1].at} ms apart`);
  }
  for (const write of writes) valuesOf(write.text); // each one whole document

  // Taps earn coins; the page is hidden at once after them.
  for (let i = 0; i < 5; ++i) await s.tapCanvas(page, 360, 700);
  await page.waitForTimeout(150);
  const earned = await coins(page);
  await hide(page);
  const last = await page.evaluate(() => {
    const all = window.saveWrites;
    return { at: all[all.length - 1].at, hiddenAt: window.hiddenAt, text: localStorage.getItem('encore.save') };
  });
  assert.ok(last.at >= last.hiddenAt, 'written when hidden');
  assert.ok(valuesOf(last.text).TotalCoins >= earned, `the last second's coins are kept: ${valuesOf(last.text).TotalCoins} < ${earned}`);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a full storage during play is told in one line, the game plays on, and the save is written once there is room', async () => {
  const context = await phone(PLAYED);
  const page = await s.openGame(context, shared.server.url);
  const stored = await fillStorage(page);
  const line = await notice(page);
  assert.equal(line, 'Storage full: progress is kept only in this open page.');
  const before = await coins(page);
  await page.waitForTimeout(2500);
  assert.ok((await coins(page)) > before, 'the game plays on');
  assert.equal(await page.evaluate(() => localStorage.getItem('encore.save')), stored, 'the stored save is unchanged');

  await page.evaluate(() => (window.storageFull = false));
  await page.locator('#notice').waitFor({ state: 'hidden' });
  const saved = await s.waitForSave(page, (p) => p.TotalCoins > before);
  assert.equal(saved.BandName, 'The Keepers');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a first start on full storage plays and says why it cannot keep progress', async () => {
  const context = await phone(null, true);
  const page = await s.openGame(context, shared.server.url);
  assert.equal(await notice(page), 'Storage full: progress is kept only in this open page.');
  const before = await coins(page);
  await page.waitForTimeout(2500);
  assert.ok((await coins(page)) > before, 'the game plays');
  assert.equal(await page.evaluate(() => localStorage.getItem('encore.save')), null);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('an upload over the storage quota is refused in one line, and the game plays on with the stored save unchanged', async () => {
  const context = await phone(PLAYED);
  const page = await s.openGame(context, shared.server.url);
  const stored = await fillStorage(page);
  const other = s.saveText({ ...PLAYED, BandName: 'The Uploaded', TotalCoins: 99 });
  await page.setInputFiles('#save-upload', { name: 'other.json', mimeType: 'application/json', buffer: Buffer.from(other) });
  await page.waitForFunction(() => /Upload refused/.test(document.getElementById('notice').textContent), null, { timeout: 10000 });
  const line = await page.locator('#notice').textContent();
  assert.match(line, /^Upload refused, nothing changed: the browser's storage is full$/);
  assert.equal(await page.evaluate(() => localStorage.getItem('encore.save')), stored);
  assert.equal(await page.evaluate(() => localStorage.getItem('encore.save.before-upload')), null);
  assert.equal(await page.evaluate(() => window.encore.query('pref get BandName')), JSON.stringify({ key: 'BandName', value: 'The Keepers' }));
  const before = await coins(page);
  await page.waitForTimeout(2000);
  assert.ok((await coins(page)) > before, 'the game plays on');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('an unreadable stored save on full storage stays as it is, said in one line, and no game is written over it', async () => {
  const unreadable = '{"not": "a save"';
  const context = await phone(unreadable, true);
  const page = await s.openGame(context, shared.server.url);
  const line = await notice(page);
  assert.match(line, /could not be read/);
  assert.match(line, /it stays as it is \(the browser's storage is full\), and a new game starts that is kept only in this open page\)\.$/);
  const before = await coins(page);
  await page.waitForTimeout(2500);
  assert.ok((await coins(page)) > before, 'the game plays');
  // Room again later changes nothing: the unreadable text is still the only copy.
  await page.evaluate(() => (window.storageFull = false));
  await page.waitForTimeout(1500);
  await hide(page);
  assert.equal(await page.evaluate(() => localStorage.getItem('encore.save')), unreadable);
  assert.deepEqual(await page.evaluate(() => window.saveWrites), []);
  assert.deepEqual(page.problems, []);
  await context.close();
});
