import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite } from './harness.mjs';

const suite = pageSuite({ before, after });

test('the document has the fixed head and one empty container', async (t) => {
  const page = await suite.open(t, { answers: { get_config: { hold: true } } });
  const doc = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    title: document.title,
    charset: document.characterSet,
    viewport: document.querySelector('meta[name=viewport]')?.getAttribute('content'),
    bodyChildren: [...document.body.children].map((e) => `${e.tagName}#${e.id}`),
    appChildren: document.getElementById('app').childElementCount,
    scriptCrossorigin: document.querySelector('script[type=module]')?.hasAttribute('crossorigin'),
    styleCrossorigin: document.querySelector('link[rel=stylesheet]')?.hasAttribute('crossorigin'),
  }));
  assert.deepEqual(doc, {
    lang: 'en',
    title: 'Zentrivo',
    charset: 'UTF-8',
    viewport: 'width=device-width, initial-scale=1.0',
    bodyChildren: ['DIV#app'],
    appChildren: 0,
    scriptCrossorigin: true,
    styleCrossorigin: true,
  });
});

for (const [label, expected] of [
  ['overlay', 'overlay'],
  ['settings', 'settings-shell'],
  ['anything-else', 'settings-shell'],
]) {
  test(`a window labelled "${label}" shows the ${expected === 'overlay' ? 'overlay' : 'settings'} page`, async (t) => {
    const page = await suite.open(t, { label });
    await page.waitForSelector('#app > *');
    const classes = await page.evaluate(() => ({
      root: document.documentElement.className,
      body: document.body.className,
      app: document.getElementById('app').className,
    }));
    assert.equal(classes.app, expected);
    if (expected === 'overlay') assert.deepEqual(classes, { root: 'overlay-root', body: 'overlay-body', app: 'overlay' });
    assert.deepEqual(page.pageErrors, []);
  });
}

test('the settings page never lays out smaller than its window minimum', async (t) => {
  const page = await suite.open(t, { viewport: { width: 600, height: 420 } });
  await page.waitForSelector('.settings-shell main');
  const size = await page.evaluate(() => {
    const box = document.querySelector('.settings-shell').getBoundingClientRect();
    return { width: box.width, height: box.height };
  });
  assert.ok(size.width >= 760, `width ${size.width}`);
  assert.ok(size.height >= 560, `height ${size.height}`);
});

test('the overlay lifts the minimum size and is transparent', async (t) => {
  const page = await suite.open(t, { label: 'overlay', viewport: { width: 400, height: 300 } });
  await page.waitForSelector('.grid');
  const look = await page.evaluate(() => ({
    root: getComputedStyle(document.documentElement).backgroundColor,
    body: getComputedStyle(document.body).backgroundColor,
    grid: document.querySelector('.grid').getBoundingClientRect().toJSON(),
  }));
  assert.equal(look.root, 'rgba(0, 0, 0, 0)');
  assert.equal(look.body, 'rgba(0, 0, 0, 0)');
  assert.deepEqual([look.grid.x, look.grid.y, look.grid.width, look.grid.height], [0, 0, 400, 300]);
});
