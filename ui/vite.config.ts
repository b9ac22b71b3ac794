import { defineConfig } from 'vite';

export default defineConfig({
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
