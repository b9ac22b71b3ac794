import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';

// The product's version lives in one file at the top of the repository.
const version = readFileSync(new URL('../VERSION', import.meta.url), 'utf8').trim();

export default defineConfig({
  define: { __ZENTRIVO_VERSION__: JSON.stringify(version) },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // The host serves exactly what is in dist, so the images must stay files
    // under assets/ rather than being inlined into the style sheet.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
