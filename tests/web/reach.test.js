// The page for every phone, in Debian's chromium: served compressed with
// cache lifetimes (scripts/web_serve.py), starting on the small fonts and
// fetching the full ones only for a name that needs them, the venue's
// backdrop around the game on a tall phone and a desktop browser, and a
// note to turn a phone held sideways over the paused game.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('./support');

const shared = s.servedChromium({ before, after });

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http
      .get(url, { headers }, (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
      })
      .on('error', reject);
  });
}

// Decodes a picture (a URL) in the page and runs `count(data, width, height)`
// there on its pixels (RGBA, row by row); what it returns.
async function inImage(page, src, count) {
  return page.evaluate(
    async ([url, source]) => {
      const image = new Image();
      image.src = url;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = image.width;
      c.height = image.height;
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0);
      return new Function('return ' + source)()(g.getImageData(0, 0, c.width, c.height).data, c.width, c.height);
    },
    [src, count.toString()],
  );
}

const NAMED = { BandName: 'The Testers', firsttimeInstallProject: 'yes', 'Luna VoxIsModelBuyed': 'Yes' };

async function contextWithSave(options, prefs) {
  const context = await shared.browser.newContext({ timezoneId: 'UTC', ...options });
  if (prefs) await context.addInitScript((t) => localStorage.getItem('encore.save') || localStorage.setItem('encore.save', t), s.saveText(prefs));
  return context;
}

test('each file is sent compressed as the browser asks, versioned files kept a year, the page and worker checked each visit', async () => {
  const wasm = fs.readdirSync(s.BUILD).find((name) => /^encore\.[0-9a-f]{10}\.wasm$/.test(name));
  assert.ok(wasm, 'the wasm carries its version in its name');
  const raw = fs.readFileSync(path.join(s.BUILD, wasm));
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', decode: zlib.brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', decode: zlib.gunzipSync },
    { accept: 'br;q=0, gzip', encoding: 'gzip', decode: zlib.gunzipSync },
    { accept: '', encoding: undefined, decode: (b) => b },
  ];
  for (const { accept, encoding, decode } of cases) {
    const answer = await get(shared.server.url + wasm, { 'Accept-Encoding': accept });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-encoding'], encoding, `Accept-Encoding: ${accept}`);
    assert.equal(answer.headers['content-type'], 'application/wasm');
    assert.match(answer.headers.vary, /Accept-Encoding/);
    assert.match(answer.headers['cache-control'], /max-age=31536000/);
    assert.ok(decode(answer.body).equals(raw), `the bytes as built (${accept || 'no encoding'})`);
  }
  for (const name of ['', 'index.html', 'sw.js', 'manifest.webmanifest']) {
    const answer = await get(shared.server.url + name, { 'Accept-Encoding': 'br' });
    assert.equal(answer.headers['cache-control'], 'no-cache', name || 'the page');
    const again = await get(shared.server.url + name, { 'Accept-Encoding': 'br', 'If-None-Match': answer.headers.etag });
    assert.equal(again.status, 304, `${name || 'the page'} unchanged is a freshness check`);
    assert.equal(again.body.length, 0);
  }
  assert.equal((await get(shared.server.url + '../README.md')).status, 404);
  assert.equal((await get(shared.server.url + wasm + '.br')).status, 404, 'a compressed copy is sent only as an encoding');
});

test('the page starts on the small fonts, and fetches a full one only for a name that needs it', async () => {
  const context = await contextWithSave({ ...require('playwright-core').devices['Pixel 7'] });
  const page = await s.openGame(context, shared.server.url);
  const fonts = () => shared.server.requests.filter((r) => r.includes('/fonts/'));
  const small = fonts();
  assert.ok(small.length >= 1 && small.every((r) => r.includes('.latin.')), `only the small fonts at start: ${small}`);
  const field = '/Canvas/BandNamePanel/Panel/NameField';
  await page.waitForFunction((p) => window.encore.rect(p), field);
  await s.tapObject(page, field);
  await page.waitForFunction(() => document.activeElement === document.getElementById('name-field'));
  await page.keyboard.press('Control+A');
  await page.keyboard.type('Kalinka Łódź'); // Latin: the small fonts have it
  await page.waitForTimeout(500);
  assert.deepEqual(fonts(), small, 'a name in Latin needs nothing more');
  await page.keyboard.type(' Ярость');
  // The face with the Cyrillic letters is asked of the server (within 10 s).
  for (let i = 0; i < 100 && fonts().every((r) => r.includes('.latin.')); ++i) await page.waitForTimeout(100);
  const full = fonts().filter((r) => !r.includes('.latin.'));
  assert.ok(full.length >= 1, `a full font is fetched for Cyrillic: ${fonts()}`);
  assert.deepEqual(page.problems, []);
  await context.close();

  // The shop's texts, wrapped over lines, need nothing beyond the small fonts.
  const shop = await contextWithSave({ ...require('playwright-core').devices['Pixel 7'] }, { ...NAMED, TotalCoins: 1000000 });
  const before = shared.server.requests.length;
  const shopPage = await s.openGame(shop, shared.server.url);
  await s.tapObject(shopPage, '/Canvas/BandButton');
  await shopPage.waitForTimeout(1500);
  const fetched = shared.server.requests.slice(before).filter((r) => r.includes('/fonts/') && !r.includes('.latin.'));
  assert.deepEqual(fetched, [], 'no full font for the shop');
  await shop.close();
});

test('the venue backdrop fills the bars around the game on a tall phone and in a desktop browser', async () => {
  const shapes = [
    { name: 'a 19.5:9 phone', options: { ...require('playwright-core').devices['Pixel 7'] }, bars: 'vertical' },
    { name: 'a desktop browser', options: { viewport: { width: 1366, height: 768 } }, bars: 'horizontal' },
  ];
  for (const shape of shapes) {
    const context = await contextWithSave(shape.options, NAMED);
    const page = await s.openGame(context, shared.server.url);
    await page.waitForFunction(() => document.body.style.backgroundImage.includes('env_garage'), null, { timeout: 10000 });
    const box = await page.evaluate(() => {
      const r = document.getElementById('game').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: innerWidth, height: innerHeight };
    });
    const gap = shape.bars === 'horizontal' ? box.left : box.top;
    assert.ok(gap >= 8, `${shape.name}: room is left around the game's shape (${JSON.stringify(box)})`);
    // A screenshot of the bar shows the backdrop, not black.
    const clip = shape.bars === 'horizontal' ? { x: 0, y: 0, width: Math.floor(box.left), height: box.height } : { x: 0, y: 0, width: box.width, height: Math.floor(box.top) };
    const shot = await page.screenshot({ clip });
    const lit = await inImage(page, 'data:image/png;base64,' + shot.toString('base64'), (data) => {
      let bright = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 30) ++bright;
      return bright / (data.length / 4);
    });
    assert.ok(lit > 0.5, `${shape.name}: the bar shows the backdrop (${(lit * 100).toFixed(0)}% of it not black)`);
    await context.close();
  }
});

test('a phone held sideways shows a note to turn it over the paused game, which goes on when turned back', async () => {
  const pixel = require('playwright-core').devices['Pixel 7'];
  const context = await contextWithSave({ ...pixel }, { ...NAMED, TotalCoins: 0 });
  const page = await s.openGame(context, shared.server.url);
  const count = () => {
    const c = window.encore.drawCounts();
    return c.nothing + c.pieces + c.whole;
  };
  const frames = () => page.evaluate(count);
  assert.equal(await page.locator('#turn').isVisible(), false, 'upright: no note');
  await page.setViewportSize({ width: pixel.viewport.height, height: pixel.viewport.width });
  await page.locator('#turn').waitFor({ state: 'visible' });
  assert.match(await page.locator('#turn').textContent(), /Turn your phone upright/);
  const paused = await frames();
  await page.waitForTimeout(1500);
  assert.ok((await frames()) - paused <= 1, 'the game waits: no frames while sideways');
  await page.setViewportSize(pixel.viewport);
  await page.locator('#turn').waitFor({ state: 'hidden' });
  await page.waitForFunction(([f, n]) => new Function('return ' + f)()() > n + 5, [count.toString(), paused]);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the manifest has a maskable icon whose singer stays inside the safe circle every mask leaves', async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(s.BUILD, 'manifest.webmanifest'), 'utf8'));
  const maskable = manifest.icons.filter((icon) => icon.purpose === 'maskable');
  assert.deepEqual(maskable.map((icon) => icon.sizes).sort(), ['192x192', '512x512']);
  const context = await shared.browser.newContext();
  const page = await context.newPage();
  await page.goto(shared.server.url + '?headless');
  for (const icon of maskable) {
    assert.ok(fs.existsSync(path.join(s.BUILD, icon.src)), icon.src);
    const outside = await inImage(page, icon.src, (data, width, height) => {
      const [r0, g0, b0] = data; // the corner: the background, full to the edges
      let outside = 0;
      let opaque = true;
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          const i = 4 * (y * width + x);
          if (data[i + 3] < 255) opaque = false;
          const differs = Math.abs(data[i] - r0) + Math.abs(data[i + 1] - g0) + Math.abs(data[i + 2] - b0) > 30;
          const r = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2);
          if (differs && r > 0.4 * width) ++outside;
        }
      }
      return { outside, opaque };
    });
    assert.deepEqual(outside, { outside: 0, opaque: true }, `${icon.src}: filled to the edges, the singer inside the safe circle`);
  }
  await context.close();
});
