// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots of the page at a desktop's and a phone's size, into the folder
// given (the current one by default).
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, devices } from 'playwright-core';
import { DatabaseFile, Flags, serve } from '../tests/browser.mjs';
const server = await serve();
async function run(name, options, act) {
  const ctx = await chromium.launchPersistentContext(join(tmpdir(), 'zv-shots-' + name), { executablePath: '/usr/bin/chromium', args: Flags, headless: true, ...options });
  const page = ctx.pages()[0] ?? await ctx.newPage();
  page.on('pageerror', e => console.log('pageerror:', e.message));
  await page.goto(server.url + '#c3+d3+e4+f5+g6+h8+g8+f8+e8+h7');
  await page.waitForFunction(() => window.zorventala?.state.ready, undefined, { timeout: 60000 });
  if (!(await page.evaluate(() => window.zorventala.state.database === 'loaded'))) {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('dialog[open] button[value=file]')]);
    await chooser.setFiles(DatabaseFile);
    await page.waitForFunction(() => window.zorventala.state.database === 'loaded' && window.zorventala.state.stored, undefined, { timeout: 120000 });
  }
  await act?.(page);
  await page.screenshot({ path: `${process.argv[2] ?? '.'}/${name}.png` });
  console.log(name, await page.evaluate(() => JSON.stringify(window.zorventala.state)));
  await ctx.close();
}
await run('desktop-analysis', { viewport: { width: 1280, height: 800 } });
await run('desktop-play', { viewport: { width: 1280, height: 800 } }, async (page) => {
  await page.keyboard.press('p');
  const box = await page.locator('#board').boundingBox();
  await page.mouse.click(box.x + 10 + 4 * 40 + 20, box.y + 10 + 2 * 40 + 20); // g6 picked up
  await page.click('#menubar .menu[data-menu=Move] button.title');
});
await run('phone-analysis', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
server.close();
