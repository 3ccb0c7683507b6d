// SPDX-License-Identifier: GPL-3.0-or-later
// The database's heavy work, off the page's thread: writing the file into
// the Origin Private File System through a sync access handle, and the build
// by the engine's own WebAssembly instance, which is thrown away with this
// worker so its memory goes back.
import { DatabaseName } from './storage';

export type WorkerRequest =
  | { kind: 'store'; source: Blob } // a file given from disk, written as it is
  | { kind: 'storeBytes'; bytes: Uint8Array } // computed bytes
  | { kind: 'build'; threads: number }
  | { kind: 'hash' };
export type WorkerReply =
  | { kind: 'progress'; stage: 'build' | 'write' | 'hash'; done: number; total: number }
  | { kind: 'stored' }
  | { kind: 'built'; bytes: Uint8Array; seconds: number }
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
function* slices(bytes: Uint8Array, size = 8 << 20): Iterable<Uint8Array> {
  for (let at = 0; at < bytes.length; at += size) yield bytes.subarray(at, Math.min(bytes.length, at + size));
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
  build(threads: number, progress: (done: number, total: number) => void): Uint8Array;
}

self.onmessage = async (event: MessageEvent<WorkerRequest>) => {
  const request = event.data;
  try {
    if (request.kind === 'store') {
      await storeChunks(streamOf(request.source), request.source.size);
      post({ kind: 'stored' });
    } else if (request.kind === 'storeBytes') {
      await storeChunks(slices(request.bytes), request.bytes.length);
      post({ kind: 'stored' });
    } else if (request.kind === 'hash') {
      post({ kind: 'hash', hex: await hashStored() });
    } else if (request.kind === 'build') {
      const url = new URL('engine/build.js', self.location.href.replace(/assets\/[^/]*$/, '')).href;
      let engine: BuildModule;
      try {
        engine = (await import(/* @vite-ignore */ url)) as BuildModule;
      } catch {
        throw new Error('the engine\'s WebAssembly build is not part of this site');
      }
      const started = performance.now();
      const bytes = engine.build(request.threads, (done, total) => post({ kind: 'progress', stage: 'build', done, total }));
      const seconds = (performance.now() - started) / 1000;
      await storeChunks(slices(bytes), bytes.length);
      post({ kind: 'built', bytes, seconds }, [bytes.buffer]);
    }
  } catch (error) {
    post({ kind: 'error', text: error instanceof Error ? error.message : String(error) });
  }
};
