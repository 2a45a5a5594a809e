// The web build played on a phone's profile in Debian's chromium: drawing,
// touch, the shop, the save across reloads, offline play, typing the band's
// name, sound after the first tap, time away and an unreadable save.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

let server;
let browser;

before(async () => {
  server = await s.serve();
  browser = await s.launch();
});

after(async () => {
  await browser.close();
  await server.close();
});

// A phone whose storage already holds this save (entries, or a raw text).
async function phoneWithSave(save) {
  const context = await s.phone(browser);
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
  const context = await s.phone(browser);
  const page = await s.openGame(context, server.url);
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
  const page = await s.openGame(context, server.url);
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
  const page = await s.openGame(context, server.url);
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
  const context = await s.phone(browser);
  const page = await s.openGame(context, server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  const served = server.requests.length;
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.firstFrame !== undefined, null, { timeout: 20000 });
  await page.waitForFunction(() => window.encore.rect('/Canvas/HudTop/CoinPill/Coins') !== null);
  assert.deepEqual(page.problems, []);
  assert.ok(served > 0);
  await context.close();
});

test('the band name is typed through the text field', async () => {
  const context = await s.phone(browser);
  const page = await s.openGame(context, server.url);
  await s.tapObject(page, '/Canvas/BandNamePanel/Panel/NameField');
  await page.waitForFunction(() => document.activeElement === document.getElementById('name-field'));
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('The Rats');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.getElementById('name-field').hidden), true, 'Enter ends typing');
  await s.tapObject(page, '/Canvas/BandNamePanel/Panel/Confirm');
  await s.waitForSave(page, (p) => p.BandName === 'The Rats');
  await context.close();
});

test('sound starts with the first tap, and the band plays once after the page comes back', async () => {
  const context = await phoneWithSave(NAMED);
  const page = await s.openGame(context, server.url);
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
  const page = await s.openGame(context, server.url);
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

test('a stored save that cannot be read is kept aside, said in one line, and a new game starts', async () => {
  const context = await phoneWithSave('{"not": "a save"');
  const page = await s.openGame(context, server.url);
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
// painted whole over it: the count of channel values that differ.
async function piecesAgainstWhole(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('game');
    const c = canvas.getContext('2d');
    const cached = c.getImageData(0, 0, canvas.width, canvas.height).data;
    window.encore.redrawWhole();
    const whole = c.getImageData(0, 0, canvas.width, canvas.height).data;
    let differ = 0;
    for (let i = 0; i < cached.length; ++i) if (cached[i] !== whole[i]) ++differ;
    return { differ, counts: window.encore.drawCounts() };
  });
}

test('the page paints only what changed, and that shows the same pixels as a frame painted whole', async () => {
  const context = await phoneWithSave({ ...NAMED, TotalCoins: 1000000, CurrentLevel: 1 });
  const page = await s.openGame(context, server.url);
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
