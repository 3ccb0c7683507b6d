// SPDX-License-Identifier: GPL-3.0-or-later
// The page module (web/bindings/page_module.cpp), from
// web/public/wasm/zv-page.js: a classic script defining ZorventalaPage.
// Requests and answers cross as JSON text; parse them into these types.

import type { ModuleOptions } from './build-module';

export interface MoveRowJson {
  move: string; // "h5g5"
  total: number; // the game's length after the move, the move included
}

export interface PieceBestJson {
  square: string; // "h5"
  best: number; // the best total among the piece's moves
}

// analyze()'s answer.
export interface AnalysisJson {
  ok: boolean;
  error?: string; // when !ok, in English
  index?: number;
  squares?: string; // "h5 f6 …", squares ascending
  distance?: number; // 0 at the goal
  rows?: MoveRowJson[]; // best first, in the window's order
  bests?: PieceBestJson[];
}

export interface PageModule {
  // The array the database's bytes go into, in chunks (view.set(chunk,
  // offset)), before attach(): a view of the heap, valid until the heap grows,
  // so fill it at once. null: not enough memory.
  allocateDatabaseBytes(): Uint8Array | null;
  attach(): boolean;
  // A position as squares ("h5 f6 g6 …") or as an index; JSON AnalysisJson.
  analyze(text: string): string;
  squaresOfIndex(index: number): string; // "" outside the range
  indexOfText(text: string): number; // -1: no placement
  // A placement drawn uniformly at exactly that distance, -1 when none.
  randomAtDistance(distance: number, seed: number): number;
  // The window's texts in that language ("en", "ru"), for everything the
  // module words; false (and the texts as written, in Russian) for another.
  setLanguage(code: string): boolean;
  // A text of the window's translation files (context, Russian source) in the
  // language set; n >= 0 picks the plural form and fills %n.
  translate(context: string, source: string, n: number): string;
  readonly positionCount: number;
  // emscripten's file system (the record's file lives in it).
  readonly FS: EmscriptenFs;
}

export interface EmscriptenFs {
  readFile(path: string): Uint8Array;
  writeFile(path: string, data: Uint8Array | string): void;
  mkdir(path: string): void;
  unlink(path: string): void;
  analyzePath(path: string): { exists: boolean };
}

export type PageModuleFactory = (options?: ModuleOptions) => Promise<PageModule>;

declare global {
  const ZorventalaPage: PageModuleFactory;
}
