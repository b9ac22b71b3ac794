// The page side of the host bridge (src/platform/common/bridge_script.js) over each platform's
// transport, run against a stand-in of the platform's page channel. Both platforms must give the
// pages the same bridge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const source = (path) => readFileSync(new URL(`../../src/platform/${path}`, import.meta.url), 'utf8');
const body = source('common/bridge_script.js');

// Put together as platform/common/bridge_script.cpp does (its unit test checks that form).
function bridgeScript(transport, label, notice, wording) {
  const words = wording === undefined ? '' : `, ${JSON.stringify(wording)}`;
  return `${body}(${JSON.stringify(label)}, ${JSON.stringify(notice)},\n${transport}${words});\n`;
}

// The host's side of a stand-in: answers a command by name ("echo" with its arguments, "fail"
// with a refusal, anything else as unknown), and sends events.
function answer(command, args) {
  if (command === 'echo') return { ok: true, value: args };
  if (command === 'fail') return { ok: false, error: 'The grid has no cell "Z"' };
  return { ok: false, error: `Command ${command} not found` };
}

const platforms = [
  {
    name: 'WebKitGTK',
    transport: source('linux/bridge_transport.js'),
    // WebKit settles postMessage's Promise with the reply; a refusal arrives as an Error.
    window() {
      const posted = [];
      const window = {
        webkit: {
          messageHandlers: {
            zentrivo: {
              postMessage(message) {
                posted.push(structuredClone(message));
                const reply = answer(message.command, message.args);
                return reply.ok ? Promise.resolve(reply.value) : Promise.reject(new Error(reply.error));
              },
            },
          },
        },
      };
      return { window, posted, send: (event, payload) => window.__ZENTRIVO_DISPATCH__(event, payload) };
    },
    withoutChannel: () => ({ webkit: { messageHandlers: {} } }),
  },
  {
    name: 'WebView2',
    transport: source('windows/webview2/bridge_transport.js'),
    // Replies and events are web messages, delivered after the call, as the host posts them.
    window() {
      const posted = [];
      const receivers = [];
      const deliver = (data) => setTimeout(() => receivers.forEach((r) => r({ data })));
      const window = {
        chrome: {
          webview: {
            addEventListener(type, receiver) {
              if (type === 'message') receivers.push(receiver);
            },
            postMessage(message) {
              posted.push(structuredClone(message));
              const reply = answer(message.command, message.args);
              deliver({ kind: 'reply', id: message.id, ...reply });
            },
          },
        },
      };
      return { window, posted, send: (event, payload) => deliver({ kind: 'event', event, payload }) };
    },
    withoutChannel: () => ({}),
  },
];

function inject(window, script) {
  new Function('window', script)(window);
  return window.__ZENTRIVO_HOST__;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 10));

for (const platform of platforms) {
  test(`${platform.name}: the host carries the label and notice and cannot be replaced`, () => {
    const { window } = platform.window();
    const host = inject(window, bridgeScript(platform.transport, 'settings', 'Only "X11" apps'));
    assert.equal(host.label, 'settings');
    assert.equal(host.notice, 'Only "X11" apps');
    assert.ok(Object.isFrozen(host));
    assert.deepEqual(host.wording, {}, 'no wording: the pages keep their own words');
    inject(window, bridgeScript(platform.transport, 'overlay', ''));
    assert.equal(window.__ZENTRIVO_HOST__, host, 'a second injection keeps the first bridge');
    assert.throws(() => {
      'use strict';
      window.__ZENTRIVO_HOST__ = {};
    });
  });

  test(`${platform.name}: the host's wording reaches the page frozen`, () => {
    const { window } = platform.window();
    const host = inject(window, bridgeScript(platform.transport, 'settings', '', { launch_at_sign_in: 'Launch at sign-in' }));
    assert.deepEqual(host.wording, { launch_at_sign_in: 'Launch at sign-in' });
    assert.ok(Object.isFrozen(host.wording));
  });

  test(`${platform.name}: invoke answers with the result or the refusal text`, async () => {
    const { window, posted } = platform.window();
    const host = inject(window, bridgeScript(platform.transport, 'overlay', ''));
    const [echoed, refused, unknown, withoutArgs] = await Promise.allSettled([
      host.invoke('echo', { first: 'Q', n: 1 }),
      host.invoke('fail', {}),
      host.invoke('hide_window', {}),
      host.invoke('echo'),
    ]);
    assert.deepEqual(echoed, { status: 'fulfilled', value: { first: 'Q', n: 1 } });
    assert.deepEqual(refused, { status: 'rejected', reason: 'The grid has no cell "Z"' });
    assert.deepEqual(unknown, { status: 'rejected', reason: 'Command hide_window not found' });
    assert.deepEqual(withoutArgs, { status: 'fulfilled', value: {} });
    assert.deepEqual(
      posted.map((m) => [m.command, m.args]),
      [['echo', { first: 'Q', n: 1 }], ['fail', {}], ['hide_window', {}], ['echo', {}]],
    );
  });

  test(`${platform.name}: listen hands every event of its name over and returns a detach`, async () => {
    const { window, send } = platform.window();
    const host = inject(window, bridgeScript(platform.transport, 'overlay', ''));
    const seen = [];
    host.listen('overlay-key', () => {
      throw new Error('a failing listener does not stop the others');
    });
    const detach = host.listen('overlay-key', (e) => seen.push(['key', e]));
    host.listen('overlay-reset', (e) => seen.push(['reset', e]));
    assert.equal(typeof detach, 'function');

    const errors = [];
    const consoleError = console.error;
    console.error = (error) => errors.push(error);
    try {
      send('overlay-key', { key: 'Q', down: true });
      send('overlay-reset', null);
      send('unheard', 1);
      await settle();
      detach();
      send('overlay-key', { key: 'W', down: true });
      await settle();
    } finally {
      console.error = consoleError;
    }
    assert.deepEqual(seen, [
      ['key', { event: 'overlay-key', payload: { key: 'Q', down: true } }],
      ['reset', { event: 'overlay-reset', payload: null }],
    ]);
    assert.equal(errors.length, 2, 'the throwing listener is reported, once per event');
  });

  test(`${platform.name}: no bridge without the platform's page channel`, () => {
    const window = platform.withoutChannel();
    assert.equal(inject(window, bridgeScript(platform.transport, 'overlay', '')), undefined);
  });
}

test('only a WebKitGTK window with the picture handler offers showPicture, which posts the picture', () => {
  const [webkit, webview2] = platforms;
  const painted = [];
  const { window } = webkit.window();
  window.webkit.messageHandlers.zentrivoPicture = {
    postMessage(picture) {
      painted.push(structuredClone(picture));
      return Promise.reject(new Error('the host may refuse; the page hears nothing of it'));
    },
  };
  const host = inject(window, bridgeScript(webkit.transport, 'overlay', ''));
  host.showPicture({ level: 2, region: 'G' });
  assert.deepEqual(painted, [{ level: 2, region: 'G' }]);

  const plain = inject(webkit.window().window, bridgeScript(webkit.transport, 'settings', ''));
  assert.equal(plain.showPicture, undefined);
  const windows = inject(webview2.window().window, bridgeScript(webview2.transport, 'overlay', ''));
  assert.equal(windows.showPicture, undefined);
});
