// The three browser engines behind one small interface, for the tests that
// every engine must pass (engines.test.js): Chromium (Debian's chromium,
// through playwright-core), Firefox (Debian's firefox-esr, through
// puppeteer-core over WebDriver BiDi) and WebKit (Debian's
// webkit2gtk-driver: WebKitWebDriver and its MiniBrowser on an X server of
// their own, through the plain W3C WebDriver protocol over HTTP, below).
//
// An engine launches once; each phone() is a fresh profile (its own storage)
// with one tab: goto, evaluate(fn, arg) (fn runs in the page; a promise is
// waited for), waitFor(fn, arg), click(x, y) at a point of the page in CSS
// pixels (a touch where the engine's driver has one), upload(selector,
// file), close().
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const s = require('./support');

const PHONE = { width: 412, height: 915, dpr: 2.625 }; // the Pixel 7's screen

async function waitFor(tab, fn, arg, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await tab.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`${tab.engine}: timed out waiting for ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// --- Chromium --------------------------------------------------------------------
const chromium = {
  name: 'chromium',
  touch: true,
  async launch() {
    const browser = await s.launch();
    return {
      async phone() {
        const context = await s.phone(browser);
        const page = await context.newPage();
        const tab = {
          engine: 'chromium',
          goto: (url) => page.goto(url),
          reload: () => page.reload(),
          evaluate: (fn, arg) => page.evaluate(fn, arg),
          waitFor: (fn, arg, timeout) => waitFor(tab, fn, arg, timeout),
          click: (x, y) => page.touchscreen.tap(x, y),
          upload: (selector, file) => page.setInputFiles(selector, file),
          close: () => context.close(),
        };
        return tab;
      },
      close: () => browser.close(),
    };
  },
};

// --- Firefox -----------------------------------------------------------------------
function firefoxPath() {
  if (process.env.ENCORE_FIREFOX) return process.env.ENCORE_FIREFOX;
  for (const candidate of ['/usr/bin/firefox-esr', '/usr/bin/firefox']) if (fs.existsSync(candidate)) return candidate;
  throw new Error('firefox-esr is not installed (apt-get install firefox-esr, or set ENCORE_FIREFOX)');
}

const firefox = {
  name: 'firefox',
  // Its WebDriver BiDi refuses a synthesised touch on a desktop build:
  // the mouse, whose pointer events the page takes alike.
  touch: false,
  async launch() {
    const puppeteer = require('puppeteer-core');
    const browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefoxPath(), headless: true });
    return {
      async phone() {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport({ width: PHONE.width, height: PHONE.height, deviceScaleFactor: PHONE.dpr });
        const tab = {
          engine: 'firefox',
          goto: (url) => page.goto(url),
          reload: () => page.reload(),
          evaluate: (fn, arg) => page.evaluate(fn, arg),
          waitFor: (fn, arg, timeout) => waitFor(tab, fn, arg, timeout),
          click: (x, y) => page.mouse.click(x, y),
          async upload(selector, file) {
            const input = await page.$(selector);
            await input.uploadFile(file);
          },
          close: () => context.close(),
        };
        return tab;
      },
      close: () => browser.close(),
    };
  },
};

// --- WebKit ------------------------------------------------------------------------
// Debian's MiniBrowser, in its library's folder (libwebkit2gtk-4.1-0, which webkit2gtk-driver brings).
function miniBrowser() {
  for (const lib of fs.readdirSync('/usr/lib').map((d) => `/usr/lib/${d}`)) {
    for (const version of ['webkit2gtk-4.1', 'webkit2gtk-4.0']) {
      const candidate = `${lib}/${version}/MiniBrowser`;
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'; // W3C WebDriver's key for an element reference

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// An X server of its own: its display number, and a way to stop it.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    xvfb.on('error', () => reject(new Error('Xvfb is not installed (apt-get install xvfb)')));
    let told = '';
    xvfb.stdio[3].setEncoding('utf8');
    xvfb.stdio[3].on('data', (chunk) => {
      told += chunk;
      if (told.includes('\n')) resolve({ display: ':' + told.trim(), stop: () => xvfb.kill() });
    });
    process.once('exit', () => xvfb.kill());
  });
}

// One command of the W3C WebDriver protocol; its value, or a thrown error.
async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (answer.value && answer.value.error) throw new Error(`WebDriver ${path}: ${answer.value.error}: ${answer.value.message}`);
  return answer.value;
}

const webkit = {
  name: 'webkit',
  // MiniBrowser takes no touch from WebDriver: the mouse.
  touch: false,
  async launch() {
    const binary = miniBrowser();
    if (!binary) throw new Error("WebKit's MiniBrowser is not installed (apt-get install webkit2gtk-driver)");
    const x = await startXvfb();
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env: { ...process.env, DISPLAY: x.display } });
    process.once('exit', () => driver.kill());
    const base = `http://127.0.0.1:${port}`;
    for (let tries = 0; ; ++tries) {
      try {
        await command(base, 'GET', '/status');
        break;
      } catch (error) {
        if (tries > 100) throw new Error('WebKitWebDriver did not start: ' + error.message);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
    return {
      // A session is a fresh browser: MiniBrowser in automation mode keeps
      // its data in memory.
      async phone() {
        const session = await command(base, 'POST', '/session', {
          capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } },
        });
        const at = `/session/${session.sessionId}`;
        await command(base, 'POST', `${at}/window/rect`, { width: PHONE.width, height: PHONE.height });
        const tab = {
          engine: 'webkit',
          goto: (url) => command(base, 'POST', `${at}/url`, { url }),
          reload: () => command(base, 'POST', `${at}/refresh`, {}),
          // The function's text runs in the page with its argument; what it
          // gives (or throws) comes back through the async script's callback.
          async evaluate(fn, arg) {
            const script =
              'const done = arguments[arguments.length - 1];' +
              `Promise.resolve().then(() => (${fn})(arguments[0]))` +
              '.then((value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error && error.message || error) }));';
            const result = await command(base, 'POST', `${at}/execute/async`, { script, args: [arg === undefined ? null : arg] });
            if (result.error !== undefined) throw new Error(result.error);
            return result.value;
          },
          waitFor: (fn, arg, timeout) => waitFor(tab, fn, arg, timeout),
          click: (px, py) =>
            command(base, 'POST', `${at}/actions`, {
              actions: [
                {
                  type: 'pointer',
                  id: 'mouse',
                  parameters: { pointerType: 'mouse' },
                  actions: [
                    { type: 'pointerMove', x: Math.round(px), y: Math.round(py), origin: 'viewport' },
                    { type: 'pointerDown', button: 0 },
                    { type: 'pointerUp', button: 0 },
                  ],
                },
              ],
            }),
          async upload(selector, file) {
            const element = await command(base, 'POST', `${at}/element`, { using: 'css selector', value: selector });
            await command(base, 'POST', `${at}/element/${element[ELEMENT]}/value`, { text: file });
          },
          close: () => command(base, 'DELETE', at),
        };
        return tab;
      },
      async close() {
        driver.kill();
        x.stop();
      },
    };
  },
};

// ENCORE_ENGINES=firefox,webkit picks some (all three by default).
const picked = (process.env.ENCORE_ENGINES || '').split(',').filter(Boolean);
const engines = [chromium, firefox, webkit].filter((engine) => picked.length === 0 || picked.includes(engine.name));

module.exports = { engines, PHONE };
