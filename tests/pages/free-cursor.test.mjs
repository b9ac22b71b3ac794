import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { DEFAULT_CONFIG, commandsAfterStart, emit, overlayKey, pageSuite, settle, waitForCalls } from './harness.mjs';

const suite = pageSuite({ before, after });
const FRAME = 16.67;

// The page's clock stands at 0 ms until the first frame; the loop takes its
// first time stamp when free cursor mode starts.
async function openFreeCursor(t, settings = {}) {
  const page = await suite.open(t, { label: 'overlay', manualFrames: true, config: { ...DEFAULT_CONFIG, ...settings } });
  await page.waitForSelector('.grid');
  await waitForCalls(page, 1);
  await settle(page);
  await emit(page, 'enter-free-cursor');
  return page;
}

/** Runs frames at the given times (ms) and returns the steps sent. */
async function runFrames(page, times) {
  const before = (await commandsAfterStart(page, ['move_pointer_relative'])).length;
  for (const time of times) await page.evaluate((t) => window.__fakeHost.frame(t), time);
  return (await commandsAfterStart(page, ['move_pointer_relative'])).slice(before).map((c) => [c.args.dx, c.args.dy]);
}

const hold = async (page, keys) => {
  for (const key of keys) await overlayKey(page, key);
};
const release = async (page, keys) => {
  for (const key of keys) await overlayKey(page, key, { down: false });
};
const everyFrame = (n, start = 1) => Array.from({ length: n }, (_, i) => (start + i) * FRAME);

test('free cursor mode empties the overlay', async (t) => {
  const page = await openFreeCursor(t);
  assert.equal(await page.evaluate(() => document.getElementById('app').childElementCount), 0);
});

test('velocity eases towards the target, scaled by elapsed frames capped at 3', async (t) => {
  const page = await openFreeCursor(t);
  await hold(page, ['L']);
  // Three regular frames, then a stall of six frames' time, which counts as three.
  const pressed = await runFrames(page, [FRAME, 2 * FRAME, 3 * FRAME, 9 * FRAME]);
  assert.deepEqual(pressed, [[1, 0], [2, 0], [3, 0], [5, 0]]);
  await release(page, ['L']);
  const released = await runFrames(page, [10 * FRAME, 11 * FRAME]);
  assert.deepEqual(released, [[4, 0], [4, 0]]);
});

// With acceleration 1 the velocity reaches the target in one frame, so the
// step shows the multiplier directly: base speed 7.
const MULTIPLIER_CASES = [
  [['K'], [0, 7]],
  [['K', 'A'], [0, 3]],
  [['K', 'S'], [0, 10]],
  [['K', 'D'], [0, 15]],
  [['K', 'F'], [0, 22]],
  [['K', 'F', 'A'], [0, 22]],
  [['K', 'S', 'A'], [0, 10]],
  [['I', 'J'], [-7, -7]],
  [['J', 'L', 'K'], [0, 7]],
  [['I', 'K'], null],
];

for (const [keys, step] of MULTIPLIER_CASES) {
  test(`held ${keys.join('+')} moves by ${JSON.stringify(step)}`, async (t) => {
    const page = await openFreeCursor(t, { acceleration: 1 });
    await hold(page, keys);
    assert.deepEqual(await runFrames(page, [FRAME]), step ? [step] : []);
  });
}

const ROUNDING_CASES = [
  // base speed, keys, expected steps
  [2.5, ['L'], [[3, 0]]],
  [2.5, ['J'], [[-2, 0]]],
  [2.5, ['I'], [[0, -2]]],
  [0.4, ['L'], [[0, 0]]],
  [0.35, ['L', 'K'], []],
  [0.36, ['J'], [[0, 0]]],
];

for (const [speed, keys, steps] of ROUNDING_CASES) {
  test(`base speed ${speed} with ${keys.join('+')} sends ${JSON.stringify(steps)}`, async (t) => {
    const page = await openFreeCursor(t, { acceleration: 1, base_speed: speed });
    await hold(page, keys);
    assert.deepEqual(await runFrames(page, [FRAME]), steps);
  });
}

test('opposite keys give a zero target, so the velocity decays', async (t) => {
  const page = await openFreeCursor(t, { acceleration: 0.4 });
  await hold(page, ['L']);
  assert.deepEqual(await runFrames(page, [FRAME]), [[3, 0]]);
  await hold(page, ['J']);
  // 2.8 falls to 1.68, 1.01, 0.60, 0.36, then 0.22, which is below the threshold.
  assert.deepEqual(await runFrames(page, everyFrame(5, 2)), [[2, 0], [1, 0], [1, 0], [0, 0]]);
});

test('steps are sent every frame without waiting for the answers', async (t) => {
  const page = await openFreeCursor(t, { acceleration: 1 });
  await page.evaluate(() => window.__fakeHost.setAnswer('move_pointer_relative', { hold: true }));
  await hold(page, ['L']);
  await runFrames(page, everyFrame(3));
  const states = (await commandsAfterStart(page, ['move_pointer_relative'])).map((c) => c.state);
  assert.deepEqual(states, ['pending', 'pending', 'pending']);
});

const FREE_KEY_CASES = [
  [' ', 'perform_free_mouse_action', { action: 'left' }],
  ['R', 'perform_free_mouse_action', { action: 'right' }],
  ['E', 'perform_free_mouse_action', { action: 'double' }],
  ['M', 'scroll_free', { vertical: 120, horizontal: 0 }],
  [',', 'scroll_free', { vertical: -120, horizontal: 0 }],
  ['.', 'scroll_free', { vertical: 0, horizontal: -120 }],
  ['/', 'scroll_free', { vertical: 0, horizontal: 120 }],
];

test('single keys click and scroll in free cursor mode', async (t) => {
  const page = await openFreeCursor(t);
  for (const [key] of FREE_KEY_CASES) {
    await overlayKey(page, key);
    await overlayKey(page, key, { down: false });
  }
  await settle(page);
  const sent = await commandsAfterStart(page);
  assert.deepEqual(
    sent.map(({ command, args }) => [command, args]),
    FREE_KEY_CASES.map(([, command, args]) => [command, args]),
  );
});

test('grid keys, arrows, Backspace and "back" do nothing in free cursor mode', async (t) => {
  const page = await openFreeCursor(t);
  for (const key of ['A', 'Q', 'ArrowLeft', 'Backspace']) await overlayKey(page, key);
  await emit(page, 'overlay-control', 'back');
  await settle(page);
  assert.deepEqual(await commandsAfterStart(page), []);
  assert.equal(await page.evaluate(() => document.getElementById('app').childElementCount), 0);
});

test('overlay-reset leaves free cursor mode, drops held keys and stops the frames', async (t) => {
  const page = await openFreeCursor(t, { acceleration: 1 });
  await hold(page, ['L']);
  assert.deepEqual(await runFrames(page, [FRAME]), [[7, 0]]);
  await emit(page, 'overlay-reset');
  assert.deepEqual(await runFrames(page, [2 * FRAME]), []);
  assert.equal(await page.evaluate(() => window.__fakeHost.pendingFrames()), 0);
  assert.equal(await page.evaluate(() => document.querySelector('.grid').className), 'grid matrix level-1');
  // Entering again starts from rest, with no key held.
  await emit(page, 'enter-free-cursor');
  assert.deepEqual(await runFrames(page, [3 * FRAME, 4 * FRAME]), []);
});

test('a hidden overlay never moves the pointer and asks for no frames', async (t) => {
  const page = await openFreeCursor(t, { acceleration: 1 });
  await hold(page, ['K']);
  assert.deepEqual(await runFrames(page, [FRAME]), [[0, 7]]);
  const setVisibility = (state) =>
    page.evaluate((s) => {
      Object.defineProperty(document, 'visibilityState', { value: s, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
  // The hook hid the overlay before the release of K was forwarded.
  await setVisibility('hidden');
  assert.deepEqual(await runFrames(page, [2 * FRAME, 3 * FRAME]), []);
  assert.equal(await page.evaluate(() => window.__fakeHost.pendingFrames()), 0);
  await setVisibility('visible');
  assert.deepEqual(await runFrames(page, [4 * FRAME, 5 * FRAME]), []);
  await hold(page, ['L']);
  assert.deepEqual(await runFrames(page, [6 * FRAME]), [[7, 0]]);
});

test('the grid asks for no animation frames', async (t) => {
  const page = await suite.open(t, { label: 'overlay', manualFrames: true });
  await page.waitForSelector('.grid');
  await overlayKey(page, 'A');
  assert.equal(await page.evaluate(() => window.__fakeHost.pendingFrames()), 0);
});
