// The bridge's transport in WebKitGTK (see platform/common/bridge_script.js). A call is a script
// message to the handler "zentrivo"; WebKit settles the Promise postMessage returns with the
// host's reply. Events arrive as scripts the host runs in the page, which call
// window.__ZENTRIVO_DISPATCH__(event, payload).
() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.zentrivo;
  if (!channel) {
    return null;
  }
  return {
    call: (command, args) => channel.postMessage({ command, args }),
    receive(deliver) {
      Object.defineProperty(window, '__ZENTRIVO_DISPATCH__', { value: deliver });
    },
  };
}
