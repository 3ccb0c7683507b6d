// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the stored database (the Origin Private File System's Зорвентала.dat)
// whole, as soon as it starts, and hands the bytes over to the page
// (transferred, not copied): { kind: 'read', bytes, milliseconds }, or
// { kind: 'error', text } when there is no file or it cannot be read. A
// classic worker with no build step, so that the page can start it from its
// first lines, before its own script has loaded: the 254 MB are then written
// off the page's thread while the page and its module load.
(async () => {
  const started = performance.now();
  let handle = null;
  try {
    const root = await navigator.storage.getDirectory();
    handle = await (await root.getFileHandle('Зорвентала.dat')).createSyncAccessHandle();
    const bytes = new Uint8Array(handle.getSize());
    const chunk = 8 << 20;
    for (let read = 0; read < bytes.length; ) {
      const n = handle.read(bytes.subarray(read, Math.min(bytes.length, read + chunk)), { at: read });
      if (n <= 0) throw new Error('the stored file was cut short');
      read += n;
    }
    handle.close();
    handle = null;
    postMessage({ kind: 'read', bytes, milliseconds: performance.now() - started }, [bytes.buffer]);
  } catch (error) {
    if (handle) handle.close();
    postMessage({ kind: 'error', text: error instanceof Error ? error.message : String(error) });
  }
})();
