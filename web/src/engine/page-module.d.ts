// SPDX-License-Identifier: GPL-3.0-or-later
// The page module (web/bindings/page_module.cpp), from
// web/public/wasm/zv-page.js: a classic script defining ZorventalaPage. It
// holds the controller (the program behind the window and the page), the
// record and the database's bytes. What it hands out crosses as JSON text:
// parse it into the types of controller.ts; what it takes in, as objects.
//
// A page's round: forward input (press/move/release in the board's pixels at
// 100 %: board at (10, 10), 40-pixel squares; key; command; answer), then
// JSON.parse(view()) to draw, JSON.parse(takeRequests()) to serve, and
// viewShown(); persist takeSettings() when not "".

import type { ModuleOptions } from './build-module';
import type { BuildResultJson, StartOptions } from './controller';

export interface EmscriptenFs {
  readFile(path: string): Uint8Array;
  writeFile(path: string, data: Uint8Array | string): void;
  mkdir(path: string): void;
  unlink(path: string): void;
  analyzePath(path: string): { exists: boolean };
}

export interface PageModule {
  // --- The database's bytes: the page puts the file's bytes here (null:
  // none), then calls attachDatabase, which answers the controller's
  // loadDatabase request. They stay outside the module's heap.
  database: Uint8Array | null;
  attachDatabase(): void;

  // --- Start-up. Call setLanguage first.
  start(options: StartOptions): void;
  // The window's texts in that language ("en", "ru"); false for another.
  setLanguage(code: string): boolean;
  // A text of the window's translation files (context, Russian source) in the
  // language set; n >= 0 picks the plural form and fills %n.
  translate(context: string, source: string, n: number): string;

  // --- Input.
  press(x: number, y: number): void;
  move(x: number, y: number): void;
  release(x: number, y: number): void;
  // A key as the command table spells it ("Ctrl+N", "Enter", "Left", "F1");
  // true when the page should swallow it.
  key(key: string): boolean;
  command(id: number): void; // CommandJson.id
  selectRow(row: number): void;
  doubleClickRow(row: number): void;
  paste(text: string): void; // after a "paste" request
  // A dialog's answer: button (0 first), -1 closed; newPuzzleDialog: button
  // is the band's choice and number the distance.
  answer(id: number, button: number, number: number): void;
  playAgain(index: number): void;
  setZoom(percent: number): void;
  setActive(active: boolean): void;
  close(): void;
  // The record's file copied to `to` with the puzzle in play marked as left
  // by a closed window, as the next start resumes it; false on failure.
  copyRecordAsClosed(from: string, to: string): boolean;
  // A record file given to the page, read only: JSON { ok, puzzles } or
  // { ok: false, problem } (the text names the file as `name`).
  checkRecord(file: string, name: string): string;

  // --- The build, run by the page in a Worker (build-module.d.ts).
  buildProgress(level: number, settled: number, seconds: number): void;
  buildFinished(result: BuildResultJson): void;

  // --- Output.
  view(): string; // JSON ViewJson
  viewShown(): void;
  takeRequests(): string; // JSON RequestJson[]
  takeSettings(): string; // JSON SettingsJson when changed, else ""
  commandTable(): string; // JSON CommandTableJson, in the language set
  helpHtml(): string;
  statistics(): string; // JSON StatisticsJson, or "null"
  countsPerDistance(): string; // JSON number[]

  // --- Positions, without the controller.
  analyze(text: string): string; // JSON AnalysisJson
  squaresOfIndex(index: number): string; // "" outside the range
  indexOfText(text: string): number; // -1: no placement
  // A placement drawn uniformly at exactly that distance (the same for the
  // same 32-bit seed), -1 when none or without the database.
  randomAtDistance(distance: number, seed: number): number;

  readonly positionCount: number;
  // emscripten's file system: the record's file lives in it.
  readonly FS: EmscriptenFs;
}

export type PageModuleFactory = (options?: ModuleOptions) => Promise<PageModule>;

declare global {
  const ZorventalaPage: PageModuleFactory;
}
