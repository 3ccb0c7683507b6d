// SPDX-License-Identifier: GPL-3.0-or-later
// What the page reads from the controller and hands back to it. The
// controller sends its view and its requests as JSON; these are their shapes.
// Squares are numbered by their playable index 0..35: 6 * rank + file, c3 = 0,
// h8 = 35.

export type Mode = 'analysis' | 'play';
export type RowKind = 'optimal' | 'losesOne' | 'losesMore' | 'unknown';

export interface Row {
  move: string; // "h5g5"
  total: string; // "" in play
  kind: RowKind;
}

export interface Command {
  id: string;
  menu: string; // "Game", "Move", "Position", "View", "Help" or "None"
  text: string; // in the language shown
  keys: string[]; // "Ctrl+Z", "Space", "F1"
  enabled: boolean;
  checked: boolean | null; // null: not checkable
  startsGroup: boolean;
  submenu: string;
}

export interface View {
  caption: string;
  status: string;
  mode: Mode;
  modeText: string;
  puzzleText: string; // "Задача № 123" in play, else ""
  squares: number[]; // 36 entries, 1 = a piece
  rows: Row[];
  selectedRow: number; // -1: none
  numbers: (number | null)[]; // 36 entries: the best total on a piece
  rings: number[]; // analysis hints: pieces that start an optimal move
  hintFrom: number; // play hint: -1 or a square
  hintTo: number;
  selected: number; // play: the picked-up piece, -1 none
  targets: number[]; // its reachable squares
  cursor: number; // play: the keyboard's square, -1 in analysis
  lastMove: number[]; // play: [from, to] or []
  dragged: { from: number; x: number; y: number } | null;
  commands: Command[];
  menus: { id: string; title: string }[];
  position: string; // the squares' text, as Copy gives it
  index: number; // the placement's index, -1 when not ten pieces
  building: boolean;
}

export type Request =
  | { kind: 'beep' }
  | { kind: 'message'; title: string; text: string }
  | { kind: 'question'; id: string; title: string; text: string; buttons?: string[]; offersBuild?: boolean }
  | { kind: 'review'; title: string; lines: string[]; newPuzzle: string; close: string }
  | {
      kind: 'newPuzzle';
      title: string;
      distanceLabel: string;
      maxDistance: number;
      distance: number;
      bandLabel: string;
      bands: string[];
      band: number;
    }
  | { kind: 'build' }
  | { kind: 'copy'; text: string }
  | { kind: 'statistics' }
  | { kind: 'help'; title: string; text: string; html?: string }
  | { kind: 'zoom'; percent: number; absolute?: number }
  | { kind: 'loadDatabase' }
  | { kind: 'language'; language: 'ru' | 'en' }
  | { kind: 'quit' };

// The controller as the page drives it. Coordinates are the board's client
// pixels at 100 %: board at (10, 10), 40-px squares.
export interface Controller {
  press(x: number, y: number): void;
  move(x: number, y: number): void;
  release(x: number, y: number): void;
  activateRow(row: number): void;
  selectRow(row: number): void;
  command(id: string): void;
  // A key as the command table spells it ("Ctrl+Z"); false when no command
  // of the table takes it, so the page may let the browser have it.
  key(key: string): boolean;
  answer(id: string, value: string): void;
  view(): View;
  takeRequests(): Request[];
  // "#…" addresses: squares or an index.
  setPosition(text: string): boolean;
  startPlay(): void;
  // The texts are to be given in the language now chosen.
  languageChanged(): void;
  // The record's figures for the statistics view; null without a record.
  statistics(): import('../statistics').RecordStatistics | null;
  // How many placements lie at each distance, from the database.
  countsPerDistance(): number[];
  // A puzzle of the record played again from its start.
  playAgain(index: number): void;
}
