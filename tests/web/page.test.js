// The web build played on a phone's profile in Debian's chromium: drawing,
// touch, the shop, the save across reloads, offline play, typing the band's
// name, sound after the first tap, time away and an unreadable save.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const shared = s.servedChromium({ before, after });

// A phone whose storage already holds this save (entries, or a raw text).
async function phoneWithSave(save) {
  const context = await s.phone(shared.browser);
  const text = typeof save === 'string' ? save : s.saveText(save);
  await context.addInitScript((t) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('encore.save', t);
      sessionStorage.setItem('seeded', 'yes');
    }
  }, text);
  return context;
}

// A game already named, past its first start.
const NAMED = { BandName: 'The Testers', firsttimeInstallProject: 'yes', 'Luna VoxIsModelBuyed': 'Yes' };

async function nameTheBand(page) {
  await s.tapObject(page, '/Canvas/BandNamePanel/Panel/Confirm');
  await page.waitForFunction(() => window.encore.rect('/Canvas/BandNamePanel') === null);
}

// The page as the browser shows it when the phone switches apps and back.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Pixels of the canvas in a rectangle of the game's 720x1280 canvas.
async function canvasPixels(page, rect) {
  return page.evaluate((r) => {
    const canvas = document.getElementById('game');
    const scale = Math.min(canvas.width / 720, canvas.height / 1280);
    const x = (canvas.width - 720 * scale) / 2 + r.x * scale;
    const y = (canvas.height - 1280 * scale) / 2 + r.y * scale;
    const data = canvas.getContext('2d').getImageData(Math.round(x), Math.round(y), Math.round(r.w * scale), Math.round(r.h * scale)).data;
    return Array.from(data);
  }, rect);
}

function brightness(pixels, i) {
  return (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3;
}

test('the page draws the main screen, with the coin total where the layout puts it', async () => {
  const context = await s.phone(shared.browser);
  const page = await s.openGame(context, shared.server.url);
  await nameTheBand(page);
  const shot = await page.screenshot();
  assert.ok(shot.length > 20000, 'the screenshot is not blank');

  // The coin total's text is light on the dark pill: a row of bright pixels
  // inside its rectangle, and the bars around the 9:16 picture stay black.
  const coins = await page.evaluate(() => window.encore.rect('/Canvas/HudTop/CoinPill/Coins'));
  assert.ok(coins && coins.w > 0, 'the coin total is shown');
  const inside = await canvasPixels(page, coins);
  let bright = 0;
  let dark = 0;
  for (let i = 0; i < inside.length; i += 4) {
    if (brightness(inside, i) > 160) ++bright;
    if (brightness(inside, i) < 90) ++dark;
  }
  assert.ok(bright > 30, `text is drawn in the coin total's rectangle (${bright} light pixels)`);
  assert.ok(dark > 30, 'the pill shows around the text');
  const dpr = await page.evaluate(() => window.devicePixelRatio);
  const size = await page.evaluate(() => [document.getElementById('game').width, document.getElementById('game').height]);
  const viewport = page.viewportSize();
  assert.equal(size[0], Math.round(viewport.width * dpr), 'the canvas is drawn at the device pixel ratio');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('taps earn coins, and a tap presses a control once', async () => {
  const context = await phoneWithSave({ ...NAMED, TotalCoins: 0 });
  const page = await s.openGame(context, shared.server.url);
  // Coins a second with no taps, then with a tap every half second (each
  // pays a second's income a quarter of a second later).
  const measure = async (tapping) => {
    const from = (await s.savedPrefs(page)).TotalCoins;
    const t0 = Date.now();
    while (Date.now() - t0 < 4000) {
      if (tapping) await s.tapCanvas(page, 360, 700);
      await page.waitForTimeout(500);
    }
    return ((await s.savedPrefs(page)).TotalCoins - from) / ((Date.now() - t0) / 1000);
  };
  await s.waitForSave(page, (p) => p.TotalCoins > 0);
  const idle = await measure(false);
  const tapping = await measure(true);
  assert.ok(idle > 0, 'coins come in every second');
  assert.ok(tapping > idle * 1.5, `tapping earns more: ${tapping}/s against ${idle}/s`);

  // A toggle flips once per tap: counted twice it would flip back.
  await s.tapObject(page, '/Canvas/HudTop/SettingsButton');
  const before = await s.waitForSave(page, () => true);
  await s.tapObject(page, '/Canvas/SettingsWindow/Panel/MusicToggle');
  const after = await s.waitForSave(page, (p) => JSON.stringify(p) !== JSON.stringify(before));
  const changed = Object.keys(after).filter((k) => k !== 'TotalCoins' && after[k] !== before[k]);
  assert.ok(changed.length > 0, 'the music setting changed');
  await context.close();
});

test('a band member is bought by tapping the shop, and a reload keeps it', async () => {
  const context = await phoneWithSave({ ...NAMED, TotalCoins: 1000000, CurrentLevel: 1 });
  const page = await s.openGame(context, shared.server.url);
  const hired = (prefs) => Object.keys(prefs).filter((k) => k.endsWith('IsModelBuyed') && prefs[k] === 'Yes');
  const before = hired(await s.waitForSave(page, () => true));
  await s.tapObject(page, '/Canvas/BandButton');
  await s.tapObject(page, '/Canvas/BandShop/Panel/Rows/Row2/Buy');
  const after = await s.waitForSave(page, (prefs) => hired(prefs).length > before.length);
  assert.ok(after.TotalCoins < 1000000, 'the member was paid for');

  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.firstFrame !== undefined);
  const reloaded = await s.savedPrefs(page);
  assert.deepEqual(hired(reloaded), hired(after));
  assert.ok(reloaded.TotalCoins >= after.TotalCoins, 'the coins are kept');
  await context.close();
});

test('a second visit plays with the network cut, from the service worker', async () => {
  const context = await s.phone(shared.browser);
  const page = await s.openGame(context, shared.server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  const served = shared.server.requests.length;
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.firstFrame !== undefined, null, { timeout: 20000 });
  await page.waitForFunction(() => window.encore.rect('/Canvas/HudTop/CoinPill/Coins') !== null);
  assert.deepEqual(page.problems, []);
  assert.ok(served > 0);
  await context.close();
});

test('the band name is typed through the text field', async () => {
  const context = await s.phone(shared.browser);
  const page = await s.openGame(context, shared.server.url);
  await s.tapObject(page, '/Canvas/BandNamePanel/Panel/NameField');
  await page.waitForFunction(() => document.activeElement === document.getElementById('name-field'));
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('The Rats');
  await page.keyboard.press('Enter');
  // Enter ends typing; the field stays, as the name field's element for the keyboard (access.js).
  assert.equal(await page.evaluate(() => document.getElementById('name-field').closest('#access') !== null), true);
  assert.equal(await page.evaluate(() => document.getElementById('name-field').value), 'The Rats');
  await s.tapObject(page, '/Canvas/BandNamePanel/Panel/Confirm');
  await s.waitForSave(page, (p) => p.BandName === 'The Rats');
  await context.close();
});

test('sound starts with the first tap, and the band plays once after the page comes back', async () => {
  const context = await phoneWithSave(NAMED);
  const page = await s.openGame(context, shared.server.url);
  assert.equal(await page.evaluate(() => window.encore.audioState()), 'none');
  await s.tapCanvas(page, 360, 200);
  await page.waitForFunction(() => window.encore.audioState() === 'running', null, { timeout: 10000 });
  const band = (clips) => clips.filter((c) => c.startsWith('band_')).sort();
  const heard = band(await (await page.waitForFunction(() => window.encore.heard().some((c) => c.startsWith('band_')) && window.encore.heard())).jsonValue());
  assert.ok(heard.length > 0, 'the band plays');

  await setHidden(page, true);
  assert.deepEqual(band(await page.evaluate(() => window.encore.heard())), [], 'a hidden page is silent');
  await setHidden(page, false);
  await page.waitForFunction(() => window.encore.audioState() === 'running');
  await page.waitForTimeout(500);
  assert.deepEqual(band(await page.evaluate(() => window.encore.heard())), heard, 'each part plays once');
  await context.close();
});

test('hiding the page runs the quit steps; shown again after two hours away, it gives the reward for time away', async () => {
  const twoHoursAgo = () => s.dateValue(Date.now() - 2 * 3600 * 1000);
  const context = await phoneWithSave({ ...NAMED, TotalCoins: 100, OfflineTimer: twoHoursAgo() });
  const page = await s.openGame(context, shared.server.url);
  const collect = '/Canvas/WelcomeBackWindow/Panel/Collect';
  await page.waitForFunction((p) => window.encore.rect(p), collect, { timeout: 10000 });
  await s.tapObject(page, collect);
  await s.waitForSave(page, (p) => p.TotalCoins >= 600);
  await page.waitForFunction((p) => window.encore.rect(p) === null, collect);

  // The leave time is saved when the page is hidden...
  const shown = (await s.savedPrefs(page)).OfflineTimer;
  await setHidden(page, true);
  const left = (await s.savedPrefs(page)).OfflineTimer;
  assert.ok(BigInt(left) > BigInt(shown), 'the quit steps saved the leave time');
  // ...and coming back two hours later starts the game again, with the reward.
  await page.evaluate((t) => {
    const save = JSON.parse(localStorage.getItem('encore.save'));
    save.keys.find((entry) => entry.key === 'OfflineTimer').value = t;
    localStorage.setItem('encore.save', JSON.stringify(save));
  }, twoHoursAgo());
  await setHidden(page, false);
  await page.waitForFunction((p) => window.encore.rect(p), collect, { timeout: 10000 });

  // Closing the page saves the leave time too.
  await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
  assert.ok(BigInt((await s.savedPrefs(page)).OfflineTimer) > BigInt(left));
  await context.close();
});

test('hiding the page for a moment pays nothing again, at any age of the page', async () => {
  const context = await phoneWithSave({ ...NAMED, TotalCoins: 100, OfflineTimer: s.dateValue(Date.now()) });
  const page = await s.openGame(context, shared.server.url);
  const totals = async () => {
    const numbers = {};
    for (const key of ['TotalCoins', 'TotalFans', 'CurrentLevel', 'TotalTargetFansPerLevelArrieved']) {
      numbers[key] = JSON.parse(await page.evaluate((k) => window.encore.query('pref get ' + k), key)).value;
    }
    return numbers;
  };
  const opened = Date.now();
  // The income tick pays every second and the fan tick first at 15 s, so a
  // page that replays its age pays more at each of these.
  for (const age of [3, 8, 17]) {
    await page.waitForTimeout(Math.max(0, opened + age * 1000 - Date.now()));
    await setHidden(page, true);
    const left = await s.savedPrefs(page);
    await page.waitForTimeout(300);
    await setHidden(page, false);
    // Nothing is due in the new run's first second.
    await page.waitForTimeout(600);
    const now = await totals();
    for (const key of Object.keys(now)) {
      assert.equal(now[key] ?? null, left[key] ?? null, `${key} after hiding the page at ${age} s`);
    }
  }
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the haptic pulse is the lightest vibration, asked for from the first tap on; with no vibrator, nothing', async () => {
  // A phone: every call to navigator.vibrate is recorded.
  const phone = await phoneWithSave(NAMED);
  await phone.addInitScript(() => {
    window.vibrations = [];
    Navigator.prototype.vibrate = function (pattern) {
      window.vibrations.push(pattern);
      return true;
    };
  });
  let page = await s.openGame(phone, shared.server.url);
  await page.waitForTimeout(2500); // two income ticks, each a pulse
  assert.deepEqual(await page.evaluate(() => window.vibrations), [], 'nothing is asked before the first tap');
  await s.tapCanvas(page, 360, 700);
  await page.waitForFunction(() => window.vibrations.length >= 2, null, { timeout: 5000 });
  for (const pattern of await page.evaluate(() => window.vibrations)) {
    assert.ok(typeof pattern === 'number' && pattern > 0 && pattern <= 10, `a light tick, not ${JSON.stringify(pattern)}`);
  }
  assert.deepEqual(page.problems, []);
  await phone.close();

  // A browser with no vibrator: the pulses change nothing on the screen, so
  // an idle screen paints no frame whole.
  const desk = await phoneWithSave(NAMED);
  await desk.addInitScript(() => {
    delete Navigator.prototype.vibrate;
  });
  page = await s.openGame(desk, shared.server.url);
  await s.tapCanvas(page, 360, 700);
  await page.waitForTimeout(4000); // the art has come in, the screen is idle
  const before = await page.evaluate(() => window.encore.drawCounts());
  await page.waitForTimeout(2500);
  const after = await page.evaluate(() => window.encore.drawCounts());
  assert.equal(after.whole, before.whole, 'no frame is painted whole while the income tick pulses');
  assert.deepEqual(page.problems, []);
  await desk.close();
});

test('the longest amounts and a band name of twenty wide letters stay inside their boxes', async () => {
  const most = 2147483647;
  const context = await phoneWithSave({ ...NAMED, BandName: 'W'.repeat(20), TotalCoins: most, TotalFans: most });
  const page = await s.openGame(context, shared.server.url);
  for (const path of ['/Canvas/HudTop/CoinPill/Coins', '/Canvas/HudTop/FanPill/Fans', '/Canvas/HudTop/BandName']) {
    assert.equal(await page.evaluate((p) => window.encore.textFits(p), path), true, path);
  }
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a stored save that cannot be read is kept aside, said in one line, and a new game starts', async () => {
  const context = await phoneWithSave('{"not": "a save"');
  const page = await s.openGame(context, shared.server.url);
  const notice = await page.locator('#notice');
  assert.equal(await notice.isVisible(), true);
  const line = await notice.textContent();
  assert.match(line, /could not be read/);
  assert.match(line, /encore\.save\.unreadable/);
  assert.equal(await page.evaluate(() => localStorage.getItem('encore.save.unreadable')), '{"not": "a save"');
  await nameTheBand(page);
  await context.close();
});

// The canvas as the frames drawn in pieces left it, against the same frame
// painted whole over it: the count of channel values that differ. A frame
// that made a larger copy of a picture while it painted (or had one come
// in) leaves the next frame to paint whole: then the next one is compared.
async function piecesAgainstWhole(page) {
  for (let tries = 0; ; ++tries) {
    const result = await page.evaluate(() => {
      const canvas = document.getElementById('game');
      const c = canvas.getContext('2d');
      const cached = c.getImageData(0, 0, canvas.width, canvas.height).data;
      const pending = window.encore.wholeNext();
      window.encore.redrawWhole();
      const whole = c.getImageData(0, 0, canvas.width, canvas.height).data;
      let differ = 0;
      for (let i = 0; i < cached.length; ++i) if (cached[i] !== whole[i]) ++differ;
      return { differ, wholeNext: pending || window.encore.wholeNext(), counts: window.encore.drawCounts() };
    });
    if (result.differ === 0 || !result.wholeNext || tries >= 10) return result;
    await page.waitForTimeout(50);
  }
}

test('the page paints only what changed, and that shows the same pixels as a frame painted whole', async () => {
  const context = await phoneWithSave({ ...NAMED, TotalCoins: 1000000, CurrentLevel: 1 });
  const page = await s.openGame(context, shared.server.url);
  await page.waitForTimeout(4000); // the art has come in, the screen is idle

  // At rest most frames change nothing or a little, and none is painted whole.
  const rest = await page.evaluate(() => window.encore.drawCounts());
  await page.waitForTimeout(2000);
  const rested = await page.evaluate(() => window.encore.drawCounts());
  assert.ok(rested.nothing + rested.pieces - rest.nothing - rest.pieces >= 20, 'frames go on at rest');
  assert.equal(rested.whole, rest.whole, 'no frame at rest is painted whole');
  const canvasPixels = await page.evaluate(() => document.getElementById('game').width * document.getElementById('game').height);
  const paintedAtRest = (rested.piecePixels - rest.piecePixels) / (rested.pieces + rested.nothing - rest.pieces - rest.nothing) / canvasPixels;

  // The busy moments: at rest, taps with their coin pops, a shop opening,
  // buying in it, and closing it.
  let compared = 0;
  const check = async (moment) => {
    const { differ, counts } = await piecesAgainstWhole(page);
    assert.equal(differ, 0, `${moment}: the frame painted in pieces differs from it painted whole`);
    if (counts.piecesSinceWhole > 0) ++compared;
  };
  await check('at rest');
  for (let i = 0; i < 6; ++i) {
    await s.tapCanvas(page, 200 + 60 * i, 700);
    await page.waitForTimeout(150);
    await check(`tap ${i + 1}`);
  }
  await s.tapObject(page, '/Canvas/BandButton');
  for (let i = 0; i < 4; ++i) {
    await page.waitForTimeout(200);
    await check('the shop opening');
  }
  await s.tapObject(page, '/Canvas/BandShop/Panel/Rows/Row2/Buy');
  for (let i = 0; i < 4; ++i) {
    await page.waitForTimeout(250);
    await check('a member bought');
  }
  // Left open, the list stands over the sliding lights: only the slivers of
  // them beside its panel are painted again, a fraction of what the main
  // screen at rest paints.
  await page.waitForTimeout(1000);
  const open = await page.evaluate(() => window.encore.drawCounts());
  await page.waitForTimeout(2000);
  const stood = await page.evaluate(() => window.encore.drawCounts());
  const framesOpen = stood.pieces + stood.nothing - open.pieces - open.nothing;
  assert.ok(framesOpen >= 20, 'frames go on with the shop open');
  assert.equal(stood.whole, open.whole, 'no frame with the shop open is painted whole');
  const painted = (stood.piecePixels - open.piecePixels) / framesOpen / canvasPixels;
  assert.ok(painted < paintedAtRest / 3, `with the shop open, ${(100 * painted).toFixed(1)}% of the canvas is painted a frame; at rest ${(100 * paintedAtRest).toFixed(1)}%`);
  for (let i = 0; i < 3; ++i) {
    await page.waitForTimeout(300);
    await check('the shop open, the lights sliding under it');
  }
  assert.ok(compared >= 8, `frames drawn in pieces were compared (${compared})`);
  assert.deepEqual(page.problems, []);
  await context.close();
});
