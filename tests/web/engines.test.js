// The page's core in each of the three browser engines (engines.js):
// Chromium, Firefox and WebKit (the engine of every iPhone browser). Each
// starts the game, earns by taps, buys by tapping and keeps it across a
// reload, plays a second visit with the server gone, downloads and uploads
// the saved game, and its ?headless driver answers as encore headless does.
// Where an engine's driver cannot do a thing (a touch in Firefox's and
// MiniBrowser's), the test says so and checks what it can (a click: the
// page takes pointer events alike).
'use strict';

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');
const { engines } = require('./engines');
const { ENCORE, CLOCK, SEED, desktop, scripts } = require('./driver-scripts');

const NAMED = { BandName: 'The Testers', firsttimeInstallProject: 'yes', 'Luna VoxIsModelBuyed': 'Yes' };

// Opens the game on a fresh phone whose storage holds this save first (the
// driver's page, which keeps its own save in memory, lays it in).
async function openGame(browser, url, prefs) {
  const tab = await browser.phone();
  if (prefs) {
    await tab.goto(url + '?headless');
    await tab.evaluate((text) => localStorage.setItem('encore.save', text), s.saveText(prefs));
  }
  await tab.goto(url);
  await tab.waitFor(() => document.documentElement.dataset.firstFrame !== undefined);
  return tab;
}

// A click (or touch) at a point of the game's 720x1280 canvas.
async function tapCanvas(tab, x, y) {
  const point = await tab.evaluate(
    ([cx, cy]) => {
      const box = document.getElementById('game').getBoundingClientRect();
      const scale = Math.min(box.width / 720, box.height / 1280);
      return [box.left + (box.width - 720 * scale) / 2 + cx * scale, box.top + (box.height - 1280 * scale) / 2 + cy * scale];
    },
    [x, y],
  );
  await tab.click(point[0], point[1]);
}

async function tapObject(tab, objectPath) {
  const rect = await tab.waitFor((p) => window.encore.rect(p), objectPath);
  // A window's controls take no press in its first 0.4 s.
  await new Promise((resolve) => setTimeout(resolve, 500));
  await tapCanvas(tab, rect.x + rect.w / 2, rect.y + rect.h / 2);
}

const hired = (prefs) =>
  Object.keys(prefs)
    .filter((k) => k.endsWith('IsModelBuyed') && prefs[k] === 'Yes')
    .sort();

for (const engine of engines) {
  describe(engine.name, () => {
    let browser;
    let server;
    let folder;

    before(async () => {
      browser = await engine.launch();
      server = await s.serve();
      folder = fs.mkdtempSync(path.join(os.tmpdir(), `encore-${engine.name}-`));
    });

    after(async () => {
      await server.close();
      await browser.close();
      fs.rmSync(folder, { recursive: true, force: true });
    });

    test('the game starts, draws its main screen in the 9:16 shape and answers the read-only words', async (t) => {
      const tab = await openGame(browser, server.url);
      try {
        const level = JSON.parse(await tab.evaluate(() => window.encore.query('get GameManager.gameplay.textLevelNumber')));
        assert.deepEqual(level.value, { text: 'Level: 1' });
        const [w, h] = await tab.evaluate(() => [document.getElementById('game').width, document.getElementById('game').height]);
        assert.ok(Math.abs(w / h - 9 / 16) < 0.005, `the canvas is the picture's shape (${w}x${h})`);
        // Pixels drawn: the name window's panel over the garage, not black.
        const lit = await tab.waitFor(() => {
          const canvas = document.getElementById('game');
          const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let bright = 0;
          for (let i = 0; i < data.length; i += 400) if (data[i] + data[i + 1] + data[i + 2] > 150) ++bright;
          return bright > 200 && bright;
        });
        assert.ok(lit > 200);
        if (!engine.touch) t.diagnostic(`${engine.name}: its driver has no touch; the tests click (the page takes pointer events alike)`);
        const vibrates = await tab.evaluate(() => typeof navigator.vibrate === 'function');
        if (!vibrates) t.diagnostic(`${engine.name}: no vibration (navigator.vibrate): a haptic pulse does nothing`);
        assert.equal(await tab.evaluate(() => (window.encoreHost.vibrate(5), true)), true, 'a pulse is asked for without an error');
      } finally {
        await tab.close();
      }
    });

    // The desktop stretches a picture over the rectangle it is drawn on;
    // an engine that kept the picture's own shape would leave clear edges
    // (Firefox did: a seam in the sliding stage lights).
    test('a picture drawn at another shape than its own fills the whole rectangle', async () => {
      const tab = await browser.phone();
      try {
        await tab.goto(server.url + '?headless');
        const edges = await tab.evaluate(async () => {
          const image = new Image();
          image.src = window.encoreFiles.art.lights_marquee;
          await image.decode();
          const alphas = [];
          for (const [w, h] of [[1082, 44], [1082, 52], [500, 30]]) {
            const canvas = document.createElement('canvas');
            canvas.width = w;
            canvas.height = h;
            const g = canvas.getContext('2d');
            g.drawImage(image, 0, 0, w, h);
            for (const [x, y] of [[0, h >> 1], [w - 1, h >> 1], [w >> 1, 0], [w >> 1, h - 1]]) alphas.push(g.getImageData(x, y, 1, 1).data[3]);
          }
          return alphas;
        });
        assert.deepEqual(edges, new Array(12).fill(255));
      } finally {
        await tab.close();
      }
    });

    test('taps earn coins', async () => {
      const tab = await openGame(browser, server.url, { ...NAMED, TotalCoins: 0 });
      try {
        await s.waitForSave(tab, (p) => p.TotalCoins > 0);
        const rate = async (tapping) => {
          const from = (await s.savedPrefs(tab)).TotalCoins;
          const t0 = Date.now();
          while (Date.now() - t0 < 3000) {
            if (tapping) await tapCanvas(tab, 360, 700);
            await new Promise((resolve) => setTimeout(resolve, 400));
          }
          return ((await s.savedPrefs(tab)).TotalCoins - from) / ((Date.now() - t0) / 1000);
        };
        const idle = await rate(false);
        const tapping = await rate(true);
        assert.ok(idle > 0, 'coins come in every second');
        assert.ok(tapping > idle * 1.5, `tapping earns more: ${tapping}/s against ${idle}/s`);
      } finally {
        await tab.close();
      }
    });

    test('a band member is bought by tapping the shop, and a reload keeps it', async () => {
      const tab = await openGame(browser, server.url, { ...NAMED, TotalCoins: 1000000, CurrentLevel: 1 });
      try {
        const before = hired(await s.waitForSave(tab, () => true));
        await tapObject(tab, '/Canvas/BandButton');
        await tapObject(tab, '/Canvas/BandShop/Panel/Rows/Row2/Buy');
        const bought = await s.waitForSave(tab, (p) => hired(p).length > before.length);
        assert.ok(bought.TotalCoins < 1000000, 'the member was paid for');
        await tab.reload();
        await tab.waitFor(() => document.documentElement.dataset.firstFrame !== undefined);
        const reloaded = await s.savedPrefs(tab);
        assert.deepEqual(hired(reloaded), hired(bought));
        const shown = JSON.parse(await tab.evaluate(() => window.encore.query('pref dump')));
        assert.deepEqual(hired(shown.prefs), hired(bought), 'the game plays the kept member');
      } finally {
        await tab.close();
      }
    });

    test('a second visit plays with the server gone, from the service worker', async () => {
      const own = await s.serve();
      const tab = await openGame(browser, own.url);
      try {
        await tab.waitFor(() => navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null));
        // Every file the worker keeps is in its cache before the server goes.
        await tab.waitFor(async () => {
          const names = await caches.keys();
          const cache = await caches.open(names.find((n) => n.startsWith('encore-')));
          return (await cache.keys()).length > 100;
        });
        await own.close();
        await tab.reload();
        await tab.waitFor(() => document.documentElement.dataset.firstFrame !== undefined);
        await tab.waitFor(() => window.encore.rect('/Canvas/HudTop/CoinPill/Coins') !== null);
      } finally {
        await tab.close();
      }
    });

    test('the saved game downloads as a file the desktop imports, and an uploaded file plays', async () => {
      const tab = await openGame(browser, server.url, { ...NAMED, BandName: 'The Travellers', CurrentLevel: 3 });
      try {
        await s.waitForSave(tab, (p) => p.BandName === 'The Travellers');
        // What the browser does with a download is its own: the page's link
        // and its file's text are caught where the page hands them over.
        await tab.evaluate(() => {
          window.caught = null;
          HTMLAnchorElement.prototype.click = function () {
            if (this.download) fetch(this.href).then((r) => r.text()).then((text) => (window.caught = { name: this.download, text }));
          };
        });
        // The settings window's Export, pressed through the page's accessible
        // layer (a real button in every engine, pressed as a tap presses).
        const pressControl = (path) =>
          tab.waitFor((p) => {
            const element = document.querySelector(`#access [data-path="${p}"]`);
            if (element) element.click();
            return element !== null;
          }, path);
        await pressControl('/Canvas/HudTop/SettingsButton');
        await pressControl('/Canvas/SettingsWindow/Panel/Export');
        const caught = await tab.waitFor(() => window.caught);
        assert.match(caught.name, /^encore-save-\d{4}-\d\d-\d\d\.json$/);
        const file = path.join(folder, 'downloaded.json');
        fs.writeFileSync(file, caught.text);
        const imported = spawnSync(ENCORE, ['save', 'import', file, '--save', path.join(folder, 'downloaded.db')], { encoding: 'utf8' });
        assert.equal(imported.status, 0, imported.stderr);

        const upload = path.join(folder, 'moved.json');
        fs.writeFileSync(upload, s.saveText({ ...NAMED, BandName: 'The Moved Band', CurrentLevel: 4 }));
        await tab.upload('#save-upload', upload);
        const played = await s.waitForSave(tab, (p) => p.BandName === 'The Moved Band');
        assert.equal(played.CurrentLevel, 4);
        const line = await tab.waitFor(() => !document.getElementById('notice').hidden && document.getElementById('notice').textContent);
        assert.match(line, /^Playing moved\.json/);
      } finally {
        await tab.close();
      }
    });

    test("the page's driver answers as encore headless, line for line", async (t) => {
      const tab = await browser.phone();
      const play = async (script) => {
        await tab.goto(`${server.url}?headless&seed=${SEED}&clock=${CLOCK}`);
        await tab.waitFor(() => window.encore && window.encore.ready.then(() => true));
        return tab.evaluate((text) => {
          try {
            return { answers: window.encore.driver(text), status: 0, error: '' };
          } catch (error) {
            return { answers: error.answers, status: error.status, error: error.message };
          }
        }, script);
      };
      try {
        for (const [name, script] of Object.entries(scripts)) {
          const expected = desktop(script);
          assert.ok(expected.answers.length > 0, expected.error);
          let actual = await play(script);
          // MiniBrowser's wasm now and then stops the driver's first call with
          // an out-of-bounds access that no other engine, nor the native
          // build under the sanitizers, shows; played again, the same script
          // answers in full. Said, and tried once more, until it is found.
          if (engine.name === 'webkit' && /Out of bounds memory access/.test(actual.error)) {
            t.diagnostic(`webkit: ${name}: ${actual.error}; played again`);
            actual = await play(script);
          }
          assert.deepEqual(actual, expected, name);
        }
      } finally {
        await tab.close();
      }
    });
  });
}
