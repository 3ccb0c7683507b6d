// SPDX-License-Identifier: GPL-3.0-or-later
// The build module (web/bindings/build_module.cpp), from
// web/public/wasm/zv-build.js (one thread) or zv-build-mt.js (two threads; the
// page must be cross-origin isolated). Both are classic scripts that define a
// factory: importScripts() them in a Worker, or require() them in node.

export interface BuildResult {
  ok: boolean;
  error: string; // in English, empty when ok
  seconds: number;
  threads: number; // the fewest threads a pass ran on; 0: the calling thread alone
  levels: number; // distances assigned, the goal's 0 included
  lastIndex: number; // the last of the farthest placements (the window shows it after a build); -1 unless ok
}

export interface BuildModule {
  // Computes the database; onProgress(level, settled, seconds) comes at least
  // once a second on the threaded module, after each pass on the other.
  // threads: 0 for every thread the module has (the threaded one: 2).
  build(threads: number, onProgress?: (level: number, settled: number, seconds: number) => void): BuildResult;
  // The 254,186,856 bytes, one per placement in index order: a view of the
  // module's heap until releaseBytes(). The threaded module's heap is a
  // SharedArrayBuffer, which storage APIs refuse: copy it out in chunks.
  bytes(): Uint8Array | null;
  releaseBytes(): void;
  hasThreads(): boolean;
  readonly positionCount: number;
}

export interface ModuleOptions {
  // Where the .wasm (and the threaded module's .worker.js) are.
  locateFile?: (file: string, scriptDirectory: string) => string;
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export type BuildModuleFactory = (options?: ModuleOptions) => Promise<BuildModule>;

declare global {
  // Defined by zv-build.js and zv-build-mt.js.
  const ZorventalaBuild: BuildModuleFactory;
  const ZorventalaBuildMt: BuildModuleFactory;
}
