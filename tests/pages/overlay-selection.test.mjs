import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { DEFAULT_CONFIG, commandsAfterStart, emit, overlayKey, pageSuite, settle, waitForCalls } from './harness.mjs';

const suite = pageSuite({ before, after });
const level = (page) => page.evaluate(() => document.querySelector('.grid').className);
const precisionIndex = (page) =>
  page.evaluate(() => [...document.querySelector('.grid').children].findIndex((c) => c.classList.contains('precision-cell')));

async function openOverlay(t, options = {}) {
  const page = await suite.open(t, { label: 'overlay', ...options });
  await page.waitForSelector('.grid');
  await waitForCalls(page, 1);
  return page;
}

const MODIFIER_CASES = [
  [{}, 'left'],
  [{ shift: true }, 'right'],
  [{ ctrl: true }, 'double'],
  [{ alt: true }, 'move'],
  [{ ctrl: true, shift: true }, 'down'],
  [{ ctrl: true, alt: true }, 'up'],
  [{ shift: true, alt: true }, 'right'],
  [{ ctrl: true, shift: true, alt: true }, 'down'],
];

for (const [modifiers, action] of MODIFIER_CASES) {
  test(`precision key with ${JSON.stringify(modifiers)} previews then performs "${action}"`, async (t) => {
    const page = await openOverlay(t);
    await overlayKey(page, 'D');
    await overlayKey(page, 'K');
    await overlayKey(page, 'L', modifiers);
    await waitForCalls(page, 3);
    assert.deepEqual(await commandsAfterStart(page), [
      { command: 'preview_grid_selection', args: { first: 'D', second: 'K', third: 'L' }, state: 'resolved' },
      { command: 'perform_mouse_action', args: { action }, state: 'resolved' },
    ]);
    assert.equal(await level(page), 'grid matrix level-1');
  });
}

test('the action waits for the preview answer, and the grid stays on level 3 meanwhile', async (t) => {
  const page = await openOverlay(t, { answers: { preview_grid_selection: { hold: true } } });
  await overlayKey(page, ';');
  await overlayKey(page, ';');
  await overlayKey(page, ';', { ctrl: true });
  await settle(page);
  assert.deepEqual(await commandsAfterStart(page), [
    { command: 'preview_grid_selection', args: { first: ';', second: ';', third: ';' }, state: 'pending' },
  ]);
  assert.equal(await level(page), 'grid matrix level-3');
  assert.equal(await precisionIndex(page), 19 * 10 + 9);
  await page.evaluate(() => window.__fakeHost.settle(1, { value: null }));
  await waitForCalls(page, 3);
  assert.deepEqual((await commandsAfterStart(page)).map((c) => c.args), [
    { first: ';', second: ';', third: ';' },
    { action: 'double' },
  ]);
});

test('a refused preview stops the selection; the next target key tries again', async (t) => {
  const page = await openOverlay(t, { answers: { preview_grid_selection: { error: 'invalid grid target' } } });
  await overlayKey(page, 'S');
  await overlayKey(page, 'Z');
  await overlayKey(page, 'Q');
  await waitForCalls(page, 2);
  await settle(page);
  assert.equal(await level(page), 'grid matrix level-3');
  assert.equal(await precisionIndex(page), 20 * 10 + 1);
  await page.evaluate(() => window.__fakeHost.setAnswer('preview_grid_selection', { value: null }));
  await overlayKey(page, 'W', { alt: true });
  await waitForCalls(page, 4);
  assert.deepEqual(await commandsAfterStart(page), [
    { command: 'preview_grid_selection', args: { first: 'S', second: 'Z', third: 'Q' }, state: 'rejected' },
    { command: 'preview_grid_selection', args: { first: 'S', second: 'Z', third: 'W' }, state: 'resolved' },
    { command: 'perform_mouse_action', args: { action: 'move' }, state: 'resolved' },
  ]);
});

test('a preview pause delays the action but keeps the order', async (t) => {
  const page = await openOverlay(t, { config: { ...DEFAULT_CONFIG, target_preview_ms: 40 } });
  await overlayKey(page, 'K');
  await overlayKey(page, 'M');
  await overlayKey(page, '/');
  await waitForCalls(page, 3);
  assert.deepEqual((await commandsAfterStart(page)).map((c) => c.command), ['preview_grid_selection', 'perform_mouse_action']);
});

test('the arrow keys ask to switch monitors and leave the selection as it was', async (t) => {
  const page = await openOverlay(t);
  await overlayKey(page, 'H');
  await overlayKey(page, 'ArrowLeft');
  await overlayKey(page, 'ArrowRight');
  await overlayKey(page, 'ArrowRight', { down: false });
  await waitForCalls(page, 3);
  assert.deepEqual(await commandsAfterStart(page), [
    { command: 'switch_overlay_monitor', args: { direction: -1 }, state: 'resolved' },
    { command: 'switch_overlay_monitor', args: { direction: 1 }, state: 'resolved' },
  ]);
  assert.equal(await level(page), 'grid matrix level-2');
});

const BACK_CASES = [
  ['overlay-control "back"', (page) => emit(page, 'overlay-control', 'back')],
  ['overlay-reset', (page) => emit(page, 'overlay-reset')],
  ['Backspace', (page) => overlayKey(page, 'Backspace')],
];

for (const [name, goBack] of BACK_CASES) {
  test(`${name} returns a level-3 selection to level 1 and sends nothing`, async (t) => {
    const page = await openOverlay(t);
    await overlayKey(page, 'A');
    await overlayKey(page, 'Q');
    await goBack(page);
    await settle(page);
    assert.equal(await level(page), 'grid matrix level-1');
    assert.equal(await precisionIndex(page), -1);
    assert.deepEqual(await commandsAfterStart(page), []);
  });
}

test('small letters are taken as their capitals', async (t) => {
  const page = await openOverlay(t);
  for (const key of ['g', 'p', 'x']) await overlayKey(page, key);
  await waitForCalls(page, 3);
  assert.deepEqual((await commandsAfterStart(page))[0].args, { first: 'G', second: 'P', third: 'X' });
});
