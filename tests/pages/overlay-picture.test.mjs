// Where the platform paints the overlay's grid itself (Linux), the page hands it every picture it
// shows and draws no grid of its own; the state machine is the page's as everywhere else.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { DEFAULT_CONFIG, emit, overlayKey, pageSuite, pictures, settle } from './harness.mjs';

const suite = pageSuite({ before, after });
const REGIONS = 'ASDFGHJKL;';
const TARGETS = 'QWERTYUIOPASDFGHJKL;ZXCVBNM,./';

const look = {
  columns: REGIONS,
  rows: TARGETS,
  grid_opacity: DEFAULT_CONFIG.grid_opacity,
  grid_line_color: DEFAULT_CONFIG.grid_line_color,
  text_color: DEFAULT_CONFIG.text_color,
  text_size: DEFAULT_CONFIG.text_size,
};
const picture = (level, region, target, free_cursor = false) => ({ ...look, level, region, target, free_cursor });

async function openPainted(t) {
  const page = await suite.open(t, { label: 'overlay', paintsNatively: true });
  await page.waitForFunction(() => window.__fakeHost.pictures.length > 0 && window.__fakeHost.calls.length > 0);
  await settle(page);
  return page;
}

// What the host is handed last after each step; the first picture is the page's start.
const CASES = [
  { steps: [], last: picture(1, null, null) },
  { steps: [['key', 'G']], last: picture(2, 'G', null) },
  { steps: [['key', 'G'], ['key', 'A']], last: picture(3, 'G', 'A') },
  { steps: [['key', 'G'], ['key', 'A'], ['key', 'Backspace']], last: picture(1, null, null) },
  { steps: [['key', 'Q']], last: picture(1, null, null) },
  { steps: [['key', 'D'], ['event', 'overlay-control', 'back']], last: picture(1, null, null) },
  { steps: [['key', 'D'], ['event', 'enter-free-cursor']], last: picture(2, 'D', null, true) },
  { steps: [['event', 'enter-free-cursor'], ['event', 'overlay-reset']], last: picture(1, null, null) },
];

for (const c of CASES) {
  test(`the host is handed the picture after ${JSON.stringify(c.steps)}`, async (t) => {
    const page = await openPainted(t);
    for (const [kind, name, payload] of c.steps) {
      if (kind === 'key') await overlayKey(page, name);
      else await emit(page, name, payload ?? null);
    }
    await settle(page);
    const handed = await pictures(page);
    assert.deepEqual(handed.at(-1), c.last);
    assert.equal(await page.evaluate(() => document.querySelector('#app').childElementCount), 0,
      'the page draws no grid of its own');
  });
}

test('each state change hands over one picture; a key release hands over none', async (t) => {
  const page = await openPainted(t);
  const before = (await pictures(page)).length;
  await overlayKey(page, 'G');
  await overlayKey(page, 'G', { down: false });
  await overlayKey(page, 'A');
  await settle(page);
  assert.equal((await pictures(page)).length - before, 2);
});

test('config-updated hands over the restyled picture at once, at the same level', async (t) => {
  const page = await openPainted(t);
  await overlayKey(page, 'F');
  await emit(page, 'config-updated', { text_size: 22, grid_line_color: '#0000ff', grid_opacity: 0.3 });
  await settle(page);
  assert.deepEqual((await pictures(page)).at(-1),
    { ...picture(2, 'F', null), text_size: 22, grid_line_color: '#0000ff', grid_opacity: 0.3 });
});

test('without the channel the page draws its grid and hands over nothing', async (t) => {
  const page = await suite.open(t, { label: 'overlay' });
  await page.waitForSelector('#app > .grid');
  await overlayKey(page, 'G');
  await settle(page);
  assert.deepEqual(await pictures(page), []);
});

test('the host is handed the user\'s layout\'s labels with the keys\' names once it told them', async (t) => {
  const page = await openPainted(t);
  const german = Object.fromEntries([...TARGETS].map((key, index) => [key, [...'QWERTZUIOPASDFGHJKLÖYXCVBNM,.-'][index]]));
  await emit(page, 'key-labels', german);
  await emit(page, 'overlay-reset', null);
  await overlayKey(page, 'G');
  await settle(page);
  assert.deepEqual((await pictures(page)).at(-1), {
    ...picture(2, 'G', null),
    column_labels: 'ASDFGHJKLÖ',
    row_labels: 'QWERTZUIOPASDFGHJKLÖYXCVBNM,.-',
  });
});
