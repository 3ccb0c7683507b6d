// SPDX-License-Identifier: GPL-3.0-or-later
// The one place the page gets its controller from. Until the compiled
// controller's bindings are loaded this is the stand-in of mock.ts, written
// to the same interface.
import { MockController } from './mock';
import type { Controller } from './types';

export type { Controller, View, Request, Row, Command } from './types';

export interface PageController extends Controller {
  setBuilding(on: boolean): void;
}

export async function createController(): Promise<PageController> {
  return new MockController();
}

// Where the page puts the database's bytes: the controller's own memory, so
// the file is read once into it and never copied.
export function distanceBuffer(size: number): Uint8Array {
  return new Uint8Array(size);
}
