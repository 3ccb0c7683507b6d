// SPDX-License-Identifier: GPL-3.0-or-later
// The board on a canvas, as the window paints it: board at (10, 10), 40-px
// squares, in the window's pixels; the canvas's transform gives the zoom.
import type { View } from './model/types';

export const BoardX = 10;
export const BoardY = 10;
export const Size = 40;
export const BoardWidth = 270; // the board and its rank labels
export const BoardHeight = 275; // the board and its file labels

const Light = 'rgb(192,192,192)';
const Dark = 'rgb(128,128,96)';
const Piece = 'rgb(128,64,0)';
const Goal = 'rgb(255,0,0)';
const LastMove = 'rgb(250,225,60)';
const Selection = 'rgb(0,90,255)';
const Hint = 'rgb(0,200,0)';
const Cursor = 'rgb(0,0,120)';
const MarkWidth = 3;
export const Font = '11px "DejaVu Sans", Verdana, sans-serif';

function squareLeft(square: number): number {
  return BoardX + (square % 6) * Size;
}
function squareTop(square: number): number {
  return BoardY + (5 - Math.floor(square / 6)) * Size;
}

// A line of one pixel from (x1, y1) to (x2, y2), both ends included.
function line(ctx: CanvasRenderingContext2D, x1: number, y1: number, x2: number, y2: number) {
  ctx.fillRect(Math.min(x1, x2), Math.min(y1, y2), Math.abs(x2 - x1) + 1, Math.abs(y2 - y1) + 1);
}
function polyline(ctx: CanvasRenderingContext2D, points: number[][]) {
  for (let k = 0; k + 1 < points.length; ++k) line(ctx, points[k][0], points[k][1], points[k + 1][0], points[k + 1][1]);
}
// An ellipse in the box (x1, y1)–(x2, y2), the second corner excluded.
function ellipse(ctx: CanvasRenderingContext2D, x1: number, y1: number, x2: number, y2: number) {
  ctx.beginPath();
  ctx.ellipse((x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2 - 0.5, (y2 - y1) / 2 - 0.5, 0, 0, 2 * Math.PI);
}

function piece(ctx: CanvasRenderingContext2D, x: number, y: number) {
  const h = Size / 8;
  ctx.fillStyle = Piece;
  ctx.strokeStyle = Dark;
  ctx.lineWidth = 1;
  ellipse(ctx, x + h, y + h, x + Size - h, y + Size - h);
  ctx.fill();
  ctx.stroke();
}
function ring(ctx: CanvasRenderingContext2D, square: number, colour: string) {
  const x = squareLeft(square);
  const y = squareTop(square);
  ctx.strokeStyle = colour;
  ctx.lineWidth = MarkWidth;
  ellipse(ctx, x + 1 + 1, y + 1 + 1, x + Size - 1, y + Size - 1);
  ctx.stroke();
}
function dot(ctx: CanvasRenderingContext2D, square: number, colour: string) {
  const cx = squareLeft(square) + Size / 2;
  const cy = squareTop(square) + Size / 2;
  ctx.fillStyle = colour;
  ctx.beginPath();
  ctx.arc(cx + 0.5, cy + 0.5, Size / 8, 0, 2 * Math.PI);
  ctx.fill();
}
function frame(ctx: CanvasRenderingContext2D, square: number, inset: number, colour: string) {
  const x = squareLeft(square) + inset;
  const y = squareTop(square) + inset;
  const side = Size + 1 - 2 * inset;
  ctx.fillStyle = colour;
  ctx.fillRect(x, y, side, MarkWidth);
  ctx.fillRect(x, y + side - MarkWidth, side, MarkWidth);
  ctx.fillRect(x, y, MarkWidth, side);
  ctx.fillRect(x + side - MarkWidth, y, MarkWidth, side);
}

export function drawBoard(ctx: CanvasRenderingContext2D, view: View, background: string) {
  ctx.fillStyle = background;
  ctx.fillRect(0, 0, BoardWidth, BoardHeight);
  for (let square = 0; square < 36; ++square) {
    const x = squareLeft(square);
    const y = squareTop(square);
    const f = square % 6;
    const r = Math.floor(square / 6);
    ctx.fillStyle = Dark;
    ctx.fillRect(x, y, Size + 1, Size + 1);
    ctx.fillStyle = (f + r) % 2 === 0 ? Light : Dark;
    ctx.fillRect(x + 1, y + 1, Size - 1, Size - 1);
    if (view.squares[square] === 1) piece(ctx, x, y);
  }
  ctx.fillStyle = Dark;
  const X0 = BoardX;
  const Y0 = BoardY;
  const S = Size;
  polyline(ctx, [
    [X0 - 1, Y0 + 6 * S],
    [X0 + 6 * S, Y0 + 6 * S],
    [X0 + 6 * S, Y0 - 1],
    [X0 - 1, Y0 - 1],
    [X0 - 1, Y0 + 6 * S],
  ]);
  ctx.fillStyle = Goal;
  polyline(ctx, [
    [X0 + 2 * S, Y0],
    [X0 + 2 * S, Y0 + S],
    [X0 + 3 * S, Y0 + S],
    [X0 + 3 * S, Y0 + 2 * S],
    [X0 + 4 * S, Y0 + 2 * S],
    [X0 + 4 * S, Y0 + 3 * S],
    [X0 + 5 * S, Y0 + 3 * S],
    [X0 + 5 * S, Y0 + 4 * S],
    [X0 + 6 * S, Y0 + 4 * S],
    [X0 + 6 * S, Y0],
    [X0 + 2 * S, Y0],
  ]);
  ctx.font = Font;
  ctx.textBaseline = 'top';
  ctx.fillStyle = 'black';
  for (let j = 0; j < 6; ++j) {
    ctx.fillText(String(8 - j), X0 + 6 * S + 5, Y0 + j * S + 10);
    ctx.fillText(String.fromCharCode(99 + j), X0 + j * S + 15, Y0 + 6 * S + 5);
  }
  // The analysis: the best total of each piece, white on the piece's colour.
  for (let square = 0; square < 36; ++square) {
    const n = view.numbers[square];
    if (n === null || n === undefined) continue;
    const x = (square % 6) * 40 + (n <= 9 ? 26 : 23);
    const y = (5 - Math.floor(square / 6)) * 40 + 23;
    const text = String(n);
    ctx.fillStyle = Piece;
    ctx.fillRect(x, y, Math.ceil(ctx.measureText(text).width), 13);
    ctx.fillStyle = 'white';
    ctx.fillText(text, x, y);
  }
  for (const square of view.rings) ring(ctx, square, Hint);
  if (view.lastMove.length === 2) {
    frame(ctx, view.lastMove[0], 2, LastMove);
    frame(ctx, view.lastMove[1], 2, LastMove);
  }
  if (view.cursor >= 0) frame(ctx, view.cursor, 0, Cursor);
  if (view.hintFrom >= 0) ring(ctx, view.hintFrom, Hint);
  if (view.hintTo >= 0) dot(ctx, view.hintTo, Hint);
  if (view.selected >= 0) {
    if (!view.dragged) ring(ctx, view.selected, Selection);
    for (const t of view.targets) dot(ctx, t, Selection);
  }
  if (view.dragged) {
    const { x, y } = view.dragged;
    piece(ctx, x - Size / 2, y - Size / 2);
    ctx.strokeStyle = Selection;
    ctx.lineWidth = MarkWidth;
    ellipse(ctx, x - Size / 2 + 2, y - Size / 2 + 2, x + Size / 2 - 1, y + Size / 2 - 1);
    ctx.stroke();
  }
}
