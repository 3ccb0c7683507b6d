// SPDX-License-Identifier: GPL-3.0-or-later
// The board's numbering, the placement index and the move generation, for
// the stand-in controller (mock.ts) until the compiled engine is loaded.
// Cells: 7 * rank + file + 1 with a frame of off-board cells, stored at
// cell + 7; squares: 6 * rank + file.

export type Position = Int8Array; // 57 cells, index = cell + 7

export const Offboard = -1;
export const PlacementCount = 254186856;

export function cellOfSquare(square: number): number {
  return 7 * Math.floor(square / 6) + (square % 6) + 1;
}
export function squareOfCell(cell: number): number {
  return 6 * Math.floor((cell - 1) / 7) + ((cell - 1) % 7);
}
export function isSquareCell(cell: number): boolean {
  return cell >= 1 && cell <= 41 && cell % 7 !== 0;
}
export function squareName(square: number): string {
  return String.fromCharCode(99 + (square % 6)) + String(3 + Math.floor(square / 6));
}
export function squareOfName(name: string): number {
  const m = /^([c-h])([3-8])$/i.exec(name);
  if (!m) return -1;
  return (m[1].toLowerCase().charCodeAt(0) - 99) + 6 * (Number(m[2]) - 3);
}

export function emptyBoard(): Position {
  const p = new Int8Array(57).fill(Offboard);
  for (let c = 1; c <= 41; ++c) if (c % 7 !== 0) p[c + 7] = 0;
  return p;
}
export const GoalSquares = ['h5', 'g6', 'h6', 'f7', 'g7', 'h7', 'e8', 'f8', 'g8', 'h8'].map(squareOfName);
export function goalBoard(): Position {
  const p = emptyBoard();
  for (const s of GoalSquares) p[cellOfSquare(s) + 7] = 1;
  return p;
}
export function at(p: Position, cell: number): number {
  return p[cell + 7];
}
export function pieceCount(p: Position): number {
  let n = 0;
  for (let c = 1; c <= 41; ++c) if (p[c + 7] === 1) ++n;
  return n;
}
export function squaresOf(p: Position): number[] {
  const s: number[] = [];
  for (let q = 0; q < 36; ++q) s.push(p[cellOfSquare(q) + 7] === 1 ? 1 : 0);
  return s;
}
export function positionText(p: Position): string {
  const names: string[] = [];
  for (let q = 0; q < 36; ++q) if (p[cellOfSquare(q) + 7] === 1) names.push(squareName(q));
  return names.join(' ');
}

const Binom: number[][] = [];
for (let n = 0; n <= 36; ++n) {
  Binom.push([]);
  for (let k = 0; k <= 10; ++k) Binom[n].push(k === 0 ? 1 : n === 0 ? 0 : Binom[n - 1][k - 1] + Binom[n - 1][k]);
}

// The placement's index: the file's order, with its last term the gap.
export function rankPosition(p: Position): number {
  const gaps: number[] = [];
  let gap = 0;
  for (let c = 1; c <= 41 && gaps.length < 10; ++c) {
    const v = p[c + 7];
    if (v === Offboard) continue;
    if (v === 1) {
      gaps.push(gap);
      gap = 0;
    } else ++gap;
  }
  let e = 35 - gaps[0];
  let index = Binom[e][10];
  for (let k = 1; k <= 8; ++k) {
    e = e - gaps[k] - 1;
    index += Binom[e][10 - k];
  }
  return index + gaps[9];
}

export function unrankPosition(index: number): Position {
  const p = emptyBoard();
  let e = 36;
  let last = 0;
  for (let k = 10; k >= 2; --k) {
    do --e;
    while (Binom[e][k] > index);
    index -= Binom[e][k];
    let cell = 41;
    let countdown = e;
    while (countdown > 0) {
      if (p[cell + 7] !== Offboard) --countdown;
      --cell;
    }
    if (p[cell + 7] === Offboard) --cell;
    p[cell + 7] = 1;
    last = cell;
  }
  let cell = last + 1;
  while (index > 0) {
    if (p[cell + 7] !== Offboard) --index;
    ++cell;
  }
  if (p[cell + 7] === Offboard) ++cell;
  p[cell + 7] = 1;
  return p;
}

export interface Move {
  from: number; // cells
  to: number;
  after: Position;
}

// Steps first, then every hop of every chain, in the engine's order.
export function generateMoves(p: Position): Move[] {
  const moves: Move[] = [];
  for (let c = 1; c <= 41; ++c) {
    if (p[c + 7] !== 1) continue;
    for (const d of [1, -1, 7, -7]) {
      if (p[c + d + 7] !== 0) continue;
      const after = p.slice();
      after[c + 7] = 0;
      after[c + d + 7] = 1;
      moves.push({ from: c, to: c + d, after });
    }
  }
  for (let c = 1; c <= 41; ++c) {
    if (p[c + 7] !== 1) continue;
    const tryJump = (d: number, from: number, r: Position) => {
      if (r[from + d + 7] !== 1 || r[from + 2 * d + 7] !== 0) return;
      const next = r.slice();
      next[from + 7] = 2;
      next[from + 2 * d + 7] = 1;
      const entry: Move = { from: c, to: from + 2 * d, after: next };
      moves.push(entry);
      for (const d2 of [1, 7, -1, -7]) tryJump(d2, from + 2 * d, next);
      for (let k = 1; k <= 41; ++k) if (next[k + 7] === 2) next[k + 7] = 0;
    };
    for (const d of [1, 7, -1, -7]) tryJump(d, c, p);
  }
  return moves;
}

export function moveText(m: { from: number; to: number }): string {
  return squareName(squareOfCell(m.from)) + squareName(squareOfCell(m.to));
}

// Squares in words ("h5 g6 …", commas, "+" as in an address) or an index.
export function parsePosition(text: string): Position | null {
  const t = text.trim();
  if (/^\d+$/.test(t)) {
    const n = Number(t);
    return n < PlacementCount ? unrankPosition(n) : null;
  }
  const words = t.split(/[\s,+]+/).filter((w) => w.length);
  if (!words.length) return null;
  const p = emptyBoard();
  for (const w of words) {
    const s = squareOfName(w);
    if (s < 0) return null;
    p[cellOfSquare(s) + 7] = 1;
  }
  return p;
}
