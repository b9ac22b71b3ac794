// The bridge's transport in WebView2 (see platform/common/bridge_script.js, which names the
// message kinds). The wire format's messages (platform/common/page_messages.h) travel as JSON web
// messages: the invoke message up, the reply and event messages down.
(names) => {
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
    if (data.kind === names.replyKind) {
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
    } else if (data.kind === names.eventKind) {
      deliver(data.event, data.payload);
    }
  });
  return {
    call(command, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        webview.postMessage({ kind: names.invokeKind, id, command, args });
      });
    },
    receive(handler) {
      deliver = handler;
    },
  };
}
