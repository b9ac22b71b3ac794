import { defineConfig } from 'vite';

// The overlay's script for a host without a web view (src/overlay-script.ts): one classic script
// beside the pages in dist, since JavaScriptCore alone has no module loader. It defines the
// global ZentrivoOverlay, the name the Linux program looks for (platform/linux/jsc).
export default defineConfig({
  build: {
    outDir: 'dist',
    emptyOutDir: false,
    copyPublicDir: false,
    target: 'es2022',
    lib: {
      entry: 'src/overlay-script.ts',
      name: 'ZentrivoOverlay',
      formats: ['iife'],
      fileName: () => 'overlay-script.js',
    },
  },
});
