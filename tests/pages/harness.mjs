// Shared fixture of the page tests: serves ui/dist on 127.0.0.1, starts
// Debian's Chromium headless, and opens pages with a fake host bridge that
// records every command, answers as the test says and emits events.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const DIST = join(ROOT, 'ui', 'dist');
const requireFromUi = createRequire(join(ROOT, 'ui', 'package.json'));
const { chromium } = requireFromUi('playwright-core');

export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

// The program's default record, as the page build generates it from the settings declaration.
export const DEFAULT_CONFIG = Object.freeze(
  JSON.parse(readFileSync(join(ROOT, 'ui', 'src', 'generated', 'declarations.json'), 'utf8')).default_config,
);

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };

/**
 * Serves the built bundle the way the host does: unknown paths get
 * index.html. `extraPages` maps further paths to HTML text.
 */
export async function serveDist(extraPages = {}) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    if (path in extraPages) {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end(extraPages[path]);
      return;
    }
    let file = join(DIST, path);
    let body;
    try {
      body = await readFile(file);
    } catch {
      file = join(DIST, 'index.html');
      body = await readFile(file);
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((resolve) => server.close(resolve)) };
}

export async function launchChromium() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_FLAGS });
}

// Runs in every document before any of its scripts, with the options the
// test put in the address (?fake=<json>), so one browser page serves many
// tests. `answers` maps a command to { value }, { error } or { hold: true }
// (the test settles it later). With `paintsNatively` the fake offers showPicture, as a platform
// that paints the overlay's grid itself does, and records every picture in `pictures`.
function installFakeHost(defaults) {
  const given = new URLSearchParams(location.search).get('fake');
  const { label, notice, wording, answers, manualFrames, paintsNatively } = given ? JSON.parse(given) : defaults;
  const calls = [];
  const pictures = [];
  const listeners = {};
  const rules = { ...answers };
  const fake = {
    calls,
    pictures,
    setAnswer(command, rule) {
      rules[command] = rule;
    },
    emit(event, payload) {
      for (const handler of listeners[event] ?? []) handler({ event, payload });
    },
    settle(index, outcome) {
      const call = calls[index];
      call.state = 'error' in outcome ? 'rejected' : 'resolved';
      if ('error' in outcome) call.reject(outcome.error);
      else call.resolve(outcome.value ?? null);
    },
    // Every call as plain data, for the test to compare.
    log() {
      return calls.map(({ command, args, state }) => ({ command, args, state }));
    },
  };
  window.__fakeHost = fake;
  window.__ZENTRIVO_HOST__ = {
    label,
    ...(notice === undefined ? {} : { notice }),
    ...(wording === undefined ? {} : { wording }),
    invoke(command, args) {
      return new Promise((resolve, reject) => {
        const call = { command, args: JSON.parse(JSON.stringify(args)), state: 'pending', resolve, reject };
        calls.push(call);
        const rule = rules[command] ?? { value: null };
        if (rule.hold) return;
        fake.settle(calls.length - 1, rule);
      });
    },
    listen(event, handler) {
      (listeners[event] ??= []).push(handler);
    },
    ...(paintsNatively ? { showPicture: (picture) => pictures.push(JSON.parse(JSON.stringify(picture))) } : {}),
  };
  if (manualFrames) {
    // Frames run only when the test asks, at the time stamps it gives.
    let now = 0;
    let queue = [];
    performance.now = () => now;
    window.requestAnimationFrame = (callback) => {
      queue.push(callback);
      return queue.length;
    };
    fake.frame = (timestamp) => {
      now = timestamp;
      const due = queue;
      queue = [];
      for (const callback of due) callback(timestamp);
      return queue.length;
    };
    fake.pendingFrames = () => queue.length;
  }
}

function fakeOptions(options) {
  return {
    label: options.label ?? 'settings',
    notice: options.notice,
    wording: options.wording,
    answers: { get_config: { value: options.config ?? DEFAULT_CONFIG }, ...options.answers },
    manualFrames: options.manualFrames ?? false,
    paintsNatively: options.paintsNatively ?? false,
  };
}

const addressWith = (url, options) => `${url}${url.includes('?') ? '&' : '?'}fake=${encodeURIComponent(JSON.stringify(fakeOptions(options)))}`;

/**
 * Opens `url` (the bundle unless given) in a fresh context with the fake
 * host. Options: label, config (answer of get_config), answers (other
 * commands), manualFrames, viewport, deviceScaleFactor.
 */
export async function openPage(browser, url, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 960, height: 680 },
    deviceScaleFactor: options.deviceScaleFactor ?? 1,
  });
  const page = await context.newPage();
  await page.addInitScript(installFakeHost, fakeOptions(options));
  await page.goto(addressWith(url, options));
  page.closeContext = () => context.close();
  return page;
}

export const calls = (page) => page.evaluate(() => window.__fakeHost.log());
export const pictures = (page) => page.evaluate(() => window.__fakeHost.pictures);
export const emit = (page, event, payload = null) =>
  page.evaluate(([e, p]) => window.__fakeHost.emit(e, p), [event, payload]);

/** Calls other than the start-up get_config, optionally only of some commands. */
export async function commandsAfterStart(page, only) {
  const log = (await calls(page)).slice(1);
  return only ? log.filter((c) => only.includes(c.command)) : log;
}

export function overlayKey(page, key, { down = true, ctrl = false, alt = false, shift = false } = {}) {
  return emit(page, 'overlay-key', { key, down, ctrl, alt, shift });
}

/** Waits until the fake has recorded `count` calls in all. */
export function waitForCalls(page, count) {
  return page.waitForFunction((n) => window.__fakeHost.calls.length >= n, count);
}

/** Lets queued page work (promise callbacks, timers of 0 ms) finish. */
export function settle(page) {
  return page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

/**
 * Starts one server, browser and page for a test file. `open(t, options)`
 * loads the bundle afresh in that page with the fake host set up by
 * `options`; reusing the page keeps each test to one page load.
 */
export function pageSuite(hooks) {
  const suite = {};
  let page;
  hooks.before(async () => {
    suite.server = await serveDist();
    suite.browser = await launchChromium();
    page = await suite.browser.newPage();
    page.pageErrors = [];
    await page.addInitScript(installFakeHost, fakeOptions({}));
    page.on('pageerror', (error) => page.pageErrors.push(error));
  });
  hooks.after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  suite.open = async (t, options = {}) => {
    page.pageErrors = [];
    await page.setViewportSize(options.viewport ?? { width: 960, height: 680 });
    await page.goto(addressWith(suite.server.url, options));
    return page;
  };
  return suite;
}
