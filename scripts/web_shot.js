// The README's picture of the web build on a phone (docs/web-phone.png):
// the page on Chromium's Pixel 7 profile, the band named, three taps on the
// stage and their coin pops rising. Run by scripts/web-shot.sh after
// scripts/web.sh build.
//   node scripts/web_shot.js FILE.png
'use strict';

const path = require('node:path');
const s = require('../tests/web/support');

async function main() {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: node scripts/web_shot.js FILE.png');
    process.exit(2);
  }
  const server = await s.serve();
  const browser = await s.launch();
  try {
    const context = await s.phone(browser);
    const page = await s.openGame(context, server.url);
    await s.tapObject(page, '/Canvas/BandNamePanel/Panel/Confirm');
    await page.waitForFunction(() => window.encore.rect('/Canvas/BandNamePanel') === null);
    await page.waitForTimeout(1500); // the art has come in
    for (const [x, y] of [[250, 760], [420, 700], [330, 820]]) {
      await s.tapCanvas(page, x, y);
      await page.waitForTimeout(120);
    }
    await page.waitForTimeout(350); // the pops are on their way up
    await page.screenshot({ path: path.resolve(out) });
    if (page.problems.length > 0) throw new Error(page.problems.join('\n'));
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
