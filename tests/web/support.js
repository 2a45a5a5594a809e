// What the browser tests share: a small static server for build/web/ on a
// free port of the loopback, and Debian's chromium on a phone's profile.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium, devices } = require('playwright-core');

const BUILD = path.resolve(__dirname, '..', '..', 'build', 'web');
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.webmanifest': 'application/manifest+json',
};

// Serves the build; resolves to {url, close, requests} once listening.
function serve() {
  const requests = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    let file = path.join(BUILD, decodeURIComponent(url.pathname));
    if (!file.startsWith(BUILD)) {
      response.writeHead(403).end();
      return;
    }
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Debian's chromium, or ENCORE_CHROMIUM.
function chromiumPath() {
  if (process.env.ENCORE_CHROMIUM) return process.env.ENCORE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on PATH (apt-get install chromium, or set ENCORE_CHROMIUM)');
}

async function launch() {
  return chromium.launch({ executablePath: chromiumPath(), args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'] });
}

// A fresh phone: its own storage, touch, the Pixel 7's screen.
async function phone(browser) {
  return browser.newContext({ ...devices['Pixel 7'], timezoneId: 'UTC' });
}

// Opens the page and waits for the game's first frame.
async function openGame(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.firstFrame !== undefined, null, { timeout: 30000 });
  page.problems = problems;
  return page;
}

// A tap at a point of the game's 720x1280 canvas, through the screen's touch.
async function tapCanvas(page, canvasX, canvasY) {
  const point = await page.evaluate(
    ([x, y]) => {
      const canvas = document.getElementById('game');
      const box = canvas.getBoundingClientRect();
      const scale = Math.min(box.width / 720, box.height / 1280);
      const left = box.left + (box.width - 720 * scale) / 2;
      const top = box.top + (box.height - 1280 * scale) / 2;
      return [left + x * scale, top + y * scale];
    },
    [canvasX, canvasY],
  );
  await page.touchscreen.tap(point[0], point[1]);
}

// Taps the middle of what the game draws at a scene or field path, once it
// has been shown long enough for a window that just opened to take presses
// (it ignores them for 0.4 s).
async function tapObject(page, path) {
  const rect = await page.waitForFunction((p) => window.encore.rect(p), path, { timeout: 10000 }).then((h) => h.jsonValue());
  await page.waitForTimeout(500);
  await tapCanvas(page, rect.x + rect.w / 2, rect.y + rect.h / 2);
}

// The stored save's entries, or null when there is none.
async function savedPrefs(page) {
  return page.evaluate(() => {
    const text = localStorage.getItem('encore.save');
    return text === null ? null : Object.fromEntries(JSON.parse(text).keys.map((entry) => [entry.key, entry.value]));
  });
}

// Waits until the stored save satisfies `check` (given its entries).
async function waitForSave(page, check, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const prefs = await savedPrefs(page);
    if (prefs && check(prefs)) return prefs;
    if (Date.now() > end) throw new Error('the save never changed as expected: ' + JSON.stringify(prefs));
    await page.waitForTimeout(100);
  }
}

// A save's text with these entries (numbers are integers, the rest texts):
// the portable save's document, as the game stores it.
function saveText(prefs) {
  const keys = Object.keys(prefs)
    .sort()
    .map((key) => ({ key, kind: typeof prefs[key] === 'number' ? 'integer' : 'text', value: prefs[key] }));
  return JSON.stringify({ format: 'encore-save', formatVersion: 1, gameVersion: 'test', exportedAt: '2026-01-01T00:00:00Z', keys });
}

// The saved date value of an instant on a UTC clock: bit 63 marks a local
// time, the rest counts 100 ns ticks since 0001-01-01.
function dateValue(milliseconds) {
  const ticks = (BigInt(milliseconds) + 62135596800000n) * 10000n;
  return (ticks - (1n << 63n)).toString();
}

module.exports = { serve, launch, phone, openGame, tapCanvas, tapObject, savedPrefs, waitForSave, saveText, dateValue, BUILD };
