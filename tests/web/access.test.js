// The page for assistive technology and the keyboard, checked by outside
// tools on every screen: axe-core finds no violation; Chromium's own
// accessibility tree (the DevTools protocol's full tree) has a named,
// enabled-or-disabled element for every control the scene shows; every
// drawn text stands out from what is drawn behind it, measured from the
// canvas's pixels, and none is too small on a small phone; the first minutes
// play with the keyboard alone.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { AxeBuilder } = require('@axe-core/playwright');
const s = require('./support');

const shared = s.servedChromium({ before, after });

// A small phone: 360 x 640 CSS pixels.
async function smallPhone(options = {}) {
  return shared.browser.newContext({
    viewport: { width: 360, height: 640 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
    timezoneId: 'UTC',
    ...options,
  });
}

async function seeded(context, prefs) {
  const text = s.saveText(prefs);
  await context.addInitScript((t) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('encore.save', t);
      sessionStorage.setItem('seeded', 'yes');
    }
  }, text);
}

const NAMED = { BandName: 'The Testers', firsttimeInstallProject: 'yes', 'Luna VoxIsModelBuyed': 'Yes', TotalCoins: 20000 };

const screenOf = (page) => page.evaluate(() => window.encoreHost.accessScreen());

// Waits until the window at `dialog` (a scene path, '' for the main screen)
// is the screen the layer shows, grown to its full size.
async function onScreen(page, dialog) {
  await page.waitForFunction((d) => {
    const told = window.encoreHost.accessScreen();
    return told && told.dialog === d;
  }, dialog, { timeout: 40000 });
  await page.waitForTimeout(700); // windows pop in over half a second
}

// The scene's controls: every object with a button, toggle or text input,
// by path, read from the scene file itself rather than from the game.
const SCENE = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'assets', 'scene.json'), 'utf8'));
const CONTROLS = [];
(function walk(objects, prefix) {
  for (const object of objects || []) {
    const at = prefix + '/' + object.name;
    const types = (object.components || []).map((c) => c.type);
    if (types.some((t) => t === 'Button' || t === 'Toggle' || t === 'TextInput')) CONTROLS.push(at);
    walk(object.children, at);
  }
})(SCENE.objects, '');

// The scene's controls drawn now inside `dialog` (or anywhere on the main screen).
async function shownControls(page, dialog) {
  const inside = CONTROLS.filter((p) => (dialog ? p.startsWith(dialog + '/') : true));
  const shown = await page.evaluate((paths) => paths.filter((p) => window.encore.rect(p) !== null), inside);
  if (dialog) return shown;
  // On the main screen, the controls of no window.
  const windows = await page.evaluate(() => [...document.querySelectorAll('#access [role=dialog]')].length);
  assert.equal(windows, 0);
  return shown;
}

// Chromium's accessibility tree: for each control of the scene drawn now, the
// node of the page's element for it, with its role, name and state.
async function treeNodes(page, paths) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('Accessibility.enable');
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const byBackend = new Map(nodes.filter((n) => n.backendDOMNodeId).map((n) => [n.backendDOMNodeId, n]));
  const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
  const found = {};
  for (const p of paths) {
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: `#access [data-path="${p}"]` });
    if (!nodeId) {
      found[p] = null;
      continue;
    }
    const { node } = await cdp.send('DOM.describeNode', { nodeId });
    found[p] = byBackend.get(node.backendNodeId) || null;
  }
  await cdp.detach();
  return found;
}

function property(node, name) {
  const entry = (node.properties || []).find((p) => p.name === name);
  return entry ? entry.value.value : undefined;
}

// axe-core on the page as it is, and the accessibility tree against the scene.
async function checkScreen(page, dialog, label) {
  const results = await new AxeBuilder({ page }).analyze();
  assert.deepEqual(
    results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
    [],
    `${label}: axe-core finds no violation`,
  );
  const paths = await shownControls(page, dialog);
  assert.ok(paths.length > 0, `${label}: some control is shown`);
  const nodes = await treeNodes(page, paths);
  for (const p of paths) {
    const node = nodes[p];
    assert.ok(node, `${label}: ${p} has an element in the accessibility tree`);
    assert.ok(['button', 'switch', 'textbox'].includes(node.role.value), `${label}: ${p} is a control (${node.role.value})`);
    assert.ok(node.name && node.name.value.trim() !== '', `${label}: ${p} is named`);
    assert.ok(!node.ignored, `${label}: ${p} is not hidden from assistive technology`);
    const disabled = property(node, 'disabled');
    assert.ok(disabled === undefined || typeof disabled === 'boolean', `${label}: ${p} is enabled or disabled`);
    if (node.role.value === 'switch') assert.ok(property(node, 'checked') !== undefined, `${label}: ${p} says its state`);
  }
  if (dialog) {
    const group = await page.evaluate(() => {
      const d = document.querySelector('#access [role=dialog]');
      return d && { modal: d.getAttribute('aria-modal'), name: d.getAttribute('aria-label'), focusInside: d.contains(document.activeElement) };
    });
    assert.ok(group, `${label}: the window is a dialog`);
    assert.equal(group.modal, 'true');
    assert.ok(group.name, `${label}: the dialog is named`);
    assert.ok(group.focusInside, `${label}: the focus is inside the dialog`);
  }
}

// WCAG's contrast of two sRGB colours.
function luminance([r, g, b]) {
  const channel = (c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// Each drawn text's contrast from the pixels: what lies behind it is the
// middle colour of the frame just around its text; its ink, the pixel inside
// that stands out most from it.
async function measureTexts(page, dialog) {
  // Texts under a window's veil are not the screen the player reads.
  // The coin pops are decoration that rises and fades over the stage; the
  // totals say what they say.
  const texts = (await page.evaluate(() => window.encore.texts())).filter(
    (t) => (!dialog || t.path.startsWith(dialog + '/')) && !t.path.startsWith('/Canvas/CoinPops/'),
  );
  const measured = [];
  for (const t of texts) {
    const data = await page.evaluate((r) => {
      const canvas = document.getElementById('game');
      const pad = 3;
      const x = Math.max(0, Math.floor(r.x) - pad);
      const y = Math.max(0, Math.floor(r.y) - pad);
      const w = Math.min(canvas.width - x, Math.ceil(r.w) + 2 * pad);
      const h = Math.min(canvas.height - y, Math.ceil(r.h) + 2 * pad);
      const pixels = canvas.getContext('2d').getImageData(x, y, w, h).data;
      return { w, h, pad, pixels: Array.from(pixels) };
    }, t);
    const at = (i, j) => {
      const k = (j * data.w + i) * 4;
      return [data.pixels[k], data.pixels[k + 1], data.pixels[k + 2]];
    };
    const border = [];
    for (let i = 0; i < data.w; ++i) border.push(at(i, 0), at(i, data.h - 1));
    for (let j = 0; j < data.h; ++j) border.push(at(0, j), at(data.w - 1, j));
    border.sort((a, b) => luminance(a) - luminance(b));
    const back = border[Math.floor(border.length / 2)];
    let best = 1;
    for (let j = data.pad; j < data.h - data.pad; ++j) {
      for (let i = data.pad; i < data.w - data.pad; ++i) best = Math.max(best, contrast(at(i, j), back));
    }
    measured.push({ ...t, ratio: best });
  }
  return measured;
}

// Large text (WCAG: 24 CSS px, or 18.66 bold) needs 3:1, the rest 4.5:1;
// on a 360 x 640 phone no text is under 11 CSS px, no control under 44 x 44.
async function checkContrast(page, dialog, label) {
  const { scale, dpr } = await page.evaluate(() => {
    const c = document.getElementById('game');
    return { scale: Math.min(c.clientWidth / 720, c.clientHeight / 1280), dpr: window.devicePixelRatio };
  });
  const failures = [];
  for (const t of await measureTexts(page, dialog)) {
    const css = t.size * scale;
    const large = css >= 24 || (t.bold && css >= 18.66);
    const needed = large ? 3 : 4.5;
    if (t.ratio < needed) failures.push(`"${t.text}" (${t.path}) stands out ${t.ratio.toFixed(2)}:1, needs ${needed}:1`);
    if (css < 11) failures.push(`"${t.text}" (${t.path}) is ${css.toFixed(1)} CSS px, under 11`);
  }
  for (const item of (await screenOf(page)).items) {
    if (item.role === 'text' || item.role === 'stage') continue;
    const w = item.w / dpr;
    const h = item.h / dpr;
    if (w < 43.5 || h < 43.5) failures.push(`"${item.name}" (${item.path}) is ${w.toFixed(0)}x${h.toFixed(0)} CSS px, under 44x44`);
  }
  assert.deepEqual(failures, [], label);
}

async function press(page, name) {
  await page.evaluate((n) => {
    const told = window.encoreHost.accessScreen();
    const controls = (test) => told.items.findIndex((item) => item.role !== 'text' && test(item.name));
    let i = controls((name) => name === n);
    if (i < 0) i = controls((name) => name.startsWith(n));
    if (i < 0) throw new Error('no control named ' + n + ' in ' + told.items.map((x) => x.name).join(' | '));
    document.querySelector(`#access [data-index="${i}"]`).click();
  }, name);
}

test('every screen: no axe-core violation, each control in the accessibility tree, text contrast and sizes', async () => {
  const context = await smallPhone();
  const page = await s.openGame(context, shared.server.url);
  await onScreen(page, '/Canvas/BandNamePanel');
  await checkScreen(page, '/Canvas/BandNamePanel', 'the name panel');
  await checkContrast(page, '/Canvas/BandNamePanel', 'the name panel');
  await press(page, "Let's rock!");
  await onScreen(page, '');
  await checkScreen(page, '', 'the main screen');
  await checkContrast(page, '', 'the main screen');

  const windows = [
    ['Band', '/Canvas/BandShop'],
    ['Gear', '/Canvas/GearShop'],
    ['Stage', '/Canvas/DecorShop1'],
    ['Settings', '/Canvas/SettingsWindow'],
    ['Band info', '/Canvas/InfoWindow'],
    ['Your rank', '/Canvas/RankWindow'],
    ['Venues', '/Canvas/VenueWindow'],
  ];
  for (const [opener, window] of windows) {
    await press(page, opener);
    await onScreen(page, window);
    await checkScreen(page, window, window);
    await checkContrast(page, window, window);
    await page.keyboard.press('Escape');
    await onScreen(page, '');
  }
  // The first offer, a fan's question, comes after half a minute.
  await onScreen(page, '/Canvas/QuizWindow');
  await checkScreen(page, '/Canvas/QuizWindow', 'the quiz');
  await checkContrast(page, '/Canvas/QuizWindow', 'the quiz');
  await context.close();
});

test('welcome back: a dialog, checked by axe-core and in the accessibility tree', async () => {
  const context = await smallPhone();
  await seeded(context, { ...NAMED, OfflineTimer: s.dateValue(Date.now() - 2 * 3600 * 1000) });
  const page = await s.openGame(context, shared.server.url);
  await onScreen(page, '/Canvas/WelcomeBackWindow');
  await checkScreen(page, '/Canvas/WelcomeBackWindow', 'welcome back');
  await checkContrast(page, '/Canvas/WelcomeBackWindow', 'welcome back');
  await context.close();
});

test('the keyboard alone plays the first minutes: name, a purchase, a setting, the quiz and its prize', async () => {
  const context = await smallPhone();
  const page = await s.openGame(context, shared.server.url);
  await onScreen(page, '/Canvas/BandNamePanel');
  // The name field has the focus, its text selected: typing replaces it.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'name-field');
  await page.keyboard.type('Keys Only');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Let's rock!");
  await page.keyboard.press('Enter');
  await onScreen(page, '');
  await s.waitForSave(page, (p) => p.BandName === 'Keys Only');

  // The stage first; Space on it taps for coins.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Play on the stage for coins');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Space');
  await s.waitForSave(page, (p) => p.TotalCoins > 0);

  // Tab through the main screen to a named control, in reading order.
  async function tabTo(name) {
    for (let i = 0; i < 60; ++i) {
      const text = await page.evaluate(() => document.activeElement.textContent || document.activeElement.getAttribute('aria-label'));
      if (text && text.startsWith(name)) return;
      await page.keyboard.press('Tab');
    }
    throw new Error('Tab never reached ' + name);
  }
  // A setting.
  await tabTo('Settings');
  await page.keyboard.press('Enter');
  await onScreen(page, '/Canvas/SettingsWindow');
  await tabTo('Sound');
  await page.keyboard.press('Space');
  await s.waitForSave(page, (p) => p.IsSoundOn === 'No');
  await page.keyboard.press('Escape');
  await onScreen(page, '');
  // Focus is back on the control that opened the window.
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Settings');

  // A purchase: the rug, once the income pays for it (300 coins).
  await s.waitForSave(page, (p) => p.TotalCoins >= 300, 40000);
  await tabTo('Stage');
  await page.keyboard.press('Enter');
  await onScreen(page, '/Canvas/DecorShop1');
  await tabTo('Buy Patchwork Rug');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /Patchwork Rug added/.test(document.getElementById('announce').textContent), null, { timeout: 5000 });
  await page.keyboard.press('Escape');
  await onScreen(page, '');

  // The quiz comes by itself; its right answer, then its prize.
  await onScreen(page, '/Canvas/QuizWindow');
  await tabTo('Six');
  await page.keyboard.press('Enter');
  await onScreen(page, '/Canvas/PrizeWindow');
  const before = (await s.savedPrefs(page)).TotalCoins;
  await tabTo('Collect');
  await page.keyboard.press('Enter');
  await s.waitForSave(page, (p) => p.TotalCoins >= before + 500);
  // The live region says what happened.
  await page.waitForFunction(() => /Reward collected/.test(document.getElementById('announce').textContent), null, { timeout: 5000 });
  // T says the totals.
  await onScreen(page, '');
  await page.keyboard.press('t');
  await page.waitForFunction(() => /Coins: .*Fans: /.test(document.getElementById('announce').textContent), null, { timeout: 5000 });
  await context.close();
});

test('the layer follows the screen only when it changes, and keeps its elements while the screen keeps its shape', async () => {
  const context = await smallPhone();
  await seeded(context, NAMED);
  const page = await s.openGame(context, shared.server.url);
  await onScreen(page, '');
  await page.evaluate(() => {
    const host = window.encoreHost;
    const told = host.access;
    window.toldCount = 0;
    host.access = (json) => {
      ++window.toldCount;
      told(json);
    };
    window.settingsElement = document.querySelector('#access [data-path="/Canvas/HudTop/SettingsButton"]');
    window.framesBefore = window.encore.drawCounts();
  });
  await page.waitForTimeout(3000);
  const { told, frames, same, coins } = await page.evaluate(() => {
    const after = window.encore.drawCounts();
    const before = window.framesBefore;
    const drawn = after.pieces + after.whole + after.nothing - (before.pieces + before.whole + before.nothing);
    return {
      told: window.toldCount,
      frames: drawn,
      same: document.querySelector('#access [data-path="/Canvas/HudTop/SettingsButton"]') === window.settingsElement,
      coins: window.encoreHost.accessScreen().items.find((i) => i.name === 'Coins').value,
    };
  });
  // The stage's lights draw every frame; the screen changes with the coin total, once a second.
  assert.ok(frames >= 30, `${frames} frames ran`);
  assert.ok(told >= 1 && told <= 8, `the layer was told ${told} times in ${frames} frames`);
  assert.ok(same, 'the elements were kept');
  assert.notEqual(coins, '20000', 'the coin total followed the income');
  await context.close();
});
