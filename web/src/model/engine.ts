// SPDX-License-Identifier: GPL-3.0-or-later
// The C++ controller of the engine's page module, behind the page's
// Controller interface: its JSON view and requests turned into the page's
// types. Squares: the module names them ("h5"); the page numbers them 6 *
// rank + file.
import type { CommandTableJson, RequestJson, ViewJson } from '../engine/controller';
import type { PageModule } from '../engine/page-module';
import { squareOfName } from './squares';
import type { Controller, Request, View } from './types';
import { tr } from '../texts';

// The controller's question whether to compute the database: the page offers
// its own choices for it (compute, a file from disk, later).
const BuildQuestion = 'Расчитать базу данных?';

const MenuIds: Record<string, string> = { game: 'Game', move: 'Move', position: 'Position', view: 'View', help: 'Help', '': 'None' };
const q = (name: string | null | undefined) => (name ? squareOfName(name) : -1);

export class EngineController implements Controller {
  private table: CommandTableJson | null = null;
  private tableLanguage = '';
  private idOf = new Map<string, number>();
  private reviewId = -1;
  private newPuzzleId = -1;

  constructor(private readonly m: PageModule) {}

  private commandTable(language: string): CommandTableJson {
    if (!this.table || this.tableLanguage !== language) {
      this.table = JSON.parse(this.m.commandTable()) as CommandTableJson;
      this.tableLanguage = language;
      this.idOf = new Map(this.table.commands.map((c) => [c.name as string, c.id]));
    }
    return this.table;
  }

  press(x: number, y: number) { this.m.press(Math.round(x), Math.round(y)); }
  move(x: number, y: number) { this.m.move(Math.round(x), Math.round(y)); }
  release(x: number, y: number) { this.m.release(Math.round(x), Math.round(y)); }
  activateRow(row: number) { this.m.doubleClickRow(row); }
  selectRow(row: number) { this.m.selectRow(row); }
  key(key: string) { return this.m.key(key); }
  command(id: string) {
    this.commandTable(this.tableLanguage);
    const n = this.idOf.get(id);
    if (n !== undefined) this.m.command(n);
  }
  answer(id: string, value: string) {
    if (id === 'paste') this.m.paste(value);
    else if (id === 'newPuzzle') {
      const [distance, band] = value.split(',').map(Number);
      this.m.answer(this.newPuzzleId, band, distance);
    } else if (id === 'newPuzzleCancel') this.m.answer(this.newPuzzleId, -1, 0);
    else if (id === 'reviewNewPuzzle') this.m.answer(this.reviewId, 0, 0);
    else if (id === 'reviewClose') this.m.answer(this.reviewId, 1, 0);
    else if (id.startsWith('q:')) this.m.answer(Number(id.slice(2)), Number(value), 0);
  }
  setPosition(text: string): boolean {
    if (this.m.indexOfText(text) < 0 && !/^[c-h][3-8]([\s,+]+[c-h][3-8])*$/i.test(text.trim())) return false;
    this.m.paste(text.replace(/\+/g, ' '));
    return true;
  }
  startPlay() { this.command('TogglePlay'); }
  languageChanged() { this.table = null; }
  statistics() {
    const s = JSON.parse(this.m.statistics());
    return s;
  }
  playAgain(index: number) { this.m.playAgain(index); }
  countsPerDistance(): number[] { return JSON.parse(this.m.countsPerDistance()) as number[]; }

  view(): View {
    const v = JSON.parse(this.m.view()) as ViewJson;
    const table = this.commandTable(v.language);
    const squares = new Array(36).fill(0);
    v.squares.forEach((on, i) => {
      const r = 5 - Math.floor(i / 6);
      squares[6 * r + (i % 6)] = on ? 1 : 0;
    });
    const numbers: (number | null)[] = new Array(36).fill(null);
    for (const n of v.numbers) numbers[q(n.square)] = n.best;
    const state = new Map(v.commands.map((c) => [c.id, c]));
    this.m.viewShown();
    return {
      caption: v.caption,
      status: v.status || v.caption,
      mode: v.mode,
      modeText: v.modeText,
      puzzleText: v.puzzleText,
      squares,
      rows: v.rows,
      selectedRow: v.selectedRow,
      numbers,
      rings: v.hintSquares.map(q),
      hintFrom: v.hintLevel >= 1 ? q(v.hintMove.from) : -1,
      hintTo: v.hintLevel >= 2 ? q(v.hintMove.to) : -1,
      selected: q(v.selected),
      targets: v.targets.map(q),
      cursor: v.mode === 'play' ? q(v.cursor) : -1,
      lastMove: v.lastMove ? [q(v.lastMove.from), q(v.lastMove.to)] : [],
      dragged: v.dragged ? { from: q(v.dragged.square), x: v.dragged.x, y: v.dragged.y } : null,
      commands: table.commands.map((c) => ({
        id: c.name,
        menu: MenuIds[c.menu],
        text: c.text,
        keys: c.keyNames.length ? c.keyNames : c.keys,
        enabled: state.get(c.id)?.enabled ?? false,
        checked: c.checkable ? (state.get(c.id)?.checked ?? false) : null,
        startsGroup: c.startsGroup,
        submenu: c.submenu,
      })),
      menus: table.menus.map((m) => ({ id: MenuIds[m.menu], title: m.title })),
      position: v.squaresText,
      index: v.index,
      building: v.build.running,
    };
  }

  takeRequests(): Request[] {
    const out: Request[] = [];
    for (const r of JSON.parse(this.m.takeRequests()) as RequestJson[]) {
      switch (r.kind) {
        case 'beep':
        case 'build':
        case 'statistics':
        case 'quit':
          out.push({ kind: r.kind });
          break;
        case 'message':
        case 'text':
          out.push({ kind: 'message', title: r.title, text: r.text });
          break;
        case 'question':
          out.push({
            kind: 'question',
            id: `q:${r.id}`,
            title: r.title,
            text: [r.text, r.detail].filter(Boolean).join('\n\n'),
            buttons: r.buttons,
            offersBuild: r.text === tr('TForm1', BuildQuestion),
          });
          break;
        case 'review':
          this.reviewId = r.id;
          out.push({ kind: 'review', title: r.title, lines: r.text.split('\n'), newPuzzle: r.buttons[0] ?? '', close: r.buttons[1] ?? '' });
          break;
        case 'newPuzzleDialog':
          this.newPuzzleId = r.id;
          out.push({
            kind: 'newPuzzle',
            title: r.title,
            distanceLabel: r.text,
            maxDistance: r.maximum,
            distance: r.number,
            bandLabel: r.choiceTitle,
            bands: r.choices,
            band: r.choice,
          });
          break;
        case 'copy':
          out.push({ kind: 'copy', text: r.text });
          break;
        case 'paste':
          out.push({ kind: 'question', id: 'paste', title: '', text: '' });
          break;
        case 'help':
          out.push({ kind: 'help', title: r.title, text: '', html: this.m.helpHtml() });
          break;
        case 'zoom':
          out.push({ kind: 'zoom', percent: 0, absolute: (JSON.parse(this.m.view()) as ViewJson).zoom });
          break;
        case 'language':
          out.push({ kind: 'language', language: (JSON.parse(this.m.view()) as ViewJson).language });
          break;
        case 'loadDatabase':
          out.push({ kind: 'loadDatabase' });
          break;
      }
    }
    return out;
  }
}
