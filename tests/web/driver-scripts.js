// The driver's scripts that the page's ?headless driver must answer as
// encore headless does, line for line, and encore headless's own answers to
// them: shared by the Chromium tests (driver.test.js) and the three
// engines' (engines.test.js).
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const ENCORE = process.env.ENCORE_BINARY || path.resolve(__dirname, '..', '..', 'build', 'release', 'encore');
const CLOCK = '2026-03-14T12:00:00';
const SEED = 7;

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

module.exports = { ENCORE, CLOCK, SEED, desktop, scripts };
