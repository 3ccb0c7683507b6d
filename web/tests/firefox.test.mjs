// SPDX-License-Identifier: GPL-3.0-or-later
// A smoke test in Debian's firefox-esr through WebDriver BiDi: the page
// loads, draws its menus and board, and a click reaches the controller.
// Skipped when Firefox is not installed or does not start here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { serve } from './browser.mjs';

const Firefox = process.env.FIREFOX ?? '/usr/bin/firefox-esr';
// playwright-core carries a WebSocket client; node 20 has none of its own.
const { ws: WebSocket } = createRequire(import.meta.url)('playwright-core/lib/utilsBundle');

async function startFirefox(profile) {
  // No network of its own: updates, telemetry and the like stay off.
  writeFileSync(
    join(profile, 'user.js'),
    [
      'user_pref("app.update.enabled", false);',
      'user_pref("browser.shell.checkDefaultBrowser", false);',
      'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
      'user_pref("toolkit.telemetry.enabled", false);',
      'user_pref("network.captive-portal-service.enabled", false);',
      'user_pref("browser.startup.homepage_override.mstone", "ignore");',
      '',
    ].join('\n'),
  );
  const child = spawn(Firefox, ['--headless', '--no-remote', '--profile', profile, '--remote-debugging-port', '0', 'about:blank'], {
    stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, MOZ_HEADLESS: '1' },
  });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('Firefox did not start')), 60000);
    child.stderr.on('data', (d) => {
      const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(String(d));
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on('exit', () => reject(new Error('Firefox exited')));
  });
  return { child, address };
}

function bidi(address) {
  const socket = new WebSocket(`${address}/session`);
  let id = 0;
  const waiting = new Map();
  socket.on('message', (data) => {
    const message = JSON.parse(String(data));
    const w = waiting.get(message.id);
    if (!w) return;
    waiting.delete(message.id);
    if (message.type === 'error') w.reject(new Error(`${message.error}: ${message.message}`));
    else w.resolve(message.result);
  });
  const opened = new Promise((resolve, reject) => {
    socket.on('open', resolve);
    socket.on('error', reject);
  });
  return {
    opened,
    send: (method, params = {}) =>
      new Promise((resolve, reject) => {
        waiting.set(++id, { resolve, reject });
        socket.send(JSON.stringify({ id, method, params }));
      }),
    close: () => socket.close(),
  };
}

test('the page in firefox-esr through WebDriver BiDi', { skip: !existsSync(Firefox) && 'no firefox-esr' }, async (t) => {
  const profile = mkdtempSync(join(tmpdir(), 'zv-firefox-'));
  const server = await serve();
  let firefox;
  try {
    try {
      firefox = await startFirefox(profile);
    } catch (error) {
      t.skip(`Firefox does not start here: ${error.message}`);
      return;
    }
    const session = bidi(firefox.address);
    await session.opened;
    await session.send('session.new', { capabilities: {} });
    const tree = await session.send('browsingContext.getTree');
    const context = tree.contexts[0].context;
    await session.send('browsingContext.navigate', { context, url: `${server.url}#h5+g6+h6+f7+g7+h7+e8+f8+g8+h8`, wait: 'complete' });
    const evaluate = async (expression) => {
      const r = await session.send('script.evaluate', { expression, target: { context }, awaitPromise: true });
      if (r.type === 'exception') throw new Error(r.exceptionDetails.text);
      return r.result.value;
    };
    for (let k = 0; k < 100 && !(await evaluate('!!window.zorventala?.state.ready')); ++k) await new Promise((r) => setTimeout(r, 100));
    assert.equal(await evaluate("document.querySelectorAll('#menubar .menu').length"), 5);
    // The controller takes the address's position once its question about
    // the database is answered ("later": the dialog closed).
    await evaluate("document.querySelector('dialog[open]')?.close()");
    const pieces = 'window.zorventala.view().squares.reduce((a, b) => a + b, 0)';
    for (let k = 0; k < 50 && (await evaluate(pieces)) !== 10; ++k) await new Promise((r) => setTimeout(r, 100));
    assert.equal(await evaluate(pieces), 10);
    // A click on c3 through the pointer events the board listens to.
    await evaluate(`(() => {
      const c = document.getElementById('board');
      const r = c.getBoundingClientRect();
      const k = r.width / 270;
      const o = { clientX: r.left + 30 * k, clientY: r.top + 230 * k, pointerId: 1, bubbles: true };
      c.dispatchEvent(new PointerEvent('pointerdown', o));
      c.dispatchEvent(new PointerEvent('pointerup', o));
    })()`);
    assert.equal(await evaluate('window.zorventala.view().squares[0]'), 1);
    assert.ok((await evaluate('document.title')).length > 0);
    await session.send('session.end').catch(() => {});
    session.close();
  } finally {
    firefox?.child.kill();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
