// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics view: the record's figures, the moves lost per puzzle as a
// chart, the recent puzzles, and on a second tab the database's placements
// per distance. Charts are plain SVG.
import { tr } from './texts';

export interface GroupFigures {
  distance?: number;
  band?: string;
  played: number;
  solved: number;
  optimal: number;
  meanMovesLost: number;
  meanSeconds: number;
}
export interface PuzzleEntry {
  index: number;
  distance: number;
  band?: string;
  solved?: boolean;
  movesLost?: number | null;
  seconds?: number | null;
}
export interface RecordStatistics {
  played: number;
  solved: number;
  optimal: number;
  perDistance: GroupFigures[];
  perBand: GroupFigures[];
  currentStreak: number;
  bestStreak: number;
  recent: PuzzleEntry[];
  movesLost: { id: number; movesLost: number; runningMean: number }[];
}

const svgNs = 'http://www.w3.org/2000/svg';
function svg(tag: string, attributes: Record<string, string | number>): SVGElement {
  const e = document.createElementNS(svgNs, tag);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
  return e;
}

// Bars, with an optional line over them (the running mean).
export function barChart(values: number[], line: number[] | null, label: (k: number) => string): SVGElement {
  const width = 480;
  const height = 160;
  const top = Math.max(1, ...values, ...(line ?? []));
  const chart = svg('svg', { viewBox: `0 0 ${width} ${height + 16}`, width: '100%', role: 'img', class: 'bars' });
  const w = width / Math.max(1, values.length);
  values.forEach((v, k) => {
    const h = (v / top) * height;
    const bar = svg('rect', { x: k * w + 1, y: height - h, width: Math.max(1, w - 2), height: h, fill: 'rgb(128,64,0)' });
    bar.append(Object.assign(document.createElementNS(svgNs, 'title'), { textContent: `${label(k)}: ${v}` }));
    chart.append(bar);
  });
  if (line && line.length > 1)
    chart.append(
      svg('polyline', {
        points: line.map((v, k) => `${k * w + w / 2},${height - (v / top) * height}`).join(' '),
        fill: 'none',
        stroke: 'rgb(0,90,255)',
        'stroke-width': 2,
      }),
    );
  const step = Math.max(1, Math.ceil(values.length / 12));
  for (let k = 0; k < values.length; k += step)
    chart.append(Object.assign(svg('text', { x: k * w + w / 2, y: height + 13, 'font-size': 10, 'text-anchor': 'middle' }), { textContent: label(k) }));
  return chart;
}

function table(header: string[], rows: (string | number)[][]): HTMLTableElement {
  const t = document.createElement('table');
  t.className = 'figures';
  const head = t.createTHead().insertRow();
  for (const h of header) head.append(Object.assign(document.createElement('th'), { textContent: h }));
  const body = t.createTBody();
  for (const r of rows) {
    const tr_ = body.insertRow();
    for (const c of r) tr_.insertCell().textContent = String(c);
  }
  return t;
}

export function statisticsView(stats: RecordStatistics | null, counts: number[] | null, onPlayAgain: (index: number) => void): HTMLElement {
  const box = document.createElement('div');
  box.className = 'statistics';
  const tabs = document.createElement('div');
  tabs.className = 'tabs';
  const pages = [document.createElement('section'), document.createElement('section')];
  const titles = [tr('Statistics', 'Игрок'), tr('Statistics', 'База данных')];
  titles.forEach((title, k) => {
    const b = Object.assign(document.createElement('button'), { type: 'button', textContent: title });
    b.addEventListener('click', () => pages.forEach((p, j) => (p.hidden = j !== k)));
    tabs.append(b);
  });
  pages[1].hidden = true;
  if (stats) {
    const summary = document.createElement('pre');
    summary.textContent =
      tr('Statistics', 'Сыграно задач: %1, решено: %2, из них оптимально: %3.\n', stats.played, stats.solved, stats.optimal) +
      tr('Statistics', 'Оптимальных решений подряд: сейчас %1, лучшая серия %2.\n', stats.currentStreak, stats.bestStreak);
    pages[0].append(summary);
    if (stats.movesLost.length)
      pages[0].append(
        Object.assign(document.createElement('h4'), { textContent: tr('Statistics', 'Потеряно ходов в каждой решённой задаче') }),
        barChart(
          stats.movesLost.map((p) => p.movesLost),
          stats.movesLost.map((p) => p.runningMean),
          (k) => String(k + 1),
        ),
      );
    if (stats.perDistance.length)
      pages[0].append(
        table(
          [tr('Statistics', 'По расстоянию'), tr('Statistics', 'Сыграно'), tr('Statistics', 'Решено'), tr('Statistics', 'Оптимально')],
          stats.perDistance.map((g) => [g.distance ?? '', g.played, g.solved, g.optimal]),
        ),
      );
    if (stats.recent.length) {
      pages[0].append(Object.assign(document.createElement('h4'), { textContent: tr('Statistics', 'Последние задачи'), title: tr('Statistics', 'Двойной щелчок — сыграть задачу заново') }));
      const recent = table(
        [tr('Statistics', 'Задача'), tr('Statistics', 'Расстояние'), tr('Statistics', 'Потеряно')],
        stats.recent.map((p) => [p.index, p.distance, p.movesLost ?? '—']),
      );
      recent.tBodies[0].querySelectorAll('tr').forEach((row, k) => row.addEventListener('dblclick', () => onPlayAgain(stats.recent[k].index)));
      pages[0].append(recent);
    }
  } else pages[0].textContent = tr('Statistics', 'Решённых задач пока нет');
  if (counts) {
    pages[1].append(Object.assign(document.createElement('h4'), { textContent: tr('Statistics', 'Позиций на каждом расстоянии до цели') }));
    pages[1].append(barChart(counts, null, (k) => String(k)));
    pages[1].append(table([tr('Statistics', 'Расстояние'), tr('Statistics', 'Позиций')], counts.map((c, d) => [d, c.toLocaleString()])));
  } else pages[1].textContent = tr('Statistics', 'База данных не загружена');
  box.append(tabs, ...pages);
  return box;
}
