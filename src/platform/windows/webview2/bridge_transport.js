// The bridge's transport in WebView2 (see platform/common/bridge_script.js). It speaks JSON web
// messages with the host: {kind: "invoke", id, command, args} up; {kind: "reply", id, ok,
// value | error} and {kind: "event", event, payload} down.
() => {
  const webview = window.chrome && window.chrome.webview;
  if (!webview) {
    return null;
  }
  const pending = new Map();
  let nextId = 1;
  let deliver = () => {};
  webview.addEventListener('message', (message) => {
    const data = message.data;
    if (!data || typeof data !== 'object') {
      return;
    }
    if (data.kind === 'reply') {
      const call = pending.get(data.id);
      if (!call) {
        return;
      }
      pending.delete(data.id);
      if (data.ok) {
        call.resolve(data.value);
      } else {
        call.reject(data.error);
      }
    } else if (data.kind === 'event') {
      deliver(data.event, data.payload);
    }
  });
  return {
    call(command, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        webview.postMessage({ kind: 'invoke', id, command, args });
      });
    },
    receive(handler) {
      deliver = handler;
    },
  };
}
