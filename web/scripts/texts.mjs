// SPDX-License-Identifier: GPL-3.0-or-later
// Converts the window's translation files (translations/*.ts) into one JSON
// table for the page, and reads the command table out of
// controller/commands.cpp, so the page's menus and keys come from the same
// rows as the window's.
import { copyFileSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const out = join(root, 'web', 'src', 'generated');
mkdirSync(out, { recursive: true });

function unescapeXml(text) {
  return text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&#x([0-9a-f]+);/gi, (_, h) => String.fromCodePoint(parseInt(h, 16)))
    .replace(/&#([0-9]+);/g, (_, d) => String.fromCodePoint(Number(d)))
    .replace(/&amp;/g, '&');
}

const translations = {};
for (const language of ['en', 'ru']) {
  const xml = readFileSync(join(root, 'translations', `zorventala_${language}.ts`), 'utf8');
  const table = {};
  for (const context of xml.matchAll(/<context>\s*<name>([^<]*)<\/name>([\s\S]*?)<\/context>/g)) {
    const messages = (table[context[1]] ??= {});
    for (const m of context[2].matchAll(/<message[^>]*>([\s\S]*?)<\/message>/g)) {
      const source = /<source>([\s\S]*?)<\/source>/.exec(m[1]);
      const numerus = [...m[1].matchAll(/<numerusform>([\s\S]*?)<\/numerusform>/g)].map((x) => unescapeXml(x[1]));
      const plain = /<translation[^>]*>([\s\S]*?)<\/translation>/.exec(m[1]);
      if (!source) continue;
      const translation = numerus.length ? numerus : plain ? unescapeXml(plain[1]) : '';
      if (translation.length) messages[unescapeXml(source[1])] = translation;
    }
  }
  translations[language] = table;
}
writeFileSync(join(out, 'translations.json'), JSON.stringify(translations));

// The command table: one block per `{.id = CommandId::…`.
const source = readFileSync(join(root, 'controller', 'commands.cpp'), 'utf8');
const text = (block, field) => {
  const m = new RegExp(`\\.${field} =\\s*(?:QT_TRANSLATE_NOOP\\("Commands",\\s*)?((?:"[^"]*"\\s*)+)`).exec(block);
  return m ? [...m[1].matchAll(/"([^"]*)"/g)].map((x) => x[1]).join('') : '';
};
const flag = (block, field) => new RegExp(`\\.${field} = true`).test(block);
const commands = [];
for (const block of source.split(/\{\.id = /).slice(1)) {
  const id = /^CommandId::(\w+)/.exec(block)[1];
  const menu = /\.menu = MenuId::(\w+)/.exec(block)[1];
  const keys = /\.keys = \{([^}]*)\}/.exec(block);
  commands.push({
    id,
    menu,
    text: text(block, 'text'),
    keys: keys ? [...keys[1].matchAll(/"([^"]*)"/g)].map((x) => x[1]) : [],
    inAnalysis: text(block, 'inAnalysis'),
    inPlay: text(block, 'inPlay'),
    anyTime: flag(block, 'anyTime'),
    checkable: flag(block, 'checkable'),
    startsGroup: flag(block, 'startsGroup'),
    submenu: text(block, 'submenu'),
  });
}
if (commands.length < 20) throw new Error(`commands.cpp: only ${commands.length} commands read`);
const menus = {};
for (const m of source.matchAll(/case MenuId::(\w+):\s*return QT_TRANSLATE_NOOP\("Commands", "([^"]*)"\)/g)) menus[m[1]] = m[2];
writeFileSync(join(out, 'commands.json'), JSON.stringify({ commands, menus }, null, 1));
console.log(`texts: ${Object.keys(translations.en).length} contexts, ${commands.length} commands`);

// The icon of the desktop entry, for the manifest.
const icons = join(root, 'data', 'icons');
const publicDir = join(root, 'web', 'public');
for (const size of [128, 256]) copyFileSync(join(icons, `${size}x${size}`, 'io.github.zorventala.Zorventala.png'), join(publicDir, `icon-${size}.png`));
copyFileSync(join(root, 'data', 'io.github.zorventala.Zorventala.svg'), join(publicDir, 'icon.svg'));
