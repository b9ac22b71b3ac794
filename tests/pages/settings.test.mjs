import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { DEFAULT_CONFIG, calls, commandsAfterStart, emit, pageSuite, settle, waitForCalls } from './harness.mjs';

const VERSION = readFileSync(new URL('../../VERSION', import.meta.url), 'utf8').trim();

const suite = pageSuite({ before, after });

async function openSettings(t, options = {}) {
  const page = await suite.open(t, { label: 'settings', ...options });
  await page.waitForSelector('.settings-shell main');
  return page;
}

const goTo = (page, section) => page.click(`.nav[data-section="${section}"]`);

// What a section offers: the settings it edits (field and input type, in page order, each with
// its caption), the key rows and read-only rows as caption and value, and the frame around it.
function sectionContents(page) {
  return page.evaluate(() => {
    const text = (e) => e?.textContent ?? null;
    const inputs = [...document.querySelectorAll('main [data-field]')];
    const captionOf = (input) => {
      const toggle = input.closest('.toggle-row');
      return text(toggle ? toggle.querySelector('strong') : input.closest('.field')?.querySelector(':scope > span'));
    };
    return {
      active: [...document.querySelectorAll('.nav.active')].map(text),
      heading: text(document.querySelector('main h1')),
      introduction: text(document.querySelector('.section-title > p:last-child')),
      fields: inputs.map((input) => `${input.dataset.field} ${input.type}`),
      captions: Object.fromEntries(inputs.map((input) => [input.dataset.field, captionOf(input)])),
      keys: [...document.querySelectorAll('main .shortcut')].map((row) => [text(row.querySelector('span')), text(row.querySelector('.keys'))]),
      facts: [...document.querySelectorAll('main .readonly')].map((row) => [text(row.querySelector('span')), text(row.querySelector('code, strong'))]),
      save: text(document.querySelector('#save-settings')),
      privacy: text(document.querySelector('.privacy')),
    };
  });
}

// The sidebar in order, and what each section is for: the settings it edits and whether it has
// "Save changes". The four sections of facts have no save button.
const SECTIONS = [
  { name: 'General', fields: ['enabled checkbox', 'continuous_mode checkbox', 'launch_at_startup checkbox'] },
  { name: 'Activation shortcuts', fields: ['activation_shortcut text'] },
  { name: 'Grid layout', fields: [] },
  { name: 'Mouse actions', fields: [] },
  { name: 'Free cursor mode', fields: ['base_speed number', 'acceleration number', 'scroll_speed number'] },
  {
    name: 'Appearance',
    fields: ['grid_opacity range', 'grid_line_color color', 'text_color color', 'text_size number', 'target_preview_ms number'],
  },
  { name: 'Multiple monitors', fields: ['follow_pointer_monitor checkbox'] },
  { name: 'Advanced', fields: [] },
  { name: 'About', fields: [] },
];

const SAVES = new Set(['General', 'Activation shortcuts', 'Free cursor mode', 'Appearance', 'Multiple monitors']);

// The keys the page teaches, which must be the keys the overlay and the hook act on.
const TAUGHT_KEYS = {
  'Grid layout': {
    facts: [
      ['Region keys', 'ASDFGHJKL;'],
      ['Target keys', 'QWERTYUIOP ASDFGHJKL; ZXCVBNM,./'],
    ],
  },
  'Mouse actions': {
    keys: [
      ['Left click', 'Final key'],
      ['Right click', 'Shift + final key'],
      ['Double click', 'Ctrl + final key'],
      ['Move only', 'Alt + final key'],
      ['Mouse down', 'Ctrl + Shift + final key'],
      ['Mouse up', 'Ctrl + Alt + final key'],
    ],
  },
  'Free cursor mode': {
    keys: [
      ['Move', 'I J K L'],
      ['Speed levels', 'A S D F'],
    ],
  },
  'Multiple monitors': {
    keys: [
      ['Previous monitor', '←'],
      ['Next monitor', '→'],
    ],
  },
  Advanced: { keys: [['Emergency disable / re-enable', 'Ctrl + Alt + Pause']] },
};

test('the page opens on "Activation shortcuts" with the sidebar in order', async (t) => {
  const page = await openSettings(t);
  const frame = await page.evaluate(() => ({
    brand: [...document.querySelectorAll('.brand .badge, .brand strong, .brand small')].map((e) => e.textContent),
    nav: [...document.querySelectorAll('aside .nav')].map((b) => [b.textContent, b.dataset.section]),
    active: [...document.querySelectorAll('.nav.active')].map((b) => b.textContent),
  }));
  assert.deepEqual(frame.brand, ['ZV', 'Zentrivo', 'Keyboard mouse control']);
  assert.deepEqual(frame.nav, SECTIONS.map((s) => [s.name, s.name]));
  assert.deepEqual(frame.active, ['Activation shortcuts']);
  assert.deepEqual((await calls(page)).map((c) => c.command), ['get_config']);
});

test('each section edits its own settings, each under a caption, and only editing sections save', async (t) => {
  const page = await openSettings(t);
  for (const section of SECTIONS) {
    await goTo(page, section.name);
    const shown = await sectionContents(page);
    assert.deepEqual(shown.active, [section.name], section.name);
    assert.ok(shown.heading && shown.introduction, `${section.name} has a heading and an introduction`);
    assert.deepEqual(shown.fields, section.fields, section.name);
    for (const [field, caption] of Object.entries(shown.captions)) assert.ok(caption?.trim(), `${field} has a caption`);
    assert.equal(shown.save, SAVES.has(section.name) ? 'Save changes' : null, section.name);
    assert.equal(shown.privacy, 'No screenshots. No telemetry. No cloud.', section.name);
  }
});

test('the keys the page teaches are the keys the program acts on', async (t) => {
  const page = await openSettings(t);
  for (const [section, taught] of Object.entries(TAUGHT_KEYS)) {
    await goTo(page, section);
    const shown = await sectionContents(page);
    if (taught.keys) assert.deepEqual(shown.keys, taught.keys, section);
    if (taught.facts) assert.deepEqual(shown.facts.slice(0, taught.facts.length), taught.facts, section);
  }
});

test('the release shown is the program version', async (t) => {
  const page = await openSettings(t);
  await goTo(page, 'About');
  assert.equal((await sectionContents(page)).heading, `Zentrivo ${VERSION}`);
  await goTo(page, 'General');
  assert.match((await sectionContents(page)).introduction, new RegExp(`^Zentrivo ${VERSION.replaceAll('.', '\\.')} `));
});

test('the default record lies within every input the page offers', async (t) => {
  const page = await openSettings(t);
  for (const section of SECTIONS) {
    await goTo(page, section.name);
    const outside = await page.evaluate(() =>
      [...document.querySelectorAll('main input[type=number], main input[type=range]')]
        .filter((input) => !input.checkValidity() || input.value !== String(Number(input.getAttribute('value'))))
        .map((input) => `${input.dataset.field}=${input.getAttribute('value')} (${input.min}..${input.max} step ${input.step})`),
    );
    assert.deepEqual(outside, [], section.name);
  }
});

test('the status pill follows the enabled field', async (t) => {
  for (const [enabled, shown] of [
    [true, ['status', 'Enabled']],
    [false, ['status off', 'Disabled']],
  ]) {
    const page = await openSettings(t, { config: { ...DEFAULT_CONFIG, enabled } });
    await goTo(page, 'General');
    assert.deepEqual(await page.evaluate(() => [document.querySelector('.status').className, document.querySelector('.status').textContent]), shown);
  }
});

test("the host's notice stands above every section as text, and nothing stands there without one", async (t) => {
  const notice = 'This is a Wayland session: <b>X11</b> applications only.';
  const shownOn = async (page) => {
    const seen = [];
    for (const section of ['Activation shortcuts', 'General', 'About']) {
      await goTo(page, section);
      seen.push(
        await page.evaluate(() =>
          [...document.querySelectorAll('.host-notice')].map((e) => [e.getAttribute('role'), e.textContent, e === document.querySelector('main').firstElementChild]),
        ),
      );
    }
    return seen;
  };
  const page = await openSettings(t, { notice });
  assert.deepEqual(await shownOn(page), Array(3).fill([['status', notice, true]]));
  for (const [options, what] of [[{}, 'no notice'], [{ notice: '' }, 'an empty notice']]) {
    const plain = await openSettings(t, options);
    assert.deepEqual(await shownOn(plain), [[], [], []], what);
  }
});

test("the host's wording names its own system; without it the page keeps its own words", async (t) => {
  const texts = async (page) => {
    const seen = {};
    for (const section of ['General', 'Advanced', 'About']) {
      await goTo(page, section);
      const shown = await sectionContents(page);
      seen[section] = [shown.introduction, ...(shown.captions.launch_at_startup ? [shown.captions.launch_at_startup] : [])];
    }
    return seen;
  };
  const wording = {
    launch_at_sign_in: 'Launch at <sign-in>',
    display_coverage: 'covers the complete display, including its panels.',
    hook_privacy: 'The keyboard hook never stores typed keys.',
    product_description: 'A Linux keyboard mouse controller.',
  };
  assert.deepEqual(await texts(await openSettings(t, { wording })), {
    General: [`Zentrivo ${VERSION} covers the complete display, including its panels.`, 'Launch at <sign-in>'],
    Advanced: ['The keyboard hook never stores typed keys.'],
    About: ['A Linux keyboard mouse controller.'],
  });
  const own = await texts(await openSettings(t, { wording: { launch_at_sign_in: '', other: 'x' } }));
  assert.deepEqual(own, {
    General: [`Zentrivo ${VERSION} covers the complete display, including the Windows taskbar.`, 'Launch with Windows'],
    Advanced: ['The event-driven Windows hook never stores or logs typed keys.'],
    About: ['A Windows keyboard mouse controller: three keys put the pointer anywhere on the screen and click there.'],
  });
});

test('"Show overlay" asks the host to show the overlay', async (t) => {
  const page = await openSettings(t, { answers: { show_overlay: { error: 'overlay window missing' } } });
  await goTo(page, 'General');
  await page.click('#show-overlay');
  await waitForCalls(page, 2);
  assert.deepEqual(await commandsAfterStart(page), [{ command: 'show_overlay', args: {}, state: 'rejected' }]);
  assert.equal(await page.textContent('.save-message'), '');
});

test('the grid layout shows the alphabets as the user\'s keyboard prints them', async (t) => {
  const german = Object.fromEntries([...'QWERTYUIOPASDFGHJKL;ZXCVBNM,./'].map((key, index) => [key, [...'QWERTZUIOPASDFGHJKLÖYXCVBNM,.-'][index]]));
  const page = await openSettings(t, { answers: { get_key_labels: { value: german } } });
  await goTo(page, 'Grid layout');
  await page.waitForFunction(() => document.querySelector('.readonly code')?.textContent === 'ASDFGHJKLÖ');
  assert.deepEqual(await page.$$eval('.readonly code', (codes) => codes.map((c) => c.textContent)), [
    'ASDFGHJKLÖ',
    'QWERTZUIOP ASDFGHJKLÖ YXCVBNM,.-',
  ]);
  assert.deepEqual((await commandsAfterStart(page)).map((c) => c.command), ['get_key_labels', 'get_key_labels']);
  // A layout switched while the page is open arrives with the next opening of the overlay.
  const us = Object.fromEntries(Object.keys(german).map((key) => [key, key]));
  await page.evaluate((labels) => window.__fakeHost.setAnswer('get_key_labels', { value: labels }), us);
  await emit(page, 'key-labels', us);
  await settle(page);
  assert.equal(await page.textContent('.readonly code'), 'ASDFGHJKL;');
});

test('an edit that was not saved is dropped when switching sections', async (t) => {
  const page = await openSettings(t);
  await goTo(page, 'Appearance');
  await page.fill('input[data-field=text_size]', '21');
  await goTo(page, 'Grid layout');
  await goTo(page, 'Appearance');
  assert.equal(await page.inputValue('input[data-field=text_size]'), '14');
});

test('a refused get_config renders nothing', async (t) => {
  const page = await suite.open(t, { label: 'settings', answers: { get_config: { error: 'broken' } } });
  await waitForCalls(page, 1);
  await settle(page);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('app').className, document.getElementById('app').innerHTML]), ['', '']);
});

// Recorder cases: keyboard steps, then the text the field shows.
const RECORDER_CASES = [
  ['Ctrl and Alt held, then K', [['down', 'Control'], ['down', 'Alt'], ['press', 'KeyK']], 'Ctrl+Alt+K'],
  ['modifiers in fixed order', [['down', 'Meta'], ['down', 'Shift'], ['down', 'Alt'], ['down', 'Control']], 'Ctrl+Alt+Shift+Meta'],
  ['Shift and 1', [['down', 'Shift'], ['press', 'Digit1']], 'Shift+!'],
  ['lone Left Shift tap', [['press', 'ShiftLeft']], 'LeftShift'],
  ['lone Right Shift tap', [['press', 'ShiftRight']], 'Shift'],
  ['K, then Left Shift tap', [['press', 'KeyK'], ['press', 'ShiftLeft']], 'Shift'],
  ['Ctrl alone', [['press', 'Control']], 'Ctrl'],
  ['space bar', [['press', 'Space']], 'Space'],
  ['a small letter', [['press', 'KeyA']], 'A'],
  ['a function key', [['press', 'F8']], 'F8'],
  ['Ctrl with Up arrow', [['down', 'Control'], ['press', 'ArrowUp']], 'Ctrl+ArrowUp'],
  ['Ctrl released before the key', [['down', 'Control'], ['up', 'Control'], ['press', 'KeyJ']], 'J'],
];

for (const [name, steps, shown] of RECORDER_CASES) {
  test(`recorder: ${name} shows "${shown}"`, async (t) => {
    const page = await openSettings(t);
    await page.click('#shortcut-recorder');
    assert.equal(await page.inputValue('#shortcut-recorder'), 'Press shortcut…');
    const held = new Set();
    try {
      for (const [kind, key] of steps) {
        await page.keyboard[kind](key);
        if (kind === 'down') held.add(key);
        if (kind === 'up') held.delete(key);
      }
      assert.equal(await page.inputValue('#shortcut-recorder'), shown);
    } finally {
      // The page is shared by the next test, which must start with no key down.
      for (const key of held) await page.keyboard.up(key);
    }
  });
}

test('recording marks the field and tells the host; leaving without a key restores the stored shortcut', async (t) => {
  const page = await openSettings(t, { config: { ...DEFAULT_CONFIG, activation_shortcut: 'Ctrl+Alt+Z' } });
  await page.click('#shortcut-recorder');
  assert.equal(await page.getAttribute('#shortcut-recorder', 'class'), 'recording');
  await page.click('main h1');
  assert.equal(await page.getAttribute('#shortcut-recorder', 'class'), '');
  assert.equal(await page.inputValue('#shortcut-recorder'), 'Ctrl+Alt+Z');
  assert.deepEqual((await commandsAfterStart(page)).map((c) => c.args), [{ recording: true }, { recording: false }]);
});

const saveArgs = async (page) => (await commandsAfterStart(page, ['save_config'])).map((c) => c.args.config);

test('a recorded shortcut is saved, after recording is switched off and awaited', async (t) => {
  const page = await openSettings(t);
  await page.click('#shortcut-recorder');
  await page.keyboard.down('Control');
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyK');
  await page.keyboard.up('Alt');
  await page.keyboard.up('Control');
  // The save's own "recording off" is held, so save_config must not go yet.
  await page.evaluate(() => window.__fakeHost.setAnswer('set_shortcut_recording', { hold: true }));
  await page.click('#save-settings');
  await waitForCalls(page, 4);
  await settle(page);
  assert.deepEqual((await commandsAfterStart(page)).map((c) => [c.command, c.args, c.state]), [
    ['set_shortcut_recording', { recording: true }, 'resolved'],
    ['set_shortcut_recording', { recording: false }, 'pending'],
    ['set_shortcut_recording', { recording: false }, 'pending'],
  ]);
  await page.evaluate(() => window.__fakeHost.settle(3, { value: null }));
  await page.waitForSelector('.save-message:text("Saved and applied")');
  assert.deepEqual(await saveArgs(page), [{ ...DEFAULT_CONFIG, activation_shortcut: 'Ctrl+Alt+K' }]);
});

const SAVE_CASES = [
  {
    name: 'appearance values with number conversion',
    section: 'Appearance',
    edit: { text_size: '18', target_preview_ms: '120', text_color: '#ff8800' },
    sent: { text_size: 18, target_preview_ms: 120, text_color: '#ff8800' },
  },
  { name: 'an empty number becomes 0', section: 'Free cursor mode', edit: { scroll_speed: '' }, sent: { scroll_speed: 0 } },
  { name: 'a fractional speed', section: 'Free cursor mode', edit: { base_speed: '12.5', acceleration: '0.3' }, sent: { base_speed: 12.5, acceleration: 0.3 } },
  { name: 'toggles', section: 'General', check: { continuous_mode: true, launch_at_startup: false }, sent: { continuous_mode: true, launch_at_startup: false } },
  { name: 'unchanged monitors section', section: 'Multiple monitors', sent: {} },
];

for (const c of SAVE_CASES) {
  test(`save sends the whole record: ${c.name}`, async (t) => {
    const page = await openSettings(t);
    await goTo(page, c.section);
    for (const [field, value] of Object.entries(c.edit ?? {})) await page.fill(`input[data-field=${field}]`, value);
    for (const [field, value] of Object.entries(c.check ?? {})) await page.setChecked(`input[data-field=${field}]`, value);
    await page.click('#save-settings');
    await page.waitForSelector('.save-message:text("Saved and applied")');
    assert.deepEqual(await saveArgs(page), [{ ...DEFAULT_CONFIG, ...c.sent }]);
    assert.deepEqual((await commandsAfterStart(page)).map((x) => x.command), ['set_shortcut_recording', 'save_config']);
  });
}

test('every setting a section edits reaches the saved record', async (t) => {
  // The shortcut is recorded, not typed: the recorder's tests cover it.
  for (const section of SECTIONS.filter((s) => SAVES.has(s.name) && s.name !== 'Activation shortcuts')) {
    const page = await openSettings(t);
    await goTo(page, section.name);
    const edits = await page.evaluate(() =>
      [...document.querySelectorAll('main input[data-field]')].map((input) => {
        // Another value the input accepts, set as the user would leave it.
        if (input.type === 'checkbox') {
          input.checked = !input.checked;
          return [input.dataset.field, input.checked];
        }
        if (input.type === 'color') {
          input.value = input.value === '#123456' ? '#654321' : '#123456';
          return [input.dataset.field, input.value];
        }
        input.value = input.value !== input.min ? input.min : input.max;
        return [input.dataset.field, Number(input.value)];
      }),
    );
    assert.equal(edits.length, section.fields.length, section.name);
    await page.click('#save-settings');
    await page.waitForSelector('.save-message:text("Saved and applied")');
    assert.deepEqual(await saveArgs(page), [{ ...DEFAULT_CONFIG, ...Object.fromEntries(edits) }], section.name);
  }
});

test('a refused save shows the refusal and keeps the refused values', async (t) => {
  const refusal = 'text_size must be between 8 and 28';
  const page = await openSettings(t, { answers: { save_config: { error: refusal } } });
  await goTo(page, 'Appearance');
  await page.fill('input[data-field=text_size]', '40');
  await page.click('#save-settings');
  await page.waitForSelector(`.save-message:text("${refusal}")`);
  assert.equal(await page.inputValue('input[data-field=text_size]'), '40');
  await goTo(page, 'General');
  assert.equal(await page.textContent('.save-message'), '');
  await goTo(page, 'Appearance');
  assert.equal(await page.inputValue('input[data-field=text_size]'), '40');
  await page.evaluate(() => window.__fakeHost.setAnswer('save_config', { value: null }));
  await page.click('#save-settings');
  await page.waitForSelector('.save-message:text("Saved and applied")');
  assert.deepEqual((await saveArgs(page)).map((c) => c.text_size), [40, 40]);
});

test('values from the record and the host are shown as text, never as markup', async (t) => {
  const hostile = '<img src=x onerror="window.__pwned=1">"\'&';
  const page = await openSettings(t, {
    config: { ...DEFAULT_CONFIG, activation_shortcut: hostile, text_color: hostile },
    answers: { save_config: { error: `<b>${hostile}</b>` } },
  });
  assert.equal(await page.inputValue('#shortcut-recorder'), hostile);
  await goTo(page, 'Appearance');
  await page.click('#save-settings');
  await page.waitForSelector('.save-message:not(:empty)');
  const result = await page.evaluate(() => ({
    message: document.querySelector('.save-message').textContent,
    elements: document.querySelectorAll('img, b').length,
    pwned: window.__pwned ?? null,
  }));
  assert.deepEqual(result, { message: `<b>${hostile}</b>`, elements: 0, pwned: null });
});

test('the look uses the palette: accent eyebrow, serif heading, ink on the active entry', async (t) => {
  const page = await openSettings(t);
  const look = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return {
      eyebrow: style('.eyebrow').color,
      heading: [style('main h1').fontSize, style('main h1').color],
      active: style('.nav.active').color,
      sidebarWidth: document.querySelector('aside').getBoundingClientRect().width,
      save: style('#save-settings').backgroundColor,
    };
  });
  assert.deepEqual(look, {
    eyebrow: 'rgb(216, 91, 77)',
    heading: ['40px', 'rgb(48, 54, 45)'],
    active: 'rgb(36, 49, 39)',
    sidebarWidth: 230,
    save: 'rgb(216, 91, 77)',
  });
});

// The rows as laid out: each field's caption text, its control (the input, or
// the shortcut field's column) and the input itself, as boxes on the page.
function fieldRowBoxes(page) {
  return page.evaluate(() => {
    const box = (r) => ({ left: r.left, right: r.right, width: r.width, height: r.height });
    return [...document.querySelectorAll('main .field')].map((row) => {
      const caption = document.createRange();
      caption.selectNodeContents(row.querySelector(':scope > span'));
      const input = row.querySelector('input');
      return {
        field: input.dataset.field,
        caption: box(caption.getBoundingClientRect()),
        control: box((row.querySelector('.recorder') ?? input).getBoundingClientRect()),
        input: box(input.getBoundingClientRect()),
      };
    });
  });
}

// One line of 16-pixel text with the input's padding and border.
const ONE_LINE_HEIGHT = 40;

const LAYOUT_CASES = [
  { width: 960, height: 680, controlWidth: 260 },
  { width: 760, height: 560, controlWidth: null },
];

for (const size of LAYOUT_CASES) {
  test(`at ${size.width} x ${size.height} inputs are one line high, controls line up and leave their captions room`, async (t) => {
    const page = await openSettings(t, { viewport: { width: size.width, height: size.height } });
    let fields = 0;
    for (const section of SECTIONS) {
      await goTo(page, section.name);
      const rows = await fieldRowBoxes(page);
      fields += rows.length;
      for (const row of rows) {
        const where = `${section.name}: ${row.field}`;
        assert.ok(row.input.height <= ONE_LINE_HEIGHT, `${where} is ${row.input.height} pixels high`);
        assert.equal(row.input.width, row.control.width, `${where} fills its control`);
        if (size.controlWidth) assert.equal(row.control.width, size.controlWidth, `${where} width`);
        assert.ok(row.control.width >= 140, `${where} is ${row.control.width} pixels wide`);
        assert.equal(row.control.width, rows[0].control.width, `${where} is as wide as the first control of its card`);
        assert.equal(row.control.right, rows[0].control.right, `${where} ends where the first control of its card ends`);
        assert.ok(row.caption.right <= row.control.left, `${where}: the caption runs under the control`);
      }
    }
    assert.equal(fields, 9);
  });
}
