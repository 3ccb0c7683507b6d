// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON that the page module (page-module.d.ts) hands out and takes, as
// web/bindings/controller_json.cpp writes it. Squares are named as on the
// board ("h5"); null where there is none.

export type SquareName = string;

export interface StartOptions {
  recordFile: string | null; // a path in the module's FS, e.g. "/record/record.sqlite"; null: unrecorded
  databaseFound: boolean; // the page has the database's bytes to load
  settings?: SettingsJson; // as takeSettings() last gave them
  version?: string;
  active?: boolean;
}

export interface SettingsJson {
  zoom: number; // 100, 150, 200, 250, 300
  language: 'ru' | 'en' | null; // null: the browser's
  puzzleDistance: number;
  puzzleBand: '' | 'easy' | 'medium' | 'hard';
}

export type RowKind = 'unknown' | 'optimal' | 'losesOne' | 'losesMore';

export interface TableRowJson {
  move: string; // "e6e8"
  total: string; // the game's length after it
  kind: RowKind;
}

export interface MoveJson {
  from: SquareName | null;
  to: SquareName | null;
}

export interface CommandStateJson {
  id: number;
  name: CommandName;
  enabled: boolean;
  checked: boolean;
}

export interface ViewJson {
  caption: string;
  status: string; // the status line; "" for nothing
  modeText: string; // "Анализ" / "Analysis", "Игра" / "Play"
  puzzleText: string; // "Задача № N" in play
  databaseNote: string; // what to do without a database
  mode: 'analysis' | 'play';
  puzzle: number; // the puzzle's index in play, -1 outside
  language: 'ru' | 'en';
  zoom: number;
  squares: boolean[]; // 36, row by row from rank 8, files c to h: true for a piece
  squaresText: string; // "h5 f6 …" (the address of the position)
  index: number; // the position's index, -1 unless ten pieces
  rows: TableRowJson[];
  selectedRow: number; // -1: leave the selection as it is
  tableCurrent: boolean;
  scrollToBottom: boolean;
  numbers: { square: SquareName; best: number }[]; // analysis: the numbers on the pieces
  hintSquares: SquareName[]; // analysis: the hint's rings
  lastMove: MoveJson | null; // play
  selected: SquareName | null; // play: the piece picked up
  targets: SquareName[]; // its targets
  hintLevel: number;
  hintMove: MoveJson;
  cursor: SquareName | null; // the keyboard's square cursor
  dragged: { square: SquareName; x: number; y: number } | null; // board pixels at 100 %
  commands: CommandStateJson[];
  build: { running: boolean; level: number; settled: number; elapsedSeconds: number };
  waitingForDatabase: boolean;
  databaseLoaded: boolean;
}

export type RequestKind =
  | 'beep'
  | 'message' // title, text; OK
  | 'text' // title, text: a longer text to read and copy
  | 'question' // id, title, text, detail, buttons (the first the default); answer(id, button)
  | 'review' // id, title, text, buttons: the review at the goal
  | 'newPuzzleDialog' // id, title, text, number in [minimum, maximum], choiceTitle, choices, choice
  | 'build' // run the build (Worker), buildProgress…, buildFinished
  | 'loadDatabase' // load the bytes, attachDatabase
  | 'copy' // text to the clipboard
  | 'paste' // the clipboard's text to paste()
  | 'statistics' // open the statistics: statistics(), countsPerDistance()
  | 'help' // title: open the help (helpHtml())
  | 'zoom' // the zoom changed: view().zoom
  | 'language' // the language chosen changed: setLanguage(view().language), then draw again
  | 'quit';

export interface RequestJson {
  kind: RequestKind;
  id: number;
  title: string;
  text: string;
  detail: string;
  buttons: string[];
  number: number;
  minimum: number;
  maximum: number;
  choiceTitle: string;
  choices: string[];
  choice: number;
  folder: string;
}

export type CommandName =
  | 'NewPuzzle' | 'TogglePlay' | 'Restart' | 'ShowStatistics' | 'BuildDatabase' | 'Quit'
  | 'Undo' | 'Redo' | 'PlaySelectedRow' | 'PlayBestMove' | 'ShowHint' | 'ShowOptimalLine'
  | 'CopyPosition' | 'PastePosition' | 'ClearBoard' | 'ZoomIn' | 'ZoomOut' | 'ZoomReset'
  | 'LanguageRussian' | 'LanguageEnglish' | 'ShowHelp' | 'About'
  | 'CursorLeft' | 'CursorRight' | 'CursorUp' | 'CursorDown' | 'SelectAtCursor' | 'PutDown';

export type MenuName = 'game' | 'move' | 'position' | 'view' | 'help' | '';

export interface CommandJson {
  id: number;
  name: CommandName;
  menu: MenuName; // '': no menu entry (play's cursor keys)
  text: string; // the menu entry, translated
  keys: string[]; // as key() takes them; the first is the one the menu shows
  keyNames: string[]; // as the help and the menus show them
  inAnalysis: boolean;
  inPlay: boolean;
  anyTime: boolean;
  checkable: boolean;
  startsGroup: boolean; // a separator above it
  submenu: string; // the submenu that holds it ("Язык"), translated; '' for none
}

export interface CommandTableJson {
  commands: CommandJson[]; // in menu order
  menus: { menu: MenuName; title: string }[]; // the menu bar's order
}

// What the build Worker reports, for buildFinished().
export interface BuildResultJson {
  ok: boolean;
  cancelled?: boolean;
  error?: string;
  seconds?: number;
  lastIndex?: number; // BuildResult.lastIndex
}

export interface GroupFiguresJson {
  distance: number;
  band: string;
  played: number;
  solved: number;
  optimal: number;
  meanMovesLost: number;
  meanSeconds: number;
}

export interface PuzzleJson {
  id: number;
  index: number;
  distance: number;
  band: string | null;
  bits: number | null;
  started: string; // ISO 8601, UTC
  ended: string | null;
  seconds: number;
  moves: string[]; // "h5g5"
  solved: boolean;
  movesLost: number;
  hints: number;
  takebacks: number;
}

export interface StatisticsJson {
  played: number;
  solved: number;
  optimal: number;
  givenUp: number;
  perDistance: GroupFiguresJson[];
  perBand: GroupFiguresJson[];
  currentStreak: number;
  bestStreak: number;
  hardestOptimal: PuzzleJson | null;
  fastestPerDistance: PuzzleJson[];
  recent: PuzzleJson[];
  movesLost: { id: number; movesLost: number; runningMean: number }[];
}

// analyze()'s answer.
export interface AnalysisJson {
  ok: boolean;
  error?: string; // when !ok, in English
  index?: number;
  squares?: string;
  distance?: number;
  rows?: { move: string; total: number }[]; // best first, in the window's order
  bests?: { square: SquareName; best: number }[];
}
