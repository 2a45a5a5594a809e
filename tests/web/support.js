// What the browser tests share: the web build served as scripts/web.sh
// serves it, on a free port of the loopback, and Debian's chromium on a
// phone's profile.
'use strict';

const fs = require('node:fs');
const { spawn } = require('node:child_process');
const path = require('node:path');
const { chromium, devices } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');
const BUILD = path.join(ROOT, 'build', 'web');
// Debian's python3, whose modules Debian installs (scripts/web.sh).
const PYTHON = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';

// Serves a build as scripts/web.sh does (scripts/web_serve.py: compressed
// files, cache lifetimes) on a free port of the loopback; resolves to {url,
// close, requests} once listening, `requests` the paths asked for so far.
function serve(directory = BUILD) {
  const requests = [];
  const server = spawn(PYTHON, [path.join(ROOT, 'scripts', 'web_serve.py'), '--port', '0', directory], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  process.once('exit', () => server.kill());
  return new Promise((resolve, reject) => {
    let url = null;
    let pending = '';
    server.on('error', reject);
    server.on('exit', (code) => url === null && reject(new Error(`scripts/web_serve.py stopped (${code})`)));
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', (chunk) => {
      pending += chunk;
      let end;
      while ((end = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 1);
        if (url === null && line.startsWith('serving on ')) {
          url = line.slice('serving on '.length);
          resolve({
            url,
            requests,
            close: () =>
              new Promise((done) => {
                server.once('exit', done);
                server.kill();
              }),
          });
        } else {
          requests.push(line.split(' ')[1].split('?')[0]);
        }
      }
    });
  });
}

// For a test file: the build served and one chromium, started before its
// tests and stopped after them (node:test's `before` and `after` given);
// `server` and `browser` are set on the answer once they run.
function servedChromium({ before, after }) {
  const shared = {};
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser.close();
    await shared.server.close();
  });
  return shared;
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

// Waits until the stored save satisfies `check` (given its entries); `page`
// is any tab with evaluate(), a playwright page or one of engines.js's.
async function waitForSave(page, check, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const prefs = await savedPrefs(page);
    if (prefs && check(prefs)) return prefs;
    if (Date.now() > end) throw new Error('the save never changed as expected: ' + JSON.stringify(prefs));
    await new Promise((resolve) => setTimeout(resolve, 100));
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

module.exports = { ROOT, serve, launch, servedChromium, chromiumPath, phone, openGame, tapCanvas, tapObject, savedPrefs, waitForSave, saveText, dateValue, BUILD };
