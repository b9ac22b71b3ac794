// The page side of the bridge, the same on every platform. It defines the host bridge on the window
// (under HOST_BRIDGE_GLOBAL) before any script of the page runs:
//   label   the label of the window the page is in;
//   notice  a sentence the host wants the user to read ("" for none);
//   wording texts the host words for its own platform, by name (frozen; empty where the pages'
//           own words serve), for example the name of the start-at-sign-in switch;
//   invoke(command, args)  a Promise of the command's result, refused with its error text;
//   listen(event, handler)  calls handler({event, payload}) for every event of that name and
//                           returns the function that detaches the handler again;
//   showPicture(picture)    only where the platform paints the overlay's grid itself: hands it
//                           the picture the overlay page shows (absent everywhere else).
// How a call reaches the host and how replies and events come back is the platform's transport,
// made by makeTransport(names) from the names below: call(command, args) returns a Promise of the
// reply, and
// receive(deliver) has every event arriving from the host handed to deliver(event, payload);
// a transport that paints natively also offers showPicture(picture), which answers nothing.
// makeTransport() answers null where the platform's channel is missing; there is no bridge then.
// The bridge carries commands and events without knowing any by name: which exist, with what
// arguments, answers and payloads, is declared in src/core/page_contract.h, and the host's table
// and the pages' typed invoke and listen are made from that. The one rule of the contract the
// bridge itself keeps is that a refusal reaches the page as the error text alone, so the pages
// rely on it and never convert a refusal themselves.
((label, notice, makeTransport, wording) => {
    'use strict';
    // The one spelling of the bridge's name; the pages' declarations are generated from it.
    const HOST_BRIDGE_GLOBAL = '__ZENTRIVO_HOST__';
    if (Object.prototype.hasOwnProperty.call(window, HOST_BRIDGE_GLOBAL)) {
        return;
    }
    // The one spelling of the names the transports and the host agree on: the script message
    // channels, the global through which the host hands an event in, and the kinds of the wire
    // format's messages. The build writes the host's copy from here
    // (cmake/BridgeTransportNames.cmake).
    const TRANSPORT_NAMES = Object.freeze({
        commandChannel : 'zentrivo',
        pictureChannel : 'zentrivoPicture',
        dispatchGlobal : '__ZENTRIVO_DISPATCH__',
        invokeKind : 'invoke',
        replyKind : 'reply',
        eventKind : 'event',
    });
    const transport = makeTransport(TRANSPORT_NAMES);
    if (!transport) {
        return;
    }
    const listeners = new Map();
    // Refusals reach the page as the error text itself, whatever form the transport gives them.
    const textOf = (reason) => reason instanceof Error      ? reason.message
                               : typeof reason === 'string' ? reason
                                                            : String(reason);
    transport.receive((event, payload) => {
        const handlers = listeners.get(event);
        if (!handlers) {
            return;
        }
        for (const handler of [...handlers]) {
            try {
                handler({event, payload});
            } catch (error) {
                console.error(error);
            }
        }
    });
    const picture = {};
    if (typeof transport.showPicture === 'function') {
        picture.showPicture = (state) => {
            try {
                transport.showPicture(state);
            } catch (error) {
                console.error(error);
            }
        };
    }
    const host = Object.freeze({
        ...picture,
        label,
        notice,
        wording : Object.freeze(Object.assign({}, wording)),
        invoke(command, args) {
            try {
                return transport.call(String(command), args === undefined ? {} : args)
                    .catch((reason) => Promise.reject(textOf(reason)));
            } catch (error) {
                return Promise.reject(textOf(error));
            }
        },
        listen(event, handler) {
            const name = String(event);
            if (!listeners.has(name)) {
                listeners.set(name, new Set());
            }
            listeners.get(name).add(handler);
            return () => listeners.get(name).delete(handler);
        },
    });
    Object.defineProperty(window, HOST_BRIDGE_GLOBAL, {
        value : host,
        writable : false,
        configurable : false,
        enumerable : false,
    });
})
