// SPDX-License-Identifier: GPL-3.0-or-later
// The WebAssembly modules under node: the build module computes the whole
// database on one thread and on two, each byte-exact against the native file
// (or the pinned SHA-256), and the page module analyses a placement from the
// bytes. Run by scripts/web-wasm.sh --test and by CTest where emscripten is.
//   node --no-experimental-fetch smoke_test.mjs WASM_FOLDER [Зорвентала.dat] [--threads=1,2]
import { createHash } from 'node:crypto';
import { readFileSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const DatabaseSha256 = '57e9ca9e';  // the start of the file's SHA-256, as every build has made it
const args = process.argv.slice(2);
const folder = path.resolve(args.find((a) => !a.startsWith('--')) ?? '.');
const nativeFile = args.filter((a) => !a.startsWith('--'))[1];
const threadsArg = args.find((a) => a.startsWith('--threads='));
const threadCounts = threadsArg ? threadsArg.slice(10).split(',').filter(Boolean).map(Number) : [1, 2];

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

const expectedSha = nativeFile && existsSync(nativeFile)
  ? createHash('sha256').update(readFileSync(nativeFile)).digest('hex')
  : null;

async function load(name) {
  const factory = require(path.join(folder, `${name}.js`));
  return factory({ wasmBinary: readFileSync(path.join(folder, `${name}.wasm`)), locateFile: (f) => path.join(folder, f) });
}

let bytes = null;
for (const threads of threadCounts) {
  const name = threads > 1 ? 'zv-build-mt' : 'zv-build';
  const module = await load(name);
  let reports = 0;
  const started = performance.now();
  const result = module.build(threads, () => { reports += 1; });
  const seconds = (performance.now() - started) / 1000;
  check(result.ok, `${name}: the build on ${threads} thread(s) completes (${seconds.toFixed(1)} s, ${reports} progress reports)${result.ok ? '' : ': ' + result.error}`);
  if (!result.ok) continue;
  const view = module.bytes();
  const sha = createHash('sha256').update(view).digest('hex');
  check(expectedSha ? sha === expectedSha : sha.startsWith(DatabaseSha256), `${name}: SHA-256 ${sha.slice(0, 16)}… equals the native file's`);
  check(reports > 0, `${name}: progress was reported`);
  if (bytes === null) bytes = Uint8Array.from(view);
  module.releaseBytes();
}

if (bytes === null && nativeFile && existsSync(nativeFile)) bytes = readFileSync(nativeFile);
if (bytes !== null) {
  const page = await load('zv-page');
  check(page.setLanguage('en'), 'zv-page: English is installed');
  page.FS.mkdir('/record');
  page.start({ recordFile: '/record/record.sqlite', databaseFound: true, version: 'smoke' });
  const requests = JSON.parse(page.takeRequests());
  check(requests.some((r) => r.kind === 'loadDatabase'), 'zv-page: start-up asks for the database');
  page.database = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.length);
  page.attachDatabase();
  const analysis = JSON.parse(page.analyze('h5 f6 g6 h6 g7 h7 c8 e8 g8 h8'));
  check(analysis.ok && analysis.distance === 3, `zv-page: h5 f6 g6 h6 g7 h7 c8 e8 g8 h8 is at distance 3 (${analysis.distance})`);
  check(analysis.rows.length > 0 && analysis.rows[0].total === 3, 'zv-page: its best move leads to the goal in 3');
  const counts = JSON.parse(page.countsPerDistance());
  const sevens = bytes.reduce((n, b) => n + (b === 7), 0);
  check(counts.reduce((a, b) => a + b, 0) === bytes.length && counts[7] === sevens, `zv-page: the counts per distance add up, ${sevens} at 7`);
  const drawn = page.randomAtDistance(7, 12345);
  check(drawn >= 0 && JSON.parse(page.analyze(String(drawn))).distance === 7, `zv-page: a placement drawn at distance 7 is there (${drawn})`);
  page.paste('h5 f6 g6 h6 g7 h7 c8 e8 g8 h8');
  const view = JSON.parse(page.view());
  check(view.databaseLoaded && view.squares.filter(Boolean).length === 10, `zv-page: the controller's view after a paste (caption "${view.caption}")`);
  const table = JSON.parse(page.commandTable());
  check(table.commands.some((c) => c.text === 'New Puzzle…'), 'zv-page: the command table is in English');
  check(page.FS.analyzePath('/record/record.sqlite').exists, 'zv-page: the record file is in the module\'s file system');
  const statistics = JSON.parse(page.statistics());
  check(statistics !== null && Array.isArray(statistics.recent), 'zv-page: the record\'s statistics are read (every query of the statistics view)');
  const record = page.FS.readFile('/record/record.sqlite');
  page.FS.writeFile('/record/stored.sqlite', new Uint8Array(3 * 65536 + 7));  // longer than the record: emptied first
  const copied = page.copyRecordAsClosed('/record/record.sqlite', '/record/stored.sqlite');
  const stored = copied ? page.FS.readFile('/record/stored.sqlite') : new Uint8Array();
  check(copied && stored.length === record.length && Buffer.from(stored.subarray(0, 16)).toString('latin1') === 'SQLite format 3\0',
    `zv-page: the record's copy for storage is a whole SQLite file (${stored.length} of ${record.length} bytes)`);
  check(!page.copyRecordAsClosed('/record/record.sqlite', '/record/record.sqlite') &&
    Buffer.from(page.FS.readFile('/record/record.sqlite')).equals(Buffer.from(record)),
    'zv-page: a copy of the record onto itself is refused and leaves it whole');
  check(!page.copyRecordAsClosed('/record/missing.sqlite', '/record/stored.sqlite'), 'zv-page: a copy of a missing record fails');
}
process.exit(failures === 0 ? 0 : 1);
