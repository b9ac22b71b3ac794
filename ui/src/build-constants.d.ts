// Values the page build writes into the bundle (see vite.config.ts).
declare const __ZENTRIVO_VERSION__: string;
