// The web build's size and speed on this machine: the first load's bytes
// compressed, the first frame after navigation on a phone's profile, and the
// processor time an idle main screen takes. Run by scripts/web-bench.sh
// after scripts/web.sh build; figures only, no pass or fail.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('../tests/web/support');

const LOADS = 7;
const IDLE_SECONDS = 10;
const TICKS = 100; // clock ticks a second in /proc

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Every file of the build: what the first visit fetches (the service
// worker caches all of it), raw and gzip-compressed as a server would send it.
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

    // The main screen at rest: a named band, no window open, no taps.
    const context = await s.phone(browser);
    await context.addInitScript((text) => localStorage.setItem('encore.save', text), s.saveText({ BandName: 'The Idlers', firsttimeInstallProject: 'yes', 'Luna VoxIsModelBuyed': 'Yes' }));
    const page = await s.openGame(context, server.url);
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
    const canvasPixels = await page.evaluate(() => document.getElementById('game').width * document.getElementById('game').height);
    await context.close();
    const framesOf = (kind) => drawnAfter[kind] - drawnBefore[kind];
    const frameCount = framesOf('nothing') + framesOf('pieces') + framesOf('whole');
    const painted = (drawnAfter.piecePixels - drawnBefore.piecePixels + framesOf('whole') * canvasPixels) / Math.max(1, frameCount);

    const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
    console.log(`first load, every file of build/web/: ${kb(size.raw)} raw, ${kb(size.gzip)} gzip-compressed`);
    console.log(
      '  compressed by kind: ' +
        Object.entries(size.byKind)
          .sort((a, b) => b[1] - a[1])
          .map(([k, v]) => `${k} ${kb(v)}`)
          .join(', '),
    );
    console.log(`first frame after navigation (Pixel 7 profile, ${LOADS} loads): median ${median(frames).toFixed(0)} ms, min ${Math.min(...frames).toFixed(0)} ms, max ${Math.max(...frames).toFixed(0)} ms`);
    console.log(`idle main screen over ${IDLE_SECONDS} s: the whole browser ${(browserShare * 100).toFixed(1)}% of one core, the page's main thread ${(mainShare * 100).toFixed(1)}%`);
    console.log(
      `  its ${frameCount} frames (${(frameCount / seconds).toFixed(1)} a second): ${framesOf('nothing')} painted nothing, ` +
        `${framesOf('pieces')} painted in pieces, ${framesOf('whole')} painted whole; ` +
        `${((100 * painted) / canvasPixels).toFixed(1)}% of the canvas's ${(canvasPixels / 1e6).toFixed(2)} megapixels painted a frame on average`,
    );
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
