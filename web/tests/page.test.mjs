// SPDX-License-Identifier: GPL-3.0-or-later
// The page in Debian's Chromium: the database into the browser's storage and
// back, analysis on a click, a puzzle solved by drags, the texts, offline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DatabaseFile, launch, serve } from './browser.mjs';

const Sha256 = '57e9ca9e4e88280995122d582f9c99b0ac4820a311415ef0c397440257e9c0c1';
const Cli = fileURLToPath(new URL('../../build/bin/zorventala-cli', import.meta.url));
const DatabaseDir = DatabaseFile.replace(/\/[^/]*$/, '');
const engineBuilt = existsSync(fileURLToPath(new URL('../dist/wasm/zv-build.js', import.meta.url)));
const haveDatabase = existsSync(DatabaseFile);

let server;
let browser;
let page;

before(async () => {
  server = await serve();
  browser = await launch();
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
  page.on('pageerror', (e) => console.error('page error:', e.message));
});
after(async () => {
  await browser?.close();
  server?.close();
});

const state = () => page.evaluate(() => window.zorventala.state);
const view = () => page.evaluate(() => window.zorventala.view());
async function waitFor(predicate, timeout = 120000) {
  await page.waitForFunction(predicate, undefined, { timeout, polling: 100 });
}
// The centre of a square in page coordinates, at the page's zoom.
async function squareCentre(name) {
  const box = await page.locator('#board').boundingBox();
  const k = box.width / 270;
  const f = name.charCodeAt(0) - 99;
  const r = Number(name[1]) - 3;
  return { x: box.x + (10 + f * 40 + 20) * k, y: box.y + (10 + (5 - r) * 40 + 20) * k };
}
async function clickSquare(name) {
  const { x, y } = await squareCentre(name);
  await page.mouse.click(x, y);
}
async function drag(from, to) {
  const a = await squareCentre(from);
  const b = await squareCentre(to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 3 });
  await page.mouse.move(b.x, b.y, { steps: 3 });
  await page.mouse.up();
}
function cli(...args) {
  return execFileSync(Cli, args, { encoding: 'utf8' });
}

test('the first visit offers the database; a file from disk is checked, stored and found again after a reload', { skip: !haveDatabase && 'no database file to give the page' }, async () => {
  // With a position in the address: shown before the file is given, then
  // analysed with it.
  await page.goto(`${server.url}#c3+d3+e4+f5+g6+h8+g8+f8+e8+h7`);
  await page.waitForSelector('dialog[open] button[value=file]');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('dialog[open] button[value=file]')]);
  await chooser.setFiles(DatabaseFile);
  await waitFor(() => window.zorventala.state.database === 'loaded' && window.zorventala.state.stored, 180000);
  const caption = (await view()).caption;
  assert.ok(Number(caption) > 0, `the position's distance from the file given (${caption})`);
  assert.equal(await page.evaluate(() => window.zorventala.hash()), Sha256);
  assert.ok(await page.evaluate(() => navigator.storage.persisted().then((p) => typeof p === 'boolean')));

  await page.reload();
  await waitFor(() => window.zorventala.state.database === 'loaded', 60000);
  const s = await state();
  assert.equal(s.stored, true);
  assert.equal(await page.locator('dialog[open]').count(), 0, 'no offer once the file is stored');
  console.log(`next visit: the database read from storage in ${s.loadSeconds.toFixed(2)} s`);
});

test('a position set up by clicks shows the distance, the table and its colours as the command line gives them', { skip: (!haveDatabase || !existsSync(Cli)) && 'needs the database and zorventala-cli' }, async () => {
  const squares = ['c3', 'd3', 'e4', 'f5', 'g6', 'h8', 'g8', 'f8', 'e8', 'h7'];
  await page.goto(server.url);
  await waitFor(() => window.zorventala.state.database === 'loaded');
  for (const s of squares) await clickSquare(s);
  const expected = JSON.parse(cli('analyze', '--dir', DatabaseDir, '--json', squares.join(' ')));
  const v = await view();
  assert.equal(v.caption, String(expected.distance));
  assert.equal(await page.title(), String(expected.distance));
  assert.deepEqual(
    v.rows.map((r) => [r.move, Number(r.total)]),
    expected.moves.map((m) => [m.move, m.total]),
  );
  const kinds = v.rows.map((r) => r.kind);
  v.rows.forEach((r, k) => {
    const lost = Number(r.total) - expected.distance;
    assert.equal(kinds[k], lost === 0 ? 'optimal' : lost === 1 ? 'losesOne' : 'losesMore', r.move);
  });
  const shown = await page.$$eval('#table .row', (rows) => rows.map((r) => [r.textContent, getComputedStyle(r).backgroundColor]));
  assert.equal(shown.length, expected.moves.length);
  assert.equal(shown[1][1], 'rgb(200, 240, 200)', 'the best rows are green');
  for (const [square, best] of Object.entries(expected.pieces)) {
    const q = (square.charCodeAt(0) - 99) + 6 * (Number(square[1]) - 3);
    assert.equal(v.numbers[q], best, square);
  }
  // The same square again takes the piece away: nine pieces.
  await clickSquare('c3');
  assert.match((await view()).caption, /Число фишек не равно 10|Not 10 pieces/);
});

test('a puzzle is solved by drags and the review appears', { skip: (!haveDatabase || !existsSync(Cli)) && 'needs the database and zorventala-cli' }, async () => {
  const start = cli('random', '--dir', DatabaseDir, '--distance', '6', '--seed', '7').trim();
  const line = cli('solve', '--dir', DatabaseDir, start)
    .split('\n')
    .map((l) => /^([c-h][3-8])([c-h][3-8])/.exec(l.trim()))
    .filter(Boolean);
  assert.equal(line.length, 6);
  await page.goto(`${server.url}#${start.replace(/ /g, '+')}`);
  await waitFor(() => window.zorventala.state.database === 'loaded');
  await page.keyboard.press('p');
  assert.equal((await view()).mode, 'play');
  for (const [, from, to] of line) await drag(from, to);
  await page.waitForSelector('dialog[open] form[data-kind=review]');
  const text = await page.locator('dialog[open]').innerText();
  assert.match(text, /Решено за 6 ходов \(кратчайшее решение 6\)|Solved in 6 moves \(shortest 6\)/);
  await page.click('dialog[open] button[value=close]');
});

test('the menus list the commands with their keys, in Russian and in English', async () => {
  await page.goto(server.url);
  await page.evaluate(() => localStorage.setItem('language', 'ru'));
  await page.reload();
  await page.waitForSelector('#menubar .menu');
  const titles = () => page.$$eval('#menubar button.title', (b) => b.map((x) => x.textContent));
  assert.deepEqual(await titles(), ['Игра', 'Ход', 'Позиция', 'Вид', 'Справка']);
  const keyNames = () => page.$$eval('#menubar .entries button .key', (k) => k.map((x) => x.textContent));
  const keys = await keyNames();
  for (const key of ['Ctrl+N', 'Ctrl+Z', 'F1', 'Ctrl+I', 'P', 'Пробел']) assert.ok(keys.includes(key), key);
  await page.evaluate(() => document.querySelectorAll('dialog[open]').forEach((d) => d.close()));
  await page.click('#menubar .menu[data-menu=View] button.title');
  await page.click('button[data-command=LanguageEnglish]');
  assert.deepEqual(await titles(), ['Game', 'Move', 'Position', 'View', 'Help']);
  const english = await keyNames();
  assert.ok(english.includes('Space') && !english.includes('Пробел'), 'the space bar named in English');
  await page.keyboard.press('F1');
  assert.match(await page.locator('dialog[open]').innerText(), /Rules and Keys|Ctrl\+Z/);
  await page.reload();
  await page.waitForSelector('#menubar .menu');
  assert.equal((await titles())[0], 'Game', 'the choice is kept');
  await page.evaluate(() => localStorage.setItem('language', 'ru'));
});

test('the stored settings are read at start; settings it cannot read leave the defaults, and the page starts', { skip: !haveDatabase && 'no database file to give the page' }, async () => {
  // The distance the new puzzle's dialog offers: the stored one, else 10.
  const cases = [
    ['{"zoom":150,"language":null,"puzzleDistance":12,"puzzleBand":"hard"}', '12'],
    ['{"puzzleDistance":12.5}', '10'],
    ['{"puzzleDistance":"12"}', '10'],
    ['[12]', '10'],
    ['{"puzzleDistance":12, broken', '10'],
  ];
  await page.goto(server.url);
  try {
    for (const [stored, distance] of cases) {
      await page.evaluate((text) => localStorage.setItem('settings', text), stored);
      await page.reload();
      await waitFor(() => window.zorventala.state.database === 'loaded');
      await page.keyboard.press('Control+N');
      await page.waitForSelector('dialog[open] input[name=distance]');
      assert.equal(await page.inputValue('dialog[open] input[name=distance]'), distance, stored);
      assert.deepEqual((await state()).errors, [], stored);
    }
  } finally {
    await page.evaluate(() => localStorage.removeItem('settings'));
  }
});

test('after the first load the page works offline, and the service worker makes it cross-origin isolated', async () => {
  const plain = await serve({ isolated: false });
  try {
    await page.goto(plain.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForSelector('#menubar .menu');
    assert.equal(await page.evaluate(() => crossOriginIsolated), true, 'isolated once the worker answers');
    await browser.context.setOffline(true);
    await page.reload();
    await page.waitForSelector('#menubar .menu');
    await page.click('dialog[open] button[value=later]');
    await clickSquare('c3');
    assert.equal((await view()).squares[0], 1);
  } finally {
    await browser.context.setOffline(false);
    plain.close();
  }
});

test('a puzzle in play is recorded: it resumes after a reload, and the exported record opens with zorventala-cli history', { skip: (!haveDatabase || !existsSync(Cli)) && 'needs the database and zorventala-cli' }, async (t) => {
  const start = cli('random', '--dir', DatabaseDir, '--distance', '5', '--seed', '3').trim();
  const line = cli('solve', '--dir', DatabaseDir, start)
    .split('\n')
    .map((l) => /^([c-h][3-8])([c-h][3-8])/.exec(l.trim()))
    .filter(Boolean);
  await page.goto(`${server.url}#${start.replace(/ /g, '+')}`);
  await waitFor(() => window.zorventala.state.database === 'loaded');
  if (!(await page.evaluate(() => window.zorventala.state.recording))) {
    t.skip('this controller keeps no record');
    return;
  }
  await page.keyboard.press('p');
  await drag(line[0][1], line[0][2]);
  await drag(line[1][1], line[1][2]);
  await page.waitForFunction(() => window.zorventala.state.recordSaves > 0 && !window.zorventala.state.recordSaving);
  await page.reload();
  await waitFor(() => window.zorventala.state.database === 'loaded' && window.zorventala.view().mode === 'play');
  const v = await view();
  assert.equal(v.rows.length, 2, 'the two moves are back');
  assert.equal(v.rows[0].move, line[0][1] + line[0][2]);

  await page.click('#menubar .menu[data-menu=Game] button.title');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('button[data-command=ExportRecord]')]);
  const path = join(mkdtempSync(join(tmpdir(), 'zv-record-')), 'record.sqlite');
  await download.saveAs(path);
  const history = cli('history', '--file', path, '--json').trim().split('\n').map((l) => JSON.parse(l));
  const index = Number(cli('index', start).trim());
  assert.ok(history.some((h) => h.index === index), 'the puzzle is in the exported record');

  // Loaded back: a file the controller would refuse (another program's
  // SQLite file: its application id changed) replaces nothing; the record
  // itself is offered, and taken once agreed to.
  const storedRecord = () => page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    return [...new Uint8Array(await (await (await root.getFileHandle('record.sqlite')).getFile()).arrayBuffer())];
  });
  const before = await storedRecord();
  const foreign = join(mkdtempSync(join(tmpdir(), 'zv-record-')), 'other.sqlite');
  const bytes = readFileSync(path);
  bytes.writeUInt32BE(0x12345678, 68);
  writeFileSync(foreign, bytes);
  const load = async (file) => {
    await page.click('#menubar .menu[data-menu=Game] button.title');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('button[data-command=ImportRecord]')]);
    await chooser.setFiles(file);
    await page.waitForSelector('dialog[open]');
    return page.evaluate(() => document.querySelector('dialog[open]').textContent);
  };
  assert.match(await load(foreign), /other\.sqlite/, 'the refusal names the file');
  await page.click('dialog[open] button');
  assert.deepEqual(await storedRecord(), before, 'the stored record is unchanged');
  assert.match(await load(path), /: [1-9][0-9]*\)/, 'the offer counts the puzzles');
  await Promise.all([page.waitForEvent('load'), page.click('dialog[open] button[value=replace]')]);
  await waitFor(() => window.zorventala.state.database === 'loaded' && window.zorventala.view().mode === 'play');
  assert.equal((await view()).rows.length, 2, 'the puzzle in play is back from the loaded record');
});

// Last: it replaces the stored file the tests above read.
test('the database is computed in the page and its SHA-256 is the native build\'s', { skip: !engineBuilt && 'the engine\'s WebAssembly is not in this site' }, async () => {
  await page.goto(server.url);
  // Once the page has read the stored file: while it reads, the file is locked.
  await waitFor(() => window.zorventala?.state.database === 'loaded' || document.querySelector('dialog[open] button[value=compute]'));
  await page.evaluate(() =>
    navigator.storage.getDirectory().then((d) => d.removeEntry('Зорвентала.dat').catch((e) => { if (e.name !== 'NotFoundError') throw e; })),
  );
  await page.reload();
  await page.click('dialog[open] button[value=compute]');
  await waitFor(() => window.zorventala.state.database === 'loaded' || document.querySelector('dialog[open] pre'), 600000);
  assert.equal(await page.evaluate(() => document.querySelector('dialog[open] pre')?.textContent ?? ''), '', 'no message');
  assert.equal((await state()).database, 'loaded');
  assert.equal(await page.evaluate(() => window.zorventala.hash()), Sha256);
});

test('the page installs as an app: its manifest is read and Chromium finds nothing against installing it', async () => {
  await page.goto(server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await browser.context.newCDPSession(page);
  try {
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await cdp.detach();
  }
});
