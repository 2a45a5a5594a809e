// The README's pictures of the web build: on a phone (web-phone.png), the
// page on Chromium's Pixel 7 profile, the band named, three taps on the
// stage and their coin pops rising; the same phone held sideways
// (web-landscape.png), and a desktop browser's 1366x768 window
// (web-desktop.png), the venue's backdrop at the sides. Run by
// scripts/web-shot.sh after scripts/web.sh build.
//   node scripts/web_shot.js [FOLDER]     (docs/ by default)
'use strict';

const path = require('node:path');
const s = require('../tests/web/support');

// The game started and its band named, by a tap or, on a desktop, a click.
async function named(context, url, click) {
  const page = await s.openGame(context, url);
  const confirm = '/Canvas/BandNamePanel/Panel/Confirm';
  if (click) {
    const point = await (await page.waitForFunction((p) => {
      const r = window.encore.rect(p);
      if (!r) return null;
      const box = document.getElementById('game').getBoundingClientRect();
      const scale = Math.min(box.width / 720, box.height / 1280);
      return [box.left + (r.x + r.w / 2) * scale, box.top + (r.y + r.h / 2) * scale];
    }, confirm)).jsonValue();
    await page.waitForTimeout(500); // a window takes no press in its first 0.4 s
    await page.mouse.click(point[0], point[1]);
  } else {
    await s.tapObject(page, confirm);
  }
  await page.waitForFunction(() => window.encore.rect('/Canvas/BandNamePanel') === null);
  await page.waitForTimeout(1500); // the art has come in
  return page;
}

async function main() {
  const folder = path.resolve(process.argv[2] || path.join(s.ROOT, 'docs'));
  const server = await s.serve();
  const browser = await s.launch();
  try {
    const context = await s.phone(browser);
    const page = await named(context, server.url);
    for (const [x, y] of [[250, 760], [420, 700], [330, 820]]) {
      await s.tapCanvas(page, x, y);
      await page.waitForTimeout(120);
    }
    await page.waitForTimeout(350); // the pops are on their way up
    await page.screenshot({ path: path.join(folder, 'web-phone.png') });
    const upright = page.viewportSize();
    await page.setViewportSize({ width: upright.height, height: upright.width });
    await page.locator('#turn').waitFor({ state: 'visible' });
    await page.screenshot({ path: path.join(folder, 'web-landscape.png') });
    if (page.problems.length > 0) throw new Error(page.problems.join('\n'));
    await context.close();

    const desktop = await browser.newContext({ viewport: { width: 1366, height: 768 }, timezoneId: 'UTC' });
    const window = await named(desktop, server.url, true);
    await window.screenshot({ path: path.join(folder, 'web-desktop.png') });
    if (window.problems.length > 0) throw new Error(window.problems.join('\n'));
    await desktop.close();
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
