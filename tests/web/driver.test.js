// The page's driver (?headless) against encore headless: the same scripts of
// the driver's words give the same answers, line for line, and the same
// one-line error for a bad command.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const s = require('./support');

const { ENCORE, CLOCK, SEED, desktop, scripts } = require('./driver-scripts');

before(() => {
  assert.ok(fs.existsSync(ENCORE), `${ENCORE} is built (cmake --build --preset release), or ENCORE_BINARY names it`);
});

const shared = s.servedChromium({ before, after });

// The page's driver, the script handed over in two pieces.
async function page(script) {
  const context = await s.phone(shared.browser);
  try {
    const tab = await context.newPage();
    await tab.goto(`${shared.server.url}?headless&seed=${SEED}&clock=${CLOCK}`);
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
  const context = await s.phone(shared.browser);
  const tab = await s.openGame(context, shared.server.url);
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
