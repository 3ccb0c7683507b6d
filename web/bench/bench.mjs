// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition's figures, measured once each (a benchmark, not a test):
//   the database's build in Chromium on two threads and on one, against the
//     native build in the same run (when the engine's WebAssembly is built);
//   the tab's peak memory (resident set of the renderer processes);
//   a next visit: page load to the first analysed click;
//   a click to its analysis on screen;
//   the gzipped size of the page's code.
// node bench/bench.mjs  (ZV_DATABASE: a database file for the page to take;
//   ZV_BENCH_BUILDS=0: the file is given instead of the builds, for a quick run)
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DatabaseFile, Executable, Flags, serve } from '../tests/browser.mjs';

const dist = fileURLToPath(new URL('../dist', import.meta.url));
const cli = fileURLToPath(new URL('../../build/bin/zorventala-cli', import.meta.url));
const engineBuilt = existsSync(join(dist, 'wasm', 'zv-build.js'));
const threadedBuilt = existsSync(join(dist, 'wasm', 'zv-build-mt.js'));

// The site's code, gzipped: all of it, and what a visit loads (a visit
// that builds the database loads one of the build modules too).
function gzippedSize() {
  const sizes = {};
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (/\.(html|js|mjs|css|wasm|webmanifest)$/.test(name)) {
        const bytes = readFileSync(path);
        sizes[path.slice(dist.length + 1)] = { raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
      }
    }
  };
  walk(dist);
  const sum = (keep) =>
    (Object.entries(sizes).filter(([name]) => keep(name)).reduce((n, [, size]) => n + size.gzipped, 0) / 1024).toFixed(1);
  const build = /(^|\/)(zv-build|db-worker)/;
  return {
    raw: (Object.values(sizes).reduce((n, size) => n + size.raw, 0) / 1024).toFixed(1),
    gzipped: sum(() => true),
    aVisitGzipped: sum((name) => !build.test(name)),
    aVisitThatBuildsOnTwoThreadsGzipped: sum((name) => !build.test(name) || /db-worker|zv-build-mt/.test(name)),
    pageModuleGzipped: sum((name) => /zv-page\./.test(name)),
  };
}

// The memory of the tab, in MB: the largest renderer process of the browser
// whose profile folder is given (the page's; its Workers are threads of it;
// the others are a spare renderer and the service worker's). Two figures:
// its resident set (with the browser's own code and data files mapped into
// it, shared with every other process of the browser), and its private
// memory (anonymous resident memory and swap), which is what the browser's
// own task manager shows as the tab's memory footprint.
const kilobytes = (status, field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)?.[1] ?? 0);
function rendererMegabytes(profile) {
  const parentOf = (pid) => Number(/PPid:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  const cmdline = (pid) => readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  let resident = 0;
  let footprint = 0;
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      if (!cmdline(pid).includes('--type=renderer')) continue;
      // A renderer is a child of the zygote, whose parent is the browser.
      let ancestor = Number(pid);
      let ours = false;
      for (let k = 0; k < 4 && ancestor > 1; ++k) {
        ancestor = parentOf(ancestor);
        if (cmdline(ancestor).includes(profile)) ours = true;
      }
      if (!ours) continue;
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      resident = Math.max(resident, kilobytes(status, 'VmRSS') / 1024);
      footprint = Math.max(footprint, (kilobytes(status, 'RssAnon') + kilobytes(status, 'VmSwap')) / 1024);
    } catch {
      /* the process went away */
    }
  }
  return { resident, footprint };
}

function sampler(profile) {
  let peak = { resident: 0, footprint: 0 };
  const take = () => {
    const now = rendererMegabytes(profile);
    peak = { resident: Math.max(peak.resident, now.resident), footprint: Math.max(peak.footprint, now.footprint) };
    return now;
  };
  const timer = setInterval(take, 50);
  const shown = (m) => ({ residentMB: m.resident.toFixed(0), footprintMB: m.footprint.toFixed(0) });
  return {
    now: () => shown(take()),
    peak: () => (take(), shown(peak)),
    reset: () => (peak = { resident: 0, footprint: 0 }),
    stop: () => clearInterval(timer),
  };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const results = {};
  results.codeKB = gzippedSize();

  const server = await serve();
  const profile = mkdtempSync(join(tmpdir(), 'zv-bench-'));
  const open = () =>
    chromium.launchPersistentContext(profile, {
      executablePath: Executable,
      args: Flags,
      headless: true,
      viewport: { width: 1280, height: 800 },
    });
  let context = await open();
  const memory = sampler(profile);
  try {
    let page = context.pages()[0] ?? (await context.newPage());
    await page.goto(server.url);
    await page.waitForFunction(() => window.zorventala?.state.ready);

    if (engineBuilt && process.env.ZV_BENCH_BUILDS !== '0') {
      // The first visit's offer is put aside; the builds come from the page's hook.
      await page.click('dialog[open] button[value=later]');
      const nativeDir = mkdtempSync(join(tmpdir(), 'zv-native-'));
      for (const threads of threadedBuilt ? [2, 1] : [1]) {
        const t = process.hrtime.bigint();
        // One thread natively: the build pinned to one core (its file's write included).
        const command = threads === 1 ? ['taskset', ['-c', '0', cli, 'build', '--dir', nativeDir]] : [cli, ['build', '--dir', nativeDir]];
        execFileSync(command[0], command[1], { stdio: 'ignore' });
        const native = Number(process.hrtime.bigint() - t) / 1e9;
        rmSync(join(nativeDir, 'Зорвентала.dat'), { force: true });
        memory.reset();
        const timing = await page.evaluate((n) => window.zorventala.buildForBenchmark(n), threads);
        results[`build${threads}`] = {
          threadsUsed: timing.threads,
          browserBuildSeconds: timing.buildSeconds.toFixed(2),
          browserWallSeconds: timing.wallSeconds.toFixed(2),
          nativeSeconds: native.toFixed(2),
          ratio: (timing.buildSeconds / native).toFixed(2),
          peakTab: memory.peak(),
          tabAfter: memory.now(),
        };
      }
      rmSync(nativeDir, { recursive: true, force: true });
      // After a build the page loads the stored file, as the controller asks
      // it to; the tab's memory once that has settled.
      await page.evaluate(() => window.zorventala.loadStoredForBenchmark());
      await page.waitForTimeout(3000);
      results.afterBuildAndLoad = { tab: memory.now() };
    } else {
      results.build = engineBuilt ? 'skipped (ZV_BENCH_BUILDS=0)' : 'skipped: the engine\'s WebAssembly is not in web/dist';
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('dialog[open] button[value=file]')]);
      memory.reset();
      await chooser.setFiles(DatabaseFile);
      await page.waitForFunction(() => window.zorventala.state.stored, undefined, { timeout: 300000 });
      results.fileGivenPeakTab = memory.peak();
    }

    // The next visit: the browser started again on the same profile.
    await context.close();
    context = await open();
    page = context.pages()[0] ?? (await context.newPage());
    memory.reset();
    const squares = 'c3+d3+e4+f5+g6+h8+g8+f8+e8+h7';
    const started = Date.now();
    await page.goto(`${server.url}#${squares}`);
    await page.waitForFunction(() => window.zorventala?.state.database === 'loaded', undefined, { timeout: 60000, polling: 10 });
    const box = await page.locator('#board').boundingBox();
    await page.mouse.click(box.x + 30, box.y + 230); // c3 off
    await page.mouse.click(box.x + 30, box.y + 230); // and on: analysed again
    await page.waitForFunction(() => /^\d+$/.test(document.title), undefined, { polling: 10 });
    results.nextVisit = {
      loadToFirstAnalysedClickSeconds: (Date.now() - started) / 1000,
      storageReadSeconds: await page.evaluate(() => window.zorventala.state.loadSeconds),
      // Milestones, in ms from the navigation's start.
      milestones: await page.evaluate(() => {
        const n = performance.getEntriesByType('navigation')[0];
        const marks = performance.getEntriesByType('mark').filter((m) => m.name.startsWith('zv:'));
        const fetched = performance.getEntriesByType('resource').filter((r) => /\.(js|wasm|css)$/.test(r.name));
        return {
          response: Math.round(n.responseEnd),
          ...Object.fromEntries(fetched.map((r) => [r.name.split('/').pop().replace(/-[\w-]{8}\./, '.'), `${Math.round(r.startTime)}–${Math.round(r.responseEnd)}`])),
          ...Object.fromEntries(marks.map((m) => [m.name.slice(3), Math.round(m.startTime)])),
        };
      }),
    };
    results.nextVisit.peakTab = memory.peak();
    results.nextVisit.tabAfter = memory.now();

    // A click to its analysis on screen: the handler's time (the analysis and
    // the drawing), and whether the frame after the click shows it. Each click
    // comes just after a frame has started, as a click at any moment would
    // wait for the next frame anyway.
    const clicks = await page.evaluate(async () => {
      const canvas = document.getElementById('board');
      const rect = canvas.getBoundingClientRect();
      const k = rect.width / 270;
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      const starts = [await frame()];
      for (let n = 0; n < 10; ++n) starts.push(await frame());
      const gaps = starts.slice(1).map((t, n) => t - starts[n]).sort((a, b) => a - b);
      const interval = gaps[Math.floor(gaps.length / 2)];
      const handler = [];
      const toFrame = [];
      let nextFrame = 0;
      let previous = await frame();
      for (let n = 0; n < 40; ++n) {
        const x = rect.left + (10 + (n % 2 ? 220 : 20)) * k;
        const y = rect.top + (10 + 220) * k;
        const t0 = performance.now();
        canvas.dispatchEvent(new PointerEvent('pointerdown', { clientX: x, clientY: y, pointerId: 1, bubbles: true }));
        canvas.dispatchEvent(new PointerEvent('pointerup', { clientX: x, clientY: y, pointerId: 1, bubbles: true }));
        handler.push(performance.now() - t0);
        const shown = await frame();
        if (Math.round((shown - previous) / interval) <= 1) ++nextFrame;
        toFrame.push(performance.now() - t0);
        previous = shown;
      }
      return { handler, toFrame, interval, nextFrame };
    });
    const sorted = [...clicks.handler].sort((a, b) => a - b);
    results.clickMs = {
      handlerMedian: median(clicks.handler).toFixed(2),
      handler95: sorted[Math.floor(sorted.length * 0.95)].toFixed(2),
      handlerMax: sorted[sorted.length - 1].toFixed(2),
      frameInterval: clicks.interval.toFixed(2),
      shownInTheNextFrame: `${clicks.nextFrame} of ${clicks.handler.length}`,
      toNextFrameMedian: median(clicks.toFrame).toFixed(2),
    };
  } finally {
    memory.stop();
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
  console.log(JSON.stringify(results, null, 2));
}
await main();
