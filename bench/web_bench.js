// The web build's size and speed on this machine: the first load's bytes
// compressed, the first frame after navigation on a phone's profile, and the
// processor time an idle main screen takes, painted only where it changed
// against every frame painted whole, side by side, and on the page as
// scripts/web.sh serves it beside the floor under any page that moves. Run
// by scripts/web-bench.sh after scripts/web.sh build; figures only, no pass
// or fail. `--served URL`: the page as scripts/web.sh serves it (else the
// bench's own server); `--against URL`: another build, served the same
// way, measured in turn beside it.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('../tests/web/support');
const reach = require('./web_reach');

const LOADS = 7;
const args = process.argv.slice(2);
const argument = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : null);
const IDLE_SECONDS = 10;
const IDLE_ROUNDS = 3; // each way, taken in turn
const TICKS = 100; // clock ticks a second in /proc

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Every file of the build, raw and gzip-compressed: what a server holds
// (bench/web_reach.js counts what a first visit fetches).
function sizes() {
  let raw = 0;
  let gzip = 0;
  const byKind = {};
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) {
        walk(file);
        continue;
      }
      // A server's compressed copies (scripts/web_page.py) are not files of their own.
      if (/\.(br|gz)$/.test(entry.name)) continue;
      const body = fs.readFileSync(file);
      const packed = zlib.gzipSync(body, { level: 9 }).length;
      raw += body.length;
      gzip += packed;
      const kind = path.relative(s.BUILD, file).startsWith('art') ? 'art' : path.extname(file).slice(1);
      byKind[kind] = (byKind[kind] || 0) + packed;
    }
  };
  walk(s.BUILD);
  return { raw, gzip, byKind };
}

// Processor ticks of these processes and all their descendants.
function treeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(pid), Number(fields[1]));
      ticks.set(Number(pid), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) || 0) {
      if (p === root) {
        total += t;
        break;
      }
    }
  }
  return total;
}

// The main screen at rest (a named band, no window open, no taps) for
// IDLE_SECONDS: the processor's share taken by the whole browser and by the
// page's main thread, and how its frames were painted.
async function idleScreen(browser, url, caching) {
  const context = await s.phone(browser);
  await context.addInitScript((text) => localStorage.setItem('encore.save', text), s.saveText({ BandName: 'The Idlers', firsttimeInstallProject: 'yes', 'Luna VoxIsModelBuyed': 'Yes' }));
  const page = await s.openGame(context, url);
  await page.evaluate((on) => window.encore.setCaching(on), caching);
  await page.waitForTimeout(2000);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const drawn = () => page.evaluate(() => window.encore.drawCounts());
  const drawnBefore = await drawn();
  const before = treeTicks(process.pid);
  const mainBefore = await metric();
  const t0 = Date.now();
  await page.waitForTimeout(IDLE_SECONDS * 1000);
  const seconds = (Date.now() - t0) / 1000;
  const browserShare = (treeTicks(process.pid) - before) / TICKS / seconds;
  const mainShare = ((await metric()) - mainBefore) / seconds;
  const drawnAfter = await drawn();
  const [canvasWidth, canvasHeight] = await page.evaluate(() => [document.getElementById('game').width, document.getElementById('game').height]);
  const canvasPixels = canvasWidth * canvasHeight;
  await context.close();
  const framesOf = (kind) => drawnAfter[kind] - drawnBefore[kind];
  const frames = framesOf('nothing') + framesOf('pieces') + framesOf('whole');
  const painted = (drawnAfter.piecePixels - drawnBefore.piecePixels + framesOf('whole') * canvasPixels) / Math.max(1, frames);
  return {
    browser: browserShare,
    main: mainShare,
    frames,
    rate: frames / seconds,
    nothing: framesOf('nothing'),
    pieces: framesOf('pieces'),
    whole: framesOf('whole'),
    paintedShare: (100 * painted) / canvasPixels,
    canvasWidth,
    canvasHeight,
    canvasPixels,
  };
}

// The floor under any page that moves: a canvas of the game's size on which
// three pixels change at the idle screen's 20 frames a second, measured the
// same way. What the browser spends beyond it is the game's.
const FLOOR_PAGE = `<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1"><body style="margin:0;background:#222"><canvas id="c"></canvas><script>
const c = document.getElementById('c');
c.width = WIDTH;
c.height = HEIGHT;
c.style.width = '100vw';
c.style.height = '100vh';
const g = c.getContext('2d');
g.fillStyle = '#468';
g.fillRect(0, 0, c.width, c.height);
let frame = 0;
setInterval(() => { g.fillStyle = frame++ % 2 ? '#f00' : '#0f0'; g.fillRect(10, 10, 3, 3); }, 50);
</script></body>`;

async function floorPage(browser, width, height) {
  const context = await s.phone(browser);
  const page = await context.newPage();
  await page.setContent(FLOOR_PAGE.replace('WIDTH', width).replace('HEIGHT', height));
  await page.waitForTimeout(2000);
  const canvasPixels = await page.evaluate(() => document.getElementById('c').width * document.getElementById('c').height);
  const before = treeTicks(process.pid);
  const t0 = Date.now();
  await page.waitForTimeout(IDLE_SECONDS * 1000);
  const seconds = (Date.now() - t0) / 1000;
  const share = (treeTicks(process.pid) - before) / TICKS / seconds;
  await context.close();
  return { browser: share, canvasPixels };
}

async function main() {
  const size = sizes();
  const server = await s.serve();
  const browser = await s.launch();
  try {
    const frames = [];
    for (let i = 0; i < LOADS; ++i) {
      const context = await s.phone(browser);
      const page = await s.openGame(context, server.url);
      frames.push(await page.evaluate(() => Number(document.documentElement.dataset.firstFrame)));
      await context.close();
    }

    // The main screen at rest, painted only where it changed and, side by
    // side in the same run, every frame painted whole; the page as
    // scripts/web.sh serves it, and another build when asked; the floor.
    const served = argument('--served') || server.url;
    const against = argument('--against');
    const idle = { cached: [], whole: [], floor: [], against: [] };
    for (let round = 0; round < IDLE_ROUNDS; ++round) {
      idle.cached.push(await idleScreen(browser, served, true));
      idle.whole.push(await idleScreen(browser, served, false));
      if (against) idle.against.push(await idleScreen(browser, against, true));
      const shown = idle.cached[idle.cached.length - 1];
      idle.floor.push(await floorPage(browser, shown.canvasWidth, shown.canvasHeight));
    }
    const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
    console.log(`every file of build/web/ (the full fonts among them, fetched only for a name that needs them): ${kb(size.raw)} raw, ${kb(size.gzip)} gzip-compressed`);
    console.log(
      '  compressed by kind: ' +
        Object.entries(size.byKind)
          .sort((a, b) => b[1] - a[1])
          .map(([k, v]) => `${k} ${kb(v)}`)
          .join(', '),
    );
    console.log(`first frame after navigation (Pixel 7 profile, ${LOADS} loads): median ${median(frames).toFixed(0)} ms, min ${Math.min(...frames).toFixed(0)} ms, max ${Math.max(...frames).toFixed(0)} ms`);
    const shares = (runs, key) => median(runs.map((run) => run[key]));
    const cached = { browser: shares(idle.cached, 'browser'), main: shares(idle.cached, 'main') };
    const whole = { browser: shares(idle.whole, 'browser'), main: shares(idle.whole, 'main') };
    const pct = (share) => `${(share * 100).toFixed(1)}%`;
    console.log(`idle main screen of the page at ${served}${served === server.url ? ' (the bench\'s own server)' : ' (as scripts/web.sh serves it)'}, ${IDLE_ROUNDS} runs of ${IDLE_SECONDS} s each way, medians, of one core:`);
    console.log(`  painted only where it changed: the whole browser ${pct(cached.browser)}, the page's main thread ${pct(cached.main)}`);
    console.log(`  every frame painted whole:     the whole browser ${pct(whole.browser)}, the page's main thread ${pct(whole.main)}`);
    console.log(`  ratio (whole / only what changed): the browser ${(whole.browser / cached.browser).toFixed(2)}x, the main thread ${(whole.main / cached.main).toFixed(2)}x`);
    const floor = shares(idle.floor, 'browser');
    const floorPixels = idle.floor[0].canvasPixels;
    console.log(
      `  a page of a ${(floorPixels / 1e6).toFixed(2)}-megapixel canvas changing 3 pixels 20 times a second: ` +
        `the whole browser ${pct(floor)}; the game takes ${(cached.browser / floor).toFixed(2)}x that`,
    );
    if (against) {
      const other = { browser: shares(idle.against, 'browser'), main: shares(idle.against, 'main') };
      console.log(`  another build at ${against}, painted only where it changed: the whole browser ${pct(other.browser)}, the page's main thread ${pct(other.main)}`);
      console.log(`  ratio (the other build / this one): the browser ${(other.browser / cached.browser).toFixed(2)}x, the main thread ${(other.main / cached.main).toFixed(2)}x`);
      const lastOther = idle.against[idle.against.length - 1];
      console.log(`  the other build's last run: ${lastOther.paintedShare.toFixed(1)}% of the canvas painted a frame on average`);
    }
    const last = idle.cached[idle.cached.length - 1];
    console.log(
      `  the last run's ${last.frames} frames (${last.rate.toFixed(1)} a second): ${last.nothing} painted nothing, ` +
        `${last.pieces} painted in pieces, ${last.whole} painted whole; ` +
        `${last.paintedShare.toFixed(1)}% of the canvas's ${(last.canvasPixels / 1e6).toFixed(2)} megapixels painted a frame on average`,
    );
  } finally {
    await server.close();
  }
  // The first load on a slow network, Lighthouse, the page's game day
  // against encore headless's.
  try {
    reach.report(await reach.measure(browser, s.BUILD));
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
