// The web build as a phone on a slow network meets it, measured in Debian's
// chromium through its DevTools protocol, the build served as scripts/web.sh
// serves it (scripts/web_serve.py): the bytes on the wire before the first
// game frame and on a second visit, the first game frame on Lighthouse's
// slow-4G profile with a 4x slower processor, Lighthouse's own mobile
// performance score, and the page's game day in its ?headless driver beside
// encore headless's. Used by bench/web_bench.js; figures only.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('../tests/web/support');

// Lighthouse's mobile throttling ("slow 4G"): 150 ms round trips, 1.6 Mbit/s
// down, 750 kbit/s up, the processor 4x slower.
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: (1.6 * 1024 * 1024) / 8, uploadThroughput: (750 * 1024) / 8 };
const CPU_SLOWDOWN = 4;
const THROTTLED_LOADS = 5;
const DAY_ROUNDS = 3;
const DAY_SCRIPT = 'start\nadvance 86400\nquit\n';
const CLOCK = '2026-01-05T10:00:00';
const ENCORE = process.env.ENCORE_BINARY || path.join(s.ROOT, 'build', 'release', 'encore');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Counts every response's bytes on the wire (headers and compressed body)
// from here on: {bytes(), requests(), until(ms)} where until(ms) counts only
// what finished by that moment of the page's clock (ms since navigation).
async function wireCounter(cdp) {
  const started = new Map(); // requestId -> {url, fromWorker}
  const done = []; // {url, bytes, at, fromCache}
  let navigationStart = null;
  await cdp.send('Network.enable');
  cdp.on('Network.requestWillBeSent', (event) => {
    if (navigationStart === null && event.type === 'Document') navigationStart = event.timestamp;
    started.set(event.requestId, { url: event.request.url });
  });
  cdp.on('Network.responseReceived', (event) => {
    const request = started.get(event.requestId);
    if (request) {
      request.fromCache = event.response.fromDiskCache || event.response.fromServiceWorker || event.response.fromPrefetchCache;
      request.status = event.response.status;
    }
  });
  cdp.on('Network.loadingFinished', (event) => {
    const request = started.get(event.requestId);
    if (!request) return;
    done.push({ ...request, bytes: event.encodedDataLength, at: event.timestamp });
  });
  return {
    all: () => done,
    until: (ms) => done.filter((r) => navigationStart !== null && (r.at - navigationStart) * 1000 <= ms),
  };
}

const sum = (requests) => requests.reduce((total, r) => total + r.bytes, 0);

// A first visit and a second one in the same browser profile: what crossed
// the network before the first game frame, in all, and on the second visit.
async function wire(browser, url) {
  const context = await s.phone(browser);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  let counter = await wireCounter(cdp);
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.firstFrame !== undefined, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => Number(document.documentElement.dataset.firstFrame));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(3000); // the worker's copies for offline play, the art
  const before = counter.until(firstFrame);
  const first = { beforeFrame: sum(before), beforeFrameRequests: before.length, all: sum(counter.all()), requests: counter.all().length };
  const byKind = {};
  for (const r of before) {
    const name = new URL(r.url).pathname;
    const kind = name.endsWith('.wasm') ? 'wasm' : name.includes('/fonts/') ? 'fonts' : name.endsWith('.data') ? 'data' : name.endsWith('.js') ? 'scripts' : name.endsWith('/') || name.endsWith('.html') ? 'page' : 'other';
    byKind[kind] = (byKind[kind] || 0) + r.bytes;
  }
  first.byKind = byKind;

  // The second visit: a new tab of the same profile, as a player coming back.
  await page.close();
  const again = await context.newPage();
  const cdp2 = await context.newCDPSession(again);
  counter = await wireCounter(cdp2);
  await again.goto(url);
  await again.waitForFunction(() => document.documentElement.dataset.firstFrame !== undefined, null, { timeout: 60000 });
  await again.waitForTimeout(2000);
  const network = counter.all().filter((r) => !r.fromCache);
  const second = {
    bytes: sum(network),
    requests: network.length,
    checks: network.filter((r) => r.status === 304).length,
    fetched: network.filter((r) => r.status !== 304).map((r) => new URL(r.url).pathname),
  };
  await context.close();
  return { first, second };
}

// A first visit on slow 4G with the processor 4x slower: ms from navigation
// to the game's first frame, the median of THROTTLED_LOADS fresh profiles.
async function throttledFirstFrame(browser, url) {
  const frames = [];
  for (let i = 0; i < THROTTLED_LOADS; ++i) {
    const context = await s.phone(browser);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
    await page.goto(url, { timeout: 120000 });
    await page.waitForFunction(() => document.documentElement.dataset.firstFrame !== undefined, null, { timeout: 120000 });
    frames.push(await page.evaluate(() => Number(document.documentElement.dataset.firstFrame)));
    await context.close();
  }
  return { median: median(frames), min: Math.min(...frames), max: Math.max(...frames), loads: frames.length };
}

// Lighthouse (tests/web/node_modules, pinned in its lock file) on the
// same chromium, mobile, its own throttling: the performance score, or why
// it did not run.
function lighthouse(url) {
  const cli = path.join(s.ROOT, 'tests', 'web', 'node_modules', 'lighthouse', 'cli', 'index.js');
  if (!fs.existsSync(cli)) return { error: 'lighthouse is not installed in tests/web (npm ci there)' };
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'encore-lighthouse-'));
  try {
    const report = path.join(folder, 'report.json');
    const run = spawnSync(
      process.execPath,
      [cli, url, '--only-categories=performance', '--output=json', `--output-path=${report}`, '--quiet',
        `--chrome-flags=--headless=new --no-sandbox --user-data-dir=${path.join(folder, 'profile')}`],
      { encoding: 'utf8', env: { ...process.env, CHROME_PATH: s.chromiumPath() }, timeout: 240000 },
    );
    if (!fs.existsSync(report)) return { error: (run.stderr || run.error || 'no report').toString().trim().split('\n').pop() };
    const result = JSON.parse(fs.readFileSync(report, 'utf8'));
    const audit = (id) => result.audits[id] && result.audits[id].numericValue;
    return {
      score: Math.round(result.categories.performance.score * 100),
      fcp: audit('first-contentful-paint'),
      lcp: audit('largest-contentful-paint'),
      tbt: audit('total-blocking-time'),
      cls: audit('cumulative-layout-shift'),
      si: audit('speed-index'),
      version: result.lighthouseVersion,
    };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The same game day, side by side: encore headless (its save on the disk)
// and the page's ?headless driver (its save in memory), taken in turn;
// seconds, medians of DAY_ROUNDS.
async function gameDay(browser, url) {
  const native = [];
  const page = [];
  for (let round = 0; round < DAY_ROUNDS; ++round) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'encore-day-'));
    const t0 = process.hrtime.bigint();
    const run = spawnSync(ENCORE, ['headless', '--save', path.join(folder, 'save.db'), '--clock', CLOCK], { input: DAY_SCRIPT, encoding: 'utf8' });
    native.push(Number(process.hrtime.bigint() - t0) / 1e9);
    fs.rmSync(folder, { recursive: true, force: true });
    if (run.status !== 0) throw new Error('encore headless: ' + run.stderr);

    const context = await s.phone(browser);
    const tab = await context.newPage();
    await tab.goto(`${url}?headless&clock=${CLOCK}`);
    await tab.evaluate(() => window.encore.ready);
    page.push(
      await tab.evaluate((script) => {
        const t = performance.now();
        window.encore.driver(script);
        return (performance.now() - t) / 1000;
      }, DAY_SCRIPT),
    );
    await context.close();
  }
  return { native: median(native), page: median(page) };
}

function report(figures) {
  const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
  const { first, second } = figures.wire;
  console.log(`bytes on the wire (${figures.url}), as scripts/web.sh serves the build:`);
  console.log(
    `  before the first game frame: ${kb(first.beforeFrame)} in ${first.beforeFrameRequests} requests (goal: at most 450 KiB): ` +
      Object.entries(first.byKind)
        .sort((a, b) => b[1] - a[1])
        .map(([k, v]) => `${k} ${kb(v)}`)
        .join(', '),
  );
  console.log(`  the page's own requests in its first 3 s, the art it draws among them (not the service worker's copies for offline play): ${kb(first.all)} in ${first.requests} requests`);
  console.log(
    `  a second visit: ${kb(second.bytes)} in ${second.requests} requests, ${second.checks} of them freshness checks (304)` +
      (second.fetched.length ? `; fetched: ${second.fetched.join(', ')}` : '; nothing else fetched'),
  );
  const t = figures.throttled;
  console.log(
    `first game frame on slow 4G with a 4x slower processor (${t.loads} fresh loads): median ${(t.median / 1000).toFixed(2)} s ` +
      `(${(t.min / 1000).toFixed(2)} to ${(t.max / 1000).toFixed(2)} s; goal: at most 3.5 s)`,
  );
  const l = figures.lighthouse;
  // An audit Lighthouse could not take (a page with nothing it counts as its
  // largest paint, say) has no value: said as such, and scored low by it.
  const figure = (value, digits, unit) => (value === undefined ? 'not measured' : value.toFixed(digits) + unit);
  const seconds = (ms) => figure(ms === undefined ? undefined : ms / 1000, 1, ' s');
  if (l.error) console.log(`Lighthouse: did not run (${l.error})`);
  else
    console.log(
      `Lighthouse ${l.version}, mobile: performance ${l.score} (goal: at least 90); first contentful paint ${seconds(l.fcp)}, ` +
        `largest ${seconds(l.lcp)}, speed index ${seconds(l.si)}, total blocking time ${figure(l.tbt, 0, ' ms')}, layout shift ${figure(l.cls, 3, '')}`,
    );
  const d = figures.day;
  console.log(
    `a game day (start, advance 86400), medians of ${DAY_ROUNDS} taken in turn: the page's ?headless driver ${d.page.toFixed(2)} s, ` +
      `encore headless ${d.native.toFixed(2)} s: ${(d.page / d.native).toFixed(2)}x native (goal: at most 3x)`,
  );
}

// Every figure above, on a build folder (build/web/ by default).
async function measure(browser, directory) {
  const server = await s.serve(directory);
  try {
    const figures = { url: server.url };
    figures.day = await gameDay(browser, server.url);
    figures.wire = await wire(browser, server.url);
    figures.throttled = await throttledFirstFrame(browser, server.url);
    figures.lighthouse = lighthouse(server.url);
    return figures;
  } finally {
    await server.close();
  }
}

module.exports = { measure, report, gameDay, wire, throttledFirstFrame, lighthouse };

// Run alone (node bench/web_reach.js [BUILD_DIR...]): the figures of each build.
if (require.main === module) {
  (async () => {
    const browser = await s.launch();
    try {
      for (const directory of process.argv.length > 2 ? process.argv.slice(2) : [s.BUILD]) {
        console.log(`== ${directory}`);
        report(await measure(browser, path.resolve(directory)));
      }
    } finally {
      await browser.close();
    }
  })().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
