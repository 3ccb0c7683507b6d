// SPDX-License-Identifier: GPL-3.0-or-later
// After the bundle: the service worker learns the site's files, so the
// first visit already keeps everything needed offline.
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const dist = fileURLToPath(new URL('../dist', import.meta.url));
const files = [];
const walk = (dir) => {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else if (name !== 'sw.js') files.push(relative(dist, path).split('\\').join('/'));
  }
};
walk(dist);
files.sort();
const hash = createHash('sha256');
for (const f of files) hash.update(f).update(readFileSync(join(dist, f)));
const version = hash.digest('hex').slice(0, 12);
const sw = readFileSync(join(dist, 'sw.js'), 'utf8');
const list = JSON.stringify(['./', ...files.map((f) => './' + f)]);
writeFileSync(join(dist, 'sw.js'), `self.__SITE_FILES__ = ${list};\nself.__SITE_VERSION__ = '${version}';\n${sw}`);
console.log(`finish: ${files.length} files in the service worker's list, version ${version}`);
