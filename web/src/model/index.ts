// SPDX-License-Identifier: GPL-3.0-or-later
// The one place the page gets its controller from. The engine's page module
// (wasm/zv-page.js, compiled from the C++) holds the database's bytes in its
// heap and answers the analysis; the controller's logic around it is the
// stand-in of mock.ts until the module binds the C++ controller too.
import { MockController, type Engine } from './mock';
import { EngineController } from './engine';
import type { PageModule as FullPageModule } from '../engine/page-module';
import type { Controller } from './types';

export type { Controller, View, Request, Row, Command } from './types';

export interface PageController extends Controller {
  setBuilding(on: boolean): void;
}

interface PageModule {
  allocateDatabaseBytes(): Uint8Array | null;
  attach(): boolean;
  analyze(text: string): string;
  randomAtDistance(distance: number, seed: number): number;
  squaresOfIndex(index: number): string;
}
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

async function loadPageModule(): Promise<PageModule | null> {
  const base = new URL('wasm/', document.baseURI).href;
  try {
    await loadScript(base + 'zv-page.js');
    const factory = (window as unknown as Record<string, Factory>).ZorventalaPage;
    return await factory({ locateFile: (file) => base + file });
  } catch {
    return null;
  }
}

export function engineLoaded(): boolean {
  return module !== null;
}

// The page module's own controller, when it has one and the address asks for
// it (?controller=engine): the C++ controller with its record. Not yet the
// default: the stand-in is what the page's tests cover.
let engineController: EngineController | null = null;
export function usesEngineController(): EngineController | null {
  return engineController;
}
export function fullModule(): FullPageModule {
  return module as unknown as FullPageModule;
}

export async function createController(): Promise<PageController> {
  module = await loadPageModule();
  if (module && 'start' in module && new URLSearchParams(location.search).get('controller') === 'engine') {
    engineController = new EngineController(module as unknown as FullPageModule);
    return engineController;
  }
  const engine: Engine | null = module
    ? {
        analyze: (squares) => JSON.parse((module as PageModule).analyze(squares)),
        randomAtDistance: (distance) => (module as PageModule).randomAtDistance(distance, (Math.random() * 2 ** 32) >>> 0),
      }
    : null;
  return new MockController(engine);
}

// Where the database's bytes go: the page module's heap when it is loaded,
// so the file is read once into it and never copied. get() gives a fresh
// view each time, as the heap may grow between two chunks.
export function distanceTarget(size: number): { get(): Uint8Array; attach(): void } {
  if (module) {
    const m = module;
    const first = m.allocateDatabaseBytes();
    if (!first || first.length !== size) throw new Error('not enough memory for the database');
    const attach = engineController ? () => fullModule().attachDatabase(size) : () => void m.attach();
    return { get: () => m.allocateDatabaseBytes() as Uint8Array, attach };
  }
  const bytes = new Uint8Array(size);
  return { get: () => bytes, attach: () => undefined };
}
