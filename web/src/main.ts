// SPDX-License-Identifier: GPL-3.0-or-later
// The page: a second face of the controller. It forwards the pointer, the
// keys and the menus to the controller, then shows the controller's view and
// carries out its requests (dialogs, the clipboard, the database's build).
import { attachDatabase, createController, pageModule, type View, type Request } from './model';
import type { EngineController } from './model/engine';
import type { SettingsJson } from './engine/controller';
import { BoardHeight, BoardWidth, drawBoard } from './draw';
import { chooseLanguage, currentLanguage, pt, setLanguage, setTranslator, tr, type Language } from './texts';
import {
  DatabaseName,
  DatabaseSize,
  looksLikeDatabase,
  looksLikeSqlite,
  readRecord,
  RecordName,
  writeRecord,
  requestPersistence,
  storageRoot,
  storedDatabase,
} from './storage';
import type { WorkerReply, WorkerRequest } from './db-worker';
import { statisticsView } from './statistics';

const ZoomSteps = [100, 150, 200, 250, 300];
const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

const canvas = $<HTMLCanvasElement>('board');
const table = $<HTMLDivElement>('table');
const menubar = $<HTMLElement>('menubar');
const dialog = $<HTMLDialogElement>('dialog');
const form = $<HTMLFormElement>('dialog-form');

let controller: EngineController;
let zoom = Number(localStorage.getItem('zoom')) || 100;
let worker: Worker | null = null;
let lastMenuKey = '';
let lastRowsKey = '';
let openMenu: HTMLElement | null = null;

// Test and benchmark hooks: what the page has done, readable from outside.
const state = {
  ready: false,
  database: 'none' as 'none' | 'loading' | 'loaded' | 'building' | 'writing',
  loadSeconds: 0,
  buildSeconds: 0,
  lastAnalysisMs: 0,
  stored: false,
  recording: false, // the controller keeps a record of games
  recordSaves: 0,
  recordSaving: false, // a copy of the record is being written to storage
  errors: [] as string[],
  engine: false, // the engine's page module is loaded
};
(window as unknown as { zorventala: unknown }).zorventala = {
  state,
  view: () => controller.view(),
  hash: () => hashStored(),
  // The benchmark's build: the wall time in the page, the Worker included.
  buildForBenchmark: async (threads: number) => {
    const started = performance.now();
    const reply = await talk({ kind: 'build', threads });
    if (reply.kind !== 'built') throw new Error(reply.kind === 'error' ? reply.text : reply.kind);
    return { wallSeconds: (performance.now() - started) / 1000, buildSeconds: reply.seconds, threads: reply.threads };
  },
  // What a build's end leads to: the stored file loaded for the controller.
  loadStoredForBenchmark: () => loadStored(),
};

// A screen narrower than the window's layout (a phone) gets the board as
// wide as the screen, with the table below it.
function layoutZoom(): number {
  // A phone's layout viewport grows to the content: the screen tells.
  const width = Math.min(window.innerWidth, screen.width || window.innerWidth);
  const narrow = width < (400 * zoom) / 100;
  document.body.classList.toggle('narrow', narrow);
  return narrow ? Math.min(3, (width - 8) / BoardWidth) : zoom / 100;
}
let shownZoom = 1;
let faceColour = '';
function scale(): number {
  return shownZoom * (window.devicePixelRatio || 1);
}

function render(): void {
  if (!controller) return; // a resize before start-up has made it
  const started = performance.now();
  const view = controller.view();
  const title = view.caption || 'Зорвентала';
  if (document.title !== title) document.title = title;
  const zoom = layoutZoom();
  // Only when it changes: a style set and read back costs the page a restyle.
  if (zoom !== shownZoom || !faceColour) {
    shownZoom = zoom;
    document.documentElement.style.setProperty('--zoom', String(shownZoom));
    faceColour = getComputedStyle(document.body).backgroundColor;
  }
  const s = scale();
  const w = Math.round(BoardWidth * s);
  const h = Math.round(BoardHeight * s);
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  const ctx = canvas.getContext('2d') as CanvasRenderingContext2D;
  ctx.setTransform(s, 0, 0, s, 0, 0);
  ctx.imageSmoothingEnabled = false;
  drawBoard(ctx, view, faceColour);
  renderTable(view);
  $('status').textContent = view.status;
  $('mode').textContent = view.modeText;
  $('puzzle').textContent = view.puzzleText;
  $('note').textContent = state.database === 'loaded' ? '' : noteText();
  renderMenus(view);
  state.lastAnalysisMs = performance.now() - started;
  handleRequests(controller.takeRequests());
  void syncRecord();
}

function noteText(): string {
  if (state.database === 'loading') return pt('loading');
  if (state.database === 'building') return pt('computing');
  if (state.database === 'writing') return pt('writing');
  return tr('TForm1', 'Нет базы данных: Игра → Рассчитать базу данных…');
}

function renderTable(view: View): void {
  const key = JSON.stringify([view.rows, view.selectedRow]);
  if (key === lastRowsKey) return;
  lastRowsKey = key;
  table.replaceChildren(
    ...view.rows.map((row, k) => {
      const div = document.createElement('div');
      div.className = `row ${row.kind}${k === view.selectedRow ? ' selected' : ''}`;
      div.dataset.row = String(k);
      const move = document.createElement('span');
      move.textContent = row.move;
      const total = document.createElement('span');
      total.textContent = row.total;
      div.append(move, total);
      return div;
    }),
  );
  if (view.mode === 'play') table.scrollTop = table.scrollHeight;
}

table.addEventListener('click', (e) => {
  const row = (e.target as HTMLElement).closest<HTMLElement>('.row');
  if (!row) return;
  controller.selectRow(Number(row.dataset.row));
  render();
});
table.addEventListener('dblclick', (e) => {
  const row = (e.target as HTMLElement).closest<HTMLElement>('.row');
  if (!row) return;
  controller.activateRow(Number(row.dataset.row));
  render();
});

// ---- menus: every command of the command table, with its keys
function renderMenus(view: View): void {
  const key = JSON.stringify([view.commands, view.menus, currentLanguage()]);
  if (key === lastMenuKey) return;
  lastMenuKey = key;
  const openId = openMenu?.dataset.menu;
  menubar.replaceChildren();
  for (const menu of view.menus) {
    const box = document.createElement('div');
    box.className = 'menu';
    box.dataset.menu = menu.id;
    const title = document.createElement('button');
    title.className = 'title';
    title.textContent = menu.title;
    title.addEventListener('click', () => toggleMenu(box));
    title.addEventListener('pointerenter', () => openMenu && openMenu !== box && toggleMenu(box));
    const entries = document.createElement('div');
    entries.className = 'entries';
    let submenu = '';
    for (const c of view.commands.filter((x) => x.menu === menu.id)) {
      if (c.submenu && c.submenu !== submenu) {
        const t = document.createElement('div');
        t.className = 'submenu-title group';
        t.textContent = c.submenu;
        entries.append(t);
      }
      submenu = c.submenu;
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.command = c.id;
      b.disabled = !c.enabled;
      if (c.startsGroup && !c.submenu) b.classList.add('group');
      const checked = c.id === 'LanguageRussian' ? currentLanguage() === 'ru' : c.id === 'LanguageEnglish' ? currentLanguage() === 'en' : c.checked;
      if (checked) b.classList.add('check');
      const label = document.createElement('span');
      label.textContent = c.text;
      const keys = document.createElement('span');
      keys.className = 'key';
      keys.textContent = c.keys[0] ? keyName(c.keys[0]) : '';
      b.append(label, keys);
      b.addEventListener('click', () => {
        closeMenus();
        controller.command(c.id);
        render();
      });
      entries.append(b);
    }
    if (menu.id === 'Game' || menu.id === 'Position') {
      for (const [id, text] of pageCommands(menu.id)) {
        const b = document.createElement('button');
        b.type = 'button';
        b.dataset.command = id;
        b.classList.add('group');
        b.textContent = text;
        b.addEventListener('click', () => {
          closeMenus();
          pageCommand(id);
        });
        entries.append(b);
      }
    }
    box.append(title, entries);
    menubar.append(box);
    if (menu.id === openId) {
      box.classList.add('open');
      openMenu = box;
    }
  }
}
function keyName(key: string): string {
  return key === 'Space' ? tr('Commands', 'Пробел') : key;
}
function toggleMenu(box: HTMLElement): void {
  const open = !box.classList.contains('open');
  closeMenus();
  if (open) {
    box.classList.add('open');
    openMenu = box;
  }
}
function closeMenus(): void {
  menubar.querySelectorAll('.open').forEach((m) => m.classList.remove('open'));
  openMenu = null;
}
document.addEventListener('pointerdown', (e) => {
  if (openMenu && !menubar.contains(e.target as Node)) closeMenus();
});

// The page's own commands, beside the controller's.
function pageCommands(menu: string): [string, string][] {
  if (menu === 'Game')
    return [
      ['OpenDatabase', pt('openFile')],
      ['SaveDatabase', pt('saveFile')],
      ['ExportRecord', pt('exportRecord')],
      ['ImportRecord', pt('importRecord')],
    ];
  return [['Share', pt('share')]];
}
function pageCommand(id: string): void {
  if (id === 'OpenDatabase') openDatabaseFile();
  else if (id === 'SaveDatabase') void saveDatabaseFile();
  else if (id === 'Share') void share();
  else if (id === 'ExportRecord') void exportRecord();
  else if (id === 'ImportRecord') importRecord();
}

// ---- the board's pointer: mouse, pen and touch alike
function boardPoint(e: PointerEvent): [number, number] {
  const rect = canvas.getBoundingClientRect();
  const k = BoardWidth / rect.width;
  return [(e.clientX - rect.left) * k, (e.clientY - rect.top) * k];
}
// One pointer at a time drives the board; it is captured, where the browser
// lets it be, so a drag may leave the canvas.
let activePointer: number | null = null;
canvas.addEventListener('pointerdown', (e) => {
  if (dialog.open || activePointer !== null) return;
  activePointer = e.pointerId;
  try {
    canvas.setPointerCapture(e.pointerId);
  } catch {
    /* a pointer the browser does not track */
  }
  controller.press(...boardPoint(e));
  render();
});
canvas.addEventListener('pointermove', (e) => {
  if (e.pointerId !== activePointer) return;
  controller.move(...boardPoint(e));
  render();
});
const endPointer = (e: PointerEvent) => {
  if (e.pointerId !== activePointer) return;
  activePointer = null;
  controller.release(...boardPoint(e));
  render();
};
canvas.addEventListener('pointerup', endPointer);
canvas.addEventListener('pointercancel', endPointer);

// ---- keys, spelt as the command table spells them, on any layout
const CodeNames: Record<string, string> = {
  Space: 'Space',
  Enter: 'Enter',
  NumpadEnter: 'Enter',
  Escape: 'Esc',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  Equal: '=',
  Minus: '-',
  NumpadAdd: '+',
  NumpadSubtract: '-',
};
export function keyText(e: KeyboardEvent): string {
  let name = CodeNames[e.code];
  if (!name && /^Key[A-Z]$/.test(e.code)) name = e.code.slice(3);
  if (!name && /^Digit\d$/.test(e.code)) name = e.code.slice(5);
  if (!name && /^F\d+$/.test(e.code)) name = e.code;
  if (!name) return '';
  const mods = [];
  if (e.ctrlKey || e.metaKey) mods.push('Ctrl');
  if (e.altKey) mods.push('Alt');
  if (e.shiftKey) mods.push('Shift');
  return [...mods, name].join('+');
}
document.addEventListener('keydown', (e) => {
  if (dialog.open) return;
  const key = keyText(e);
  if (!key) return;
  if (key === 'Escape' && openMenu) return closeMenus();
  if (controller.key(key)) {
    e.preventDefault();
    render();
  }
});

// ---- requests
function handleRequests(requests: Request[]): void {
  for (const r of requests) {
    switch (r.kind) {
      case 'beep':
        beep();
        break;
      case 'message':
        message(r.title, r.text);
        break;
      case 'help':
        if (r.html) helpPage(r.title, r.html);
        else message(r.title, r.text);
        break;
      case 'copy':
        void navigator.clipboard?.writeText(r.text).catch(() => undefined);
        break;
      case 'question':
        if (r.id === 'paste') void paste();
        else if (r.offersBuild) offerDatabase(r);
        else question(r);
        break;
      case 'loadDatabase':
        void loadStored().then((ok) => {
          if (!ok) attachDatabase(null);
          render();
          // Until the database is in, the controller takes no position.
          openAddress(true);
        });
        break;
      case 'review':
        review(r);
        break;
      case 'newPuzzle':
        newPuzzleDialog(r);
        break;
      case 'build':
        void build();
        break;
      case 'statistics':
        statistics();
        break;
      case 'zoom':
        if (r.absolute !== undefined) setZoom(r.absolute);
        else setZoom(r.percent === 0 ? 100 : ZoomSteps[Math.max(0, Math.min(ZoomSteps.length - 1, ZoomSteps.indexOf(zoom) + Math.sign(r.percent)))]);
        break;
      case 'language':
        switchLanguage(r.language);
        break;
      case 'quit':
        window.close();
        break;
    }
  }
}

let audio: AudioContext | null = null;
function beep(): void {
  try {
    audio ??= new AudioContext();
    const o = audio.createOscillator();
    const g = audio.createGain();
    g.gain.value = 0.05;
    o.frequency.value = 880;
    o.connect(g).connect(audio.destination);
    o.start();
    o.stop(audio.currentTime + 0.08);
  } catch {
    /* no sound to be had */
  }
}

function setZoom(percent: number): void {
  zoom = percent;
  localStorage.setItem('zoom', String(zoom));
  lastRowsKey = '';
  render();
}
matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => render());
window.addEventListener('resize', () => render());

function switchLanguage(l: Language): void {
  localStorage.setItem('language', l);
  setLanguage(l);
  pageModule().setLanguage(l);
  document.documentElement.lang = l;
  lastMenuKey = '';
  lastRowsKey = '';
  controller.languageChanged();
  render();
}

// ---- dialogs
function showDialog(build: (f: HTMLFormElement) => void, onClose?: (value: string) => void): void {
  if (dialog.open) dialog.close();
  form.replaceChildren();
  build(form);
  dialog.onclose = () => onClose?.(dialog.returnValue);
  dialog.returnValue = '';
  dialog.showModal();
}
function el<K extends keyof HTMLElementTagNameMap>(tag: K, props: Partial<HTMLElementTagNameMap[K]> = {}, ...children: (Node | string)[]) {
  const e: HTMLElementTagNameMap[K] = document.createElement(tag);
  Object.assign(e, props);
  e.append(...children);
  return e;
}
function label(text: string, control: HTMLElement): HTMLLabelElement {
  const l = document.createElement('label');
  l.append(text, ' ', control);
  return l;
}
function buttons(...list: [string, string][]): HTMLElement {
  return el('div', { className: 'buttons' }, ...list.map(([value, text]) => el('button', { value, textContent: text })));
}
function message(title: string, text: string): void {
  showDialog((f) => f.append(el('h3', { textContent: title }), el('pre', { textContent: text }), buttons(['ok', tr('Dialogs', 'ОК')])));
}
function question(r: Extract<Request, { kind: 'question' }>): void {
  const list = (r.buttons ?? []).map((b, k) => [String(k), b] as [string, string]);
  showDialog(
    (f) => f.append(el('h3', { textContent: r.title }), el('pre', { textContent: r.text }), buttons(...list)),
    (value) => {
      controller.answer(r.id, value === '' ? '-1' : value);
      render();
    },
  );
}
// The help comes from the controller as HTML of its own making.
function helpPage(title: string, html: string): void {
  showDialog((f) => {
    const body = el('div', { className: 'help' });
    body.innerHTML = html;
    f.append(el('h3', { textContent: title }), body, buttons(['ok', tr('Dialogs', 'ОК')]));
  });
}
function review(r: Extract<Request, { kind: 'review' }>): void {
  showDialog(
    (f) => {
      f.id = 'dialog-form';
      f.dataset.kind = 'review';
      f.append(el('h3', { textContent: r.title }), el('pre', { textContent: r.lines.join('\n') }), buttons(['new', r.newPuzzle], ['close', r.close]));
    },
    (value) => {
      delete form.dataset.kind;
      controller.answer(value === 'new' ? 'reviewNewPuzzle' : 'reviewClose', '');
      render();
    },
  );
}
function newPuzzleDialog(r: Extract<Request, { kind: 'newPuzzle' }>): void {
  const distance = el('input', { type: 'number', min: '1', max: String(r.maxDistance), value: String(r.distance), name: 'distance' });
  const band = el('select', { name: 'band' }, ...r.bands.map((b, k) => el('option', { value: String(k), textContent: b, selected: k === r.band })));
  showDialog(
    (f) =>
      f.append(
        el('h3', { textContent: r.title }),
        label(r.distanceLabel, distance),
        label(r.bandLabel, band),
        buttons(['ok', tr('Dialogs', 'ОК')], ['cancel', tr('Dialogs', 'Отмена')]),
      ),
    (value) => {
      controller.answer(value === 'ok' ? 'newPuzzle' : 'newPuzzleCancel', `${distance.value},${band.value}`);
      render();
    },
  );
}
async function paste(): Promise<void> {
  let text = '';
  try {
    text = await navigator.clipboard.readText();
  } catch {
    text = prompt(tr('Commands', 'Вставить')) ?? '';
  }
  controller.answer('paste', text);
  render();
}
let countsPerDistance: number[] | null = null;
function statistics(): void {
  if (state.database === 'loaded' && !countsPerDistance) countsPerDistance = controller.countsPerDistance();
  const stats = controller.statistics();
  showDialog((f) =>
    f.append(
      el('h3', { textContent: pt('statistics') }),
      statisticsView(stats, countsPerDistance, (index) => {
        dialog.close();
        controller.playAgain(index);
        render();
      }),
      buttons(['ok', tr('Dialogs', 'Закрыть')]),
    ),
  );
}

async function share(): Promise<void> {
  const view = controller.view();
  const address = view.mode === 'play' && view.puzzleText ? String(view.puzzleText.match(/\d+/)?.[0] ?? view.index) : view.position.replace(/ /g, '+');
  const link = `${location.origin}${location.pathname}#${address}`;
  history.replaceState(null, '', `#${address}`);
  try {
    await navigator.clipboard.writeText(link);
  } catch {
    /* shown below to copy by hand */
  }
  message(pt('share'), `${pt('copied')}\n${link}`);
}

// The address's position; at start-up it is taken once, and a reload then
// resumes what was played from it rather than open it again.
function openAddress(once = false): void {
  const address = decodeURIComponent(location.hash.slice(1));
  if (once && address) history.replaceState(null, '', location.pathname + location.search);
  if (address && controller.setPosition(address)) render();
}
window.addEventListener('hashchange', () => openAddress());

// ---- the database
function newWorker(): Worker {
  // A classic worker: the engine's modules are classic scripts it imports.
  return new Worker(new URL('./db-worker.ts', import.meta.url));
}
function talk(request: WorkerRequest, onProgress?: (r: Extract<WorkerReply, { kind: 'progress' }>) => void): Promise<WorkerReply> {
  worker?.terminate();
  const w = (worker = newWorker());
  return new Promise((resolve) => {
    w.onmessage = (e: MessageEvent<WorkerReply>) => {
      if (e.data.kind === 'progress') return onProgress?.(e.data);
      w.terminate();
      if (worker === w) worker = null;
      resolve(e.data);
    };
    w.onerror = (e) => resolve({ kind: 'error', text: e.message });
    w.postMessage(request);
  });
}

async function hashStored(): Promise<string> {
  const reply = await talk({ kind: 'hash' });
  return reply.kind === 'hash' ? reply.hex : '';
}

function attached(): void {
  countsPerDistance = null;
  state.database = 'loaded';
  render();
}

// The stored file, read whole by a Worker of its own (public/read-database.js,
// started by index.html's script, so that a build or a store started
// meanwhile does not end it).
type StoredRead = { kind: 'read'; bytes: Uint8Array; milliseconds: number } | { kind: 'error'; text: string };
const page = window as unknown as { zvReadStoredDatabase: () => Promise<StoredRead>; zvStoredDatabase?: Promise<StoredRead> };
const readStoredInWorker = () => page.zvReadStoredDatabase();
function bytesOf(reply: StoredRead): Uint8Array | null {
  if (reply.kind !== 'read') return null;
  // For the benchmark: when, on the page's clock, the Worker began to read.
  performance.mark('zv:worker-read', { startTime: performance.now() - reply.milliseconds });
  return reply.bytes;
}
// Begun by the page's first lines (index.html), taken by the first load.
let earlyRead: Promise<StoredRead> | null = page.zvStoredDatabase ?? null;

// The controller asks for the stored file when it saw one at start-up or
// after a build: it is taken from the Worker's reading, or, where a Worker
// cannot read it (no sync access handle), read here.
async function loadStored(): Promise<boolean> {
  state.database = 'loading';
  render();
  performance.mark('zv:read');
  const started = performance.now();
  try {
    const reading = earlyRead ?? readStoredInWorker();
    earlyRead = null;
    let bytes = bytesOf(await reading);
    if (!bytes || bytes.length !== DatabaseSize) {
      const file = await storedDatabase();
      if (!file) {
        state.database = 'none';
        render();
        return false;
      }
      bytes = new Uint8Array(await file.arrayBuffer());
    }
    attachDatabase(bytes);
    performance.mark('zv:loaded');
    state.loadSeconds = (performance.now() - started) / 1000;
    state.stored = true;
    attached();
  } catch (error) {
    state.errors.push(String(error));
    state.database = 'none';
    render();
    return false;
  }
  return true;
}

// The controller's question whether to compute the database, with the
// page's third way: a file from disk. Computing is its "yes"; the others its
// "no", after which the controller asks for the stored file (none yet).
function offerDatabase(r: Extract<Request, { kind: 'question' }>): void {
  showDialog(
    (f) =>
      f.append(
        el('h3', { textContent: tr('TForm1', 'Расчитать базу данных?') }),
        el('p', { textContent: pt('computeOffer') }),
        buttons(['compute', pt('compute')], ['file', pt('openFile')], ['later', pt('later')]),
      ),
    (value) => {
      controller.answer(r.id, value === 'compute' ? '0' : '1');
      render();
      if (value === 'file') openDatabaseFile();
    },
  );
}

function progressDialog(title: string, cancel: () => void): (done: number, total: number) => void {
  const bar = el('progress', { max: 1, value: 0 });
  showDialog(
    (f) => f.append(el('h3', { textContent: title }), bar, buttons(['cancel', pt('cancel')])),
    (value) => value === 'cancel' && cancel(),
  );
  return (done, total) => {
    bar.max = total;
    bar.value = done;
  };
}

async function build(): Promise<void> {
  const threads = crossOriginIsolated ? 2 : 1;
  const loadedBefore = state.database === 'loaded';
  let cancelled = false;
  state.database = 'building';
  render();
  const show = progressDialog(`${pt('computing')} ${pt('threads')}: ${threads}`, () => {
    cancelled = true;
    worker?.terminate();
    worker = null;
    state.database = loadedBefore ? 'loaded' : 'none';
    render();
    message(pt('databaseTitle'), pt('stopped'));
  });
  void requestPersistence();
  const engine = pageModule();
  const reply = await talk({ kind: 'build', threads }, (p) => {
    show(p.done, p.total);
    engine.buildProgress(0, p.done, 0);
  });
  if (cancelled) return engine.buildFinished({ ok: false, cancelled: true });
  if (dialog.open) dialog.close('done');
  if (reply.kind === 'built') state.buildSeconds = reply.seconds;
  else state.database = loadedBefore ? 'loaded' : 'none';
  // After a build the controller asks for the stored file (loadDatabase):
  // the Worker's copy went with the Worker.
  engine.buildFinished(reply.kind === 'built' ? { ok: true, seconds: reply.seconds } : { ok: false, error: reply.kind === 'error' ? reply.text : '' });
  render();
}

function openDatabaseFile(): void {
  const input = $<HTMLInputElement>('file');
  input.value = '';
  input.onchange = () => {
    const file = input.files?.[0];
    if (file) void useDatabaseFile(file);
  };
  input.click();
}

export async function useDatabaseFile(file: File): Promise<void> {
  if (file.size !== DatabaseSize) return message(pt('databaseTitle'), pt('notDatabase'));
  state.database = 'loading';
  render();
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (!looksLikeDatabase(bytes)) {
    state.database = 'none';
    render();
    return message(pt('databaseTitle'), pt('notDatabase'));
  }
  attachDatabase(bytes);
  attached();
  if (!(await storageRoot())) return message(pt('databaseTitle'), pt('noStore'));
  void requestPersistence();
  state.database = 'writing';
  render();
  const reply = await talk({ kind: 'store', source: file });
  state.database = 'loaded';
  state.stored = reply.kind === 'stored';
  if (reply.kind === 'error') state.errors.push(reply.text);
  render();
}

async function exportRecord(): Promise<void> {
  const bytes = await readRecord();
  if (!bytes) return message(pt('statistics'), pt('noRecord'));
  const a = el('a', { href: URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/vnd.sqlite3' })), download: RecordName });
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// A record from the desktop (or another browser) replaces the page's, once
// the controller's own checks find it a record it can use and the player
// agrees; the page then starts again on it, as the controller opens its
// record at start-up. A file it cannot use changes nothing.
const ImportPath = '/record/import.sqlite';
function importRecord(): void {
  const input = $<HTMLInputElement>('file');
  input.value = '';
  input.onchange = async () => {
    const file = input.files?.[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!looksLikeSqlite(bytes)) return message(pt('statistics'), pt('notRecord'));
    const m = pageModule();
    let checked: { ok: boolean; puzzles?: number; problem?: string };
    m.FS.writeFile(ImportPath, bytes);
    try {
      checked = JSON.parse(m.checkRecord(ImportPath, file.name));
    } finally {
      m.FS.unlink(ImportPath);
    }
    if (!checked.ok) return message(pt('statistics'), checked.problem || pt('notRecord'));
    showDialog(
      (f) =>
        f.append(
          el('h3', { textContent: pt('statistics') }),
          el('p', { textContent: pt('replaceRecord').replace('%n', String(checked.puzzles ?? 0)) }),
          buttons(['replace', pt('replace')], ['cancel', pt('cancel')]),
        ),
      (value) => {
        if (value !== 'replace') return;
        void writeRecord(bytes)
          .then(() => location.reload())
          .catch((error) => message(pt('statistics'), String(error)));
      },
    );
  };
  input.click();
}

async function saveDatabaseFile(): Promise<void> {
  const stored = await storedDatabase();
  if (!stored) return message(pt('databaseTitle'), tr('Messages', 'База данных не загружена: расстояния неизвестны.'));
  const a = el('a', { href: URL.createObjectURL(stored), download: DatabaseName });
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// ---- the controller's record and settings, kept by the page
// The controller writes its record in the module's memory file system; the
// page stores a copy after each change, with the puzzle in play marked as
// left by a closed window, so that a tab ended at any moment resumes it.
const RecordPath = '/record/record.sqlite';
const StoredRecordPath = '/record/stored.sqlite';
let savedRecord: Uint8Array | null = null;
let savingRecord = false;
function sameBytes(a: Uint8Array | null, b: Uint8Array): boolean {
  if (!a || a.length !== b.length) return false;
  for (let k = 0; k < a.length; ++k) if (a[k] !== b[k]) return false;
  return true;
}
async function syncRecord(): Promise<void> {
  const m = pageModule();
  const settings = m.takeSettings();
  if (settings) localStorage.setItem('settings', settings);
  if (savingRecord) return;
  savingRecord = state.recordSaving = true;
  try {
    // Again while it changed during the write: no change is left unsaved.
    for (;;) {
      if (!m.FS.analyzePath(RecordPath).exists) break;
      const bytes = m.FS.readFile(RecordPath);
      if (sameBytes(savedRecord, bytes)) break;
      if (!m.copyRecordAsClosed(RecordPath, StoredRecordPath)) throw new Error('the record could not be copied');
      await writeRecord(m.FS.readFile(StoredRecordPath));
      savedRecord = bytes;
      state.recordSaves++;
    }
  } catch (error) {
    state.errors.push(String(error));
  } finally {
    savingRecord = state.recordSaving = false;
  }
}
// The settings takeSettings() gave last time; none when missing or unreadable
// (the defaults then, and the next change writes them again).
function storedSettings(): SettingsJson | undefined {
  try {
    return (JSON.parse(localStorage.getItem('settings') ?? 'null') as SettingsJson | null) ?? undefined;
  } catch {
    return undefined;
  }
}
async function startController(stored: Promise<[Uint8Array | null, File | null]>): Promise<void> {
  const m = pageModule();
  const [record, database] = await stored;
  performance.mark('zv:stored');
  if (!m.FS.analyzePath('/record').exists) m.FS.mkdir('/record');
  if (record) m.FS.writeFile(RecordPath, record);
  // As stored: written again once the controller changes it.
  savedRecord = record;
  state.recording = true;
  m.setLanguage(currentLanguage());
  setTranslator((context, source, n) => m.translate(context, source, n));
  m.start({ recordFile: RecordPath, databaseFound: !!database, settings: storedSettings(), version: 'web' });
  performance.mark('zv:controller');
  render();
}

// ---- start
async function start(): Promise<void> {
  performance.mark('zv:script');
  setLanguage(chooseLanguage(localStorage.getItem('language')));
  document.documentElement.lang = currentLanguage();
  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch((e) => state.errors.push(String(e)));
  // The stored record and database are looked up while the module compiles.
  const stored = Promise.all([readRecord(), storedDatabase()]);
  try {
    controller = await createController();
    performance.mark('zv:module');
  } catch (error) {
    state.errors.push(String(error));
    $('note').textContent = String(error);
    return;
  }
  state.engine = true;
  await startController(stored);
  render();
  performance.mark('zv:started');
  state.ready = true;
}
void start();
