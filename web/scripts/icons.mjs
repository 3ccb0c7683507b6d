// SPDX-License-Identifier: GPL-3.0-or-later
// The icon of the desktop entry, for the manifest: copied into public/.
import { copyFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const icons = join(root, 'data', 'icons');
const publicDir = join(root, 'web', 'public');
for (const size of [128, 256]) copyFileSync(join(icons, `${size}x${size}`, 'io.github.zorventala.Zorventala.png'), join(publicDir, `icon-${size}.png`));
copyFileSync(join(root, 'data', 'io.github.zorventala.Zorventala.svg'), join(publicDir, 'icon.svg'));
