// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's Chromium under Playwright, and the built site served on a free
// port, for the browser tests and the benchmark.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const Executable = process.env.CHROMIUM ?? '/usr/bin/chromium';
export const Flags = [
  '--headless=new',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
export const DatabaseFile = process.env.ZV_DATABASE ?? '/work/db/Зорвентала.dat';

// The site on 127.0.0.1; `isolated` false serves it without COOP/COEP.
export async function serve({ isolated = true } = {}) {
  const script = fileURLToPath(new URL('../scripts/serve.mjs', import.meta.url));
  const child = spawn(process.execPath, [script], {
    env: { ...process.env, PORT: '0', ZV_NO_ISOLATION: isolated ? '' : '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      const m = /http:\/\/\S+/.exec(String(d));
      if (m) resolve(m[0]);
    });
    child.on('exit', (code) => reject(new Error(`server exited with ${code}`)));
  });
  return { url, close: () => child.kill() };
}

// A browser with a profile of its own, kept across contexts so that a
// "next visit" finds the site's storage.
export async function launch(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'zv-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: Executable,
    args: Flags,
    headless: true,
    viewport: { width: 1280, height: 800 },
    ...options,
  });
  return {
    context,
    profile,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
