import { chromium } from 'playwright-core';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DatabaseFile, Executable, Flags, serve } from '../tests/browser.mjs';
const server = await serve();
const profile = mkdtempSync(join(tmpdir(), 'zv-exp-'));
const open = () => chromium.launchPersistentContext(profile, { executablePath: Executable, args: Flags, headless: true, viewport: { width: 1280, height: 800 } });
let context = await open();
let page = context.pages()[0] ?? (await context.newPage());
await page.goto(server.url);
await page.waitForFunction(() => window.zorventala?.state.ready);
const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('dialog[open] button[value=file]')]);
await chooser.setFiles(DatabaseFile);
await page.waitForFunction(() => window.zorventala.state.stored, undefined, { timeout: 300000 });
await context.close();
context = await open();
page = context.pages()[0] ?? (await context.newPage());
const cdp = await context.newCDPSession(page);
await page.goto(server.url + '#c3+d3+e4+f5+g6+h8+g8+f8+e8+h7');
await page.waitForFunction(() => window.zorventala?.state.database === 'loaded', undefined, { timeout: 60000, polling: 10 });
await page.waitForTimeout(1000);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
await cdp.send('Profiler.start');
await page.evaluate(() => { window.T = {}; });
const times = await page.evaluate(async () => {
  const canvas = document.getElementById('board'); const rect = canvas.getBoundingClientRect(); const k = rect.width / 270; const out = [];
  for (let n = 0; n < 80; ++n) { const x = rect.left + (10 + (n % 2 ? 220 : 20)) * k; const y = rect.top + (10 + 220) * k; const t0 = performance.now();
    canvas.dispatchEvent(new PointerEvent('pointerdown', { clientX: x, clientY: y, pointerId: 1, bubbles: true }));
    canvas.dispatchEvent(new PointerEvent('pointerup', { clientX: x, clientY: y, pointerId: 1, bubbles: true }));
    out.push(performance.now() - t0); await new Promise((r) => requestAnimationFrame(() => r())); }
  return out.sort((a, b) => a - b)[40]; });
console.log("median handler", times, JSON.stringify(await page.evaluate(() => window.T)));
const { profile: prof } = await cdp.send('Profiler.stop');
const self = new Map(); const byId = new Map(prof.nodes.map((n) => [n.id, n]));
const dt = prof.timeDeltas; const counts = new Map();
prof.samples.forEach((id, i) => counts.set(id, (counts.get(id) ?? 0) + (dt[i] ?? 0)));
for (const [id, t] of counts) { const n = byId.get(id); const k = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`; self.set(k, (self.get(k) ?? 0) + t / 1000); }
// inclusive time for named JS functions of ours
const parent = new Map(); for (const n of prof.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
const incl = new Map();
for (const [id, t] of counts) { const seen = new Set(); let x = id; while (x !== undefined) { const n = byId.get(x); const k = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}`; if (!seen.has(k)) { seen.add(k); incl.set(k, (incl.get(k) ?? 0) + t / 1000); } x = parent.get(x); } }
console.log('SELF'); [...self].sort((a, b) => b[1] - a[1]).slice(0, 25).forEach(([k, v]) => console.log(v.toFixed(1), k));
console.log('INCLUSIVE'); [...incl].sort((a, b) => b[1] - a[1]).filter(([k]) => !k.startsWith('(')).slice(0, 60).forEach(([k, v]) => console.log(v.toFixed(1), k));
console.log(await page.evaluate(() => JSON.stringify(Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime)])))));
await context.close(); server.close();
