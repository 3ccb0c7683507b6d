// SPDX-License-Identifier: GPL-3.0-or-later
// The database file in the Origin Private File System: its presence and the
// checks of a file given from disk.
import { PlacementCount } from './model/squares';

export const DatabaseName = 'Зорвентала.dat';
export const DatabaseSize = PlacementCount;

export async function storageRoot(): Promise<FileSystemDirectoryHandle | null> {
  try {
    return await navigator.storage.getDirectory();
  } catch {
    return null;
  }
}

export async function storedDatabase(): Promise<File | null> {
  const root = await storageRoot();
  if (!root) return null;
  try {
    const file = await (await root.getFileHandle(DatabaseName)).getFile();
    return file.size === DatabaseSize ? file : null;
  } catch {
    return null;
  }
}

// The goal reads 0; a few placements far from it read a distance.
export const ProbeGoal = 44989;
export const ProbeFar = [0, 254186855, 253873520, 127093428];
export function looksLikeDatabase(bytes: Uint8Array): boolean {
  return bytes.length === DatabaseSize && bytes[ProbeGoal] === 0 && ProbeFar.every((i) => bytes[i] > 0 && bytes[i] < 100);
}

export async function requestPersistence(): Promise<boolean> {
  try {
    return (await navigator.storage.persisted()) || (await navigator.storage.persist());
  } catch {
    return false;
  }
}

// The record of games: the controller's SQLite file, kept whole in storage
// and written again after each change (it is kilobytes).
export const RecordName = 'record.sqlite';
const SqliteHeader = 'SQLite format 3\0';

export function looksLikeSqlite(bytes: Uint8Array): boolean {
  return bytes.length >= 100 && new TextDecoder().decode(bytes.subarray(0, 16)) === SqliteHeader;
}

export async function readRecord(): Promise<Uint8Array | null> {
  const root = await storageRoot();
  if (!root) return null;
  try {
    const file = await (await root.getFileHandle(RecordName)).getFile();
    return new Uint8Array(await file.arrayBuffer());
  } catch {
    return null;
  }
}

// Written under a temporary name and moved over the old file, so a write cut
// short leaves the last complete record.
export async function writeRecord(bytes: Uint8Array): Promise<void> {
  const root = await storageRoot();
  if (!root) throw new Error('no storage');
  const temporary = await root.getFileHandle(RecordName + '.part', { create: true });
  const writable = await temporary.createWritable();
  await writable.write(bytes as Uint8Array<ArrayBuffer>);
  await writable.close();
  const movable = temporary as FileSystemFileHandle & { move?(name: string): Promise<void> };
  if (movable.move) await movable.move(RecordName);
  else throw new Error('this browser cannot rename a stored file');
}
