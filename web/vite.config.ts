// SPDX-License-Identifier: GPL-3.0-or-later
import { defineConfig } from 'vite';

export default defineConfig({
  base: './',
  build: { outDir: 'dist', target: 'es2022', assetsInlineLimit: 0 },
  // The Worker is a classic script: it imports the engine's classic modules.
  worker: { format: 'iife' },
});
