// The bridge's transport in WebKitGTK (see platform/common/bridge_script.js, which names the
// channels). A call is a script message to the command channel, the wire format's invoke message
// (platform/common/page_messages.h); WebKit settles the Promise postMessage returns with the
// reply's value or its error text. Events arrive as scripts the host runs in the page, which call
// the dispatch global with the event's name and payload. A window whose grid the program paints
// itself (the overlay) also has the picture channel, which takes the picture the page shows.
(names) => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[names.commandChannel];
  if (!channel) {
    return null;
  }
  const picture = handlers[names.pictureChannel];
  let nextId = 1;
  return {
    call: (command, args) =>
      channel.postMessage({ kind: names.invokeKind, id: nextId++, command, args }),
    // The host's answer says nothing the page needs; a refused picture is the host's to report.
    showPicture: picture ? (state) => void picture.postMessage(state).catch(() => {}) : undefined,
    receive(deliver) {
      Object.defineProperty(window, names.dispatchGlobal, { value: deliver });
    },
  };
}
