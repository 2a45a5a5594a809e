// The page's driver (?headless) against encore headless: the same scripts of
// the driver's words give the same answers, line for line, and the same
// one-line error for a bad command.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const ENCORE = process.env.ENCORE_BINARY || path.resolve(__dirname, '..', '..', 'build', 'release', 'encore');
const CLOCK = '2026-03-14T12:00:00';
const SEED = 7;

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(ENCORE), `${ENCORE} is built (cmake --build --preset release), or ENCORE_BINARY names it`);
  server = await s.serve();
  browser = await s.launch();
});

after(async () => {
  await browser.close();
  await server.close();
});

// encore headless on a fresh save, in UTC: its answers, status and error line.
function desktop(script) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'encore-driver-'));
  try {
    const run = spawnSync(ENCORE, ['headless', '--save', path.join(folder, 'save.db'), '--seed', String(SEED), '--clock', CLOCK], {
      input: script,
      encoding: 'utf8',
      env: { ...process.env, TZ: 'UTC' },
    });
    return { answers: run.stdout.split('\n').filter((l) => l !== ''), status: run.status, error: run.stderr.trim() };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The page's driver, the script handed over in two pieces.
async function page(script) {
  const context = await s.phone(browser);
  try {
    const tab = await context.newPage();
    await tab.goto(`${server.url}?headless&seed=${SEED}&clock=${CLOCK}`);
    await tab.evaluate(() => window.encore.ready);
    return await tab.evaluate((text) => {
      const lines = text.split('\n');
      const half = Math.floor(lines.length / 2);
      const answers = [];
      try {
        answers.push(...window.encore.driver(lines.slice(0, half).join('\n')));
        answers.push(...window.encore.driver(lines.slice(half).join('\n')));
        return { answers, status: 0, error: '' };
      } catch (error) {
        return { answers: answers.concat(error.answers), status: error.status, error: error.message };
      }
    }, script);
  } finally {
    await context.close();
  }
}

const scripts = {
  'a first game, a quit and a return after time away': `start
advance 1
get /Canvas/BandNamePanel
text /Canvas/BandNamePanel/Panel/NameField "The Rats"
press /Canvas/BandNamePanel/Panel/Confirm
advance 31
tap
advance 2
get GameManager.gameplay.textLevelNumber
get /Canvas/HudTop/CoinPill/Coins
pref dump
events
quit
clock +90
start
advance 1
get /Canvas/WelcomeBackWindow
press /Canvas/WelcomeBackWindow/Panel/Collect
advance 1
pref get TotalCoins
pref has OfflineTimer
`,
  'hiring a band member in the shop': `pref set TotalCoins int 100000
pref set CurrentLevel int 1
pref set BandName str "The Testers"
pref set firsttimeInstallProject str yes
start
advance 1
press /Canvas/BandButton
advance 1
press /Canvas/BandShop/Panel/Rows/Row2/Buy
advance 2
get /Canvas/BandShop/Panel/Rows/Row2/Buy
events
pref dump
`,
  // The page's time_t is 32 bits: leave times before 1901 and after 2038.
  'leave times far from now, outside 32-bit time': [Date.parse('2050-01-01T00:00:00Z'), Date.parse('1850-06-01T12:00:00Z'), -62135596800000, Date.parse('9999-12-31T00:00:00Z')]
    .map(
      (left) => `pref set firsttimeInstallProject str yes
pref set BandName str X
pref set OfflineTimer str ${s.dateValue(left)}
start
advance 2
get /Canvas/WelcomeBackWindow
get GameManager.wellcomeBackRewardCoins
quit
`,
    )
    .join(''),
  'a bad command stops the script with one line': `start
advance 2
pref get TotalCoins
advance soon
pref get TotalCoins
`,
};

for (const [name, script] of Object.entries(scripts)) {
  test(`the page's driver answers as encore headless: ${name}`, async () => {
    const expected = desktop(script);
    assert.ok(expected.answers.length > 0, expected.error);
    assert.equal(expected.status, name.startsWith('a bad') ? 2 : 0, expected.error);
    const actual = await page(script);
    assert.deepEqual(actual, expected);
  });
}

test('the normal page answers the read-only words on the game it plays', async () => {
  const context = await s.phone(browser);
  const tab = await s.openGame(context, server.url);
  const level = JSON.parse(await tab.evaluate(() => window.encore.query('get GameManager.gameplay.textLevelNumber')));
  assert.deepEqual(level, { path: 'GameManager.gameplay.textLevelNumber', value: { text: 'Level: 1' } });
  const coins = JSON.parse(
    await (await tab.waitForFunction(() => {
      const answer = window.encore.query('pref get TotalCoins');
      return JSON.parse(answer).value !== null && answer;
    })).jsonValue(),
  );
  assert.equal(typeof coins.value, 'number');
  const dump = JSON.parse(await tab.evaluate(() => window.encore.query('pref dump')));
  assert.equal(dump.prefs.TotalCoins >= coins.value, true);
  await assert.rejects(tab.evaluate(() => window.encore.query('press /Canvas/BandButton')), /a query is get PATH/);
  await context.close();
});
