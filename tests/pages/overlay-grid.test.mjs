import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { DEFAULT_CONFIG, emit, overlayKey, pageSuite, settle } from './harness.mjs';

const suite = pageSuite({ before, after });
const TARGETS = 'QWERTYUIOPASDFGHJKL;ZXCVBNM,./';

// What the grid shows, reduced to what the cases compare.
function gridSummary(page) {
  return page.evaluate(() => {
    const grid = document.querySelector('#app > .grid');
    const cells = [...grid.children];
    const indices = (cls) => cells.flatMap((c, i) => (c.classList.contains(cls) ? [i] : []));
    const precision = cells.find((c) => c.classList.contains('precision-cell'));
    return {
      classes: grid.className,
      count: cells.length,
      allCells: cells.every((c) => c.classList.contains('grid-cell')),
      selected: indices('selected'),
      mutedCount: indices('muted').length,
      precision: indices('precision-cell'),
      mini: precision?.querySelector('.mini-grid') ? [...precision.querySelectorAll('.mini-grid > span')].map((s) => s.textContent).join('') : null,
      labels: cells.map((c) => (c.querySelector('.region-key')?.textContent ?? '') + (c.querySelector('.target-key')?.textContent ?? '')),
    };
  });
}

const column = (index) => Array.from({ length: 30 }, (_, row) => row * 10 + index);

const GRID_CASES = [
  { keys: [], classes: 'grid matrix level-1', selected: [], muted: 0, precision: [], mini: null },
  { keys: ['Backspace'], classes: 'grid matrix level-1', selected: [], muted: 0, precision: [], mini: null },
  { keys: ['Q'], classes: 'grid matrix level-1', selected: [], muted: 0, precision: [], mini: null },
  { keys: ['D'], classes: 'grid matrix level-2', selected: column(2), muted: 270, precision: [], mini: null },
  { keys: [';'], classes: 'grid matrix level-2', selected: column(9), muted: 270, precision: [], mini: null },
  { keys: ['D', 'K'], classes: 'grid matrix level-3', selected: column(2), muted: 299, precision: [172], mini: TARGETS },
  { keys: ['A', ';'], classes: 'grid matrix level-3', selected: column(0), muted: 299, precision: [190], mini: TARGETS },
  { keys: ['D', 'K', 'Backspace'], classes: 'grid matrix level-1', selected: [], muted: 0, precision: [], mini: null },
  { keys: ['D', 'ArrowRight'], classes: 'grid matrix level-2', selected: column(2), muted: 270, precision: [], mini: null },
  { keys: ['D', '1'], classes: 'grid matrix level-2', selected: column(2), muted: 270, precision: [], mini: null },
];

for (const c of GRID_CASES) {
  test(`grid after ${JSON.stringify(c.keys)}: ${c.classes}`, async (t) => {
    const page = await suite.open(t, { label: 'overlay' });
    await page.waitForSelector('.grid');
    for (const key of c.keys) await overlayKey(page, key);
    await settle(page);
    const grid = await gridSummary(page);
    assert.equal(grid.classes, c.classes);
    assert.equal(grid.count, 300);
    assert.ok(grid.allCells);
    assert.deepEqual(grid.selected, c.selected);
    assert.equal(grid.mutedCount, c.muted);
    assert.deepEqual(grid.precision, c.precision);
    assert.equal(grid.mini, c.mini);
  });
}

test('cells are in reading order: one row per target key, one column per region key', async (t) => {
  const page = await suite.open(t, { label: 'overlay' });
  await page.waitForSelector('.grid');
  const { labels } = await gridSummary(page);
  assert.deepEqual(labels.slice(0, 10), [...'ASDFGHJKL;'].map((r) => `${r}Q`));
  assert.equal(labels[19 * 10 + 9], ';;');
  assert.equal(labels[299], ';/');
});

test('the mini grid lays its keys out as the keyboard rows inside the precision cell', async (t) => {
  const page = await suite.open(t, { label: 'overlay', viewport: { width: 1600, height: 900 } });
  await page.waitForSelector('.grid');
  await overlayKey(page, 'G');
  await overlayKey(page, 'H');
  const rows = await page.evaluate(() => {
    const cell = document.querySelector('.precision-cell').getBoundingClientRect();
    const spans = [...document.querySelectorAll('.mini-grid > span')];
    const byRow = new Map();
    for (const span of spans) {
      const box = span.getBoundingClientRect();
      const inside = box.left >= cell.left - 0.5 && box.right <= cell.right + 0.5 && box.top >= cell.top - 0.5 && box.bottom <= cell.bottom + 0.5;
      if (!inside) return 'outside';
      const key = Math.round(box.top);
      byRow.set(key, (byRow.get(key) ?? '') + span.textContent);
    }
    return [...byRow.entries()].sort((a, b) => a[0] - b[0]).map(([, text]) => text);
  });
  assert.deepEqual(rows, ['QWERTYUIOP', 'ASDFGHJKL;', 'ZXCVBNM,./']);
});

const styleOf = (page) =>
  page.evaluate(() => {
    const root = document.documentElement.style;
    const label = document.querySelector('.region-key');
    const cell = document.querySelector('.grid-cell');
    return {
      props: ['--grid-alpha', '--grid-alpha-soft', '--grid-color', '--grid-text', '--grid-text-size'].map((p) => root.getPropertyValue(p)),
      fontSize: getComputedStyle(label).fontSize,
      labelColour: getComputedStyle(label).color,
      rightBorder: getComputedStyle(cell).borderRightColor,
    };
  });

test('the record from get_config becomes the grid style properties', async (t) => {
  const config = { ...DEFAULT_CONFIG, grid_opacity: 0.8, grid_line_color: '#ff0000', text_color: '#00ff00', text_size: 20 };
  const page = await suite.open(t, { label: 'overlay', config });
  await page.waitForSelector('.grid');
  await page.waitForFunction(() => document.documentElement.style.getPropertyValue('--grid-text-size') === '20px');
  const style = await styleOf(page);
  assert.deepEqual(style.props, ['80%', '65.6%', '#ff0000', '#00ff00', '20px']);
  assert.equal(style.fontSize, '20px');
  assert.equal(style.labelColour, 'rgb(0, 255, 0)');
  assert.equal(style.rightBorder, 'color(srgb 1 0 0 / 0.8)');
});

test('a refused get_config leaves the style sheet fallbacks in force', async (t) => {
  const page = await suite.open(t, { label: 'overlay', answers: { get_config: { error: 'no settings' } } });
  await page.waitForSelector('.grid');
  await settle(page);
  const style = await styleOf(page);
  assert.deepEqual(style.props, ['', '', '', '', '']);
  assert.equal(style.fontSize, '14px');
  assert.equal(style.labelColour, 'rgb(255, 255, 255)');
  assert.equal(style.rightBorder, 'color(srgb 1 1 1 / 0.55)');
});

test('config-updated merges field by field and restyles without leaving the level', async (t) => {
  const page = await suite.open(t, { label: 'overlay' });
  await page.waitForSelector('.grid');
  await overlayKey(page, 'F');
  await emit(page, 'config-updated', { text_size: 22, grid_line_color: '#0000ff' });
  const style = await styleOf(page);
  assert.deepEqual(style.props, ['55%', '45.1%', '#0000ff', '#ffffff', '22px']);
  assert.equal(style.fontSize, '22px');
  assert.equal((await gridSummary(page)).classes, 'grid matrix level-2');
});

test('host values never become markup in the overlay', async (t) => {
  const hostile = '"><img src=x onerror="window.__pwned=1">';
  const page = await suite.open(t, { label: 'overlay', config: { ...DEFAULT_CONFIG, grid_line_color: hostile, text_color: hostile } });
  await page.waitForSelector('.grid');
  await emit(page, 'config-updated', { grid_line_color: hostile });
  await overlayKey(page, 'A');
  await settle(page);
  const result = await page.evaluate(() => ({ images: document.querySelectorAll('img').length, pwned: window.__pwned ?? null }));
  assert.deepEqual(result, { images: 0, pwned: null });
});

// The host tells the user's layout before an opening: the keys keep their names (the page still
// matches them), and every label, the mini grid's too, shows what the user's keyboard prints.
const FRENCH = Object.fromEntries([...TARGETS].map((key, index) => [key, [...'AZERTYUIOPQSDFGHJKLMWXCVBN,;:!'][index]]));

test('the labels are what the user\'s layout prints on each key, the keys keep their names', async (t) => {
  const page = await suite.open(t, { label: 'overlay' });
  await page.waitForSelector('.grid');
  await emit(page, 'key-labels', FRENCH);
  await emit(page, 'overlay-reset', null);
  await settle(page);
  const { labels } = await gridSummary(page);
  assert.deepEqual(labels.slice(0, 10), [...'QSDFGHJKLM'].map((r) => `${r}A`));
  assert.equal(labels[299], 'M!');
  // G A Z by place: the keys labelled G, Q and W on a French keyboard.
  await overlayKey(page, 'G');
  await overlayKey(page, 'A');
  await settle(page);
  const grid = await gridSummary(page);
  assert.deepEqual(grid.precision, [104]);
  assert.equal(grid.mini, 'AZERTYUIOPQSDFGHJKLMWXCVBN,;:!');
  await emit(page, 'key-labels', Object.fromEntries([...TARGETS].map((key) => [key, key])));
  await settle(page);
  assert.equal((await gridSummary(page)).mini, TARGETS, 'a US layout again');
});
