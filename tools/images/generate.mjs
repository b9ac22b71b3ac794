// Regenerates every image of the program from code, or with --check
// verifies that the committed files are exactly what the code produces.
//   node tools/images/generate.mjs          write the files
//   node tools/images/generate.mjs --check  compare, exit 1 on a difference
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { encodePng, encodeIco } from './png.mjs';
import { flatten } from './raster.mjs';
import { renderIcon } from './icon.mjs';
import { renderPaper } from './paper.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The flat icon sits on the paper colour of the settings page, which is
// also what shows around it wherever the square's corners are not clipped.
const PAPER = [0xf3, 0xed, 0xdb];

function opaqueRgba(rgba) {
  const rgb = flatten(rgba, PAPER);
  const out = new Uint8Array(rgba.length);
  for (let i = 0, j = 0; i < out.length; i += 4, j += 3) {
    out[i] = rgb[j];
    out[i + 1] = rgb[j + 1];
    out[i + 2] = rgb[j + 2];
    out[i + 3] = 255;
  }
  return out;
}

const targets = [
  // The settings page shows it as a 38-pixel badge: 128 pixels serve a scale of 3, and a larger
  // picture would only be decoded (6 MB at 1254 pixels) and held by the web process.
  ['ui/src/assets/zentrivo-icon.png', () => encodePng(128, 128, 3, flatten(renderIcon(128), PAPER))],
  ['ui/src/assets/paper-background.png', () => encodePng(906, 1735, 3, renderPaper(906, 1735))],
  ['src/app/resources/tray-icon.png', () => encodePng(128, 128, 4, renderIcon(128))],
  ['src/app/resources/window-icon.rgba', () => Buffer.from(opaqueRgba(renderIcon(32)))],
  ['icons/icon.ico', () => encodeIco([16, 24, 32, 48, 64, 128, 256].map((size) => ({ size, rgba: renderIcon(size) })))],
  // The Linux package installs these into the hicolor theme under the program's desktop id.
  ...[16, 24, 32, 48, 64, 128, 256, 512].map((size) => [
    `icons/hicolor/${size}x${size}/apps/app.zentrivo.desktop.png`,
    () => encodePng(size, size, 4, renderIcon(size)),
  ]),
];

const check = process.argv.includes('--check');
const only = process.argv.slice(2).filter((a) => !a.startsWith('--'));
let failures = 0;
for (const [path, make] of targets) {
  if (only.length && !only.some((o) => path.includes(o))) continue;
  const bytes = make();
  const file = join(root, path);
  if (check) {
    let committed;
    try {
      committed = readFileSync(file);
    } catch {
      committed = null;
    }
    const same = committed !== null && Buffer.compare(committed, bytes) === 0;
    console.log(`${same ? 'ok  ' : 'DIFF'} ${relative(root, file)} (${bytes.length} bytes)`);
    if (!same) failures++;
  } else {
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, bytes);
    console.log(`wrote ${relative(root, file)} (${bytes.length} bytes)`);
  }
}
if (failures) {
  console.error(`${failures} image(s) differ from what tools/images/generate.mjs produces`);
  process.exit(1);
}
