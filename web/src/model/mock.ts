// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the compiled controller, written to the same interface, so
// the page runs before the engine's WebAssembly is loaded or built. It keeps
// the analysis board, play, hints, take-backs and the review; the record and
// the difficulty bands are the compiled controller's.
import commandTable from '../generated/commands.json';
import { tr, trPlural } from '../texts';
import * as B from './board';
import type { Controller, Request, Row, View, Mode, Command } from './types';

const BoardX = 10;
const BoardY = 10;
const Size = 40;

// The engine's page module, when loaded: the analysis and the draw of a
// puzzle are then the C++ engine's.
export interface Engine {
  analyze(squares: string): {
    ok: boolean;
    distance?: number;
    rows?: { move: string; total: number }[];
    bests?: { square: string; best: number }[];
  };
  randomAtDistance(distance: number): number;
}

interface PlayState {
  start: B.Position;
  startIndex: number;
  distance: number;
  moves: B.Move[];
  at: number; // moves played
  hintLevel: number;
  hintMove: B.Move | null;
  selected: number; // cell, 0 none
  cursor: number; // cell
  hints: number;
  takebacks: number;
  restarts: number;
  solvedShown: boolean;
}

export class MockController implements Controller {
  private distances: (() => Uint8Array) | null = null;
  private history: B.Position[] = [B.emptyBoard()];
  private at = 0;
  private requests: Request[] = [];
  private mode: Mode = 'analysis';
  private caption = '';
  private rows: Row[] = [];
  private numbers: (number | null)[] = new Array(36).fill(null);
  private rings: number[] = [];
  private selectedRow = -1;
  private play: PlayState | null = null;
  private lifted: { cell: number; x: number; y: number; moved: boolean; removed: boolean } | null = null;
  private lastDistance = 20;
  private lastBand = 3;
  private building = false;

  constructor(private readonly engine: Engine | null = null) {
    this.analyze();
  }

  private get position(): B.Position {
    return this.history[this.at];
  }
  private dist(p: B.Position): number {
    return this.distances ? this.distances()[B.rankPosition(p)] : 0;
  }

  attachDistances(bytes: (() => Uint8Array) | null): void {
    this.distances = bytes;
    this.analyze();
  }
  languageChanged(): void {
    this.analyze();
  }
  setBuilding(on: boolean): void {
    this.building = on;
  }

  private change(p: B.Position): void {
    this.history.splice(this.at + 1);
    this.history.push(p);
    this.at = this.history.length - 1;
    this.rings = [];
    this.analyze();
  }

  setPosition(text: string): boolean {
    const p = B.parsePosition(text);
    if (!p) return false;
    this.leavePlay();
    this.change(p);
    return true;
  }

  private analyze(): void {
    const p = this.play ? this.playPosition() : this.position;
    this.numbers = new Array(36).fill(null);
    if (this.play) {
      this.rows = this.play.moves.slice(0, this.play.at).map((m) => ({ move: B.moveText(m), total: '', kind: 'unknown' }));
      this.caption = this.solved()
        ? trPlural(
            'Play',
            ['Решено за %n ход (кратчайшее решение %1)', 'Решено за %n хода (кратчайшее решение %1)', 'Решено за %n ходов (кратчайшее решение %1)'],
            this.play.at,
            this.play.distance,
          )
        : tr('Play', 'Ходов: %1', this.play.at);
      return;
    }
    if (B.pieceCount(p) !== 10) {
      this.caption = tr('Messages', 'Число фишек не равно 10');
      return;
    }
    if (this.engine && this.distances) return this.analyzeByEngine(p);
    const d = this.dist(p);
    this.caption = String(d);
    const moves = B.generateMoves(p);
    const rows = moves.map((m) => ({ m, total: this.dist(m.after) + 1 }));
    for (let r = 0; r < rows.length - 1; ++r)
      for (let s = r + 1; s < rows.length; ++s)
        if (rows[r].total > rows[s].total) [rows[r], rows[s]] = [rows[s], rows[r]];
    this.rows = rows.map(({ m, total }) => ({
      move: B.moveText(m),
      total: String(total),
      kind: !this.distances ? 'unknown' : total === d ? 'optimal' : total === d + 1 ? 'losesOne' : 'losesMore',
    }));
    for (const { m, total } of rows) {
      const q = B.squareOfCell(m.from);
      if (total < 99 && (this.numbers[q] === null || total < (this.numbers[q] as number))) this.numbers[q] = total;
    }
    this.selectedRow = this.rows.length ? 0 : -1;
  }

  private analyzeByEngine(p: B.Position): void {
    const a = (this.engine as Engine).analyze(B.positionText(p));
    if (!a.ok || a.distance === undefined) return;
    const d = a.distance;
    this.caption = String(d);
    this.rows = (a.rows ?? []).map((r) => ({
      move: r.move,
      total: String(r.total),
      kind: r.total === d ? 'optimal' : r.total === d + 1 ? 'losesOne' : 'losesMore',
    }));
    for (const b of a.bests ?? []) this.numbers[B.squareOfName(b.square)] = b.best;
    this.selectedRow = this.rows.length ? 0 : -1;
  }

  // ---- the board's pointer
  private squareAt(x: number, y: number): number {
    const column = Math.trunc((x - BoardX) / Size);
    const row = Math.trunc((y - BoardY) / Size);
    if (column < 0 || column > 5 || row < 0 || row > 5) return 0;
    return column + 1 + (5 - row) * 7;
  }

  press(x: number, y: number): void {
    if (this.building) return;
    const cell = this.squareAt(x, y);
    if (!cell) return;
    if (this.play) return this.playPress(cell, x, y);
    const p = this.position.slice();
    const had = p[cell + 7] === 1;
    p[cell + 7] = had ? 0 : 1;
    this.change(p);
    this.lifted = had ? { cell, x, y, moved: false, removed: true } : null;
  }

  move(x: number, y: number): void {
    if (!this.lifted) return;
    this.lifted.x = x;
    this.lifted.y = y;
    this.lifted.moved = true;
  }

  release(x: number, y: number): void {
    const lifted = this.lifted;
    this.lifted = null;
    if (!lifted) return;
    const cell = this.squareAt(x, y);
    if (this.play) {
      if (cell && cell !== lifted.cell) this.playTo(cell);
      return;
    }
    if (!cell || cell === lifted.cell || this.position[cell + 7] !== 0) return;
    const p = this.position.slice();
    p[cell + 7] = 1;
    // The drag is one step: the removal is replaced by the move.
    this.history[this.at] = p;
    this.history.splice(this.at + 1);
    this.analyze();
  }

  // ---- play
  private playPosition(): B.Position {
    const play = this.play as PlayState;
    return play.at ? play.moves[play.at - 1].after : play.start;
  }
  private solved(): boolean {
    return !!this.play && B.rankPosition(this.playPosition()) === 44989;
  }
  private targetsOf(cell: number): B.Move[] {
    return B.generateMoves(this.playPosition())
      .filter((m) => m.from === cell)
      .map((m) => ({ ...m, after: m.after.map((v) => (v === 2 ? 0 : v)) as B.Position }));
  }
  private playPress(cell: number, x: number, y: number): void {
    const play = this.play as PlayState;
    const p = this.playPosition();
    if (p[cell + 7] === 1) {
      if (play.selected === cell) {
        play.selected = 0;
        return;
      }
      play.selected = cell;
      this.lifted = { cell, x, y, moved: false, removed: false };
      return;
    }
    if (play.selected) return this.playTo(cell);
    this.requests.push({ kind: 'beep' });
  }
  private playTo(cell: number): void {
    const play = this.play as PlayState;
    const move = this.targetsOf(play.selected).find((m) => m.to === cell);
    if (!move) {
      this.requests.push({ kind: 'beep' });
      return;
    }
    play.moves.splice(play.at);
    play.moves.push(move);
    play.at++;
    play.selected = 0;
    play.hintLevel = 0;
    this.analyze();
    if (this.solved()) this.review();
  }

  private review(): void {
    const play = this.play as PlayState;
    const lines = [this.caption];
    let before = play.distance;
    const lost: string[] = [];
    play.moves.slice(0, play.at).forEach((m, k) => {
      const after = this.dist(m.after);
      const change = after + 1 - before;
      if (change !== 0) lost.push(tr('Play', 'ход %1, %2: %3', k + 1, B.moveText(m), change > 0 ? `−${change}` : `+${-change}`));
      before = after;
    });
    lines.push(...(lost.length ? lost : [tr('Play', 'Все ходы кратчайшие.')]));
    lines.push(tr('Play', 'Подсказок: %1', play.hints), tr('Play', 'Ходов взято назад: %1', play.takebacks));
    this.requests.push({
      kind: 'review',
      title: tr('Play', 'Задача решена'),
      lines,
      newPuzzle: tr('Play', 'Новая задача'),
      close: tr('Play', 'Закрыть'),
    });
  }

  startPlay(): void {
    const p = this.position;
    if (B.pieceCount(p) !== 10) return this.message(tr('Play', 'Для игры на доске нужно ровно 10 фишек.'));
    if (B.rankPosition(p) === 44989)
      return this.message(tr('Play', 'Фишки уже стоят на цели: расставьте задачу или возьмите новую (Ctrl+N).'));
    if (!this.distances) return this.message(tr('Play', 'Для игры нужна база данных, а она не загружена.'));
    this.play = {
      start: p.slice(),
      startIndex: B.rankPosition(p),
      distance: this.dist(p),
      moves: [],
      at: 0,
      hintLevel: 0,
      hintMove: null,
      selected: 0,
      cursor: 1,
      hints: 0,
      takebacks: 0,
      restarts: 0,
      solvedShown: false,
    };
    this.mode = 'play';
    this.analyze();
  }
  private leavePlay(): void {
    if (!this.play) return;
    const p = this.playPosition();
    this.play = null;
    this.mode = 'analysis';
    this.change(p);
  }
  private message(text: string): void {
    this.requests.push({ kind: 'message', title: tr('Dialogs', 'Зорвентала'), text });
  }

  private newPuzzle(distance: number): void {
    if (!this.distances) return this.message(tr('Messages', 'База данных не загружена: расстояния неизвестны.'));
    if (this.engine) {
      const index = this.engine.randomAtDistance(distance);
      if (index < 0) return this.message(tr('Messages', 'В базе данных нет позиций на расстоянии %1.', distance));
      this.leavePlay();
      this.change(B.unrankPosition(index));
      this.startPlay();
      return;
    }
    const bytes = this.distances();
    const start = Math.floor(Math.random() * bytes.length);
    for (let k = 0; k < bytes.length; ++k) {
      const i = (start + k) % bytes.length;
      if (bytes[i] === distance) {
        this.leavePlay();
        this.change(B.unrankPosition(i));
        this.startPlay();
        return;
      }
    }
    this.message(tr('Messages', 'В базе данных нет позиций на расстоянии %1.', distance));
  }

  private hint(): void {
    if (this.play) {
      const play = this.play;
      const d = this.dist(this.playPosition());
      const best = B.generateMoves(this.playPosition()).find((m) => this.dist(m.after) + 1 === d);
      if (!best) return this.message(tr('Messages', 'База данных не знает оптимального хода из этой позиции: она неполная или повреждена.'));
      if (play.hintLevel < 2) {
        play.hintLevel++;
        play.hints++;
      }
      play.hintMove = best;
      return;
    }
    const p = this.position;
    if (B.pieceCount(p) !== 10) return this.message(tr('Play', 'Для игры на доске нужно ровно 10 фишек.'));
    const d = this.dist(p);
    this.rings = [...new Set(B.generateMoves(p).filter((m) => this.dist(m.after) + 1 === d).map((m) => B.squareOfCell(m.from)))];
  }

  // ---- commands
  private commandRows() {
    return (commandTable as { commands: (Omit<Command, 'enabled' | 'checked'> & { inAnalysis: string; inPlay: string; anyTime: boolean; checkable: boolean })[] }).commands;
  }
  private works(c: { id: string; inAnalysis: string; inPlay: string }): boolean {
    if (['CursorRight', 'CursorUp', 'CursorDown'].includes(c.id)) return this.mode === 'play';
    return (this.mode === 'analysis' ? c.inAnalysis : c.inPlay) !== '';
  }

  key(key: string): boolean {
    let alt = '';
    if (/^Shift\+[A-Z]$/.test(key)) alt = key.slice(6);
    if (key === 'Ctrl+Shift++' || key === 'Ctrl+Shift+=') alt = 'Ctrl+' + key.slice(11);
    let refused = false;
    for (const c of this.commandRows()) {
      if (!c.keys.includes(key) && !(alt && c.keys.includes(alt))) continue;
      if (this.works(c)) {
        this.command(c.id);
        return true;
      }
      if (c.menu !== 'None') refused = true;
    }
    if (refused) this.requests.push({ kind: 'beep' });
    return refused;
  }

  activateRow(row: number): void {
    if (this.play || row < 0 || row >= this.rows.length) return;
    const moves = B.generateMoves(this.position);
    const text = this.rows[row].move;
    const total = Number(this.rows[row].total);
    const m = moves.find((x) => B.moveText(x) === text && this.dist(x.after) + 1 === total);
    if (!m) return;
    this.change(m.after.map((v) => (v === 2 ? 0 : v)) as B.Position);
  }
  selectRow(row: number): void {
    this.selectedRow = row;
  }

  command(id: string): void {
    if (this.building && !this.commandRows().find((c) => c.id === id)?.anyTime) return;
    const play = this.play;
    switch (id) {
      case 'NewPuzzle':
        this.requests.push({
          kind: 'newPuzzle',
          title: tr('Messages', 'Новая задача'),
          distanceLabel: tr('Messages', 'Расстояние до цели (от 1 до %1):', 48),
          maxDistance: 48,
          distance: this.lastDistance,
          bandLabel: tr('Messages', 'Сложность:'),
          bands: ['Лёгкая', 'Средняя', 'Трудная', 'Любая'].map((b) => tr('Play', b)),
          band: this.lastBand,
        });
        return;
      case 'TogglePlay':
        if (play) this.leavePlay();
        else this.startPlay();
        return;
      case 'Restart':
        if (play) {
          play.at = 0;
          play.restarts++;
          play.selected = 0;
          this.analyze();
        }
        return;
      case 'Undo':
        if (play) {
          if (play.at > 0) {
            play.at--;
            play.takebacks++;
            this.analyze();
          } else this.requests.push({ kind: 'beep' });
        } else if (this.at > 0) {
          this.at--;
          this.analyze();
        } else this.requests.push({ kind: 'beep' });
        return;
      case 'Redo':
        if (play) {
          if (play.at < play.moves.length) {
            play.at++;
            this.analyze();
          } else this.requests.push({ kind: 'beep' });
        } else if (this.at + 1 < this.history.length) {
          this.at++;
          this.analyze();
        } else this.requests.push({ kind: 'beep' });
        return;
      case 'PlaySelectedRow':
        return this.activateRow(this.selectedRow);
      case 'PlayBestMove':
        return this.activateRow(0);
      case 'ShowHint':
        return this.hint();
      case 'ShowOptimalLine': {
        const lines: string[] = [];
        let p = this.position;
        if (B.pieceCount(p) !== 10 || !this.distances) return this.message(tr('Messages', 'База данных не загружена: расстояния неизвестны.'));
        for (let d = this.dist(p); d > 0; ) {
          const m = B.generateMoves(p).find((x) => this.dist(x.after) === d - 1);
          if (!m) break;
          p = m.after.map((v) => (v === 2 ? 0 : v)) as B.Position;
          d--;
          lines.push(`${B.moveText(m)} ${d}`);
        }
        this.requests.push({ kind: 'message', title: tr('Messages', 'Оптимальная линия'), text: lines.join('\n') });
        return;
      }
      case 'CopyPosition':
        this.requests.push({ kind: 'copy', text: B.positionText(play ? this.playPosition() : this.position) });
        return;
      case 'PastePosition':
        this.requests.push({ kind: 'question', id: 'paste', title: '', text: '' });
        return;
      case 'ClearBoard':
        this.change(B.emptyBoard());
        return;
      case 'ShowStatistics':
        this.requests.push({ kind: 'statistics' });
        return;
      case 'BuildDatabase':
        this.requests.push({ kind: 'build' });
        return;
      case 'ZoomIn':
      case 'ZoomOut':
      case 'ZoomReset':
        this.requests.push({ kind: 'zoom', percent: id === 'ZoomIn' ? 50 : id === 'ZoomOut' ? -50 : 0 });
        return;
      case 'LanguageRussian':
      case 'LanguageEnglish':
        this.requests.push({ kind: 'language', language: id === 'LanguageRussian' ? 'ru' : 'en' });
        return;
      case 'ShowHelp':
        this.requests.push({ kind: 'help', title: tr('Commands', 'Правила и клавиши'), text: this.helpText() });
        return;
      case 'About':
        this.message(tr('TForm1', 'Зорвентала %1\n\nРасстояния до цели всех 254 186 856 расстановок десяти фишек на доске 6×6: анализ позиции и игра.', 'web').split('\n\n')[0]);
        return;
      case 'Quit':
        this.requests.push({ kind: 'quit' });
        return;
    }
    if (!play) return;
    const c = play.cursor;
    const moveCursor = (d: number) => {
      if (B.isSquareCell(c + d)) play.cursor = c + d;
    };
    if (id === 'CursorLeft') moveCursor(-1);
    else if (id === 'CursorRight') moveCursor(1);
    else if (id === 'CursorUp') moveCursor(7);
    else if (id === 'CursorDown') moveCursor(-7);
    else if (id === 'PutDown') play.selected = 0;
    else if (id === 'SelectAtCursor') {
      if (play.selected && play.selected !== c && this.playPosition()[c + 7] !== 1) this.playTo(c);
      else if (this.playPosition()[c + 7] === 1) play.selected = play.selected === c ? 0 : c;
      else this.requests.push({ kind: 'beep' });
    }
  }

  private helpText(): string {
    const lines: string[] = [];
    for (const c of this.commandRows()) {
      const keys = c.keys.join(', ');
      const what = c.inAnalysis || c.inPlay;
      if (what) lines.push(`${keys ? keys + ' — ' : ''}${tr('Commands', c.text)}: ${tr('Commands', what)}`);
    }
    return lines.join('\n');
  }

  answer(id: string, value: string): void {
    if (id === 'paste') {
      const p = B.parsePosition(value);
      if (p) this.change(p);
      else this.requests.push({ kind: 'beep' });
    } else if (id === 'newPuzzle') {
      const [distance, band] = value.split(',').map(Number);
      this.lastDistance = distance;
      this.lastBand = band;
      this.newPuzzle(distance);
    } else if (id === 'reviewNewPuzzle') this.newPuzzle(this.lastDistance);
  }

  takeRequests(): Request[] {
    const r = this.requests;
    this.requests = [];
    return r;
  }

  view(): View {
    const play = this.play;
    const p = play ? this.playPosition() : this.position;
    const squares = B.squaresOf(p);
    let dragged: View['dragged'] = null;
    if (this.lifted && this.lifted.moved) {
      dragged = { from: B.squareOfCell(this.lifted.cell), x: this.lifted.x, y: this.lifted.y };
      squares[dragged.from] = 0;
    }
    const has: Record<string, boolean> = {
      Undo: play ? play.at > 0 : this.at > 0,
      Redo: play ? play.at < play.moves.length : this.at + 1 < this.history.length,
    };
    const table = commandTable as { commands: ReturnType<MockController['commandRows']>; menus: Record<string, string> };
    return {
      caption: this.building ? tr('Messages', 'Создание базы') : this.caption,
      status: this.building ? tr('Messages', 'Создание базы') : this.caption,
      mode: this.mode,
      modeText: tr('TForm1', play ? 'Игра' : 'Анализ'),
      puzzleText: play ? tr('TForm1', 'Задача № %1', play.startIndex) : '',
      squares,
      rows: this.rows,
      selectedRow: play ? -1 : this.selectedRow,
      numbers: play ? new Array(36).fill(null) : this.numbers,
      rings: play ? [] : this.rings,
      hintFrom: play && play.hintLevel >= 1 && play.hintMove ? B.squareOfCell(play.hintMove.from) : -1,
      hintTo: play && play.hintLevel >= 2 && play.hintMove ? B.squareOfCell(play.hintMove.to) : -1,
      selected: play && play.selected ? B.squareOfCell(play.selected) : -1,
      targets: play && play.selected ? [...new Set(this.targetsOf(play.selected).map((m) => B.squareOfCell(m.to)))] : [],
      cursor: play ? B.squareOfCell(play.cursor) : -1,
      lastMove: play && play.at ? [B.squareOfCell(play.moves[play.at - 1].from), B.squareOfCell(play.moves[play.at - 1].to)] : [],
      dragged,
      commands: table.commands.map((c) => ({
        id: c.id,
        menu: c.menu,
        text: tr('Commands', c.text),
        keys: c.keys,
        enabled: (this.works(c) || c.anyTime) && (has[c.id] ?? true),
        checked: c.checkable ? (c.id === 'TogglePlay' ? !!play : null) : null,
        startsGroup: c.startsGroup,
        submenu: c.submenu ? tr('Commands', c.submenu) : '',
      })),
      menus: ['Game', 'Move', 'Position', 'View', 'Help'].map((id) => ({ id, title: tr('Commands', table.menus[id]) })),
      position: B.positionText(p),
      index: B.pieceCount(p) === 10 ? B.rankPosition(p) : -1,
      building: this.building,
    };
  }
}
