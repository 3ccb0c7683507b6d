// SPDX-License-Identifier: GPL-3.0-or-later
// The database's heavy work, off the page's thread: writing the file into
// the Origin Private File System through a sync access handle, and the build
// by the engine's own WebAssembly instance, which is thrown away with this
// worker so its memory goes back.
import { DatabaseName } from './storage';

export type WorkerRequest =
  | { kind: 'store'; source: Blob } // a file given from disk, written as it is
  | { kind: 'build'; threads: number }
  | { kind: 'hash' };
export type WorkerReply =
  | { kind: 'progress'; stage: 'build' | 'write' | 'hash'; done: number; total: number }
  | { kind: 'stored' }
  | { kind: 'built'; seconds: number; threads: number }
  | { kind: 'hash'; hex: string }
  | { kind: 'error'; text: string };

const post = (reply: WorkerReply, transfer: Transferable[] = []) => (self as unknown as Worker).postMessage(reply, transfer);

async function openForWriting() {
  const root = await navigator.storage.getDirectory();
  const temporary = await root.getFileHandle(DatabaseName + '.part', { create: true });
  return { root, temporary, handle: await temporary.createSyncAccessHandle() };
}

// Written under a temporary name and renamed when complete, so a cut-short
// write never leaves a file the next visit would take for the database.
async function finish(root: FileSystemDirectoryHandle, temporary: FileSystemFileHandle) {
  const movable = temporary as FileSystemFileHandle & { move?(name: string): Promise<void> };
  if (movable.move) await movable.move(DatabaseName);
  else throw new Error('this browser cannot rename a stored file');
  void root;
}

async function storeChunks(chunks: AsyncIterable<Uint8Array> | Iterable<Uint8Array>, total: number) {
  const { root, temporary, handle } = await openForWriting();
  try {
    handle.truncate(0);
    let at = 0;
    for await (const chunk of chunks) {
      for (let written = 0; written < chunk.length; )
        written += handle.write(chunk.subarray(written), { at: at + written });
      at += chunk.length;
      post({ kind: 'progress', stage: 'write', done: at, total });
    }
    handle.flush();
  } finally {
    handle.close();
  }
  await finish(root, temporary);
}

async function* streamOf(blob: Blob): AsyncIterable<Uint8Array> {
  const reader = blob.stream().getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return;
    yield value;
  }
}

async function hashStored(): Promise<string> {
  // SHA-256 over the whole file in one digest: crypto.subtle has no
  // incremental form, and the worker is thrown away afterwards.
  const root = await navigator.storage.getDirectory();
  const file = await (await root.getFileHandle(DatabaseName)).getFile();
  const digest = await crypto.subtle.digest('SHA-256', await file.arrayBuffer());
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

interface BuildModule {
  build(threads: number, onProgress?: (level: number, settled: number, seconds: number) => void): {
    ok: boolean;
    error: string;
    seconds: number;
    threads: number;
    levels: number;
  };
  bytes(): Uint8Array | null;
  releaseBytes(): void;
}
type BuildFactory = (options: { locateFile: (file: string) => string; mainScriptUrlOrBlob?: string }) => Promise<BuildModule>;

// The engine's build module, a classic script beside the page in wasm/:
// the threaded one when the page is cross-origin isolated.
async function loadBuildModule(threads: number): Promise<BuildModule> {
  try {
    return await loadBuildModuleOf(threads);
  } catch (error) {
    if (threads > 1) return loadBuildModuleOf(1); // a site without the threaded module
    throw error;
  }
}
async function loadBuildModuleOf(threads: number): Promise<BuildModule> {
  const base = new URL('../wasm/', self.location.href).href;
  const name = threads > 1 ? 'zv-build-mt' : 'zv-build';
  try {
    (self as unknown as { importScripts(url: string): void }).importScripts(base + name + '.js');
  } catch {
    throw new Error("the engine's WebAssembly is not part of this site");
  }
  const factory = (self as unknown as Record<string, BuildFactory>)[threads > 1 ? 'ZorventalaBuildMt' : 'ZorventalaBuild'];
  return factory({ locateFile: (file) => base + file, mainScriptUrlOrBlob: base + name + '.js' });
}

// Chunks copied out of the module's heap: a shared heap (threads) cannot be
// handed to storage as it is. One buffer serves every chunk, as storeChunks
// writes each before taking the next: fresh slices would leave up to the
// file's size of garbage beside the module's heap until a collection.
function* copiedSlices(bytes: Uint8Array, size = 8 << 20): Iterable<Uint8Array> {
  const buffer = new Uint8Array(Math.min(size, bytes.length));
  for (let at = 0; at < bytes.length; at += size) {
    const length = Math.min(size, bytes.length - at);
    buffer.set(bytes.subarray(at, at + length));
    yield buffer.subarray(0, length);
  }
}

self.onmessage = async (event: MessageEvent<WorkerRequest>) => {
  const request = event.data;
  try {
    if (request.kind === 'store') {
      await storeChunks(streamOf(request.source), request.source.size);
      post({ kind: 'stored' });
    } else if (request.kind === 'hash') {
      post({ kind: 'hash', hex: await hashStored() });
    } else if (request.kind === 'build') {
      const engine = await loadBuildModule(request.threads);
      const total = 254186856;
      const result = engine.build(request.threads, (_level, settled) => post({ kind: 'progress', stage: 'build', done: settled, total }));
      if (!result.ok) throw new Error(result.error);
      const bytes = engine.bytes() as Uint8Array;
      await storeChunks(copiedSlices(bytes), bytes.length);
      engine.releaseBytes();
      // The engine says 0 for its calling thread alone: that is one thread.
      post({ kind: 'built', seconds: result.seconds, threads: Math.max(1, result.threads) });
    }
  } catch (error) {
    post({ kind: 'error', text: error instanceof Error ? error.message : String(error) });
  }
};
