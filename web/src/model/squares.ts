// SPDX-License-Identifier: GPL-3.0-or-later
// How the page numbers what it draws: squares 0..35 as 6 * rank + file
// (c3 = 0, h8 = 35), from the names the controller gives ("h5"); and the
// database file's size, one byte per placement.

export const PlacementCount = 254186856;

export function squareOfName(name: string): number {
  const m = /^([c-h])([3-8])$/i.exec(name);
  if (!m) return -1;
  return m[1].toLowerCase().charCodeAt(0) - 99 + 6 * (Number(m[2]) - 3);
}
