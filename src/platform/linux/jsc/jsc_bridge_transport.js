// The bridge's transport in the program's own JavaScriptCore context (platform/linux/jsc), where
// the overlay's script runs without a web view (see platform/common/bridge_script.js, which names
// the channels). The program defines each channel on the global object before the bridge runs,
// an object whose postMessage takes a wire format message (platform/common/page_messages.h) as
// JSON text. The command channel answers at once with the reply message as JSON text: the
// program runs the command on its main thread, which is this context's thread. Events arrive as
// scripts the host runs in the context, which call the dispatch global with the event's name and
// payload, as in a web view.
(names) => {
  const channel = globalThis[names.commandChannel];
  if (!channel || typeof channel.postMessage !== 'function') {
    return null;
  }
  const picture = globalThis[names.pictureChannel];
  let nextId = 1;
  return {
    call(command, args) {
      const id = nextId++;
      const reply = JSON.parse(
        channel.postMessage(JSON.stringify({ kind: names.invokeKind, id, command, args })));
      if (reply.kind !== names.replyKind || (reply.id !== undefined && reply.id !== id)) {
        return Promise.reject('The host answered another message');
      }
      return reply.ok ? Promise.resolve(reply.value) : Promise.reject(reply.error);
    },
    // The host reports a picture it cannot draw itself; the page has nothing to do about it.
    showPicture: picture ? (state) => void picture.postMessage(JSON.stringify(state)) : undefined,
    receive(deliver) {
      Object.defineProperty(globalThis, names.dispatchGlobal, { value: deliver });
    },
  };
}
