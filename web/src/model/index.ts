// SPDX-License-Identifier: GPL-3.0-or-later
// The one place the page gets its controller from: the C++ controller of the
// engine's page module (wasm/zv-page.js), which also holds the database's
// bytes in its heap and keeps the record. The page only shows its view and
// carries out its requests.
import { EngineController } from './engine';
import type { PageModule } from '../engine/page-module';

export type { Controller, View, Request, Row, Command } from './types';

type Factory = (options: { locateFile: (file: string) => string }) => Promise<PageModule>;

let module: PageModule | null = null;

function loadScript(src: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = () => resolve();
    script.onerror = () => reject(new Error(`${src} did not load`));
    document.head.append(script);
  });
}

export function pageModule(): PageModule {
  if (!module) throw new Error('the page module is not loaded');
  return module;
}

// Throws when the module cannot be had: without it there is no controller.
export async function createController(): Promise<EngineController> {
  const base = new URL('wasm/', document.baseURI).href;
  await loadScript(base + 'zv-page.js');
  const factory = (window as unknown as Record<string, Factory>).ZorventalaPage;
  module = await factory({ locateFile: (file) => base + file });
  return new EngineController(module);
}

// The database's bytes for the controller: kept where they are, a buffer of
// the page's own (the module reads them there), or none.
export function attachDatabase(bytes: Uint8Array | null): void {
  const m = pageModule();
  m.database = bytes;
  m.attachDatabase();
}
