// Saves pictures of both pages for a person to look at: the overlay at each
// level over a busy desktop, and every settings section at the window's
// default and minimum sizes.
//   node tests/pages/screenshots.mjs <output folder>
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { DEFAULT_CONFIG, launchChromium, openPage, serveDist } from './harness.mjs';

const SECTIONS = [
  'General',
  'Activation shortcuts',
  'Grid layout',
  'Mouse actions',
  'Free cursor mode',
  'Appearance',
  'Multiple monitors',
  'Advanced',
  'About',
];
const SIZES = [
  [960, 680],
  [760, 560],
];
const slug = (text) => text.toLowerCase().replace(/[^a-z0-9]+/g, '-');

// A stand-in desktop with light and dark areas, text and colour, so the
// overlay's transparency and the legibility of its labels can be judged.
function busyDesktop() {
  const windows = [
    ['#fdfdfd', '#1d1d1f', 40, 60, 620, 420],
    ['#1e1e2e', '#cdd6f4', 700, 120, 820, 520],
    ['#fff4d6', '#4a3b12', 180, 520, 640, 330],
  ]
    .map(
      ([bg, fg, x, y, w, h], i) => `<div style="position:absolute;left:${x}px;top:${y}px;width:${w}px;height:${h}px;background:${bg};color:${fg};
        border-radius:10px;box-shadow:0 10px 30px #0006;padding:18px;font:15px/1.5 sans-serif;overflow:hidden">
        <h2 style="margin:0 0 8px">Document ${i + 1}</h2>${'<p>The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs. 0123456789</p>'.repeat(8)}</div>`,
    )
    .join('');
  return `<!doctype html><html><body style="margin:0;overflow:hidden;width:100vw;height:100vh;
    background:linear-gradient(135deg,#1f6f8b 0%,#99a8b2 35%,#e6d5b8 60%,#e45826 100%)">
    ${windows}<iframe src="/" style="position:fixed;inset:0;width:100vw;height:100vh;border:0;background:transparent"></iframe></body></html>`;
}

async function openDesktop(browser, url, deviceScaleFactor) {
  const page = await openPage(browser, `${url}desktop.html`, {
    label: 'overlay',
    viewport: { width: 1600, height: 900 },
    deviceScaleFactor,
  });
  const frame = page.frames().find((f) => f !== page.mainFrame());
  await frame.waitForSelector('.grid');
  const key = (name) =>
    frame.evaluate((k) => window.__fakeHost.emit('overlay-key', { key: k, down: true, ctrl: false, alt: false, shift: false }), name);
  return { page, frame, key };
}

async function overlayShots(browser, url, folder) {
  const { page, key } = await openDesktop(browser, url, 1);
  const shots = [
    ['overlay-level-1', []],
    ['overlay-level-2', ['D']],
    ['overlay-level-3', ['K']],
  ];
  for (const [name, keys] of shots) {
    for (const k of keys) await key(k);
    await page.screenshot({ path: join(folder, `${name}.png`) });
  }
  await page.closeContext();

  // The precision cell is small on a real monitor, so it is also shown enlarged.
  const zoomed = await openDesktop(browser, url, 4);
  await zoomed.key('D');
  await zoomed.key('K');
  const cell = await zoomed.frame.evaluate(() => document.querySelector('.precision-cell').getBoundingClientRect().toJSON());
  const clip = { x: cell.x - 40, y: cell.y - 30, width: cell.width + 80, height: cell.height + 60 };
  await zoomed.page.screenshot({ path: join(folder, 'overlay-level-3-detail.png'), clip });
  await zoomed.page.closeContext();
}

async function settingsShots(browser, url, folder) {
  for (const [width, height] of SIZES) {
    const page = await openPage(browser, url, {
      viewport: { width, height },
      answers: { save_config: { error: 'Text size must be between 8 and 28' } },
    });
    await page.waitForSelector('.settings-shell main');
    for (const section of SECTIONS) {
      await page.click(`.nav[data-section="${section}"]`);
      await page.screenshot({ path: join(folder, `settings-${width}x${height}-${slug(section)}.png`) });
    }
    if (width === 960) {
      await page.click('.nav[data-section="Activation shortcuts"]');
      await page.click('#shortcut-recorder');
      await page.keyboard.down('Control');
      await page.keyboard.down('Alt');
      await page.screenshot({ path: join(folder, 'settings-960x680-recording.png') });
      await page.keyboard.up('Alt');
      await page.keyboard.up('Control');
      await page.click('.nav[data-section="Appearance"]');
      await page.fill('input[data-field=text_size]', '40');
      await page.click('#save-settings');
      await page.waitForSelector('.save-message:not(:empty)');
      await page.screenshot({ path: join(folder, 'settings-960x680-refused-save.png') });
    }
    await page.closeContext();
  }
  const disabled = await openPage(browser, url, { config: { ...DEFAULT_CONFIG, enabled: false } });
  await disabled.click('.nav[data-section="General"]');
  await disabled.screenshot({ path: join(folder, 'settings-960x680-general-disabled.png') });
  await disabled.closeContext();
}

const folder = resolve(process.argv[2] ?? 'build/screenshots');
mkdirSync(folder, { recursive: true });
const server = await serveDist({ '/desktop.html': busyDesktop() });
const browser = await launchChromium();
try {
  await overlayShots(browser, server.url, folder);
  await settingsShots(browser, server.url, folder);
  console.log(`screenshots saved in ${folder}`);
} finally {
  await browser.close();
  await server.close();
}
