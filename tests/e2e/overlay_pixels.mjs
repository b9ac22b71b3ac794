// Compares screenshots of the real overlay with what the page should show.
//   node tests/e2e/overlay_pixels.mjs <job.json>
// The job names the screen size in physical pixels, optionally its scale (a scale 2 output
// shows the page laid out at half that size with two physical pixels per CSS pixel), and for
// each case, the page state (keys typed, records sent with config-updated, the key-labels
// payload of the user's layout), a screenshot of the screen without the overlay (background) and one
// with it (shot). Chromium renders the same state of the same bundle on a transparent canvas;
// laid over the background that is the expected picture. Prints one JSON line per case:
//   stray      pixels that differ from the background although the page draws nothing within
//              STRAY_RADIUS pixels of them (what an earlier frame left behind shows up here);
//   drawn      pixels the page draws on;
//   mismatched drawn pixels whose colour matches no expected pixel within 1 pixel (TOLERANCE
//              per channel), allowing for how the two engines rasterise text;
//   strayBox   the bounding box of the stray pixels, for the failure message;
//   versus     only for a case that names a second page state to tell apart (`versus`, for
//              instance other key labels): `decisive`, the pixels where the two expected pictures
//              differ clearly, and `closer`, how many of those the shot is nearer to this case's.
// and writes a picture of the differences next to the shot (red: stray, yellow: mismatched).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { DEFAULT_CONFIG, emit, launchChromium, openPage, overlayKey, serveDist } from '../pages/harness.mjs';

const STRAY_RADIUS = 2;
const TOLERANCE = 48;

function readRgba(path, width, height) {
  const raw = execFileSync('convert', [path, '-alpha', 'on', '-depth', '8', 'rgba:-'], { maxBuffer: 64 << 20 });
  if (raw.length !== width * height * 4) throw new Error(`${path} is not ${width} x ${height}`);
  return raw;
}

function writeRgba(path, pixels, width, height) {
  execFileSync('convert', ['-size', `${width}x${height}`, '-depth', '8', 'rgba:-', path], { input: pixels });
}

async function renderReference(browser, url, state, width, height, scale) {
  const page = await openPage(browser, url, {
    label: 'overlay',
    viewport: { width: width / scale, height: height / scale },
    deviceScaleFactor: scale,
    config: { ...DEFAULT_CONFIG, ...(state.config ?? {}) },
  });
  await page.waitForSelector('.grid');
  // What the user's keyboard layout prints, told before the opening as the host does.
  if (state.labels) await emit(page, 'key-labels', state.labels);
  for (const record of state.updates ?? []) await emit(page, 'config-updated', record);
  for (const key of state.keys ?? []) await overlayKey(page, key);
  // Two frames: the last change is styled, laid out and painted.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const png = await page.screenshot({ omitBackground: true, type: 'png' });
  await page.closeContext();
  return png;
}

// The page's pixels laid over the background, as the compositor blends them.
function composite(page, background) {
  const out = Buffer.alloc(background.length);
  for (let i = 0; i < background.length; i += 4) {
    const alpha = page[i + 3] / 255;
    for (let c = 0; c < 3; c++) out[i + c] = Math.round(page[i + c] * alpha + background[i + c] * (1 - alpha));
    out[i + 3] = 255;
  }
  return out;
}

function drawnNear(page, width, height, x, y, radius) {
  for (let dy = -radius; dy <= radius; dy++) {
    const yy = y + dy;
    if (yy < 0 || yy >= height) continue;
    for (let dx = -radius; dx <= radius; dx++) {
      const xx = x + dx;
      if (xx >= 0 && xx < width && page[(yy * width + xx) * 4 + 3] > 0) return true;
    }
  }
  return false;
}

function matchesNear(shot, expected, width, height, x, y) {
  const i = (y * width + x) * 4;
  for (let dy = -1; dy <= 1; dy++) {
    const yy = y + dy;
    if (yy < 0 || yy >= height) continue;
    for (let dx = -1; dx <= 1; dx++) {
      const xx = x + dx;
      if (xx < 0 || xx >= width) continue;
      const j = (yy * width + xx) * 4;
      if (Math.abs(shot[i] - expected[j]) <= TOLERANCE && Math.abs(shot[i + 1] - expected[j + 1]) <= TOLERANCE && Math.abs(shot[i + 2] - expected[j + 2]) <= TOLERANCE) return true;
    }
  }
  return false;
}

const DECISIVE = 96;

// Where the expected pictures of two page states differ clearly, which one the shot is nearer.
function versus(page, other, background, shot) {
  const expected = composite(page, background);
  const rival = composite(other, background);
  let decisive = 0;
  let closer = 0;
  for (let i = 0; i < expected.length; i += 4) {
    let apart = 0;
    let toExpected = 0;
    let toRival = 0;
    for (let c = 0; c < 3; c++) {
      apart += Math.abs(expected[i + c] - rival[i + c]);
      toExpected += Math.abs(shot[i + c] - expected[i + c]);
      toRival += Math.abs(shot[i + c] - rival[i + c]);
    }
    if (apart < DECISIVE) continue;
    decisive++;
    if (toExpected < toRival) closer++;
  }
  return { decisive, closer };
}

function compare(page, background, shot, width, height) {
  const expected = composite(page, background);
  const picture = Buffer.alloc(background.length);
  let stray = 0;
  let drawn = 0;
  let mismatched = 0;
  const box = { left: width, top: height, right: -1, bottom: -1 };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const differs = shot[i] !== background[i] || shot[i + 1] !== background[i + 1] || shot[i + 2] !== background[i + 2];
      let mark = null;
      if (page[i + 3] > 0) {
        drawn++;
        if (!matchesNear(shot, expected, width, height, x, y)) {
          mismatched++;
          mark = [255, 220, 0];
        }
      } else if (differs && !drawnNear(page, width, height, x, y, STRAY_RADIUS)) {
        stray++;
        mark = [255, 0, 0];
        box.left = Math.min(box.left, x);
        box.top = Math.min(box.top, y);
        box.right = Math.max(box.right, x);
        box.bottom = Math.max(box.bottom, y);
      }
      const pixel = mark ?? [shot[i] >> 2, shot[i + 1] >> 2, shot[i + 2] >> 2];
      picture.set([...pixel, 255], i);
    }
  }
  const strayBox = box.right < 0 ? null : [box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1];
  return { result: { stray, drawn, mismatched, strayBox }, picture };
}

const job = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const { width, height } = job;
const scale = job.scale ?? 1;
const server = await serveDist();
const browser = await launchChromium();
try {
  for (const state of job.cases) {
    const png = await renderReference(browser, server.url, state, width, height, scale);
    const referencePath = state.shot.replace(/\.png$/, '-chromium.png');
    execFileSync('convert', ['png:-', referencePath], { input: png });
    const page = readRgba(referencePath, width, height);
    const background = readRgba(state.background, width, height);
    const shot = readRgba(state.shot, width, height);
    const { result, picture } = compare(page, background, shot, width, height);
    writeRgba(join(dirname(state.shot), `${state.name}-differences.png`), picture, width, height);
    if (state.versus) {
      const otherPng = await renderReference(browser, server.url, { ...state, ...state.versus }, width, height,
        scale);
      const otherPath = join(dirname(state.shot), `${state.name}-versus-chromium.png`);
      execFileSync('convert', ['png:-', otherPath], { input: otherPng });
      result.versus = versus(page, readRgba(otherPath, width, height), background, shot);
    }
    console.log(JSON.stringify({ name: state.name, ...result }));
  }
} finally {
  await browser.close();
  await server.close();
}
