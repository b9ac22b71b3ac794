// The bridge's transport in WebKitGTK (see platform/common/bridge_script.js). A call is a script
// message to the handler "zentrivo", the wire format's invoke message
// (platform/common/page_messages.h); WebKit settles the Promise postMessage returns with the
// reply's value or its error text. Events arrive as scripts the host runs in the page, which call
// window.__ZENTRIVO_DISPATCH__(event, payload). A window whose grid the program paints itself
// (the overlay) also has the handler "zentrivoPicture", which takes the picture the page shows.
() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.zentrivo;
  if (!channel) {
    return null;
  }
  const picture = handlers.zentrivoPicture;
  let nextId = 1;
  return {
    call: (command, args) => channel.postMessage({ kind: 'invoke', id: nextId++, command, args }),
    // The host's answer says nothing the page needs; a refused picture is the host's to report.
    showPicture: picture ? (state) => void picture.postMessage(state).catch(() => {}) : undefined,
    receive(deliver) {
      Object.defineProperty(window, '__ZENTRIVO_DISPATCH__', { value: deliver });
    },
  };
}
